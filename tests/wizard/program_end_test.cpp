// The program as users start it, in a process of its own: a confirmed cancel ends it with code 0.
#include "wizard_test_support.h"

namespace wizard_test {
namespace {

// The Unix path of the built program, as Wine shows it on drive Z:.
std::string SetupProgramPath()
{
    return HostPath(SETUP_PROGRAM);
}

struct ProcessWindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK TakeWizardWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<ProcessWindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    RECT place;
    if (owner == search->processId && IsWindowVisible(window) && GetWindowRect(window, &place) &&
        place.right - place.left == 636 && place.bottom - place.top == 387) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The shown 636 x 387 window of the process: a wizard window.
HWND ShownWizardWindowOf(DWORD processId)
{
    ProcessWindowSearch search = {processId, nullptr};
    EnumWindows(TakeWizardWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

template <typename Condition>
bool WaitFor(Condition condition, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (condition())
            return true;
        Sleep(50);
    }
    return condition();
}

void PostClickAt(HWND window, int x, int y)
{
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TEST(ProgramEndTest, ConfirmedCancelOnTheStartWindowEndsWithCodeZero)
{
    std::string commandLine = "\"" + SetupProgramPath() + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << commandLine;
    CloseHandle(process.hThread);

    HWND start = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (start = ShownWizardWindowOf(process.dwProcessId)) != nullptr; }, 20000));
    // The close picture of StartWindow: 32 x 32 at 576, 40.
    PostClickAt(start, 576 + 16, 40 + 16);

    HWND box = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (box = FindWindowA("SkinKitMessageBox", "安装提示!")) != nullptr && IsWindowVisible(box); },
        10000));
    HWND confirm = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (confirm = FindWindowExA(box, nullptr, "SkinKitBoxButton", "确定")) != nullptr; },
                        5000));
    PostClickAt(confirm, 5, 5);

    // Generous: on an emulated CPU the two window destroys at the end take several seconds.
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
}  // namespace wizard_test
