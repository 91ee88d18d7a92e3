// FinishWindow: the run box decides whether the finish button starts the installed program; the
// close picture never starts it.
#include <map>
#include <memory>
#include <string>

#include "support/import_hook.h"
#include "runtime_commands/test_files.h"
#include "wizard_test_support.h"

namespace wizard_test {
namespace {

// The folder that holds the application's main program as the build made it, on Wine's drive Z:.
std::string BuiltApplicationFolder()
{
    return HostPath(APPLICATION_FOLDER);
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
    // A program started is a process of this one from the moment its start returns, however long it
    // then takes to show its window: the processes running now that were not running before.
    static void ExpectNothingStartedSince(const std::map<DWORD, std::string>& before)
    {
        for (const auto& [id, name] : test_files::RunningChildProcesses())
            EXPECT_TRUE(before.count(id)) << name << " was started";
    }
};

TEST_F(FinishTest, TickedBoxStartsTheInstalledProgram)
{
    Click(FinishWindow::按钮EX1);
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
    EXPECT_TRUE(ApplicationStarted(test_time::kPatienceMilliseconds));
}

TEST_F(FinishTest, ClearedBoxStartsNothing)
{
    Click(FinishWindow::选择框EX1);
    ASSERT_TRUE(PumpUntil([] { return ReadInteger(FinishWindow::选择框EX1, kChoiceboxChecked) == 0; }));
    const std::map<DWORD, std::string> before = test_files::RunningChildProcesses();
    Click(FinishWindow::按钮EX1);
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
    ExpectNothingStartedSince(before);
}

TEST_F(FinishTest, ConfirmedCancelStartsNothingEvenWithTheBoxTicked)
{
    const std::map<DWORD, std::string> before = test_files::RunningChildProcesses();
    ASSERT_TRUE(ClickAndAnswer(FinishWindow::图片框EX1, "安装提示!", BoxAnswer{"确定"}));
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
    ExpectNothingStartedSince(before);
}

// ---- The start of the installed program, seen at the system boundary

struct ProgramStart {
    std::string commandLine;
    bool inheritHandles = true;
    DWORD creationFlags = ~0u;
    bool environment = true, currentDirectory = true;
    DWORD startupFlags = 0;
    WORD show = 0;
    HANDLE process = nullptr;
    int starts = 0;
    HANDLE waitedFor = nullptr;
    DWORD idleWait = 0;
    int idleWaits = 0;
};
ProgramStart g_start;
ImportHook* g_createProcessHook = nullptr;
ImportHook* g_idleWaitHook = nullptr;

BOOL WINAPI WitnessCreateProcess(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                                 LPSECURITY_ATTRIBUTES threadSecurity, BOOL inheritHandles, DWORD creationFlags,
                                 LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startup,
                                 LPPROCESS_INFORMATION process)
{
    ++g_start.starts;
    g_start.commandLine = commandLine ? commandLine : "";
    g_start.inheritHandles = inheritHandles != FALSE;
    g_start.creationFlags = creationFlags;
    g_start.environment = environment != nullptr;
    g_start.currentDirectory = currentDirectory != nullptr;
    g_start.startupFlags = startup ? startup->dwFlags : 0;
    g_start.show = startup ? startup->wShowWindow : 0;
    const BOOL started = g_createProcessHook->Original<decltype(&CreateProcessA)>()(
        application, commandLine, processSecurity, threadSecurity, inheritHandles, creationFlags, environment,
        currentDirectory, startup, process);
    g_start.process = started ? process->hProcess : nullptr;
    return started;
}

DWORD WINAPI WitnessIdleWait(HANDLE process, DWORD milliseconds)
{
    ++g_start.idleWaits;
    g_start.waitedFor = process;
    g_start.idleWait = milliseconds;
    return g_idleWaitHook->Original<decltype(&WaitForInputIdle)>()(process, milliseconds);
}

struct CommandLineCase {
    const char* name;
    bool driveRoot;   // else a folder with a blank in its path
};

class FinishCommandLineTest : public FinishTest, public ::testing::WithParamInterface<CommandLineCase> {};

// The command line is the install folder followed by "\ombrel.exe", unquoted; the program gets a
// normal window and the wizard waits at most one second for it to become idle.
TEST_P(FinishCommandLineTest, StartsTheFolderTextAndOmbrelExeUnquoted)
{
    testzip::TempFolder root;
    // The drive is mapped by a link whose target path must hold no blank.
    std::string folder = GetParam().driveRoot ? root.Path() : root / "Program Files";
    if (!GetParam().driveRoot) {
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    }
    ASSERT_TRUE(CopyFileA((BuiltApplicationFolder() + "\\ombrel.exe").c_str(), (folder + "\\ombrel.exe").c_str(),
                          FALSE));
    std::unique_ptr<test_files::MappedDrive> drive;
    if (GetParam().driveRoot) {
        drive = std::make_unique<test_files::MappedDrive>(folder, "ombrel.exe");
        ASSERT_FALSE(drive->Root().empty());
        folder = drive->Root();
    }
    ReleaseInstallFolder();
    InstallFolder = CopyTextBlock(folder.c_str());

    g_start = ProgramStart{};
    {
        ImportHook createProcess("KERNEL32.dll", "CreateProcessA", reinterpret_cast<void*>(&WitnessCreateProcess));
        ImportHook idleWait("USER32.dll", "WaitForInputIdle", reinterpret_cast<void*>(&WitnessIdleWait));
        g_createProcessHook = &createProcess;
        g_idleWaitHook = &idleWait;
        ASSERT_TRUE(createProcess.Installed() && idleWait.Installed());
        Click(FinishWindow::按钮EX1);
        EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
    }

    ASSERT_EQ(g_start.starts, 1);
    EXPECT_EQ(g_start.commandLine, folder + "\\ombrel.exe");
    if (GetParam().driveRoot) {
        EXPECT_EQ(g_start.commandLine.substr(2, 2), "\\\\");
    }
    EXPECT_FALSE(g_start.inheritHandles);
    EXPECT_EQ(g_start.creationFlags, 0u);
    EXPECT_FALSE(g_start.environment);
    EXPECT_FALSE(g_start.currentDirectory) << "the wizard's own current directory";
    EXPECT_NE(g_start.startupFlags & STARTF_USESHOWWINDOW, 0u);
    EXPECT_EQ(g_start.show, SW_SHOWNORMAL);
    ASSERT_NE(g_start.process, nullptr);
    EXPECT_EQ(g_start.idleWaits, 1);
    EXPECT_EQ(g_start.waitedFor, g_start.process);
    EXPECT_EQ(g_start.idleWait, 1000u);
    EXPECT_TRUE(ApplicationStarted(test_time::kPatienceMilliseconds));
}

const CommandLineCase kCommandLines[] = {
    {"FolderWithABlank", false},
    {"DriveRoot", true},
};

INSTANTIATE_TEST_SUITE_P(InstallFolder, FinishCommandLineTest, ::testing::ValuesIn(kCommandLines),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace wizard_test
