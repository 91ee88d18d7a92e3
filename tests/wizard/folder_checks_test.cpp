// FolderWindow's next button: the free-space test, the low-disk and reinstall questions, the
// clean-up of an earlier installation; and the folder dialog.
#include <memory>
#include <vector>

#include "support/import_hook.h"
#include "runtime_commands/test_files.h"
#include "support/test_time.h"
#include "wizard_test_support.h"

namespace wizard_test {
namespace {

struct FreeSpaceCase {
    int32_t figureKb;
    bool low;
};

TEST(FreeSpaceTest, FiftyMegabytesIsEnough)
{
    const FreeSpaceCase cases[] = {
        {51200, false},
        {51199, true},
        {INT32_MAX, false},
        {0, true},
        {-1, true},                                        // the drive could not be measured
        {static_cast<int32_t>(0x80000000u), true},         // 2 TiB available, wrapped negative
        {static_cast<int32_t>(0xFFFFF000u), true},
    };
    for (const FreeSpaceCase& c : cases)
        EXPECT_EQ(FreeSpaceIsLow(c.figureKb), c.low) << c.figureKb;
}

// A drive letter that names no drive here: its free space cannot be measured.
constexpr char kUnmappedFolder[] = "Q:\\ombrel";

using FolderCheckTest = WizardTest;

void ChooseFolder(const std::string& folder)
{
    Open(FolderWindow::Window);
    WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, folder.c_str());
}

TEST_F(FolderCheckTest, LowDiskQuestionGoesOnUnlessCancelled)
{
    ChooseFolder(kUnmappedFolder);
    ASSERT_TRUE(ClickAndAnswer(FolderWindow::按钮EX1, "空间不足", BoxAnswer{"取消"}));
    EXPECT_TRUE(IsLoaded(FolderWindow::Window));
    EXPECT_FALSE(IsLoaded(ProgressWindow::Window));
    EXPECT_EQ(InstallFolderText(), kUnmappedFolder);   // stored although the wizard stays

    for (BoxAnswer goOn : {BoxAnswer{"继续安装"}, kCloseBox}) {
        ChooseFolder(kUnmappedFolder);
        ASSERT_TRUE(ClickAndAnswer(FolderWindow::按钮EX1, "空间不足", goOn));
        EXPECT_TRUE(PumpUntil([] { return IsLoaded(ProgressWindow::Window) && !IsLoaded(FolderWindow::Window); }))
            << (goOn.caption ? goOn.caption : "close");
    }
}

// A folder with the parts of an earlier installation.
struct EarlierInstallation {
    testzip::TempFolder folder;
    EarlierInstallation()
    {
        CreateDirectoryA((folder / "qelvara").c_str(), nullptr);
        CreateDirectoryA((folder / "qelvara\\sounds").c_str(), nullptr);
        for (const char* file : {"ombrel.exe", "QRCodeWin32.dll", "Uninstall.exe", "qelvara\\config.ini",
                                 "qelvara\\sounds\\win.mp3"})
            WriteFile(folder / file);
    }
    static void WriteFile(const std::string& path)
    {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, "x", 1, &written, nullptr);
        CloseHandle(file);
    }
};

TEST_F(FolderCheckTest, DeclinedReinstallStaysAndRemovesNothing)
{
    EarlierInstallation earlier;
    for (BoxAnswer stay : {BoxAnswer{"取消"}, kCloseBox}) {
        ChooseFolder(earlier.folder.Path());
        ASSERT_TRUE(ClickAndAnswer(FolderWindow::按钮EX1, "告警 :", stay));
        EXPECT_TRUE(IsLoaded(FolderWindow::Window));
        EXPECT_FALSE(IsLoaded(ProgressWindow::Window));
        EXPECT_TRUE(testzip::Exists(earlier.folder / "ombrel.exe"));
        EXPECT_TRUE(testzip::Exists(earlier.folder / "qelvara\\config.ini"));
    }
}

TEST_F(FolderCheckTest, ConfirmedReinstallRemovesTheEarlierInstallationFirst)
{
    EarlierInstallation earlier;
    ChooseFolder(earlier.folder.Path());
    ASSERT_TRUE(ClickAndAnswer(FolderWindow::按钮EX1, "告警 :", BoxAnswer{"重新安装"}));
    EXPECT_TRUE(PumpUntil([] { return IsLoaded(ProgressWindow::Window) && !IsLoaded(FolderWindow::Window); }));
    EXPECT_FALSE(testzip::Exists(earlier.folder / "ombrel.exe"));
    EXPECT_FALSE(testzip::Exists(earlier.folder / "QRCodeWin32.dll"));
    EXPECT_FALSE(testzip::Exists(earlier.folder / "qelvara"));
    EXPECT_TRUE(testzip::Exists(earlier.folder / "Uninstall.exe"));   // not part of the clean-up
}

// ---- The clean-up with the application running, seen call by call at the system boundary

struct CleanUpCall {
    enum Kind { kEndProcess, kRemoveFolder, kRemoveFile } kind;
    std::string path;
    bool endedTheRunningProgram;   // the running program was gone right after the call
    UINT exitCode;
};
std::vector<CleanUpCall> g_cleanUp;
HANDLE g_runningProgram = nullptr;
ImportHook* g_terminateHook = nullptr;
ImportHook* g_removeFolderHook = nullptr;
ImportHook* g_removeFileHook = nullptr;

BOOL WINAPI WitnessTerminate(HANDLE process, UINT exitCode)
{
    // The handle may carry the right to terminate only: the process is known by its ending.
    const BOOL ended = g_terminateHook->Original<decltype(&TerminateProcess)>()(process, exitCode);
    const bool ours = ended && WaitForSingleObject(g_runningProgram, test_time::Patience()) == WAIT_OBJECT_0;
    g_cleanUp.push_back({CleanUpCall::kEndProcess, "", ours, exitCode});
    return ended;
}

BOOL WINAPI WitnessRemoveFolder(LPCSTR path)
{
    g_cleanUp.push_back({CleanUpCall::kRemoveFolder, path ? path : "", false, 0});
    return g_removeFolderHook->Original<decltype(&RemoveDirectoryA)>()(path);
}

BOOL WINAPI WitnessRemoveFile(LPCSTR path)
{
    g_cleanUp.push_back({CleanUpCall::kRemoveFile, path ? path : "", false, 0});
    return g_removeFileHook->Original<decltype(&DeleteFileA)>()(path);
}

struct RunningEarlierInstallationCase {
    const char* name;
    bool driveRoot;   // the folder text is a drive root, "X:\"
};

class RunningEarlierInstallationTest : public WizardTest,
                                       public ::testing::WithParamInterface<RunningEarlierInstallationCase> {};

TEST_P(RunningEarlierInstallationTest, ConfirmedReinstallEndsTheProgramThenRemovesDataLibraryAndMainProgram)
{
    EarlierInstallation earlier;
    ASSERT_TRUE(CopyFileA((HostPath(APPLICATION_FOLDER) + "\\ombrel.exe").c_str(),
                          (earlier.folder / "ombrel.exe").c_str(), FALSE));
    std::unique_ptr<test_files::MappedDrive> drive;
    std::string folder = earlier.folder.Path();
    if (GetParam().driveRoot) {
        drive = std::make_unique<test_files::MappedDrive>(earlier.folder.Path(), "Uninstall.exe");
        ASSERT_FALSE(drive->Root().empty());
        folder = drive->Root();   // "X:\": every path below holds two backslashes after the drive
    }

    // The earlier installation's main program is running, with its window.
    std::string commandLine = "\"" + earlier.folder / "ombrel.exe" + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION running = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &running));
    CloseHandle(running.hThread);
    g_runningProgram = running.hProcess;
    ASSERT_TRUE(PumpUntil([] { return FindWindowA(nullptr, "ombrel.exe") != nullptr; },
                          test_time::kPatienceMilliseconds));

    ChooseFolder(folder);
    g_cleanUp.clear();
    {
        ImportHook terminate("KERNEL32.dll", "TerminateProcess", reinterpret_cast<void*>(&WitnessTerminate));
        ImportHook removeFolder("KERNEL32.dll", "RemoveDirectoryA", reinterpret_cast<void*>(&WitnessRemoveFolder));
        ImportHook removeFile("KERNEL32.dll", "DeleteFileA", reinterpret_cast<void*>(&WitnessRemoveFile));
        g_terminateHook = &terminate;
        g_removeFolderHook = &removeFolder;
        g_removeFileHook = &removeFile;
        ASSERT_TRUE(terminate.Installed() && removeFolder.Installed() && removeFile.Installed());
        ASSERT_TRUE(ClickAndAnswer(FolderWindow::按钮EX1, "告警 :", BoxAnswer{"重新安装"}));
        EXPECT_TRUE(PumpUntil([] { return IsLoaded(ProgressWindow::Window) && !IsLoaded(FolderWindow::Window); }));
    }

    // First the running program ends, with exit code 0.
    ASSERT_GE(g_cleanUp.size(), 4u);
    EXPECT_EQ(g_cleanUp[0].kind, CleanUpCall::kEndProcess);
    EXPECT_TRUE(g_cleanUp[0].endedTheRunningProgram);
    EXPECT_EQ(g_cleanUp[0].exitCode, 0u);
    EXPECT_EQ(WaitForSingleObject(running.hProcess, test_time::Patience()), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(running.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(running.hProcess);

    // Then the data folder, depth first, then the library, then the main program: nothing else. The
    // folder-tree delete works on the resolved path (at a drive root the two backslashes become one);
    // the two files are removed by the paths as built.
    char resolved[MAX_PATH];
    ASSERT_NE(GetFullPathNameA((folder + "\\qelvara").c_str(), MAX_PATH, resolved, nullptr), 0u);
    const std::string dataFolder = resolved;
    const size_t last = g_cleanUp.size() - 1;
    for (size_t i = 1; i + 3 <= last; ++i)
        EXPECT_EQ(g_cleanUp[i].path.compare(0, dataFolder.size() + 1, dataFolder + "\\"), 0) << g_cleanUp[i].path;
    EXPECT_EQ(g_cleanUp[last - 2].kind, CleanUpCall::kRemoveFolder);
    EXPECT_EQ(g_cleanUp[last - 2].path, dataFolder);
    EXPECT_EQ(g_cleanUp[last - 1].kind, CleanUpCall::kRemoveFile);
    EXPECT_EQ(g_cleanUp[last - 1].path, folder + "\\QRCodeWin32.dll");
    EXPECT_EQ(g_cleanUp[last].kind, CleanUpCall::kRemoveFile);
    EXPECT_EQ(g_cleanUp[last].path, folder + "\\ombrel.exe");
    EXPECT_FALSE(testzip::Exists(earlier.folder / "qelvara"));
    EXPECT_FALSE(testzip::Exists(earlier.folder / "QRCodeWin32.dll"));
    EXPECT_TRUE(testzip::Exists(earlier.folder / "Uninstall.exe"));
}

const RunningEarlierInstallationCase kRunningEarlierInstallations[] = {
    {"InAFolder", false},
    {"AtADriveRoot", true},
};

INSTANTIATE_TEST_SUITE_P(WhileItRuns, RunningEarlierInstallationTest, ::testing::ValuesIn(kRunningEarlierInstallations),
                         [](const ::testing::TestParamInfo<RunningEarlierInstallationCase>& info) {
                             return info.param.name;
                         });

// The folder dialog answered by posting its buttons, as the system dialog of class #32770.
WPARAM g_folderDialogCommand = IDCANCEL;
bool g_folderDialogAnswered = false;

void CALLBACK AnswerFolderDialogNow(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindWindowA("#32770", nullptr);
    if (!dialog || !IsWindowVisible(dialog))
        return;
    KillTimer(nullptr, timer);
    PostMessageA(dialog, WM_COMMAND, g_folderDialogCommand, 0);
    g_folderDialogAnswered = true;
}

void AnswerFolderDialog(WPARAM command)
{
    g_folderDialogCommand = command;
    g_folderDialogAnswered = false;
    SetTimer(nullptr, 0, 50, AnswerFolderDialogNow);
}

// The click's handler has returned once the answered dialog is gone: it ran inside the click.
bool FolderDialogAnsweredAndGone()
{
    return g_folderDialogAnswered && !FindWindowA("#32770", nullptr);
}

TEST_F(FolderCheckTest, CancelledFolderDialogLeavesTheBoxAlone)
{
    Open(FolderWindow::Window);
    const std::string before = ReadText(FolderWindow::编辑框EX2, kEditboxText);
    AnswerFolderDialog(IDCANCEL);
    Click(FolderWindow::按钮EX4);
    ASSERT_TRUE(PumpUntil(FolderDialogAnsweredAndGone, test_time::kPatienceMilliseconds));
    EXPECT_EQ(ReadText(FolderWindow::编辑框EX2, kEditboxText), before);
}

TEST_F(FolderCheckTest, ChosenFolderReplacesTheBoxText)
{
    Open(FolderWindow::Window);
    AnswerFolderDialog(IDOK);
    Click(FolderWindow::按钮EX4);
    // The dialog opens with the desktop selected; OK takes the desktop's folder.
    ASSERT_TRUE(PumpUntil([] { return ReadText(FolderWindow::编辑框EX2, kEditboxText) != "D:\\Program Files\\ombrel"; },
                          test_time::kPatienceMilliseconds));
    const std::string chosen = ReadText(FolderWindow::编辑框EX2, kEditboxText);
    EXPECT_TRUE(testzip::Exists(chosen)) << chosen;
}

}  // namespace
}  // namespace wizard_test
