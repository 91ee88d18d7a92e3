// What the user sees of a page move: the next window comes up active and in the foreground before
// the current one goes, the current one is gone afterwards, and the edit boxes of the next window
// show above it on the screen; the next window appears with its whole look at once, and no frame
// is drawn that nobody sees.
#include <vector>

#include "designed_windows.h"
#include "wizard_test_support.h"
#include "kit/kit_unit.h"
#include "runtime/runtime_host.h"
#include "mfc/cwnd.h"
#include "runtime/runtime_state.h"

namespace wizard_test {
namespace {

struct Move {
    const char* name;
    UnitRef current;
    UnitRef control;
    UnitRef next;
    std::vector<UnitRef> nextEditBoxes;
};

const Move kMoves[] = {
    {"start to licence", StartWindow::Window, StartWindow::按钮EX1, LicenceWindow::Window, {LicenceWindow::编辑框EX1}},
    {"licence to folder", LicenceWindow::Window, LicenceWindow::按钮EX1, FolderWindow::Window,
     {FolderWindow::编辑框EX2, FolderWindow::编辑框EX1}},
    {"folder back to licence", FolderWindow::Window, FolderWindow::按钮EX2, LicenceWindow::Window,
     {LicenceWindow::编辑框EX1}},
    {"licence back to start", LicenceWindow::Window, LicenceWindow::按钮EX2, StartWindow::Window, {}},
    {"folder to progress", FolderWindow::Window, FolderWindow::按钮EX1, ProgressWindow::Window, {}},
    {"progress back to folder", ProgressWindow::Window, ProgressWindow::按钮EX2, FolderWindow::Window,
     {FolderWindow::编辑框EX2, FolderWindow::编辑框EX1}},
};

// The moment the current window is destroyed, seen from inside DestroyWindow.
struct DestroyWitness {
    HWND current = nullptr;
    int32_t nextId = 0;
    bool seen = false;
    bool nextShown = false;
    bool nextActive = false;
};
DestroyWitness g_witness;

LRESULT CALLBACK WatchDestroy(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wParam) == g_witness.current) {
        HWND next = ProgramWindowHandle(g_witness.nextId);
        g_witness.seen = true;
        g_witness.nextShown = next && IsWindowVisible(next);
        g_witness.nextActive = next && GetActiveWindow() == next;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

RECT ScreenPlace(UnitRef control)
{
    RECT place;
    GetWindowRect(RequireUnitObject(control.windowId, control.unitId)->GetSafeHwnd(), &place);
    return place;
}

// Pixels on the screen, as the display shows them, darker than mid grey inside `area`.
int DarkPixelsOnScreen(const RECT& area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC copy = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    int dark = 0;
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i) {
        const uint32_t p = pixels[i];
        if (((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3 < 96)
            ++dark;
    }
    SelectObject(copy, old);
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
    return dark;
}

class PageActivationTest : public WizardTest, public ::testing::WithParamInterface<Move> {};

// Opens the move's current window ready for the move: the licence accepted, a folder that asks no
// question.
void OpenReadyToMove(const Move& move, const testzip::TempFolder& target)
{
    Open(move.current);
    if (move.current.windowId == LicenceWindow::kId && move.next.windowId == FolderWindow::kId) {
        Click(LicenceWindow::选择框EX1);
        ASSERT_TRUE(PumpUntil([] { return ReadInteger(LicenceWindow::按钮EX1, kButtonDisabled) == 0; }));
    }
    if (move.current.windowId == FolderWindow::kId)
        WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, (target / "ombrel").c_str());
}

TEST_P(PageActivationTest, NextWindowIsActiveBeforeTheCurrentGoesAndItsEditBoxesShowAboveIt)
{
    const Move& move = GetParam();
    testzip::TempFolder target;
    ASSERT_NO_FATAL_FAILURE(OpenReadyToMove(move, target));

    g_witness = DestroyWitness{ProgramWindowHandle(move.current.windowId), move.next.windowId};
    HHOOK hook = SetWindowsHookExA(WH_CBT, WatchDestroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const bool moved = ClickAndMove(move.control, move.current, move.next);
    UnhookWindowsHookEx(hook);
    ASSERT_TRUE(moved);

    EXPECT_TRUE(g_witness.seen);
    EXPECT_TRUE(g_witness.nextShown);
    EXPECT_TRUE(g_witness.nextActive);
    EXPECT_FALSE(IsWindow(g_witness.current));
    HWND next = ProgramWindowHandle(move.next.windowId);
    EXPECT_EQ(GetActiveWindow(), next);
    EXPECT_EQ(GetForegroundWindow(), next);

    for (UnitRef box : move.nextEditBoxes) {
        RECT place = ScreenPlace(box);
        POINT middle = {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
        HWND hit = WindowFromPoint(middle);
        char className[32] = {};
        GetClassNameA(hit, className, sizeof className);
        EXPECT_STREQ(className, "Edit") << box.unitId;
        EXPECT_EQ(GetWindow(GetAncestor(hit, GA_ROOT), GW_OWNER), next) << box.unitId;
        // The box's text on the screen: the window's own picture of the box is blank there.
        InflateRect(&place, -4, -4);
        EXPECT_TRUE(PumpUntil([&] { return DarkPixelsOnScreen(place) > 0; })) << box.unitId;
    }
}

// The frames of a move: the next window's as it became visible, and the frames drawn so far by both
// windows then and when the current one is destroyed.
struct FrameWitness {
    HWND current = nullptr;
    int32_t nextId = 0;
    bool shown = false;
    PresentedFrame nextAtShow;
    unsigned nextFramesAtShow = 0, currentFramesAtShow = 0, currentFramesAtDestroy = 0;
};
FrameWitness g_frames;

unsigned FramesDrawn(HWND window)
{
    const kit::KitHost* host = kit::KitHost::Of(window);
    return host ? host->FramesDrawn() : 0;
}

LRESULT CALLBACK WatchShow(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    HWND next = ProgramWindowHandle(g_frames.nextId);
    if (code == HC_ACTION && call->hwnd == next && call->message == WM_WINDOWPOSCHANGED && !g_frames.shown &&
        (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_SHOWWINDOW)) {
        g_frames.shown = true;
        g_frames.nextAtShow = LastPresented(next);
        g_frames.nextFramesAtShow = FramesDrawn(next);
        g_frames.currentFramesAtShow = FramesDrawn(g_frames.current);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK WatchCurrentEnd(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wParam) == g_frames.current)
        g_frames.currentFramesAtDestroy = FramesDrawn(g_frames.current);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_P(PageActivationTest, NextWindowAppearsWholeAndNoFrameIsDrawnInVain)
{
    const Move& move = GetParam();
    testzip::TempFolder target;
    // The pointer away from the windows: a unit that comes to lie under it is drawn again, rightly.
    SetCursorPos(0, 0);
    ASSERT_NO_FATAL_FAILURE(OpenReadyToMove(move, target));
    PumpFor(100);

    g_frames = FrameWitness{ProgramWindowHandle(move.current.windowId), move.next.windowId};
    HHOOK showHook = SetWindowsHookExA(WH_CALLWNDPROCRET, WatchShow, nullptr, GetCurrentThreadId());
    HHOOK endHook = SetWindowsHookExA(WH_CBT, WatchCurrentEnd, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(showHook && endHook);
    const bool moved = ClickAndMove(move.control, move.current, move.next);
    PumpFor(300);
    UnhookWindowsHookEx(showHook);
    UnhookWindowsHookEx(endHook);
    ASSERT_TRUE(moved);
    ASSERT_TRUE(g_frames.shown);

    // The frame on the screen when the window became visible is its settled look, unless the move
    // changes the window after loading it (going back ticks LicenceWindow's accept box).
    HWND next = ProgramWindowHandle(move.next.windowId);
    const PresentedFrame settled = LastPresented(next);
    ASSERT_EQ(settled.pixels.size(), static_cast<size_t>(kDesignedWidth) * kDesignedHeight);
    if (!(move.current.windowId == FolderWindow::kId && move.next.windowId == LicenceWindow::kId)) {
        EXPECT_TRUE(g_frames.nextAtShow.pixels == settled.pixels) << "the window appeared before its last frame";
        EXPECT_EQ(FramesDrawn(next), g_frames.nextFramesAtShow) << "drawn again with nothing changed";
    }
    // The current window lies under the next one until it is destroyed: a frame of it shows nothing.
    EXPECT_EQ(g_frames.currentFramesAtDestroy, g_frames.currentFramesAtShow);
}

INSTANTIATE_TEST_SUITE_P(EveryMove, PageActivationTest, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<Move>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

}  // namespace
}  // namespace wizard_test
