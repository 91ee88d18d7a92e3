// The setup wizard's shared state, routines and event handlers. Each handler is bound to one
// (window, control, event) in the window descriptions of wizard/windows/.
#pragma once

#include <cstdint>
#include <string>

#include "kit/skin_kit.h"
#include "runtime/runtime.h"

// The chosen install folder: the full path of what the folder box held when FolderWindow's next button
// was pressed (the text as typed when it cannot be resolved); null until then. A runtime text block,
// released by ReleaseInstallFolder at exit.
extern char* InstallFolder;

// The runtime's view of the wizard: its windows, its libraries, its start routine.
extern const ProgramDefinition WizardProgram;

// Start-up: runs until the program's last window is gone, then returns 0.
int32_t StartWizard();
// Exit callback.
void ReleaseInstallFolder();

// `InstallFolder` followed by `suffix`, unchanged even when the folder already ends in a backslash.
std::string InstallPath(const char* suffix);
// A text property's current value as a new runtime text block (FreeBlock).
char* ReadUnitText(UnitRef unit, int32_t propertyNumber);

// The one way from window to window: loads `next`, runs `afterLoad` on it when given, then asks the
// runtime to destroy `current`, so that a window exists at every moment.
void MoveToWindow(UnitRef current, UnitRef next, void (*afterLoad)() = nullptr);

// A question in the skinned message box; fields left null are omitted.
struct Prompt {
    const void* windowIcon;
    const char* title;
    const void* messageIcon;
    const char* text;
    const CaptionList* captions;
    const void* skin;
};
// The 1-based position of the caption clicked, 0 when the box was closed without a button.
int32_t AskUser(const Prompt& prompt);
// The cancel (close picture) and quit (quit button) questions: the first caption destroys `window`.
void ConfirmCancel(UnitRef window);
void ConfirmQuit(UnitRef window);

// StartWindow
void GoToLicence();
namespace StartWindow {
void ConfirmCancel(int32_t x, int32_t y);
}

// LicenceWindow
void BackToStart();
void GoToFolder();
void UpdateNextEnabled();
namespace LicenceWindow {
void ConfirmCancel(int32_t x, int32_t y);
void ConfirmQuit();
}

// FolderWindow
void BackToLicence();
void CheckFolderAndContinue();
void BrowseInstallFolder();
// The low-disk test on a free-space figure in KB (-1 when the drive cannot be measured).
bool FreeSpaceIsLow(int32_t figureKb);
namespace FolderWindow {
void ConfirmCancel(int32_t x, int32_t y);
void ConfirmQuit();
}

// ProgressWindow
void BackToFolder();
void ShowContactPicture();
void StartInstall();
void ShowExtractProgress(int32_t percent);
void OpenContactLink(int32_t x, int32_t y);
namespace ProgressWindow {
void ConfirmCancel(int32_t x, int32_t y);
void ConfirmQuit();
}

// The install sequence behind ProgressWindow's next button.
int32_t EnsureFolderExists(const char* folder);
void InstallApplication();

// FinishWindow
void FinishInstall();
namespace FinishWindow {
void ConfirmCancel(int32_t x, int32_t y);
}
