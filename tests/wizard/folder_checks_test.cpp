// FolderWindow's next button: the free-space test, the low-disk and reinstall questions, the
// clean-up of an earlier installation; and the folder dialog.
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

// The folder dialog answered by posting its buttons, as the system dialog of class #32770.
WPARAM g_folderDialogCommand = IDCANCEL;

void CALLBACK AnswerFolderDialogNow(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindWindowA("#32770", nullptr);
    if (!dialog || !IsWindowVisible(dialog))
        return;
    KillTimer(nullptr, timer);
    PostMessageA(dialog, WM_COMMAND, g_folderDialogCommand, 0);
}

void AnswerFolderDialog(WPARAM command)
{
    g_folderDialogCommand = command;
    SetTimer(nullptr, 0, 50, AnswerFolderDialogNow);
}

TEST_F(FolderCheckTest, CancelledFolderDialogLeavesTheBoxAlone)
{
    Open(FolderWindow::Window);
    const std::string before = ReadText(FolderWindow::编辑框EX2, kEditboxText);
    AnswerFolderDialog(IDCANCEL);
    Click(FolderWindow::按钮EX4);
    PumpFor(1500);
    EXPECT_EQ(ReadText(FolderWindow::编辑框EX2, kEditboxText), before);
}

TEST_F(FolderCheckTest, ChosenFolderReplacesTheBoxText)
{
    Open(FolderWindow::Window);
    AnswerFolderDialog(IDOK);
    Click(FolderWindow::按钮EX4);
    // The dialog opens with the desktop selected; OK takes the desktop's folder.
    ASSERT_TRUE(PumpUntil([] { return ReadText(FolderWindow::编辑框EX2, kEditboxText) != "D:\\Program Files\\ombrel"; }));
    const std::string chosen = ReadText(FolderWindow::编辑框EX2, kEditboxText);
    EXPECT_TRUE(testzip::Exists(chosen)) << chosen;
}

}  // namespace
}  // namespace wizard_test
