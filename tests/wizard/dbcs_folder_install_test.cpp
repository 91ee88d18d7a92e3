// A whole installation where the install folder and the user's Start-menu programs folder end in a
// double-byte character whose second byte is the byte of a backslash (運, DF 5C).
#include <objbase.h>
#include <shlobj.h>

#include "runtime_commands/test_files.h"
#include "shell_folder_moved.h"
#include "wizard_test_support.h"

namespace wizard_test {
namespace {

std::string RegisteredMainProgram()
{
    char value[MAX_PATH * 2] = "";
    DWORD size = sizeof value;
    RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ombrel",
                 "DisplayIcon", RRF_RT_REG_SZ, nullptr, value, &size);
    return value;
}

using DbcsFolderInstallTest = WizardTest;

TEST_F(DbcsFolderInstallTest, EverythingLandsInsideFoldersEndingInSuchACharacter)
{
    testzip::TempFolder root;
    const std::string folder = root / "抽奖運";
    const std::string programs = root / "程序運";
    CreateDirectoryA(programs.c_str(), nullptr);
    ShellFolderMoved movedPrograms("Programs", programs);
    char shown[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, shown, CSIDL_PROGRAMS, FALSE);
    ASSERT_EQ(shown, programs) << "the shell does not follow the moved folder";
    char desktop[MAX_PATH] = "";
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));

    Open(FolderWindow::Window);
    WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, folder.c_str());
    ASSERT_TRUE(ClickAndMove(FolderWindow::按钮EX1, FolderWindow::Window, ProgressWindow::Window));
    Click(ProgressWindow::按钮EX1);
    ASSERT_TRUE(PumpUntilInstalled());

    // The archive was written into the folder, extracted there and deleted.
    const test_files::TreeCount tree = test_files::CountTree(folder);
    EXPECT_EQ(tree.files, 146);
    EXPECT_EQ(tree.folders, 9);
    EXPECT_FALSE(testzip::Exists(folder + "\\ombrel.zip"));
    // Nothing beside the two folders: no folder named by a cut-off text, no group folder outside.
    EXPECT_EQ(testzip::CountEntries(root.Path()), 2);

    const std::string mainProgram = folder + "\\ombrel.exe";
    const struct {
        std::string link, target;
    } links[] = {
        {std::string(desktop) + "\\Tollavin.lnk", mainProgram},
        {programs + "\\MorvaneTollavin\\MorvaneTollavin.lnk", mainProgram},
        {programs + "\\MorvaneTollavin\\卸载Tollavin.lnk", folder + "\\Uninstall.exe"},
    };
    for (const auto& expected : links) {
        test_files::SavedShortcut saved;
        EXPECT_TRUE(test_files::LoadShortcut(expected.link, &saved)) << expected.link;
        EXPECT_EQ(saved.target, expected.target) << expected.link;
    }
    EXPECT_EQ(RegisteredMainProgram(), mainProgram);
}

}  // namespace
}  // namespace wizard_test
