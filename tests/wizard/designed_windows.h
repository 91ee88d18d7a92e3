// The five wizard windows as they were designed, typed here by hand from the design and never read
// from the program's own window descriptions: every control's name, kind, place, initial state and
// the handler its event goes to. The tests check the loaded windows against this table and click
// controls at the places it gives.
#pragma once

#include <cstdint>

#include "runtime/runtime.h"

namespace wizard_test {

enum class ControlKind { kWindowSkin, kButton, kLabel, kPicture, kChoicebox, kProgressbar, kEditbox, kZip };

// What a bound event does, named after the handler that the design binds to it.
enum class Handler {
    kNone,
    kConfirmCancel,
    kConfirmQuit,
    kGoToLicence,
    kBackToStart,
    kGoToFolder,
    kBackToLicence,
    kBackToFolder,
    kUpdateNextEnabled,
    kBrowseInstallFolder,
    kCheckFolderAndContinue,
    kStartInstall,
    kOpenContactLink,
    kShowExtractProgress,
    kFinishInstall,
    kShowContactPicture,
};

// A picture property of a control (kit property number) and the picture's size in pixels.
struct DesignedPicture {
    int32_t property;
    int width, height;
};

struct DesignedControl {
    UnitRef unit;
    const char* name;
    ControlKind kind;
    int left, top, width, height;   // in the window; the window skin has no place
    const char* text;               // caption or text (property 8); null: not a short text
    bool shown;
    int state;                      // buttons: disabled (1/0); check boxes: ticked (1/0); else -1
    int layout;                     // labels: centred both ways (1/0); edit boxes: multi-line (1/0); else -1
    bool ownFont;                   // "宋体", 12 pixels
    DesignedPicture pictures[3];    // up to three; property 0 ends the list
    int event;                      // -1: no event bound
    Handler handler;
};

enum class Background { kRed, kYellow };

struct DesignedWindow {
    const char* name;
    UnitRef window;
    Background background;
    const DesignedControl* controls;
    int controlCount;
    Handler created;                // the window's own event 0
};

constexpr int kDesignedWidth = 636;
constexpr int kDesignedHeight = 387;

extern const DesignedWindow kDesignedWindows[5];

// The control's row of the table; a failed assertion when the table has none.
const DesignedControl& Designed(UnitRef control);

}  // namespace wizard_test
