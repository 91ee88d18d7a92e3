/*
 * Turns a window's left-button and mouse-move messages into PointerChange results, keeping pressed
 * and hot in a caller-owned PointerState across calls, and passes mouse messages from a parent to
 * the visible child under the pointer. Capture is taken on press so the release arrives even
 * outside the window.
 */
#include "kit/pointer_input.h"

#include <windowsx.h>

namespace kit {

PointerChange TrackPointer(HWND window, PointerState& state, UINT message, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        state.pressed = true;
        SetCapture(window);
        return PointerChange::kPressed;
    case WM_LBUTTONUP: {
        const bool wasPressed = state.pressed;
        // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED that the release sends reports
        // nothing.
        state.pressed = false;
        if (GetCapture() == window)
            ReleaseCapture();
        RECT client;
        GetClientRect(window, &client);
        const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A release with no press here reports kReleasedOver only inside the client area.
        if (!wasPressed)
            return PtInRect(&client, at) ? PointerChange::kReleasedOver : PointerChange::kNone;
        return PtInRect(&client, at) ? PointerChange::kReleasedInside : PointerChange::kReleasedOutside;
    }
    case WM_CAPTURECHANGED:
        // lParam is the window gaining capture; losing capture to another one cancels the press.
        if (state.pressed && reinterpret_cast<HWND>(lParam) != window) {
            state.pressed = false;
            return PointerChange::kHotChanged;
        }
        return PointerChange::kNone;
    case WM_MOUSEMOVE:
        // One leave notice per entry: WM_MOUSELEAVE clears hot, so the next move asks again.
        if (!state.hot) {
            state.hot = true;
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            return PointerChange::kHotChanged;
        }
        return PointerChange::kNone;
    case WM_MOUSELEAVE:
        state.hot = false;
        return PointerChange::kHotChanged;
    default:
        return PointerChange::kNone;
    }
}

bool ForwardMouseToChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN && message != WM_LBUTTONUP &&
        message != WM_LBUTTONDBLCLK)
        return false;
    const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    HWND child = ChildWindowFromPointEx(parent, at, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    // The parent comes back when no visible, non-transparent child lies at the point.
    if (!child || child == parent)
        return false;
    POINT local = at;
    MapWindowPoints(parent, child, &local, 1);
    SendMessageA(child, message, wParam, MAKELPARAM(local.x, local.y));
    return true;
}

}  // namespace kit
