// The wizard inside the test process: the real runtime, kit and ZIP library, driven only through
// window messages (clicks posted at a control's place, message boxes answered by a driver that runs
// inside their own loop).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "support/presented_frames.h"
#include "support/temp_folder.h"
#include "windows/window_units.h"
#include "wizard.h"

namespace wizard_test {

bool IsLoaded(UnitRef window);
int32_t ReadInteger(UnitRef unit, int32_t propertyNumber);
std::string ReadText(UnitRef unit, int32_t propertyNumber);
std::string InstallFolderText();
// A path of the build machine as Wine shows it on drive Z:.
std::string HostPath(const char* unixPath);

// Posts a left click at the middle of the control's designed place (designed_windows.h) on its
// window; the button goes down and up, or only down or only up.
enum class Press { kClick, kDownOnly, kUpOnly };
void Click(UnitRef control, Press press = Press::kClick);

// A write that the program made to a property of one of the kit's units through the runtime, as the
// unit received it. Every such write of the test program is recorded.
struct UnitWrite {
    UnitRef unit;
    int32_t property;
    bool isText;
    std::string text;   // a text written
    int64_t value;      // a number or logical written
    DWORD tick;         // GetTickCount when the unit received it
};
const std::vector<UnitWrite>& UnitWrites();
void ClearUnitWrites();
// The texts, or the numbers, written to one property of one unit since the last ClearUnitWrites.
std::vector<std::string> TextsWritten(UnitRef unit, int32_t property);
std::vector<int64_t> ValuesWritten(UnitRef unit, int32_t property);
// Dispatches this thread's messages until `done` holds or `milliseconds` have passed (times the
// run's time scale, support/test_time.h); the result of `done` at the end.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);
void PumpFor(int milliseconds);
// How long a test waits for an installation started on ProgressWindow to end, in success or failure:
// it takes about ten seconds here, five of them the installation's wait.
constexpr int kInstallationMilliseconds = 60000;
// Dispatches messages until the installation has moved on to FinishWindow and ProgressWindow is gone;
// false when that has not happened within kInstallationMilliseconds (times the run's time scale).
bool PumpUntilInstalled();

// How the driver answers the next skinned message box: a caption to click, or nothing (the box is
// closed without a button).
struct BoxAnswer {
    const char* caption;   // null: close the box
};
constexpr BoxAnswer kCloseBox{nullptr};

// Arms a driver for the next message box titled `title` (null: any title); it answers from inside
// the box's loop.
void AnswerNextBox(const char* title, BoxAnswer answer);
// True once the armed driver has answered.
bool BoxWasAnswered();

// A message box as the driver found it on the screen, before it answered.
struct ShownBox {
    std::string title;                   // the box window's text
    std::vector<std::string> captions;   // caption buttons from left to right
    SIZE size = {};                      // the box window's size
    HICON bigIcon = nullptr, smallIcon = nullptr;   // the window icons, as the box holds them
    std::vector<uint32_t> iconPixels;    // the big icon drawn onto a clear 32 x 32 bitmap; empty: none
    std::vector<std::string> textsDrawn; // every text drawn onto the box's last presented surface
    std::vector<uint32_t> surface;       // that surface, premultiplied 0xAARRGGBB, top row first
};
// The box that the driver answered last.
const ShownBox& LastShownBox();

// The surface last presented to a layered window: LastPresented (support/presented_frames.h).

// Every ShellExecuteA call of the program; none of them reaches the shell.
struct ShellExecuteCall {
    HWND owner;
    std::string verb, file, parameters, directory;
    bool nullParameters, nullDirectory;
    INT show;
};
const std::vector<ShellExecuteCall>& ShellExecuteCalls();
void ClearShellExecuteCalls();

// Draws `icon` onto a clear 32 x 32 bitmap: premultiplied 0xAARRGGBB, top row first.
std::vector<uint32_t> IconPixels(HICON icon);

// Clicks `control` (which opens a message box titled `title`), answers the box and waits until the
// box is gone and its handler has returned. False when no such box appeared.
bool ClickAndAnswer(UnitRef control, const char* title, BoxAnswer answer);

// Loads `window` the way a page move does and waits until it is the only wizard window.
void Open(UnitRef window);
// Clicks and waits until `next` is loaded and `current` is gone.
bool ClickAndMove(UnitRef control, UnitRef current, UnitRef next, int milliseconds = 5000);

// Windows of the wizard that are still loaded after a test are destroyed; `InstallFolder` released.
class WizardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void TearDown() override;
};

}  // namespace wizard_test
