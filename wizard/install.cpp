// The install sequence behind ProgressWindow's next button: the folder, the payload archive written
// out and extracted by the ZIP control, the shortcuts, the uninstall registration; and the support
// contact that a failed installation offers.
#include <windows.h>

#include "payload_archive.h"
#include "runtime/path_text.h"
#include "runtime/runtime_host.h"
#include "runtime/support_functions.h"
#include "windows/window_assets.h"
#include "windows/window_units.h"
#include "wizard.h"
#include "zip_library.h"

namespace {

// The ZIP library's place in the program's library list and its two commands.
constexpr int32_t kZipLibraryPosition = 3;
constexpr int32_t kGetCurrentNameCommand = 0;
constexpr int32_t kExtractZipCommand = 1;
constexpr int32_t kExtractFinished = 1;

constexpr char kContactLink[] =
    "tencent://message/?uin=" WIZARD_CONTACT_ACCOUNT "&Site=" WIZARD_CONTACT_SITE "&Menu=yes";

constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ombrel\\";
constexpr char kProductName[] = "MorvaneTollavin";
constexpr char kDesktopLinkDescription[] =
    "MorvaneTollavin是一款商场、会场入场、品牌店面购物抽奖软件，界面简洁、操作简单、可视化编辑界面，容易上手的抽奖软件。";
constexpr char kUninstallerName[] = "卸载Tollavin";

int32_t MakeSureDirectoryPathExistsByName(const char* path)
{
    using Routine = BOOL(WINAPI*)(PCSTR);
    static const Routine makeSure = BindSystemFunction<Routine>("dbghelp.dll", "MakeSureDirectoryPathExists");
    return makeSure(path);
}

std::string SpecialFolder(int32_t which)
{
    char* folder = GetSpecialFolder(which);
    std::string text = folder ? folder : "";
    FreeBlock(folder);
    return text;
}

ArgumentRecord ZipUnitArgument()
{
    return UnitArgument(ProgressWindow::ZIP压缩1, kZipUnitTypeCode);
}

int32_t ExtractArchive(const std::string& archive, const std::string& targetFolder)
{
    ArgumentRecord arguments[] = {ZipUnitArgument(), TextArgument(archive.c_str()),
                                  TextArgument(targetFolder.c_str())};
    ArgumentRecord result = {};
    CallLibraryCommand(kZipLibraryPosition, kExtractZipCommand, &result, 3, arguments);
    return static_cast<int32_t>(result.valueLow);
}

void ShowStatus(const char* text)
{
    WriteUnitText(ProgressWindow::标签EX2, kLabelCaption, text);
}

// Only cancelling or quitting remains: the next and back buttons stay disabled.
void ShowInstallFailure()
{
    ShowStatus("程序安装失败！磁盘空间不足或无此磁盘，或联系技术员解决！");
    WriteUnitProperty(ProgressWindow::图片框EX2, kPictureVisible, -1, 1);
    WriteUnitProperty(ProgressWindow::标签EX3, kLabelVisible, -1, 1);
}

// A desktop link, and a Start-menu group with the main program and the uninstaller. Results are
// not looked at: a missing link does not stop the installation.
void CreateShortcuts(const std::string& mainProgram, const std::string& uninstaller)
{
    CreateShortcut((SpecialFolder(kSpecialFolderDesktop) + "\\Tollavin.lnk").c_str(), mainProgram.c_str(),
                   kDesktopLinkDescription);
    EnsureFolderExists((SpecialFolder(kSpecialFolderPrograms) + "MorvaneTollavin\\").c_str());
    CreateShortcut((SpecialFolder(kSpecialFolderPrograms) + "MorvaneTollavin\\MorvaneTollavin").c_str(),
                   mainProgram.c_str(), kProductName);
    CreateShortcut((SpecialFolder(kSpecialFolderPrograms) + "MorvaneTollavin\\" + kUninstallerName).c_str(),
                   uninstaller.c_str(), kUninstallerName);
}

void RegisterUninstall(const std::string& mainProgram, const std::string& uninstaller)
{
    auto write = [](const char* valueName, const std::string& value) {
        WriteRegistryValue(kRegistryLocalMachine, (std::string(kUninstallKey) + valueName).c_str(), value.c_str());
    };
    write("DisplayName", kProductName);
    // Quoted, so that a path with a blank cannot be taken for a shorter program's path.
    write("UninstallString", "\"" + uninstaller + "\"");
    write("DisplayIcon", mainProgram);
    write("DisplayVersion", "v1.0");
}

}  // namespace

void ShowContactPicture()
{
    WriteUnitBytes(ProgressWindow::图片框EX2, kPicturePicture, ContactBadgePicture);
}

void StartInstall()
{
    EnsureFolderExists(InstallFolder);
    InstallApplication();
}

// The folder with a backslash appended unless its last character is one, so that its last component
// is created as a folder too.
int32_t EnsureFolderExists(const char* folder)
{
    return MakeSureDirectoryPathExistsByName(WithTrailingBackslash(folder).c_str());
}

void InstallApplication()
{
    WriteUnitProperty(ProgressWindow::按钮EX1, kButtonDisabled, -1, 1);
    WriteUnitProperty(ProgressWindow::按钮EX2, kButtonDisabled, -1, 1);
    WriteUnitText(ProgressWindow::标签EX1, kLabelCaption, "安装信息：");
    ShowStatus("正在开始安装程序......");

    const std::string archive = InstallPath("\\ombrel.zip");
    if (!WriteBytesToFile(archive.c_str(), PayloadArchive)) {
        ShowInstallFailure();
        return;
    }
    ShowStatus("程序配置释放成功，正在进行解压....");
    DelayWithEvents(5000);
    if (!ProgramWindowHandle(ProgressWindow::kId)) {
        // A cancel or quit was confirmed during the wait: the window and its ZIP control are gone,
        // and the program is ending. Leave no half-finished archive behind.
        RemoveFile(archive.c_str());
        return;
    }

    if (ExtractArchive(archive, InstallPath("\\")) != kExtractFinished) {
        ShowInstallFailure();
        return;
    }
    RemoveFile(archive.c_str());
    ShowStatus("正在写入配置文件");
    ShowStatus("安装成功！");

    const std::string mainProgram = InstallPath("\\ombrel.exe");
    const std::string uninstaller = InstallPath("\\Uninstall.exe");
    CreateShortcuts(mainProgram, uninstaller);
    RegisterUninstall(mainProgram, uninstaller);
    MoveToWindow(ProgressWindow::Window, FinishWindow::Window);
}

// The handler returns no value, so the extraction is never asked to stop.
void ShowExtractProgress(int32_t percent)
{
    ArgumentRecord unit = ZipUnitArgument();
    ArgumentRecord result = {};
    CallLibraryCommand(kZipLibraryPosition, kGetCurrentNameCommand, &result, 1, &unit);
    char* entryPath = reinterpret_cast<char*>(result.valueLow);
    ShowStatus(entryPath ? entryPath : "");
    FreeBlock(entryPath);
    WriteUnitProperty(ProgressWindow::进度条EX1, kProgressPosition, -1, percent);
}

void OpenContactLink(int32_t, int32_t)
{
    using Routine = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    static const Routine shellExecute = BindSystemFunction<Routine>("shell32.dll", "ShellExecuteA");
    shellExecute(nullptr, "open", kContactLink, "", "", SW_SHOWNORMAL);
}
