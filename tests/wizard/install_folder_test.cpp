// The install folder as every step after FolderWindow's next button sees it: one full path, resolved
// against the current folder, which start-up makes the program's own folder. The free space is
// measured where that path lies, the clean-up of a reinstall stays inside it, and the installation,
// the shortcuts and the uninstall registration name it.
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "support/import_hook.h"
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

// ---- The roots whose free space is asked for. The runtime binds GetDiskFreeSpaceExA by name, so the
// witness is handed out where the program looks the function up.

std::vector<std::string> g_freeSpaceRoots;
ImportHook* g_lookUpHook = nullptr;

BOOL WINAPI WitnessFreeSpace(LPCSTR root, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free)
{
    g_freeSpaceRoots.push_back(root ? root : "(current drive)");
    return GetDiskFreeSpaceExA(root, available, total, free);
}

FARPROC WINAPI WitnessLookUp(HMODULE module, LPCSTR name)
{
    FARPROC found = g_lookUpHook->Original<decltype(&GetProcAddress)>()(module, name);
    if (found && HIWORD(reinterpret_cast<ULONG_PTR>(name)) && std::strcmp(name, "GetDiskFreeSpaceExA") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&WitnessFreeSpace));
    return found;
}

class FreeSpaceRoots {
public:
    FreeSpaceRoots() : hook_("KERNEL32.dll", "GetProcAddress", reinterpret_cast<void*>(&WitnessLookUp))
    {
        g_lookUpHook = &hook_;
        g_freeSpaceRoots.clear();
    }
    ~FreeSpaceRoots() { g_lookUpHook = nullptr; }
    FreeSpaceRoots(const FreeSpaceRoots&) = delete;
    FreeSpaceRoots& operator=(const FreeSpaceRoots&) = delete;

    bool Installed() const { return hook_.Installed(); }

private:
    ImportHook hook_;
};

using InstallFolderTest = WizardTest;

struct FolderTextCase {
    const char* name;
    std::string typed;
    std::string folder;      // InstallFolder afterwards
    std::string measured;    // the root whose free space is asked for
    bool lowDiskPrompt;
};

TEST_F(InstallFolderTest, FolderTextIsMadeAFullPathAndMeasuredWhereItLies)
{
    StartedFrom program("D:\\app");
    ASSERT_TRUE(program.Ready());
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
        {"relative", "myapp", "D:\\app\\myapp", "D:\\", false},
        // Where an empty text's paths ("\ombrel.exe", ...) always led: the root of the current drive.
        {"empty", "", "D:\\", "D:\\", false},
        {"share", "\\\\fileserver\\setup\\ombrel", "\\\\fileserver\\setup\\ombrel", "\\\\fileserver\\setup\\", false},
        // Not the current drive: a share that nothing answers for cannot be measured.
        {"unreachable share", "\\\\nosuchserver\\setup\\ombrel", "\\\\nosuchserver\\setup\\ombrel",
         "\\\\nosuchserver\\setup\\", true},
        // Stays as typed, and is measured by its first letter as before.
        {"unresolvable", tooLong, tooLong, std::string(1, missing) + ":\\", true},
    };
    for (const FolderTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(FolderWindow::Window);
        WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, c.typed.c_str());
        FreeSpaceRoots roots;
        ASSERT_TRUE(roots.Installed());
        AnswerNextBox("空间不足", BoxAnswer{"继续安装"});
        ASSERT_TRUE(ClickAndMove(FolderWindow::按钮EX1, FolderWindow::Window, ProgressWindow::Window));
        EXPECT_EQ(BoxWasAnswered(), c.lowDiskPrompt);
        EXPECT_EQ(InstallFolderText(), c.folder);
        EXPECT_EQ(g_freeSpaceRoots, std::vector<std::string>{c.measured});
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
    EXPECT_EQ(RegisteredText("UninstallString"), "\"D:\\app\\myapp\\Uninstall.exe\"");
    EXPECT_EQ(RegisteredText("DisplayIcon"), "D:\\app\\myapp\\ombrel.exe");
    char desktop[MAX_PATH] = "";
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
    test_files::SavedShortcut saved;
    ASSERT_TRUE(test_files::LoadShortcut(std::string(desktop) + "\\Tollavin.lnk", &saved));
    EXPECT_EQ(saved.target, "D:\\app\\myapp\\ombrel.exe");
}

// The parts of an installation in `folder`: main program, library, data folder.
void PlantInstallation(const std::string& folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\qelvara").c_str(), nullptr);
    for (const char* file : {"\\ombrel.exe", "\\QRCodeWin32.dll", "\\qelvara\\config.ini"})
        test_files::WriteFileBytes(folder + file, "x");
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
