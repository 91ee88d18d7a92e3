// DelayWithEvents: window events handled during the wait, little processor time, an early end when
// the program is quitting.
#include <windows.h>

#include <thread>

#include <gtest/gtest.h>

#include "runtime/support_functions.h"

namespace {

constexpr UINT kCountedMessage = WM_APP + 1;
constexpr UINT_PTR kQuitTimer = 1;
constexpr int kQuitExitCode = 3;

int g_countedMessages = 0;

LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kCountedMessage) {
        ++g_countedMessages;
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
    }
    void TearDown() override
    {
        if (IsWindow(window_))
            DestroyWindow(window_);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    static ULONGLONG ProcessorTimeMs()
    {
        FILETIME created, exited, kernel, user;
        GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
        const ULARGE_INTEGER k = {{kernel.dwLowDateTime, kernel.dwHighDateTime}};
        const ULARGE_INTEGER u = {{user.dwLowDateTime, user.dwHighDateTime}};
        return (k.QuadPart + u.QuadPart) / 10000;
    }

    HWND window_ = nullptr;
};

TEST_F(DelayWithEventsTest, HandlesMessagesPostedBeforeAndDuringTheWait)
{
    PostMessageA(window_, kCountedMessage, 0, 0);
    HWND window = window_;
    std::thread later([window] {
        Sleep(150);
        PostMessageA(window, kCountedMessage, 0, 0);
    });
    DelayWithEvents(600);
    later.join();
    EXPECT_EQ(g_countedMessages, 2);
}

TEST_F(DelayWithEventsTest, WaitsTheWholeTimeWithoutSpinning)
{
    const ULONGLONG processorBefore = ProcessorTimeMs();
    const DWORD start = GetTickCount();
    DelayWithEvents(1000);
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, 4000u);
    EXPECT_LT(ProcessorTimeMs() - processorBefore, 400u);   // a busy wait would take about 1000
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
    const DWORD start = GetTickCount();
    DelayWithEvents(20000);
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_FALSE(IsWindow(window_));
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(kQuitExitCode));
}

}  // namespace
