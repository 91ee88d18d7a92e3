// FolderWindow's handlers: the folder dialog, and the checks before the installation (free space,
// an earlier installation and its clean-up).
#include <shlwapi.h>

#include "runtime/path_text.h"
#include "runtime/support_functions.h"
#include "windows/window_assets.h"
#include "windows/window_units.h"
#include "wizard.h"

namespace {

const char* const kLowDiskCaptionTexts[] = {"继续安装", "取消"};
const CaptionList kLowDiskCaptions = {kLowDiskCaptionTexts, 2};
const Prompt kLowDiskPrompt = {PromptIcon, "空间不足", nullptr, "此磁盘空间不足以安装此软件，请选择其他磁盘目录！",
                               &kLowDiskCaptions, PromptSkin};

const char* const kReinstallCaptionTexts[] = {"重新安装", "取消"};
const CaptionList kReinstallCaptions = {kReinstallCaptionTexts, 2};
const Prompt kReinstallPrompt = {nullptr, "告警 :", nullptr,
                                 "检测到已经安装过抽奖软件，若重新安装将会替换所有的内容，是否重新安装？",
                                 &kReinstallCaptions, nullptr};

// What a reinstall removes first: the running application, then its data folder, library and main
// program. Failures are not looked at.
void RemovePreviousInstallation()
{
    EndProcess("ombrel.exe");
    DeleteDirectory(InstallPath("\\qelvara").c_str());
    RemoveFile(InstallPath("\\QRCodeWin32.dll").c_str());
    RemoveFile(InstallPath("\\ombrel.exe").c_str());
}

// A drive letter and its colon, nothing else ("D:"). Every path of the installation appends "\ombrel.exe",
// "\qelvara", ... to it, so it stands for that drive's root; the system alone would read it as the
// drive's current folder, which may be the folder the setup program was started from.
bool IsDriveAlone(const char* text)
{
    return text && lstrlenA(text) == 2 && PathGetDriveNumberA(text) >= 0;
}

// The folder text made one full path against the current folder, which start-up made the program's own
// folder. Every later step then names the same folder: the checks, the clean-up (DeleteDirectory would
// skip a leading blank that the existence test kept), the installation, and the shortcuts and the
// uninstall registration, which are used later from other current folders. An empty text stands for
// the root of the current drive, where its paths ("\ombrel.exe", ...) lead. A drive alone, and a text
// that the system cannot resolve (its full path would pass MAX_PATH), stay as typed.
char* FullFolder(char* typed)
{
    if (IsDriveAlone(typed))
        return typed;
    const std::string full = FullPath(typed && *typed ? typed : "\\");
    if (full.empty())
        return typed;
    FreeBlock(typed);
    return CopyTextBlock(full.c_str());
}

// LicenceWindow as the user left it: licence accepted, next button enabled.
void ShowLicenceAccepted()
{
    WriteUnitProperty(LicenceWindow::选择框EX1, kChoiceboxChecked, -1, 1);
    WriteUnitProperty(LicenceWindow::按钮EX1, kButtonDisabled, -1, 0);
}

}  // namespace

// Below 50 MB (51,200 KB); always for the failure figure -1, and for a figure that wrapped negative
// on a drive with 2 TiB or more.
bool FreeSpaceIsLow(int32_t figureKb)
{
    return static_cast<double>(figureKb) / 1024.0 - 50.0 < -0.0000001;
}

void CheckFolderAndContinue()
{
    char* chosen = FullFolder(ReadUnitText(FolderWindow::编辑框EX2, kEditboxText));
    FreeBlock(InstallFolder);
    InstallFolder = chosen;

    // Measured where the folder lies: its drive, or the share of a network folder.
    const int32_t figure = DiskFreeSpace(InstallFolder);
    if (FreeSpaceIsLow(figure) && AskUser(kLowDiskPrompt) == 2)
        return;

    if (FileExists(InstallPath("\\ombrel.exe").c_str())) {
        if (AskUser(kReinstallPrompt) != 1)
            return;
        RemovePreviousInstallation();
    }
    MoveToWindow(FolderWindow::Window, ProgressWindow::Window);
}

void BrowseInstallFolder()
{
    char* chosen = BrowseForFolder("浏览安装目录");
    if (chosen && chosen[0] != '\0')
        WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, chosen);
    FreeBlock(chosen);
}

void BackToLicence()
{
    MoveToWindow(FolderWindow::Window, LicenceWindow::Window, ShowLicenceAccepted);
}

void FolderWindow::ConfirmCancel(int32_t, int32_t)
{
    ::ConfirmCancel(Window);
}

void FolderWindow::ConfirmQuit()
{
    ::ConfirmQuit(Window);
}
