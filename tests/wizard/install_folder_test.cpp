// The install folder as every step after FolderWindow's next button sees it: one full path, resolved
// against the current folder, which start-up makes the program's own folder; a drive alone ("D:")
// stays, standing for that drive's root as the paths built from it do. The free space is
// measured where that path lies, the clean-up of a reinstall stays inside it, and the installation,
// the shortcuts and the uninstall registration name it.
#include <shlobj.h>

#include <cstring>
#include <set>
#include <vector>

#include "support/free_space_witness.h"
#include "runtime_commands/test_files.h"
#include "wizard_test_support.h"

namespace wizard_test {
namespace {

// The wizard as started from a program in `folder`: start-up makes the program's folder the current
// folder, which a relative folder text is resolved against. A missing folder is created, and removed
// again at the end; the former current folder comes back.
class StartedFrom {
public:
    explicit StartedFrom(const std::string& folder) : folder_(folder)
    {
        GetCurrentDirectoryA(MAX_PATH, previous_);
        created_ = CreateDirectoryA(folder.c_str(), nullptr) != FALSE;
        moved_ = SetCurrentDirectoryA(folder.c_str()) != FALSE;
    }
    ~StartedFrom()
    {
        SetCurrentDirectoryA(previous_);
        if (created_)
            testzip::RemoveTree(folder_);
    }
    StartedFrom(const StartedFrom&) = delete;
    StartedFrom& operator=(const StartedFrom&) = delete;

    bool Ready() const { return moved_; }

private:
    std::string folder_;
    char previous_[MAX_PATH] = "";
    bool created_ = false, moved_ = false;
};

using InstallFolderTest = WizardTest;

struct FolderTextCase {
    const char* name;
    std::string startedFrom;   // the program's folder
    std::string typed;
    std::string folder;        // InstallFolder afterwards
    std::string measured;      // the root whose free space is asked for
    bool lowDiskPrompt;
};

TEST_F(InstallFolderTest, FolderTextIsMadeAFullPathAndMeasuredWhereItLies)
{
    testzip::TempFolder shared;
    test_files::WriteFileBytes(shared / "witness.txt", "x");
    test_files::MappedShare share("fileserver", "setup", shared.Path(), "witness.txt");
    ASSERT_EQ(share.Root(), "\\\\fileserver\\setup\\");
    // A relative text whose full path would pass MAX_PATH, which the system cannot resolve; it begins
    // with the letter of a drive that does not exist.
    const char missing = test_files::UnmappedDriveLetter();
    ASSERT_NE(missing, 0);
    const std::string tooLong(300, static_cast<char>(missing - 'A' + 'a'));

    const FolderTextCase cases[] = {
        {"relative", "D:\\app", "myapp", "D:\\app\\myapp", "D:\\", false},
        // Where an empty text's paths ("\ombrel.exe", ...) always led: the root of the current drive.
        {"empty", "D:\\app", "", "D:\\", "D:\\", false},
        // A drive alone stands for its root, as its paths ("D:\ombrel.exe", ...) say, not for the
        // folder the program was started from.
        {"drive alone", "D:\\app", "D:", "D:", "D:\\", false},
        {"drive alone in lower case", "D:\\app", "d:", "d:", "D:\\", false},
        {"the program's own drive alone", "C:\\setup", "C:", "C:", "C:\\", false},
        // A name after the colon is read in the drive's current folder, as Windows reads it.
        {"drive-relative", "D:\\app", "D:myapp", "D:\\app\\myapp", "D:\\", false},
        {"share", "D:\\app", "\\\\fileserver\\setup\\ombrel", "\\\\fileserver\\setup\\ombrel",
         "\\\\fileserver\\setup\\", false},
        // Not the current drive: a share that nothing answers for cannot be measured.
        {"unreachable share", "D:\\app", "\\\\nosuchserver\\setup\\ombrel", "\\\\nosuchserver\\setup\\ombrel",
         "\\\\nosuchserver\\setup\\", true},
        // Stays as typed, and is measured by its first letter as before.
        {"unresolvable", "D:\\app", tooLong, tooLong, std::string(1, missing) + ":\\", true},
    };
    for (const FolderTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartedFrom program(c.startedFrom);
        ASSERT_TRUE(program.Ready());
        Open(FolderWindow::Window);
        WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, c.typed.c_str());
        FreeSpaceWitness freeSpace;
        ASSERT_TRUE(freeSpace.Installed());
        AnswerNextBox("空间不足", BoxAnswer{"继续安装"});
        ASSERT_TRUE(ClickAndMove(FolderWindow::按钮EX1, FolderWindow::Window, ProgressWindow::Window));
        EXPECT_EQ(BoxWasAnswered(), c.lowDiskPrompt);
        EXPECT_EQ(InstallFolderText(), c.folder);
        EXPECT_EQ(freeSpace.Roots(), std::vector<std::string>{c.measured});
    }
}

std::string RegisteredText(const char* valueName)
{
    char value[MAX_PATH * 2] = "";
    DWORD size = sizeof value;
    RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ombrel", valueName,
                 RRF_RT_REG_SZ, nullptr, value, &size);
    return value;
}

// The uninstall registration (the uninstaller quoted, the main program as the icon) and the desktop
// shortcut's target name these paths.
void ExpectUninstallerAndShortcutAt(const std::string& uninstaller, const std::string& mainProgram)
{
    EXPECT_EQ(RegisteredText("UninstallString"), "\"" + uninstaller + "\"");
    EXPECT_EQ(RegisteredText("DisplayIcon"), mainProgram);
    char desktop[MAX_PATH] = "";
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
    test_files::SavedShortcut saved;
    ASSERT_TRUE(test_files::LoadShortcut(std::string(desktop) + "\\Tollavin.lnk", &saved));
    EXPECT_EQ(saved.target, mainProgram);
}

TEST_F(InstallFolderTest, RelativeFolderIsInstalledAndRegisteredAsAFullPath)
{
    StartedFrom program("D:\\app");
    ASSERT_TRUE(program.Ready());
    Open(FolderWindow::Window);
    WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, "myapp");
    AnswerNextBox("空间不足", BoxAnswer{"继续安装"});
    ASSERT_TRUE(ClickAndMove(FolderWindow::按钮EX1, FolderWindow::Window, ProgressWindow::Window));
    // Drive D: was measured, not a drive "M:" named by the text's first letter.
    EXPECT_FALSE(BoxWasAnswered());
    Click(ProgressWindow::按钮EX1);
    ASSERT_TRUE(PumpUntilInstalled())
        << "the installation did not finish within a minute";

    const std::string folder = "D:\\app\\myapp";
    const test_files::TreeCount tree = test_files::CountTree(folder);
    EXPECT_EQ(tree.files, 146);
    EXPECT_EQ(tree.folders, 9);
    // Paths that Windows can use later, from any current folder.
    ExpectUninstallerAndShortcutAt("D:\\app\\myapp\\Uninstall.exe", "D:\\app\\myapp\\ombrel.exe");
}

// The parts of an installation in `folder`: main program, library, data folder.
void PlantInstallation(const std::string& folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\qelvara").c_str(), nullptr);
    for (const char* file : {"\\ombrel.exe", "\\QRCodeWin32.dll", "\\qelvara\\config.ini"})
        test_files::WriteFileBytes(folder + file, "x");
}

// The entries of a folder as the object found them; at its end, whatever came since is removed.
class FolderLeftAsFound {
public:
    explicit FolderLeftAsFound(const std::string& folder) : folder_(folder), found_(Entries()) {}
    ~FolderLeftAsFound()
    {
        for (const std::string& name : Entries())
            if (!found_.count(name))
                test_files::RemoveEntry(folder_ + name);
    }
    FolderLeftAsFound(const FolderLeftAsFound&) = delete;
    FolderLeftAsFound& operator=(const FolderLeftAsFound&) = delete;

private:
    std::set<std::string> Entries() const
    {
        std::set<std::string> names;
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA((folder_ + "*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (std::strcmp(entry.cFileName, ".") != 0 && std::strcmp(entry.cFileName, "..") != 0)
                names.insert(entry.cFileName);
        } while (FindNextFileA(search, &entry));
        FindClose(search);
        return names;
    }

    std::string folder_;   // ends in a backslash
    std::set<std::string> found_;
};

TEST_F(InstallFolderTest, DriveAloneIsInstalledAtItsRoot)
{
    FolderLeftAsFound drive("D:\\");
    StartedFrom program("D:\\app");
    ASSERT_TRUE(program.Ready());
    // An earlier installation at the root, with a data file that the archive does not hold.
    PlantInstallation("D:");
    test_files::WriteFileBytes("D:\\qelvara\\earlier.dat", "x");
    FreeSpaceWitness freeSpace;
    ASSERT_TRUE(freeSpace.Installed());
    freeSpace.AnswerAvailableBytes(1ull << 30);

    Open(FolderWindow::Window);
    WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, "D:");
    ASSERT_TRUE(ClickAndAnswer(FolderWindow::按钮EX1, "告警 :", BoxAnswer{"重新安装"}))
        << "no reinstall prompt: the installation in D:\\ was not found";
    EXPECT_TRUE(PumpUntil([] { return IsLoaded(ProgressWindow::Window) && !IsLoaded(FolderWindow::Window); }));
    EXPECT_EQ(freeSpace.Roots(), std::vector<std::string>{"D:\\"});
    EXPECT_EQ(InstallFolderText(), "D:");
    for (const char* gone : {"D:\\qelvara\\earlier.dat", "D:\\QRCodeWin32.dll"})
        EXPECT_FALSE(testzip::Exists(gone)) << gone;

    Click(ProgressWindow::按钮EX1);
    ASSERT_TRUE(PumpUntilInstalled()) << "the installation did not finish within a minute";
    for (const char* installed : {"D:\\ombrel.exe", "D:\\Uninstall.exe", "D:\\qelvara\\config.ini"})
        EXPECT_TRUE(testzip::Exists(installed)) << installed;
    EXPECT_FALSE(testzip::Exists("D:\\ombrel.zip"));
    EXPECT_FALSE(testzip::Exists("D:\\app\\ombrel.exe")) << "installed beside the setup program";
    ExpectUninstallerAndShortcutAt("D:\\Uninstall.exe", "D:\\ombrel.exe");
}

TEST_F(InstallFolderTest, ReinstallCleansUpOnlyTheFolderItTested)
{
    // " rbx" (a leading blank) holds the installation the user chose; "rbx" beside it is another one.
    testzip::TempFolder programFolder;
    PlantInstallation(programFolder / " rbx");
    PlantInstallation(programFolder / "rbx");
    StartedFrom program(programFolder.Path());
    ASSERT_TRUE(program.Ready());

    Open(FolderWindow::Window);
    WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, " rbx");
    ASSERT_TRUE(ClickAndAnswer(FolderWindow::按钮EX1, "告警 :", BoxAnswer{"重新安装"}));
    EXPECT_TRUE(PumpUntil([] { return IsLoaded(ProgressWindow::Window) && !IsLoaded(FolderWindow::Window); }));
    EXPECT_EQ(InstallFolderText(), programFolder / " rbx");

    for (const char* gone : {" rbx\\qelvara", " rbx\\QRCodeWin32.dll", " rbx\\ombrel.exe"})
        EXPECT_FALSE(testzip::Exists(programFolder / gone)) << gone;
    for (const char* kept : {"rbx\\qelvara\\config.ini", "rbx\\QRCodeWin32.dll", "rbx\\ombrel.exe"})
        EXPECT_TRUE(testzip::Exists(programFolder / kept)) << kept;
}

}  // namespace
}  // namespace wizard_test
