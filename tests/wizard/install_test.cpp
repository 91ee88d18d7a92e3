// The installation from ProgressWindow's next button: the whole road into a folder of the prefix,
// the failure road on a drive that does not exist, and a cancel during the wait.
#include <objbase.h>
#include <shlobj.h>

#include "runtime/support_functions.h"
#include "runtime_commands/test_files.h"
#include "wizard_test_support.h"

namespace wizard_test {
namespace {

constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ombrel";
constexpr int kInstallMilliseconds = 180000;

using InstallTest = WizardTest;

// From FolderWindow with `folder` typed in to ProgressWindow.
void ReachProgressWindow(const std::string& folder, const char* lowDiskAnswer = nullptr)
{
    Open(FolderWindow::Window);
    WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, folder.c_str());
    if (lowDiskAnswer)
        AnswerNextBox("空间不足", BoxAnswer{lowDiskAnswer});
    ASSERT_TRUE(ClickAndMove(FolderWindow::按钮EX1, FolderWindow::Window, ProgressWindow::Window));
}

struct TreeCount {
    int files = 0;
    int folders = 0;
};

TreeCount CountTree(const std::string& folder)
{
    TreeCount count;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return count;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ++count.folders;
            const TreeCount inner = CountTree(folder + "\\" + name);
            count.files += inner.files;
            count.folders += inner.folders;
        } else {
            ++count.files;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

std::string RegistryText(const char* valueName)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char value[1024] = {};
    DWORD size = sizeof value - 1, type = 0;
    const LONG result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? value : "<no value>";
}

struct LinkFacts {
    std::string target, description;
    int showCommand = 0;
};

bool ReadLink(const std::string& path, LinkFacts& facts)
{
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* file = nullptr;
    bool loaded = false;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t widePath[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH);
        if (SUCCEEDED(file->Load(widePath, STGM_READ))) {
            char text[1024] = {};
            link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
            facts.target = text;
            link->GetDescription(text, sizeof text);
            facts.description = text;
            link->GetShowCmd(&facts.showCommand);
            loaded = true;
        }
        file->Release();
    }
    link->Release();
    return loaded;
}

std::string SpecialFolderText(int32_t which)
{
    char* folder = GetSpecialFolder(which);
    std::string text = folder ? folder : "";
    FreeBlock(folder);
    return text;
}

void EndProgramWithTitle(const char* title)
{
    HWND window = FindWindowA(nullptr, title);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

TEST_F(InstallTest, WholeInstallationIntoAFolderWithABlank)
{
    testzip::TempFolder root;
    const std::string folder = root / "Program Files\\ombrel";
    ReachProgressWindow(folder);

    Click(ProgressWindow::按钮EX1);
    ASSERT_TRUE(PumpUntil([] { return IsLoaded(FinishWindow::Window) && !IsLoaded(ProgressWindow::Window); },
                          kInstallMilliseconds));

    const TreeCount tree = CountTree(folder);
    EXPECT_EQ(tree.files, 146);
    EXPECT_EQ(tree.folders, 9);
    EXPECT_FALSE(testzip::Exists(folder + "\\ombrel.zip"));
    EXPECT_TRUE(testzip::Exists(folder + "\\ombrel.exe"));
    EXPECT_TRUE(testzip::Exists(folder + "\\Uninstall.exe"));

    const std::string mainProgram = folder + "\\ombrel.exe";
    const std::string uninstaller = folder + "\\Uninstall.exe";
    EXPECT_EQ(RegistryText("DisplayName"), "MorvaneTollavin");
    EXPECT_EQ(RegistryText("UninstallString"), "\"" + uninstaller + "\"");
    EXPECT_EQ(RegistryText("DisplayIcon"), mainProgram);
    EXPECT_EQ(RegistryText("DisplayVersion"), "v1.0");

    struct ExpectedLink {
        std::string path, target, description;
    };
    const std::string programs = SpecialFolderText(kSpecialFolderPrograms) + "MorvaneTollavin\\";
    const ExpectedLink links[] = {
        {SpecialFolderText(kSpecialFolderDesktop) + "Tollavin.lnk", mainProgram,
         "MorvaneTollavin是一款商场、会场入场、品牌店面购物抽奖软件，界面简洁、操作简单、可视化编辑界面，容易上手的抽奖软件。"},
        {programs + "MorvaneTollavin.lnk", mainProgram, "MorvaneTollavin"},
        {programs + "卸载Tollavin.lnk", uninstaller, "卸载Tollavin"},
    };
    for (const ExpectedLink& expected : links) {
        LinkFacts facts;
        ASSERT_TRUE(ReadLink(expected.path, facts)) << expected.path;
        EXPECT_EQ(facts.target, expected.target) << expected.path;
        EXPECT_EQ(facts.description, expected.description) << expected.path;
        // The link is saved with show command 5; the link file format keeps only 1, 3 and 7 and
        // reads anything else back as 1.
        EXPECT_EQ(facts.showCommand, SW_SHOWNORMAL) << expected.path;
    }

    // The run box is ticked: the finish button starts the installed program and closes the window.
    EXPECT_EQ(ReadInteger(FinishWindow::选择框EX1, kChoiceboxChecked), 1);
    Click(FinishWindow::按钮EX1);
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
    EXPECT_TRUE(PumpUntil([] { return FindWindowA(nullptr, "ombrel.exe") != nullptr; }, 10000));
    EndProgramWithTitle("ombrel.exe");
}

TEST_F(InstallTest, IntoADriveRootWhosePathsHoldTwoBackslashes)
{
    // The folder text "X:\\" is used as typed: every path gets a second backslash after the root,
    // and the extraction's target folder is "X:\\\\".
    testzip::TempFolder folder;
    test_files::WriteFileBytes(folder / "witness.txt", "x");
    test_files::MappedDrive drive(folder.Path(), "witness.txt");
    const std::string root = drive.Root();
    ASSERT_FALSE(root.empty());
    ReachProgressWindow(root);
    EXPECT_EQ(InstallFolderText(), root);

    Click(ProgressWindow::按钮EX1);
    ASSERT_TRUE(PumpUntil([] { return IsLoaded(FinishWindow::Window) && !IsLoaded(ProgressWindow::Window); },
                          kInstallMilliseconds));
    const TreeCount tree = CountTree(folder.Path());
    EXPECT_EQ(tree.files, 146 + 1);
    EXPECT_EQ(tree.folders, 9);
    EXPECT_FALSE(testzip::Exists(root + "ombrel.zip"));
    EXPECT_EQ(RegistryText("DisplayIcon"), root + "\\ombrel.exe");
    EXPECT_EQ(RegistryText("UninstallString"), "\"" + root + "\\Uninstall.exe\"");
    ASSERT_TRUE(ClickAndAnswer(FinishWindow::图片框EX1, "安装提示!", BoxAnswer{"确定"}));
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
}

TEST_F(InstallTest, FailureOnAMissingDriveOffersOnlyCancelAndTheContact)
{
    ReachProgressWindow("Q:\\ombrel", "继续安装");
    EXPECT_EQ(ReadInteger(ProgressWindow::图片框EX2, kPictureVisible), 0);

    Click(ProgressWindow::按钮EX1);
    ASSERT_TRUE(PumpUntil([] { return ReadInteger(ProgressWindow::图片框EX2, kPictureVisible) == 1; }));
    EXPECT_EQ(ReadText(ProgressWindow::标签EX1, kLabelCaption), "安装信息：");
    EXPECT_EQ(ReadText(ProgressWindow::标签EX2, kLabelCaption), "程序安装失败！磁盘空间不足或无此磁盘，或联系技术员解决！");
    EXPECT_EQ(ReadInteger(ProgressWindow::标签EX3, kLabelVisible), 1);
    EXPECT_EQ(ReadInteger(ProgressWindow::按钮EX1, kButtonDisabled), 1);
    EXPECT_EQ(ReadInteger(ProgressWindow::按钮EX2, kButtonDisabled), 1);
    EXPECT_EQ(ReadInteger(ProgressWindow::进度条EX1, kProgressPosition), 0);

    // Back is disabled; quitting still works.
    Click(ProgressWindow::按钮EX2);
    PumpFor(300);
    EXPECT_TRUE(IsLoaded(ProgressWindow::Window));
    ASSERT_TRUE(ClickAndAnswer(ProgressWindow::按钮EX3, "退出", BoxAnswer{"确定"}));
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(ProgressWindow::Window); }));
}

TEST_F(InstallTest, CancelDuringTheWaitStopsTheInstallationAndRemovesTheArchive)
{
    testzip::TempFolder folder;
    ReachProgressWindow(folder.Path());
    // The close-picture click waits in the queue until the installation's wait takes it.
    AnswerNextBox("安装提示!", BoxAnswer{"确定"});
    Click(ProgressWindow::按钮EX1);
    Click(ProgressWindow::图片框EX1);
    ASSERT_TRUE(PumpUntil([] { return BoxWasAnswered() && !IsLoaded(ProgressWindow::Window); }, 30000));
    PumpFor(200);
    EXPECT_FALSE(testzip::Exists(folder / "ombrel.zip"));
    EXPECT_FALSE(testzip::Exists(folder / "ombrel.exe"));
    EXPECT_FALSE(IsLoaded(FinishWindow::Window));
}

}  // namespace
}  // namespace wizard_test
