// FinishWindow: the run box decides whether the finish button starts the installed program; the
// close picture never starts it.
#include "wizard_test_support.h"

namespace wizard_test {
namespace {

// The folder that holds the application's main program as the build made it, on Wine's drive Z:.
std::string BuiltApplicationFolder()
{
    std::string path = "Z:" + std::string(APPLICATION_FOLDER);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

class FinishTest : public WizardTest {
protected:
    void SetUp() override
    {
        InstallFolder = CopyTextBlock(BuiltApplicationFolder().c_str());
        Open(FinishWindow::Window);
    }
    void TearDown() override
    {
        if (HWND started = FindWindowA(nullptr, "ombrel.exe")) {
            DWORD processId = 0;
            GetWindowThreadProcessId(started, &processId);
            if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
                TerminateProcess(process, 0);
                WaitForSingleObject(process, 5000);
                CloseHandle(process);
            }
        }
        WizardTest::TearDown();
    }
    static bool ApplicationStarted(int milliseconds)
    {
        return PumpUntil([] { return FindWindowA(nullptr, "ombrel.exe") != nullptr; }, milliseconds);
    }
};

TEST_F(FinishTest, TickedBoxStartsTheInstalledProgram)
{
    Click(FinishWindow::按钮EX1);
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
    EXPECT_TRUE(ApplicationStarted(10000));
}

TEST_F(FinishTest, ClearedBoxStartsNothing)
{
    Click(FinishWindow::选择框EX1);
    ASSERT_TRUE(PumpUntil([] { return ReadInteger(FinishWindow::选择框EX1, kChoiceboxChecked) == 0; }));
    Click(FinishWindow::按钮EX1);
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
    EXPECT_FALSE(ApplicationStarted(3000));
}

TEST_F(FinishTest, ConfirmedCancelStartsNothingEvenWithTheBoxTicked)
{
    ASSERT_TRUE(ClickAndAnswer(FinishWindow::图片框EX1, "安装提示!", BoxAnswer{"确定"}));
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
    EXPECT_FALSE(ApplicationStarted(3000));
}

}  // namespace
}  // namespace wizard_test
