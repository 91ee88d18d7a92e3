// What keeps a failing wizard test from running on into a hang.
//
// A fatal failure ends the test, also where it happens in a helper (a move that did not happen, a
// window that is not loaded): the test body would go on and touch units of a window that is not
// loaded, which is the runtime's fatal error.
//
// A system dialog box of the test program that stays open is one that no test will answer. Above
// all the runtime's error box: a fatal runtime error shows it from a thread of its own while the
// test's thread waits for it without running the test's timers, and the program would hang until
// ctest's limit. A watch on a thread of its own reports such a box as a failure, with its title and
// text, and closes it; after a fatal runtime error the program then ends at once.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_time.h"

namespace {

constexpr DWORD kLookEveryMilliseconds = 250;

BOOL CALLBACK TakeOwnDialog(HWND window, LPARAM found)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = {};
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        GetClassNameA(window, className, sizeof className) && std::strcmp(className, "#32770") == 0)
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

// A window's text without waiting on a thread that does not answer.
std::string TextOf(HWND window)
{
    char text[1024] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                        &copied);
    return text;
}

BOOL CALLBACK AppendChildText(HWND child, LPARAM texts)
{
    const std::string text = TextOf(child);
    if (!text.empty())
        *reinterpret_cast<std::string*>(texts) += " [" + text + "]";
    return TRUE;
}

DWORD WINAPI WatchDialogs(void*)
{
    std::map<HWND, DWORD> openSince;
    std::set<HWND> reported;   // a box that does not close is reported once
    for (;;) {
        Sleep(kLookEveryMilliseconds);
        std::vector<HWND> open;
        EnumWindows(TakeOwnDialog, reinterpret_cast<LPARAM>(&open));
        std::map<HWND, DWORD> stillOpen;
        for (HWND dialog : open) {
            auto seen = openSince.find(dialog);
            stillOpen[dialog] = seen != openSince.end() ? seen->second : GetTickCount();
            // The folder dialog that tests open is answered as soon as its driver sees it; a box is
            // taken as unanswered only after the patience for anything bound to come.
            if (GetTickCount() - stillOpen[dialog] < test_time::Patience() ||
                !reported.insert(dialog).second)
                continue;
            std::string texts;
            EnumChildWindows(dialog, AppendChildText, reinterpret_cast<LPARAM>(&texts));
            ADD_FAILURE() << "a dialog box nobody answers was open for "
                          << test_time::Patience() / 1000 << " s, closed now: \""
                          << TextOf(dialog) << "\"" << texts;
            std::fflush(stdout);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
        for (auto it = reported.begin(); it != reported.end();)
            it = stillOpen.count(*it) ? std::next(it) : reported.erase(it);
        openSince.swap(stillOpen);
    }
}

// Added after gtest's own listeners, so that they have reported the failure before it is thrown; gtest
// takes the exception as the end of the test.
class FatalFailureEndsTheTest : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.type() == ::testing::TestPartResult::kFatalFailure)
            throw ::testing::AssertionException(result);
    }
};

class FailureGuards : public ::testing::Environment {
public:
    void SetUp() override
    {
        ::testing::UnitTest::GetInstance()->listeners().Append(new FatalFailureEndsTheTest);
        if (HANDLE watch = CreateThread(nullptr, 0, WatchDialogs, nullptr, 0, nullptr))
            CloseHandle(watch);
    }
};

const ::testing::Environment* const g_guards = ::testing::AddGlobalTestEnvironment(new FailureGuards);

}  // namespace
