// The program as users start it, in a process of its own: a confirmed cancel ends it with code 0.
#include "support/test_time.h"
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

// A wizard that did not end by itself is ended with the test, so that its windows and prompts are
// not left on the screen of the tests after it.
class EndedWithTheTest {
public:
    explicit EndedWithTheTest(HANDLE process) : process_(process) {}
    ~EndedWithTheTest()
    {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, test_time::Patience());
        }
        CloseHandle(process_);
    }
    EndedWithTheTest(const EndedWithTheTest&) = delete;
    EndedWithTheTest& operator=(const EndedWithTheTest&) = delete;

private:
    HANDLE process_;
};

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
    EndedWithTheTest wizard(process.hProcess);

    HWND start = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (start = ShownWizardWindowOf(process.dwProcessId)) != nullptr; },
                        test_time::Patience()));
    // The close picture of StartWindow: 32 x 32 at 576, 40.
    PostClickAt(start, 576 + 16, 40 + 16);

    HWND box = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (box = FindWindowA("SkinKitMessageBox", "安装提示!")) != nullptr && IsWindowVisible(box); },
        test_time::Patience()));
    HWND confirm = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (confirm = FindWindowExA(box, nullptr, "SkinKitBoxButton", "确定")) != nullptr; },
                        test_time::Patience()));
    PostClickAt(confirm, 5, 5);

    ASSERT_EQ(WaitForSingleObject(process.hProcess, test_time::Patience()), WAIT_OBJECT_0)
        << "the wizard did not end after its cancel prompt was confirmed";
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
}  // namespace wizard_test
