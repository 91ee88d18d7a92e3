// The wizard inside the test process: the real runtime, kit and ZIP library, driven only through
// window messages (clicks posted at a control's place, message boxes answered by a driver that runs
// inside their own loop).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "support/temp_folder.h"
#include "windows/window_units.h"
#include "wizard.h"

namespace wizard_test {

bool IsLoaded(UnitRef window);
int32_t ReadInteger(UnitRef unit, int32_t propertyNumber);
std::string ReadText(UnitRef unit, int32_t propertyNumber);
std::string InstallFolderText();

// Posts a left click at the middle of the control's place on its window.
void Click(UnitRef control);
// Dispatches this thread's messages until `done` holds or `milliseconds` have passed; the result
// of `done` at the end.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);
void PumpFor(int milliseconds);

// How the driver answers the next skinned message box: a caption to click, or nothing (the box is
// closed without a button).
struct BoxAnswer {
    const char* caption;   // null: close the box
};
constexpr BoxAnswer kCloseBox{nullptr};

// Arms a driver for the next message box titled `title`; it answers from inside the box's loop.
void AnswerNextBox(const char* title, BoxAnswer answer);
// True once the armed driver has answered.
bool BoxWasAnswered();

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
