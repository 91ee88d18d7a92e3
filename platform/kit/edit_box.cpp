#include <vector>

#include "kit/kit_controls.h"
#include "kit/kit_runtime.h"
#include "kit/skin_kit.h"

namespace kit {
namespace {

const char kEditPopupClass[] = "SkinKitEditPopup";

const char* EditPopupClass(WNDPROC procedure)
{
    static const bool registered = [procedure] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kEditPopupClass;
        return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered ? kEditPopupClass : nullptr;
}

}  // namespace

bool EditboxUnit::WriteProperty(int32_t number, const ArgumentRecord& value)
{
    switch (number) {
    case kEditboxText:
        if (edit_)
            SetWindowTextA(edit_, TextValue(value).c_str());
        else
            text_ = TextValue(value);
        return true;
    case kEditboxMultiLine:
        // The edit control's style is fixed when it is made, at the end of the unit's creation.
        if (edit_)
            return false;
        multiLine_ = LogicalValue(value);
        return true;
    default:
        if (!font_.Write(number, value))
            return false;
        if (edit_)
            SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Font()), TRUE);
        return true;
    }
}

bool EditboxUnit::ReadProperty(int32_t number, ArgumentRecord& value)
{
    switch (number) {
    case kEditboxText: return ReturnText(value, Text());
    case kEditboxMultiLine: return ReturnLogical(value, multiLine_);
    default: return font_.Read(number, value);
    }
}

std::string EditboxUnit::Text() const
{
    if (!edit_)
        return text_;
    std::vector<char> buffer(static_cast<size_t>(GetWindowTextLengthA(edit_)) + 1);
    const int length = GetWindowTextA(edit_, buffer.data(), static_cast<int>(buffer.size()));
    return std::string(buffer.data(), length > 0 ? static_cast<size_t>(length) : 0);
}

void EditboxUnit::Created()
{
    // The popup is owned by the program window: it stays above it, is hidden when it is minimised and
    // is destroyed with it at the latest.
    RECT place;
    GetWindowRect(m_hWnd, &place);
    const int width = place.right - place.left, height = place.bottom - place.top;
    popup_ = CreateWindowExA(0, EditPopupClass(PopupProc), "", WS_POPUP | WS_CLIPCHILDREN, place.left, place.top,
                             width, height, ProgramWindow(), nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!popup_)
        return;
    SetWindowLongPtrA(popup_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    const DWORD lines = multiLine_ ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL : ES_AUTOHSCROLL;
    edit_ = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_LEFT | lines, 0, 0, width, height,
                            popup_, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!edit_)
        return;
    // The font before the text: the text is laid out once, in the box's font (a long text in a
    // multi-line box takes longer to lay out than to create the box).
    SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Font()), FALSE);
    SetWindowTextA(edit_, text_.c_str());
    text_.clear();
    PlacementChanged();
}

void EditboxUnit::PlacementChanged()
{
    if (!popup_)
        return;
    HWND program = ProgramWindow();
    const bool shown = IsShown() && IsWindowVisible(program) && !IsIconic(program);
    RECT place, current;
    GetWindowRect(m_hWnd, &place);
    GetWindowRect(popup_, &current);
    // The program window's every move, activation included, comes here: a popup already in place
    // is left alone (under Wine each placement costs a millisecond or more).
    const bool visible = (GetWindowLongPtrA(popup_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (EqualRect(&place, &current) && visible == shown)
        return;
    const int width = place.right - place.left, height = place.bottom - place.top;
    SetWindowPos(popup_, nullptr, place.left, place.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (edit_ && (width != current.right - current.left || height != current.bottom - current.top))
        SetWindowPos(edit_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void EditboxUnit::Paint(SkinSurface& surface, const RECT& box)
{
    // What shows under the popup until it is placed.
    surface.Fill(box, RGB(255, 255, 255));
    surface.Frame(box, RGB(100, 100, 100));
}

LRESULT CALLBACK EditboxUnit::PopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // The popup is part of the program window that owns it: a close request that reaches it
        // (Alt+F4 while the edit control has the focus, for one) is that window's close request,
        // and the popup itself never ends before its unit.
        if (HWND owner = GetWindow(popup, GW_OWNER))
            SendMessageA(owner, WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        // Windows destroys owned windows before their owner, so the popup may end before its unit:
        // the unit keeps the text that the edit control (still alive here) holds last.
        if (auto* unit = reinterpret_cast<EditboxUnit*>(GetWindowLongPtrA(popup, GWLP_USERDATA))) {
            SetWindowLongPtrA(popup, GWLP_USERDATA, 0);
            unit->text_ = unit->Text();
            unit->popup_ = nullptr;
            unit->edit_ = nullptr;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(popup, message, wParam, lParam);
}

LRESULT EditboxUnit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY && popup_)
        ::DestroyWindow(popup_);
    return KitUnit::WindowProc(message, wParam, lParam);
}

}  // namespace kit
