// The kit's units and the per-window host that draws them.
//
// Every unit is a CWnd owning a child window of a program window. The child window is never painted
// (children of a layered window are not); its visibility and rectangle are what the skin draws from.
// The first unit created on a program window attaches a KitHost to it: the host subclasses the
// window to pass mouse messages to the unit under the pointer, to keep units that own popups over
// the window, and to redraw the layered surface once the window skin unit exists.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>

#include "kit/pointer_input.h"
#include "kit/skin_surface.h"
#include "mfc/cwnd.h"
#include "sdk/support_library.h"

namespace kit {

class WindowSkinUnit;

struct UnitPlace {
    HWND parent;
    uint32_t style;
    int left, top, width, height;
    int32_t windowId, unitId;
};

class KitUnit : public CWnd {
public:
    // Creates the child window, applies the PropertyInit array and calls Created. On failure the
    // object has deleted itself.
    bool Create(const UnitPlace& place, const void* propertyData, int32_t propertyDataLength);

    // Property access by number (interfaces 4 and 6); false when the unit has no such property.
    virtual bool WriteProperty(int32_t number, const ArgumentRecord& value) { return false; }
    virtual bool ReadProperty(int32_t number, ArgumentRecord& value) { return false; }

    // Draws the unit onto the window's surface, into `box` (surface coordinates).
    virtual void Paint(SkinSurface& surface, const RECT& box) {}
    // The program window or the unit's own window moved, was resized, shown or hidden.
    virtual void PlacementChanged() {}

    static KitUnit* FromWindow(HWND window);

    int32_t WindowId() const { return windowId_; }
    int32_t UnitId() const { return unitId_; }
    bool IsShown() const;   // the unit's own visibility, whatever its parent's

protected:
    // After the initial property values have been written.
    virtual void Created() {}
    // Mouse changes, after `pointer_` has been updated.
    virtual void PointerChanged(PointerChange change, POINT at) {}

    void RaiseEvent(int32_t eventNumber, std::initializer_list<int32_t> arguments = {});
    // Asks the host for a new frame of the window's surface.
    void Redraw();
    void SetShown(bool shown);
    HWND ProgramWindow() const { return parent_; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    PointerState pointer_;

private:
    int32_t windowId_ = 0;
    int32_t unitId_ = 0;
    HWND parent_ = nullptr;
};

// What the kit keeps for one program window that holds kit units.
class KitHost {
public:
    // The host of a program window: null before the first unit, afterwards the one host.
    static KitHost* Of(HWND window);
    static KitHost* Attach(HWND window);

    void SetSkin(WindowSkinUnit* skin);
    // A change on a shown window is drawn at once, so that it reaches the screen also while no
    // messages are processed. While changes come fast, frames are spaced out: a change that comes
    // too soon after a frame waits for the next change after the pause or for one posted redraw,
    // whichever comes first. The posted redraw lets the messages posted after it go first (a
    // destroy request among them: a window about to end is not drawn again). A hidden window is
    // not drawn: it is drawn as it is shown.
    void RequestRedraw();
    // Draws the background and every visible unit and presents them (only while a skin exists).
    void RenderNow();
    const SkinSurface& Surface() const { return surface_; }
    // Frames presented so far.
    unsigned FramesDrawn() const { return framesDrawn_; }

private:
    // The pause after a frame, in milliseconds: kPausePerFrameTime times the frame's own time, so
    // that frames take at most about a fiftieth of the time of work that changes the units without
    // a break (a frame of the whole window costs 10 to 20 ms under Wine), but no less than
    // kMinimumPause and no more than kMaximumPause, so that progress still moves every second.
    static constexpr double kPausePerFrameTime = 49;
    static constexpr double kMinimumPause = 30;
    static constexpr double kMaximumPause = 1000;

    explicit KitHost(HWND window);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPostedRedraw();
    void NotifyUnitsOfPlacement();

    HWND window_;
    WNDPROC previous_ = nullptr;
    WindowSkinUnit* skin_ = nullptr;
    bool changed_ = false;        // since the last frame
    bool redrawPosted_ = false;
    bool redrawDeferred_ = false; // the posted redraw has let later messages go first
    double lastFrameEnd_ = 0;    // milliseconds of SteadyMilliseconds
    double lastFrameTime_ = 0;
    unsigned framesDrawn_ = 0;
    SkinSurface surface_;
};

class WindowSkinUnit : public KitUnit {
public:
    bool WriteProperty(int32_t number, const ArgumentRecord& value) override;
    bool ReadProperty(int32_t number, ArgumentRecord& value) override;
    void PaintBackground(SkinSurface& surface);

protected:
    void Created() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    PictureProperty background_;
};

}  // namespace kit
