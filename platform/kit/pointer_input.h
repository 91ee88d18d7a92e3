// Mouse input of the kit's windows. A window drawn through a layered parent has no pixels of its own,
// so the parent passes mouse messages on to the child window under the pointer; each control then
// follows press, release and hover the same way.
#pragma once

#include <windows.h>

namespace kit {

struct PointerState {
    bool pressed = false;   // the left button went down on the window and has not come up yet
    bool hot = false;       // the pointer is over the window
};

enum class PointerChange {
    kNone,
    kPressed,
    kReleasedInside,    // pressed on the window and released on it: a click
    kReleasedOutside,   // pressed on the window and released elsewhere
    kReleasedOver,      // released on the window without having been pressed on it
    kHotChanged,
};

// Updates `state` for one message of `window` (capturing the mouse while pressed) and says what
// changed. The capture is released before a release is reported, so a handler may open a modal box.
PointerChange TrackPointer(HWND window, PointerState& state, UINT message, LPARAM lParam);

// A mouse message that reached `parent` goes to its topmost visible child under the point, in the
// child's coordinates. True when a child took it.
bool ForwardMouseToChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kit
