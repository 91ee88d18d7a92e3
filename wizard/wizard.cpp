// Start-up and shut-down, the install folder, the page move and the two questions every window asks.
#include "wizard.h"

#include "runtime/support_functions.h"
#include "windows/window_assets.h"
#include "windows/window_descriptions.h"
#include "windows/window_units.h"
#include "zip_library.h"

char* InstallFolder = nullptr;

namespace {

const WindowDescription* const kWindows[] = {
    &StartWindowDescription, &LicenceWindowDescription, &FolderWindowDescription,
    &ProgressWindowDescription, &FinishWindowDescription,
};

// Positions 1 to 3 are fixed by the unit type codes of the descriptions: core, kit, ZIP library.
const LibraryInfoRecord* const kLibraries[] = {
    &kCoreLibrary, &kSkinKitLibrary, &kZipLibrary,
    &kSpecialFunctionsLibrary, &kShellFunctionsLibrary, &kApplicationInterfaceLibrary,
};

const char* const kConfirmCaptionTexts[] = {"确定", "取消"};
const CaptionList kConfirmCaptions = {kConfirmCaptionTexts, 2};

const Prompt kCancelPrompt = {PromptIcon, "安装提示!", nullptr, "确定取消安装吗？", &kConfirmCaptions, PromptSkin};
const Prompt kQuitPrompt = {PromptIcon, "退出", MessageIcon, "确定退出软件安装吗？", &kConfirmCaptions, nullptr};

void CloseWhenConfirmed(UnitRef window, const Prompt& prompt)
{
    if (AskUser(prompt) == 1)
        DestroyWindowUnit(window);
}

}  // namespace

const ProgramDefinition WizardProgram = {
    kWindows, static_cast<int32_t>(std::size(kWindows)),
    kLibraries, static_cast<int32_t>(std::size(kLibraries)),
    StartWizard,
};

int32_t StartWizard()
{
    RuntimeStartup();
    RegisterExitCallback(ReleaseInstallFolder);
    LoadStartWindow(StartWindow::Window);
    RunMessageLoop();
    return 0;
}

void ReleaseInstallFolder()
{
    FreeBlock(InstallFolder);
    InstallFolder = nullptr;
}

std::string InstallPath(const char* suffix)
{
    return std::string(InstallFolder ? InstallFolder : "") + suffix;
}

char* ReadUnitText(UnitRef unit, int32_t propertyNumber)
{
    return reinterpret_cast<char*>(static_cast<intptr_t>(ReadUnitProperty(unit, propertyNumber)));
}

void MoveToWindow(UnitRef current, UnitRef next, void (*afterLoad)())
{
    // A window that cannot be loaded is not reported; the current one goes all the same.
    LoadWindow(next);
    if (afterLoad)
        afterLoad();
    DestroyWindowUnit(current);
}

int32_t AskUser(const Prompt& prompt)
{
    return SkinnedMessageBox(prompt.windowIcon, prompt.title, prompt.messageIcon, prompt.text, nullptr,
                             prompt.captions, nullptr, nullptr, nullptr, nullptr, nullptr, prompt.skin, nullptr);
}

void ConfirmCancel(UnitRef window)
{
    CloseWhenConfirmed(window, kCancelPrompt);
}

void ConfirmQuit(UnitRef window)
{
    CloseWhenConfirmed(window, kQuitPrompt);
}
