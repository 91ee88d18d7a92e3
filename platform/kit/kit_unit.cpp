#include "kit/kit_unit.h"

#include <windowsx.h>

#include <algorithm>
#include <unordered_map>

#include "kit/kit_runtime.h"
#include "kit/skin_kit.h"
#include "runtime/window_description.h"

namespace kit {
namespace {

// The hosts of this thread's program windows: looked up for nearly every message, so kept where the
// lookup needs no call to the window system.
thread_local std::unordered_map<HWND, KitHost*> g_hosts;

UINT RedrawMessage()
{
    static const UINT message = RegisterWindowMessageA("SkinKit.Redraw");
    return message;
}

// Finer than the tick count, whose steps of 10 to 16 ms on Windows are longer than a frame.
double SteadyMilliseconds()
{
    static const double ticksPerMillisecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / ticksPerMillisecond;
}

}  // namespace

// ---- KitUnit

bool KitUnit::Create(const UnitPlace& place, const void* propertyData, int32_t propertyDataLength)
{
    windowId_ = place.windowId;
    unitId_ = place.unitId;
    parent_ = place.parent;
    const char* className = RegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
    if (!CreateEx(0, className, nullptr, place.style | WS_CHILD | WS_CLIPSIBLINGS, place.left, place.top,
                  place.width, place.height, place.parent, 0))
        return false;
    KitHost::Attach(place.parent);

    // The initial values pass through the same writer as the program's writes.
    const auto* inits = static_cast<const PropertyInit*>(propertyData);
    const int32_t count = propertyData ? propertyDataLength / static_cast<int32_t>(sizeof(PropertyInit)) : 0;
    for (int32_t i = 0; i < count; ++i) {
        ArgumentRecord value = {};
        value.typeCode = inits[i].typeCode;
        if (inits[i].typeCode == kTypeText || inits[i].typeCode == kTypeByteSet) {
            value.valueLow = reinterpret_cast<RuntimeWord>(inits[i].data);
        } else {
            value.valueLow = static_cast<RuntimeWord>(inits[i].integer);
            value.valueHigh = static_cast<uint32_t>(static_cast<uint64_t>(inits[i].integer) >> 32);
        }
        WriteProperty(inits[i].number, value);
    }
    Created();
    return true;
}

KitUnit* KitUnit::FromWindow(HWND window)
{
    return dynamic_cast<KitUnit*>(CWnd::FromHandle(window));
}

bool KitUnit::IsShown() const
{
    return m_hWnd && (GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void KitUnit::SetShown(bool shown)
{
    if (m_hWnd)
        ShowWindow(m_hWnd, shown ? SW_SHOWNA : SW_HIDE);
}

void KitUnit::RaiseEvent(int32_t eventNumber, std::initializer_list<int32_t> arguments)
{
    RaiseUnitEvent(windowId_, unitId_, eventNumber, arguments);
}

void KitUnit::Redraw()
{
    if (KitHost* host = KitHost::Of(parent_))
        host->RequestRedraw();
}

LRESULT KitUnit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        ValidateRect(m_hWnd, nullptr);   // the skin draws the unit; its own window shows nothing
        return 0;
    case WM_WINDOWPOSCHANGED:
        PlacementChanged();
        Redraw();
        break;
    case WM_SHOWWINDOW:
        // Shown or hidden while the program window is still hidden, a child only changes its style
        // bit and gets no WM_WINDOWPOSCHANGED: the loader shows units that way before the window.
        Redraw();
        break;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        PointerChange change = TrackPointer(m_hWnd, pointer_, message, lParam);
        if (change != PointerChange::kNone) {
            Redraw();
            PointerChanged(change, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        }
        return 0;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void KitUnit::PostNcDestroy()
{
    Redraw();
    CallRuntime(kRequestUnitEnded, static_cast<RuntimeWord>(windowId_), static_cast<RuntimeWord>(unitId_));
    delete this;
}

// ---- KitHost

KitHost::KitHost(HWND window) : window_(window) {}

KitHost* KitHost::Of(HWND window)
{
    auto found = g_hosts.find(window);
    return found != g_hosts.end() ? found->second : nullptr;
}

KitHost* KitHost::Attach(HWND window)
{
    if (KitHost* host = Of(window))
        return host;
    auto* host = new KitHost(window);
    g_hosts[window] = host;
    host->previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KitHost::SubclassProc)));
    return host;
}

void KitHost::SetSkin(WindowSkinUnit* skin)
{
    skin_ = skin;
    if (!skin)
        return;
    // The skin draws the whole window: no frame or title bar of the system remains.
    const LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
    const LONG_PTR skinned = style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME | WS_BORDER);
    SetWindowLongPtrA(window_, GWL_EXSTYLE, GetWindowLongPtrA(window_, GWL_EXSTYLE) | WS_EX_LAYERED);
    if (skinned != style) {
        SetWindowLongPtrA(window_, GWL_STYLE, skinned);
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    changed_ = true;
    if (IsWindowVisible(window_))
        RenderNow();
}

void KitHost::RequestRedraw()
{
    if (!skin_)
        return;
    changed_ = true;
    if (!IsWindowVisible(window_))
        return;   // drawn when it is shown
    // A long run of work without messages (the extraction, which writes progress after every entry)
    // must still show its changes, but a frame for every one of its writes would slow it down.
    const double pause = std::clamp(kPausePerFrameTime * lastFrameTime_, kMinimumPause, kMaximumPause);
    if (SteadyMilliseconds() - lastFrameEnd_ >= pause) {
        RenderNow();
        return;
    }
    if (redrawPosted_)
        return;
    redrawPosted_ = true;
    redrawDeferred_ = false;
    PostMessageA(window_, RedrawMessage(), 0, 0);
}

void KitHost::RenderNow()
{
    changed_ = false;
    if (!skin_)
        return;
    const double start = SteadyMilliseconds();
    RECT frame;
    GetWindowRect(window_, &frame);
    if (!surface_.Reset(frame.right - frame.left, frame.bottom - frame.top))
        return;
    skin_->PaintBackground(surface_);

    // Units are drawn from the bottom of the sibling order up: the first unit created lies on top.
    POINT clientOrigin = {0, 0};
    ClientToScreen(window_, &clientOrigin);
    for (HWND child = GetWindow(window_, GW_CHILD) ? GetWindow(GetWindow(window_, GW_CHILD), GW_HWNDLAST) : nullptr;
         child; child = GetWindow(child, GW_HWNDPREV)) {
        KitUnit* unit = KitUnit::FromWindow(child);
        if (!unit || !unit->IsShown())
            continue;
        RECT box;
        GetWindowRect(child, &box);
        OffsetRect(&box, -frame.left, -frame.top);
        unit->Paint(surface_, box);
    }
    surface_.Present(window_);
    ++framesDrawn_;
    lastFrameEnd_ = SteadyMilliseconds();
    lastFrameTime_ = lastFrameEnd_ - start;
}

void KitHost::OnPostedRedraw()
{
    // Messages posted after the redraw are handled first, once: a destroy request among them ends the
    // window before a frame that nobody would see.
    if (!redrawDeferred_ && HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) {
        redrawDeferred_ = true;
        PostMessageA(window_, RedrawMessage(), 0, 0);
        return;
    }
    redrawPosted_ = false;
    if (changed_ && IsWindowVisible(window_))
        RenderNow();
}

void KitHost::NotifyUnitsOfPlacement()
{
    for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (KitUnit* unit = KitUnit::FromWindow(child))
            unit->PlacementChanged();
}

LRESULT CALLBACK KitHost::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    KitHost* host = Of(window);
    if (!host)
        return DefWindowProcA(window, message, wParam, lParam);
    WNDPROC previous = host->previous_;
    if (message == RedrawMessage()) {
        host->OnPostedRedraw();
        return 0;
    }
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        if (GetCapture() != window && ForwardMouseToChild(window, message, wParam, lParam))
            return 0;
        break;
    case WM_WINDOWPOSCHANGED: {
        LRESULT result = CallWindowProcA(previous, window, message, wParam, lParam);
        // Resized, or shown with changes not drawn yet: a layered window appears with its first
        // frame, which holds every unit shown before it. The frame comes before the units' popups
        // are placed: a window that appears after its popups would cover them.
        const UINT flags = reinterpret_cast<const WINDOWPOS*>(lParam)->flags;
        if (host->skin_ && ((flags & SWP_NOSIZE) == 0 || ((flags & SWP_SHOWWINDOW) && host->changed_)))
            host->RequestRedraw();
        host->NotifyUnitsOfPlacement();
        return result;
    }
    case WM_NCDESTROY: {
        g_hosts.erase(window);
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        delete host;
        return CallWindowProcA(previous, window, message, wParam, lParam);
    }
    default:
        break;
    }
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

// ---- WindowSkinUnit

bool WindowSkinUnit::WriteProperty(int32_t number, const ArgumentRecord& value)
{
    if (number != kSkinBackground)
        return false;
    background_.Set(ByteSetValue(value));
    Redraw();
    return true;
}

bool WindowSkinUnit::ReadProperty(int32_t number, ArgumentRecord& value)
{
    return number == kSkinBackground && ReturnByteSet(value, background_.bytes);
}

void WindowSkinUnit::PaintBackground(SkinSurface& surface)
{
    if (!background_.image.empty())
        surface.Composite(background_.image.At(surface.Width(), surface.Height()), 0, 0);
}

void WindowSkinUnit::Created()
{
    if (KitHost* host = KitHost::Of(ProgramWindow()))
        host->SetSkin(this);
}

LRESULT WindowSkinUnit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        if (KitHost* host = KitHost::Of(ProgramWindow()))
            host->SetSkin(nullptr);
    return KitUnit::WindowProc(message, wParam, lParam);
}

}  // namespace kit
