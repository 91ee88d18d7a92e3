// DelayWithEvents: window events handled during the wait, a wait that sleeps instead of spinning, an
// early end when the program is quitting.
#include <windows.h>

#include <thread>

#include <gtest/gtest.h>

#include "runtime/support_functions.h"
#include "support/import_hook.h"
#include "support/test_time.h"

namespace {

constexpr UINT kCountedMessage = WM_APP + 1;
constexpr UINT_PTR kQuitTimer = 1;
constexpr int kQuitExitCode = 3;

int g_countedMessages = 0;
HANDLE g_firstCounted = nullptr;   // set once a counted message was handled
int g_quitAfterCounting = 0;       // a count at which the program quits, 0: none

LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kCountedMessage) {
        if (++g_countedMessages == 1 && g_firstCounted)
            SetEvent(g_firstCounted);
        if (g_countedMessages == g_quitAfterCounting)
            PostQuitMessage(0);
        return 0;
    }
    if (message == WM_TIMER && wParam == kQuitTimer) {
        // The program's last window goes while the wait runs.
        DestroyWindow(window);
        PostQuitMessage(kQuitExitCode);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class DelayWithEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = CountingWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "DelayWithEventsTest";
        RegisterClassA(&windowClass);
        window_ = CreateWindowA("DelayWithEventsTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        g_countedMessages = 0;
        g_quitAfterCounting = 0;
    }
    void TearDown() override
    {
        if (IsWindow(window_))
            DestroyWindow(window_);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    HWND window_ = nullptr;
};

// The second message is posted once the first was handled within the wait, so surely during it; once
// handled it ends the wait by quitting, which the wait obeys.
TEST_F(DelayWithEventsTest, HandlesMessagesPostedBeforeAndDuringTheWait)
{
    g_firstCounted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(g_firstCounted, nullptr);
    g_quitAfterCounting = 2;
    PostMessageA(window_, kCountedMessage, 0, 0);
    HWND window = window_;
    HANDLE firstCounted = g_firstCounted;
    std::thread later([window, firstCounted] {
        if (WaitForSingleObject(firstCounted, test_time::Patience()) == WAIT_OBJECT_0)
            PostMessageA(window, kCountedMessage, 0, 0);
    });
    DelayWithEvents(static_cast<int32_t>(test_time::Patience()));
    later.join();
    CloseHandle(g_firstCounted);
    g_firstCounted = nullptr;
    EXPECT_EQ(g_countedMessages, 2);
}

// How often the wait looks at the message queue, counted where it asks the system: a wait that sleeps
// until a message comes or its time is up looks a few times, whatever the machine's speed; one that
// spins looks thousands of times a second, one that sleeps a millisecond between looks about a
// thousand.
int g_queueLooks = 0;
ImportHook* g_peekHook = nullptr;

BOOL WINAPI CountingPeekMessage(LPMSG message, HWND window, UINT first, UINT last, UINT remove)
{
    ++g_queueLooks;
    return g_peekHook->Original<decltype(&PeekMessageA)>()(message, window, first, last, remove);
}

TEST_F(DelayWithEventsTest, WaitsTheWholeTimeWithoutSpinning)
{
    ImportHook peek("USER32.dll", "PeekMessageA", reinterpret_cast<void*>(&CountingPeekMessage));
    ASSERT_TRUE(peek.Installed());
    g_peekHook = &peek;
    g_queueLooks = 0;
    const DWORD start = GetTickCount();
    DelayWithEvents(1000);
    const DWORD elapsed = GetTickCount() - start;
    g_peekHook = nullptr;
    EXPECT_GE(elapsed, 1000u);
    EXPECT_GE(g_queueLooks, 1);
    EXPECT_LE(g_queueLooks, 20) << "the queue was looked at " << g_queueLooks << " times in a second of no messages";
}

TEST_F(DelayWithEventsTest, ZeroOrLessReturnsWithoutHandlingEvents)
{
    PostMessageA(window_, kCountedMessage, 0, 0);
    DelayWithEvents(0);
    DelayWithEvents(-5);
    EXPECT_EQ(g_countedMessages, 0);
}

TEST_F(DelayWithEventsTest, EndsEarlyOnQuitAndLeavesTheQuitMessage)
{
    SetTimer(window_, kQuitTimer, 100, nullptr);
    // Asked to wait as long as the tests wait for anything: only a wait that does not end early
    // lasts that long.
    const DWORD start = GetTickCount();
    DelayWithEvents(static_cast<int32_t>(test_time::Patience()));
    EXPECT_LT(GetTickCount() - start, test_time::Patience());
    EXPECT_FALSE(IsWindow(window_));
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(kQuitExitCode));
}

}  // namespace
