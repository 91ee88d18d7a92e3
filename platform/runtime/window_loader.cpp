// Program windows: built from their descriptions, destroyed on request inside a message loop, and
// the program's end when the last of them is gone.
#include <windows.h>

#include <vector>

#include "mfc/cwnd.h"
#include "runtime/runtime.h"
#include "runtime/runtime_host.h"
#include "runtime/runtime_state.h"

namespace {

// The system window of one program window.
class ProgramWindow : public CWnd {
public:
    // Keeps only the window id: the loaded-window record is looked up in the runtime state on each
    // use, since a rebuild reuses the same record for a new window.
    explicit ProgramWindow(int32_t windowId) : m_windowId(windowId) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kDestroyRequestMessage) {
            // A window built afresh since the request, or destroyed already, is left alone.
            LoadedWindow& record = Runtime().windows[m_windowId];
            if (record.window == m_hWnd && record.destroyPending)
                DestroyWindowWithoutHiding(m_hWnd);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    void PostNcDestroy() override
    {
        // Clears the record before deleting the object, then checks for the program's end; that
        // check reads only runtime state, so it can run after delete this.
        LoadedWindow& record = Runtime().windows[m_windowId];
        record.window = nullptr;
        record.destroyPending = false;
        record.units.clear();
        delete this;
        EndProgramWhenNoWindowLeft();
    }

private:
    int32_t m_windowId;
};

bool AnyProgramWindowLeft()
{
    for (const auto& entry : Runtime().windows)
        if (entry.second.window)
            return true;
    return false;
}

// Creates every unit of the window in description order; false when one cannot be created.
bool CreateUnits(const WindowDescription& description, HWND window, LoadedWindow& record)
{
    for (int32_t i = 0; i < description.unitCount; ++i) {
        const UnitDescription& unit = description.units[i];
        auto create = reinterpret_cast<CreateUnitRoutine>(UnitInterface(unit.typeCode, kUnitCreate));
        CWnd* object = create ? create(unit.properties, unit.propertyCount * static_cast<int32_t>(sizeof(PropertyInit)),
                                       0, window, static_cast<uint32_t>(unit.unitId), 0, unit.left, unit.top,
                                       unit.width, unit.height, description.windowId, unit.unitId, 0, 0)
                              : nullptr;
        if (!object)
            return false;
        record.units[unit.unitId] = object;
    }
    return true;
}

void ShowUnits(const WindowDescription& description, LoadedWindow& record)
{
    for (int32_t i = 0; i < description.unitCount; ++i) {
        const UnitDescription& unit = description.units[i];
        auto object = record.units.find(unit.unitId);
        if (object == record.units.end() || !object->second)
            continue;
        const UnitTypeRecord* type = FindUnitType(unit.typeCode);
        // SW_SHOWNA shows a unit without activating it; a type with kUnitStateNoShape stays hidden
        // even when the description marks it visible.
        bool shown = unit.visible && !(type && (type->state & kUnitStateNoShape));
        ShowWindow(object->second->GetSafeHwnd(), shown ? SW_SHOWNA : SW_HIDE);
    }
}

void RaiseCreatedEvent(const WindowDescription& description)
{
    // Event 0 of the window's own unit is its created event.
    EventRecord created = {};
    created.windowId = description.windowId;
    created.unitId = description.unitId;
    created.eventNumber = 0;
    RaiseEvent(created);
}

// Runs a loop until the window has ended, the other windows of the program disabled meanwhile.
void RunModalLoop(HWND window)
{
    // Only the windows this loop disabled are enabled again afterwards, and only those that still
    // exist, so a window disabled elsewhere stays disabled.
    std::vector<HWND> disabled;
    for (const auto& entry : Runtime().windows)
        if (entry.second.window && entry.second.window != window && IsWindowEnabled(entry.second.window)) {
            EnableWindow(entry.second.window, FALSE);
            disabled.push_back(entry.second.window);
        }
    MSG message;
    while (IsWindow(window)) {
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        // GetMessageA gives 0 for WM_QUIT after removing it from the queue, so the quit is posted
        // again with its exit code.
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));   // for the loop outside
            break;
        }
        // A negative result is a failure of GetMessageA; the loop ends rather than spin on it.
        if (got < 0)
            break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    for (HWND other : disabled)
        if (IsWindow(other))
            EnableWindow(other, TRUE);
}

}  // namespace

POINT CentredWindowOrigin(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    // Integer halves of the free space: a 640 by 480 window on a 1920 by 1080 screen starts at
    // (640, 300); a window wider than the screen gets a negative x.
    return POINT{(screenWidth - windowWidth) / 2, (screenHeight - windowHeight) / 2};
}

HWND ProgramWindowHandle(int32_t windowId)
{
    auto found = Runtime().windows.find(windowId);
    return found != Runtime().windows.end() ? found->second.window : nullptr;
}

void EndProgramWhenNoWindowLeft()
{
    const RuntimeState& state = Runtime();
    // No quit is posted before RunMessageLoop has started, and none while LoadWindow destroys a
    // window only to build it again.
    if (state.loopEntered && !state.rebuildingWindow && !AnyProgramWindowLeft())
        PostQuitMessage(0);
}

bool LoadWindow(UnitRef windowRef, HWND parent, bool modal)
{
    const WindowDescription* description = FindWindowDescription(windowRef.windowId);
    if (!description)
        return false;

    RuntimeState& state = Runtime();
    if (HWND existing = ProgramWindowHandle(description->windowId)) {
        // A window already loaded and not awaiting destruction is brought forward instead of being
        // built twice; no modal loop runs for it in that case.
        if (!state.windows[description->windowId].destroyPending) {
            if (IsIconic(existing))
                ShowWindow(existing, SW_RESTORE);
            else
                SetForegroundWindow(existing);
            return true;
        }
        // Its destruction does not end the program: the window is built again at once.
        state.rebuildingWindow = true;
        DestroyWindowWithoutHiding(existing);
        state.rebuildingWindow = false;
    }

    const char* className = CWnd::RegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    POINT origin = CentredWindowOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                       description->width, description->height);
    // The window starts hidden and captionless as a popup; it is shown only after its units are
    // created and shown and its created event has run.
    DWORD style = (description->style | WS_POPUP | WS_CLIPCHILDREN) & ~(WS_CHILD | WS_VISIBLE | WS_CAPTION);
    auto* program = new ProgramWindow(description->windowId);
    if (!program->CreateEx(0, className, description->title, style, origin.x, origin.y, description->width,
                           description->height, parent ? parent : state.ownerWindow, 0))
        return false;   // PostNcDestroy has deleted the object

    HWND window = program->GetSafeHwnd();
    // The record is filled before any unit is created, so handlers of the created event can
    // already reach this window's units.
    LoadedWindow& record = state.windows[description->windowId];
    record.window = window;
    record.destroyPending = false;
    record.units.clear();

    if (!CreateUnits(*description, window, record)) {
        // Destroying the window takes the units created so far with it, as their windows are its
        // children, and PostNcDestroy clears the record.
        DestroyWindow(window);
        return false;
    }
    ShowUnits(*description, record);
    RaiseCreatedEvent(*description);
    if (!IsWindow(window))
        return false;   // the created event's handler destroyed it
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    // A modal load returns only after the window has ended.
    if (modal)
        RunModalLoop(window);
    return true;
}

void LoadStartWindow(UnitRef window)
{
    if (!LoadWindow(window))
        FatalRuntimeError("载入启动窗口失败");
}

void DestroyWindowUnit(UnitRef windowRef)
{
    RuntimeState& state = Runtime();
    auto found = state.windows.find(windowRef.windowId);
    if (found == state.windows.end() || !found->second.window)
        return;
    // Destruction is only requested here and happens when the message arrives, so the handler that
    // asked for it finishes with its window intact; until then LoadWindow rebuilds the window
    // instead of raising it.
    found->second.destroyPending = true;
    PostMessageA(found->second.window, kDestroyRequestMessage, 0, 0);
}

void RunMessageLoop()
{
    // Set before the check so that the last window ending from now on ends the program; with no
    // window left it returns at once, since nothing would post the quit that ends GetMessageA.
    Runtime().loopEntered = true;
    if (!AnyProgramWindowLeft())
        return;
    MSG message;
    // Ends on WM_QUIT (0) and on failure (-1).
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
