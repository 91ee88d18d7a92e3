// The skinned message box: a layered popup drawn like the skin windows, with one caption button per
// caption and a close cross. The buttons and the cross are child windows (class "SkinKitBoxButton",
// text = caption; class "SkinKitBoxClose") that are never painted but take clicks, so a driver finds
// the box by its class "SkinKitMessageBox" and its title, and clicks a caption by posting
// WM_LBUTTONDOWN and WM_LBUTTONUP to that caption's button (or to the box at the button's place).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/kit_runtime.h"
#include "kit/pixel_image.h"
#include "kit/pointer_input.h"
#include "kit/skin_container.h"
#include "kit/skin_kit.h"
#include "kit/skin_surface.h"
#include "mfc/cwnd.h"

namespace kit {
namespace {

// The class a driver finds the box by; RegisterClasses registers it together with the two part
// classes.
const char kBoxClass[] = "SkinKitMessageBox";
const char kButtonClass[] = "SkinKitBoxButton";
const char kCloseClass[] = "SkinKitBoxClose";

// The window icon is scaled to this square and the message icon is decoded at this size. The
// default look reserves it beside the text.
constexpr int kWindowIconSize = 16;
constexpr int kIconGap = 8;

// Where things are and how they look; from the skin's settings or the kit's own default look.
struct BoxLook {
    // Set only by SkinnedLook; Render then composites frame instead of drawing the default panel.
    bool skinned = false;
    PixelImage frame;
    SIZE size = {};
    RECT title = {}, close = {}, text = {}, buttons = {};
    // The default size of each caption button; a skin may replace it with button_size.
    SIZE button = {80, 26};
    COLORREF titleColour = RGB(255, 255, 255);
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF buttonColour = RGB(240, 240, 240);
    COLORREF buttonTextColour = RGB(0, 0, 0);
};

// The kit's default look: a plain panel with a blue title band, sized to the text.
const COLORREF kDefaultBand = RGB(47, 109, 181);
const COLORREF kDefaultBody = RGB(250, 250, 250);
const COLORREF kButtonBorder = RGB(150, 150, 150);
const COLORREF kButtonHotBorder = RGB(60, 127, 177);
const COLORREF kButtonHotColour = RGB(229, 241, 251);
const COLORREF kCloseHotColour = RGB(232, 17, 35);
constexpr int kDefaultWidth = 340;
constexpr int kDefaultBandHeight = 30;
constexpr int kDefaultMargin = 20;

// DT_CALCRECT only measures, it draws nothing. The text wraps at maxWidth in the default font, so
// the height grows with the line count and the width can come out below maxWidth. A memory DC is
// made and freed for each call.
SIZE MeasureText(const std::string& text, int maxWidth)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, KitDefaultFont());
    RECT rect = {0, 0, maxWidth, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The box takes the frame image's size. Each setting missing from the skin falls back to a place
// relative to that size. For example, a 400-wide frame without title_height gets band 36 and close
// area {360, 6, 384, 30}.
BoxLook SkinnedLook(const SkinContainer& skin, PixelImage frame)
{
    BoxLook look;
    look.skinned = true;
    const int w = frame.width, h = frame.height;
    look.size = {w, h};
    look.frame = std::move(frame);
    const int band = skin.Number("title_height", 36);
    look.title = skin.Area("title_area", {16, 0, w - 48, band});
    look.close = skin.Area("close_area", {w - 40, (band - 24) / 2, w - 16, (band - 24) / 2 + 24});
    look.text = skin.Area("text_area", {24, band + 16, w - 24, h - 72});
    look.buttons = skin.Area("buttons_area", {0, h - 64, w, h - 24});
    look.button = skin.Size("button_size", look.button);
    look.titleColour = skin.Colour("title_colour", look.titleColour);
    look.textColour = skin.Colour("text_colour", look.textColour);
    look.buttonColour = skin.Colour("button_colour", look.buttonColour);
    look.buttonTextColour = skin.Colour("button_text_colour", look.buttonTextColour);
    return look;
}

// The width is fixed and the height follows the text. Text wraps at 340 - 40 = 300, or 276 when an
// icon takes 16 + 8. For example, one 16-pixel line and no icon give a height of 30 + 20 + 16 + 20
// + 26 + 16 = 128.
BoxLook DefaultLook(const std::string& text, bool messageIcon)
{
    BoxLook look;
    const int w = kDefaultWidth;
    const int iconSpace = messageIcon ? kWindowIconSize + kIconGap : 0;
    const SIZE measured = MeasureText(text, w - 2 * kDefaultMargin - iconSpace);
    // With an icon, the content is at least as tall as the icon, even for a single short line.
    const int content = std::max<int>(measured.cy, messageIcon ? kWindowIconSize : 0);
    const int h = kDefaultBandHeight + kDefaultMargin + content + kDefaultMargin + look.button.cy + 16;
    look.size = {w, h};
    look.title = {10, 0, w - 36, kDefaultBandHeight};
    look.close = {w - 28, 5, w - 8, 25};
    look.text = {kDefaultMargin, kDefaultBandHeight + kDefaultMargin, w - kDefaultMargin,
                 kDefaultBandHeight + kDefaultMargin + content};
    // The buttons area is exactly one button high and ends 16 pixels above the bottom edge.
    look.buttons = {0, h - 16 - look.button.cy, w, h - 16};
    return look;
}

// One clickable child window: either a caption button or the close cross. place is in box
// coordinates, and result is what RunModal returns when a click is released inside the part.
struct BoxPart {
    HWND window = nullptr;
    PointerState pointer;
    RECT place = {};
    std::string caption;   // empty for the close cross
    // Captions get their 1-based position. The cross keeps 0, the same as Escape or WM_CLOSE.
    int32_t result = 0;
};

// Owns the box window, its parts and its icons. Create must succeed before RunModal runs the modal
// loop; the destructor destroys the window and icons if they remain.
class MessageBoxWindow {
public:
    // The window icon is scaled to 16x16 here; the message icon is used at the size it was decoded
    // at.
    MessageBoxWindow(BoxLook look, std::string title, std::string text, PixelImage windowIcon,
                     PixelImage messageIcon)
        : look_(std::move(look)), title_(std::move(title)), text_(std::move(text)),
          windowIcon_(ScaleImage(windowIcon, kWindowIconSize, kWindowIconSize)), messageIcon_(std::move(messageIcon))
    {
    }

    bool Create(const CaptionList* captions, const std::vector<uint8_t>& iconFile);
    int32_t RunModal();
    ~MessageBoxWindow();

private:
    static LRESULT CALLBACK BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static bool RegisterClasses();
    void Finish(int32_t result);
    void Render();
    void PaintButton(const BoxPart& part);
    void PaintClose(const BoxPart& part);

    BoxLook look_;
    std::string title_, text_;
    PixelImage windowIcon_, messageIcon_;
    std::vector<BoxPart> parts_;
    HWND window_ = nullptr;
    // The large and small icons made from the icon file, released by the destructor.
    HICON icons_[2] = {};
    SkinSurface surface_;
    int32_t result_ = 0;
    // Set once by Finish; it ends RunModal's loop and makes result_ the value returned.
    bool done_ = false;
};

// Registration runs once per process and its outcome is cached, so a failure is not retried. A
// class that already exists counts as success. The three classes share one WNDCLASSA except for
// name and procedure.
bool MessageBoxWindow::RegisterClasses()
{
    static const bool registered = [] {
        WNDCLASSA wc = {};
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        const std::pair<const char*, WNDPROC> classes[] = {
            {kBoxClass, BoxProc}, {kButtonClass, PartProc}, {kCloseClass, PartProc}};
        for (const auto& [name, procedure] : classes) {
            wc.lpszClassName = name;
            wc.lpfnWndProc = procedure;
            if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
                return false;
        }
        return true;
    }();
    return registered;
}

bool MessageBoxWindow::Create(const CaptionList* captions, const std::vector<uint8_t>& iconFile)
{
    if (!RegisterClasses())
        return false;
    // Centred on the primary screen.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - look_.size.cx) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - look_.size.cy) / 2;
    // The procedures find the box through GWLP_USERDATA, which is set right after creation.
    // Messages that arrive before then find a null box, and both procedures check for it before
    // use.
    window_ = CreateWindowExA(WS_EX_LAYERED, kBoxClass, title_.c_str(), WS_POPUP, x, y, look_.size.cx,
                              look_.size.cy, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (!window_)
        return false;
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (!iconFile.empty()) {
        // Both icons come from the same file, one at the large and one at the small system icon
        // size.
        icons_[0] = CreateIconFromFile(iconFile.data(), iconFile.size(), GetSystemMetrics(SM_CXICON));
        icons_[1] = CreateIconFromFile(iconFile.data(), iconFile.size(), GetSystemMetrics(SM_CXSMICON));
        SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons_[0]));
        SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons_[1]));
    }

    // Caption buttons side by side, centred in the buttons area; then the close cross.
    const int count = captions && captions->captions ? std::max(0, captions->count) : 0;
    const int gap = 12;
    // For example, three 80-wide buttons with 12-pixel gaps take 264 pixels, so in a 340-wide area
    // the first starts at (340 - 264) / 2 = 38.
    const int total = count * look_.button.cx + std::max(0, count - 1) * gap;
    int left = look_.buttons.left + (look_.buttons.right - look_.buttons.left - total) / 2;
    const int top = look_.buttons.top + (look_.buttons.bottom - look_.buttons.top - look_.button.cy) / 2;
    for (int i = 0; i < count; ++i, left += look_.button.cx + gap) {
        BoxPart part;
        part.caption = captions->captions[i] ? captions->captions[i] : "";
        // Results are 1-based so that 0 can stand for a box closed without a button.
        part.result = i + 1;
        part.place = {left, top, left + look_.button.cx, top + look_.button.cy};
        parts_.push_back(part);
    }
    // The cross is appended last. Create and Render tell it from the caption buttons by that
    // position alone.
    BoxPart close;
    close.place = look_.close;
    parts_.push_back(close);
    for (size_t i = 0; i < parts_.size(); ++i) {
        BoxPart& part = parts_[i];
        const bool isClose = i + 1 == parts_.size();
        // The control id is the part's index in parts_, which PartProc reads back through GWLP_ID.
        // The caption as window text lets a driver find a button.
        part.window = CreateWindowExA(0, isClose ? kCloseClass : kButtonClass, part.caption.c_str(),
                                      WS_CHILD | WS_VISIBLE, part.place.left, part.place.top,
                                      part.place.right - part.place.left, part.place.bottom - part.place.top,
                                      window_, reinterpret_cast<HMENU>(i), GetModuleHandleA(nullptr), nullptr);
        // Windows already made are children of the box and go with it when the destructor destroys
        // the box.
        if (!part.window)
            return false;
        SetWindowLongPtrA(part.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // The first frame is drawn before RunModal shows the box, so the layered window appears with
    // its content.
    Render();
    return true;
}

MessageBoxWindow::~MessageBoxWindow()
{
    // Only when RunModal has not already destroyed the window and cleared window_.
    if (window_ && IsWindow(window_))
        DestroyWindowWithoutHiding(window_);
    for (HICON icon : icons_)
        if (icon)
            DestroyIcon(icon);
}

// The first result wins: later clicks, Escape or closes change nothing.
void MessageBoxWindow::Finish(int32_t result)
{
    if (done_)
        return;
    result_ = result;
    done_ = true;
}

// Callback for EnumThreadWindows. It skips the box and disables only windows that are enabled,
// recording each one, so exactly those are enabled again later. Returning TRUE continues the
// enumeration.
BOOL CALLBACK DisableOne(HWND window, LPARAM context)
{
    auto* disabled = reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(context);
    if (window != disabled->first && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        disabled->second.push_back(window);
    }
    return TRUE;
}

int32_t MessageBoxWindow::RunModal()
{
    // Every other window of the thread is disabled while the box is open, and exactly those are
    // enabled again afterwards (before the box goes, so that activation returns to one of them).
    std::pair<HWND, std::vector<HWND>> disabled(window_, {});
    EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled));
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetFocus(window_);

    bool quit = false;
    WPARAM quitCode = 0;
    // Leaves once a result is set, once the box window is gone, or on WM_QUIT or a GetMessage
    // error.
    while (!done_ && IsWindow(window_)) {
        MSG message;
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // The program is ending: the box closes without a button and the quit goes on to the
            // loop that called it.
            quit = true;
            quitCode = message.wParam;
            break;
        }
        // On a GetMessage error the loop ends without a result, so the box returns 0.
        if (got < 0)
            break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    for (HWND window : disabled.second)
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    if (IsWindow(window_))
        DestroyWindowWithoutHiding(window_);
    window_ = nullptr;
    // WM_QUIT is posted again only after the box is gone, so the caller's own loop sees it.
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    // 0 when the loop ended without Finish.
    return done_ ? result_ : 0;
}

// Neither the box nor its parts are painted by the system; what shows comes from the layered
// surface. Mouse messages on the box go to the child under the pointer, so a click posted to the
// box at a button's place reaches that button. Escape and WM_CLOSE only set the result; RunModal
// destroys the window.
LRESULT CALLBACK MessageBoxWindow::BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<MessageBoxWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        ValidateRect(window, nullptr);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        ForwardMouseToChild(window, message, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && box)
            box->Finish(0);
        return 0;
    case WM_CLOSE:
        if (box)
            box->Finish(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// TrackPointer keeps the part's hover and press state. A release inside the part ends the box with
// its result. Any other change redraws so the highlight follows the pointer, unless the box is
// already done.
LRESULT CALLBACK MessageBoxWindow::PartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<MessageBoxWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    const size_t index = static_cast<size_t>(GetWindowLongPtrA(window, GWLP_ID));
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        ValidateRect(window, nullptr);
        return 0;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        // Ids outside parts_, or a box not yet known, fall through to default handling.
        if (!box || index >= box->parts_.size())
            break;
        BoxPart& part = box->parts_[index];
        const PointerChange change = TrackPointer(window, part.pointer, message, lParam);
        if (change == PointerChange::kReleasedInside)
            box->Finish(part.result);
        else if (change != PointerChange::kNone && !box->done_)
            box->Render();
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void MessageBoxWindow::PaintButton(const BoxPart& part)
{
    // A button is drawn lit while hovered or pressed.
    const bool lit = part.pointer.hot || part.pointer.pressed;
    surface_.Fill(part.place, lit ? kButtonHotColour : look_.buttonColour);
    surface_.Frame(part.place, lit ? kButtonHotBorder : kButtonBorder);
    surface_.Text(part.caption, part.place, KitDefaultFont(), look_.buttonTextColour,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void MessageBoxWindow::PaintClose(const BoxPart& part)
{
    if (part.pointer.hot || part.pointer.pressed)
        surface_.Fill(part.place, kCloseHotColour);
    // The lambda draws two white diagonals, inset by a quarter of the smaller of r.right and
    // r.bottom. For 24 by 24 the lines run from (6,6) to (18,18) and from (18,6) to (6,18).
    surface_.Stamp(part.place, look_.titleColour, [](HDC dc, const RECT& r) {
        HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
        HGDIOBJ previous = SelectObject(dc, pen);
        const int inset = std::min(r.right, r.bottom) / 4;
        MoveToEx(dc, inset, inset, nullptr);
        LineTo(dc, r.right - inset, r.bottom - inset);
        MoveToEx(dc, r.right - inset, inset, nullptr);
        LineTo(dc, inset, r.bottom - inset);
        SelectObject(dc, previous);
        DeleteObject(pen);
    });
}

// Each frame is drawn whole, from an emptied surface: background, title, icon and text, then the
// parts, and is then presented. When Reset fails, no frame is drawn.
void MessageBoxWindow::Render()
{
    if (!surface_.Reset(look_.size.cx, look_.size.cy))
        return;
    const RECT whole = {0, 0, look_.size.cx, look_.size.cy};
    if (look_.skinned) {
        surface_.Composite(look_.frame, 0, 0);
    } else {
        surface_.Fill(whole, kDefaultBody);
        surface_.Fill({0, 0, whole.right, kDefaultBandHeight}, kDefaultBand);
        surface_.Frame(whole, kDefaultBand);
    }

    // Title line: the window icon, then the title.
    RECT title = look_.title;
    if (!windowIcon_.empty()) {
        // The icon is centred vertically in the title area, and the title text starts 6 pixels
        // after it.
        surface_.Composite(windowIcon_, title.left, title.top + (title.bottom - title.top - kWindowIconSize) / 2);
        title.left += kWindowIconSize + 6;
    }
    surface_.Text(title_, title, KitDefaultFont(), look_.titleColour,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);

    // Message icon and text as one block, centred in the text area.
    const int iconSpace = messageIcon_.empty() ? 0 : messageIcon_.width + kIconGap;
    const int areaWidth = look_.text.right - look_.text.left, areaHeight = look_.text.bottom - look_.text.top;
    // The text wraps in the width left beside the icon, at least 1 pixel. For example, a 300-wide
    // area with a 16-pixel icon leaves 276.
    const SIZE measured = MeasureText(text_, std::max(1, areaWidth - iconSpace));
    const int blockWidth = iconSpace + measured.cx;
    const int blockHeight = std::max<int>(measured.cy, messageIcon_.height);
    // The block is centred in the text area; the clamp keeps a block larger than the area at the
    // area's left and top edges instead of before them.
    const int blockLeft = look_.text.left + std::max(0, (areaWidth - blockWidth) / 2);
    const int blockTop = look_.text.top + std::max(0, (areaHeight - blockHeight) / 2);
    if (!messageIcon_.empty())
        surface_.Composite(messageIcon_, blockLeft, blockTop + (blockHeight - messageIcon_.height) / 2);
    // When the icon is taller than the text, the text is centred vertically within the block.
    const RECT text = {blockLeft + iconSpace, blockTop + (blockHeight - measured.cy) / 2,
                       blockLeft + iconSpace + measured.cx, blockTop + (blockHeight - measured.cy) / 2 + measured.cy};
    surface_.Text(text_, text, KitDefaultFont(), look_.textColour, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);

    // The last part is the close cross; every earlier one is a caption button.
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (i + 1 == parts_.size())
            PaintClose(parts_[i]);
        else
            PaintButton(parts_[i]);
    }
    surface_.Present(window_);
}

}  // namespace
}  // namespace kit

// Entry point of the skinned message box; the unnamed pointer parameters are ignored. Each byte
// set is copied out before use. It returns the 1-based position of the caption clicked, or 0 when
// the box is closed otherwise or cannot be made.
int32_t SkinnedMessageBox(const void* windowIcon, const char* title, const void* messageIcon, const char* text,
                          const void*, const CaptionList* captions, const void*, const void*, const void*, const void*,
                          const void*, const void* skin, const void*)
{
    using namespace kit;
    const std::vector<uint8_t> iconFile = ByteSetBytes(windowIcon);
    const std::vector<uint8_t> messageIconFile = ByteSetBytes(messageIcon);
    const std::vector<uint8_t> skinBytes = ByteSetBytes(skin);
    PixelImage messagePicture = DecodeIcon(messageIconFile.data(), messageIconFile.size(), kWindowIconSize);
    const std::string message = text ? text : "";

    BoxLook look;
    SkinContainer container;
    PixelImage frame;
    // A skin that does not parse, or whose image decodes to nothing, leaves frame empty, and the
    // default look sized to the text is used instead.
    if (ParseSkinContainer(skinBytes.data(), skinBytes.size(), container))
        frame = DecodePng(container.png, container.pngSize);
    look = frame.empty() ? DefaultLook(message, !messagePicture.empty()) : SkinnedLook(container, std::move(frame));

    MessageBoxWindow box(std::move(look), title ? title : "", message,
                         DecodeIcon(iconFile.data(), iconFile.size(), kWindowIconSize), std::move(messagePicture));
    if (!box.Create(captions, iconFile))
        return 0;
    return box.RunModal();
}
