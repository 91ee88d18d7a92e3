// The five windows as loaded, held to the design table of designed_windows.cpp: the windows' size,
// place and look, every control's kind, name, place, text, state, font and pictures, and the
// handler that a press at the control's designed place reaches.
#include <cstring>
#include <string>
#include <vector>

#include "designed_windows.h"
#include "kit/kit_controls.h"
#include "kit/kit_runtime.h"
#include "runtime/runtime_host.h"
#include "wizard_test_support.h"
#include "zip_unit.h"

namespace wizard_test {
namespace {

// The unit's system window on its program window: a kit unit or the ZIP control.
HWND UnitWindow(UnitRef unit)
{
    // Walks only the direct children of the program window, top to bottom, and takes the first one
    // whose object is either a kit unit or the ZIP control with the wanted unit id. A missing
    // program window, or no matching child, gives nullptr.
    HWND window = ProgramWindowHandle(unit.windowId);
    for (HWND child = window ? GetWindow(window, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        CWnd* object = CWnd::FromHandle(child);
        if (auto* kitUnit = dynamic_cast<kit::KitUnit*>(object); kitUnit && kitUnit->UnitId() == unit.unitId)
            return child;
        if (auto* zip = dynamic_cast<ZipUnitWindow*>(object); zip && zip->unitId == unit.unitId)
            return child;
    }
    return nullptr;
}

// Each kind is checked by a dynamic_cast to its own class, so one that derives from another kind's
// class would pass both checks. A kind outside the switch reaches the final false.
bool IsKind(HWND unitWindow, ControlKind kind)
{
    CWnd* object = CWnd::FromHandle(unitWindow);
    switch (kind) {
    case ControlKind::kWindowSkin: return dynamic_cast<kit::WindowSkinUnit*>(object) != nullptr;
    case ControlKind::kButton: return dynamic_cast<kit::ButtonUnit*>(object) != nullptr;
    case ControlKind::kLabel: return dynamic_cast<kit::LabelUnit*>(object) != nullptr;
    case ControlKind::kPicture: return dynamic_cast<kit::PictureUnit*>(object) != nullptr;
    case ControlKind::kChoicebox: return dynamic_cast<kit::ChoiceboxUnit*>(object) != nullptr;
    case ControlKind::kProgressbar: return dynamic_cast<kit::ProgressbarUnit*>(object) != nullptr;
    case ControlKind::kEditbox: return dynamic_cast<kit::EditboxUnit*>(object) != nullptr;
    case ControlKind::kZip: return dynamic_cast<ZipUnitWindow*>(object) != nullptr;
    }
    return false;
}

// The name under which the program's window descriptions hold the unit.
std::string DescribedName(UnitRef unit)
{
    for (int32_t w = 0; w < WizardProgram.windowCount; ++w) {
        const WindowDescription& window = *WizardProgram.windows[w];
        for (int32_t u = 0; window.windowId == unit.windowId && u < window.unitCount; ++u)
            if (window.units[u].unitId == unit.unitId)
                return window.units[u].name;
    }
    return "<none>";
}

// The size of the PNG picture in a byte-set property: {0, 0} for an empty one, {-1, -1} for bytes
// that are no PNG picture.
SIZE PictureSize(UnitRef unit, int32_t property)
{
    // The property is an integer that holds the address of a byte set. The set is freed at the end
    // in every case, so the size is worked out from it before that.
    const auto* byteSet = reinterpret_cast<const unsigned char*>(static_cast<intptr_t>(ReadUnitProperty(unit, property)));
    SIZE size = {0, 0};
    const int32_t count = ByteSetSize(byteSet);
    if (count > 0) {
        const unsigned char* png = ByteSetData(byteSet);
        static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // In a PNG the 8-byte signature is followed by a 4-byte chunk length and then the "IHDR"
        // type at byte 12. Width and height follow as big-endian numbers at bytes 16 and 20, which
        // is why at least 24 bytes are needed. For example, bytes 00 00 01 83 at 16 read as 387.
        auto bigEndian = [&](int at) { return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]; };
        if (count >= 24 && std::memcmp(png, kSignature, sizeof kSignature) == 0 && std::memcmp(png + 12, "IHDR", 4) == 0)
            size = {bigEndian(16), bigEndian(20)};
        else
            size = {-1, -1};
    }
    FreeBlock(byteSet);
    return size;
}

// The picture properties that each kind of control has.
std::vector<int32_t> PictureProperties(ControlKind kind)
{
    // Labels, check boxes, edit boxes and the ZIP control get an empty list, so their pictures are
    // not checked.
    switch (kind) {
    case ControlKind::kWindowSkin: return {kSkinBackground};
    case ControlKind::kButton: return {kButtonPictureNormal, kButtonPictureHighlighted, kButtonPictureDimmed};
    case ControlKind::kPicture: return {kPicturePicture, kPictureSkin};
    case ControlKind::kProgressbar: return {kProgressTrackPicture, kProgressFillPicture};
    default: return {};
    }
}

// Splits only on CR LF; a lone LF stays inside its line. The remainder is always added, so
// "a\r\nb" gives {"a", "b"}, text that ends in CR LF gives a last empty line, and empty text gives
// one empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// When the text is shorter than the start, compare sees the whole text against the longer start
// and reports them unequal. An empty start always matches.
bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// Background colour of a window's presented surface: the mean over a part of the panel that no
// control of any window covers.
Background MeanColour(const PresentedFrame& frame, bool* known)
{
    // Sums the 90 x 100 block from x 20 and y 80 with the pixel read as 0xAARRGGBB. Only the
    // ratios between the sums matter, so they are never divided. The caller asserts that the frame
    // has the designed size before this indexing.
    double red = 0, green = 0, blue = 0;
    for (int y = 80; y < 180; ++y) {
        for (int x = 20; x < 110; ++x) {
            const uint32_t pixel = frame.pixels[static_cast<size_t>(y) * frame.size.cx + x];
            red += (pixel >> 16) & 0xFF;
            green += (pixel >> 8) & 0xFF;
            blue += pixel & 0xFF;
        }
    }
    *known = true;
    // Red is tried first. A mean of (200, 40, 40) is red, because 200 > 64. A mean of (200, 150,
    // 30) is not red, because 200 < 240, but it is yellow, because 150 > 120 and 200 > 48.
    if (red > 1.6 * green && red > 1.6 * blue)
        return Background::kRed;
    if (green > 0.6 * red && red > 1.6 * blue)
        return Background::kYellow;
    *known = false;
    return Background::kRed;
}

using WindowDescriptionTest = WizardTest;

void ExpectWindowPlaceAndLook(const DesignedWindow& designed)
{
    HWND window = ProgramWindowHandle(designed.window.windowId);
    ASSERT_NE(window, nullptr);
    RECT frame = {}, client = {};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    EXPECT_EQ(frame.right - frame.left, kDesignedWidth);
    EXPECT_EQ(frame.bottom - frame.top, kDesignedHeight);
    // Centred on the primary screen, remainders dropped; on the 1280 x 800 test display at 322, 206.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Integer division drops the half pixel. (1280 - 636) / 2 = 322 and (800 - 387) / 2 = 206.
    EXPECT_EQ(frame.left, (screenWidth - kDesignedWidth) / 2);
    EXPECT_EQ(frame.top, (screenHeight - kDesignedHeight) / 2);
    if (screenWidth == 1280 && screenHeight == 800) {
        EXPECT_EQ(frame.left, 322);
        EXPECT_EQ(frame.top, 206);
    }
    // No title bar or frame of the system: the skin draws the whole window, which has no title.
    POINT origin = {0, 0};
    // The client origin can only match the window's corner when there is no non-client area at
    // all.
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, frame.left);
    EXPECT_EQ(origin.y, frame.top);
    EXPECT_EQ(client.right, kDesignedWidth);
    EXPECT_EQ(client.bottom, kDesignedHeight);
    EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME), 0);
    EXPECT_NE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    // The buffer is filled with "?" first, so the check fails if GetWindowTextA writes nothing
    // into it.
    char title[64] = "?";
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "");

    // The whole surface is the skin's background picture, scaled to the window.
    const PresentedFrame presented = LastPresented(window);
    // These asserts also keep MeanColour's fixed block inside the frame's pixels.
    ASSERT_EQ(presented.size.cx, kDesignedWidth);
    ASSERT_EQ(presented.size.cy, kDesignedHeight);
    bool known = false;
    const Background colour = MeanColour(presented, &known);
    EXPECT_TRUE(known && colour == designed.background) << "not the designed background colour";
}

void ExpectControl(const DesignedControl& designed)
{
    SCOPED_TRACE(designed.name);
    HWND unit = UnitWindow(designed.unit);
    ASSERT_NE(unit, nullptr) << "no such unit on the loaded window";
    EXPECT_EQ(DescribedName(designed.unit), designed.name);
    EXPECT_TRUE(IsKind(unit, designed.kind)) << "another kind of control";

    // The window skin covers the whole window, so its place is not checked. Places are measured
    // from the window's screen rectangle, which is the same as its client origin because the
    // window has no frame.
    if (designed.kind != ControlKind::kWindowSkin) {
        RECT place = {}, window = {};
        GetWindowRect(unit, &place);
        GetWindowRect(ProgramWindowHandle(designed.unit.windowId), &window);
        EXPECT_EQ(place.left - window.left, designed.left);
        EXPECT_EQ(place.top - window.top, designed.top);
        EXPECT_EQ(place.right - place.left, designed.width);
        EXPECT_EQ(place.bottom - place.top, designed.height);
    }
    auto* kitUnit = dynamic_cast<kit::KitUnit*>(CWnd::FromHandle(unit));
    if (kitUnit && designed.kind != ControlKind::kWindowSkin) {
        // Only kit units have IsShown; the ZIP control is skipped here.
        EXPECT_EQ(kitUnit->IsShown(), designed.shown);
    }
    switch (designed.kind) {
    case ControlKind::kLabel:
        EXPECT_EQ(ReadInteger(designed.unit, kLabelVisible), designed.shown ? 1 : 0);
        EXPECT_EQ(ReadInteger(designed.unit, kLabelCentred), designed.layout) << "alignment";
        break;
    case ControlKind::kPicture:
        EXPECT_EQ(ReadInteger(designed.unit, kPictureVisible), designed.shown ? 1 : 0);
        break;
    case ControlKind::kButton:
        EXPECT_EQ(ReadInteger(designed.unit, kButtonDisabled), designed.state);
        break;
    case ControlKind::kChoicebox:
        EXPECT_EQ(ReadInteger(designed.unit, kChoiceboxChecked), designed.state);
        break;
    case ControlKind::kEditbox:
        EXPECT_EQ(ReadInteger(designed.unit, kEditboxMultiLine), designed.layout) << "multi-line";
        break;
    default:
        break;
    }
    if (designed.text) {
        EXPECT_EQ(ReadText(designed.unit, 8), designed.text);
    }

    if (designed.ownFont) {
        EXPECT_EQ(ReadText(designed.unit, kFontName), "宋体");
        EXPECT_EQ(ReadInteger(designed.unit, kFontHeight), 12);
    } else if (designed.kind == ControlKind::kChoicebox) {
        // A check box without a font of its own must read 0 for the font name property, not an
        // empty name.
        EXPECT_EQ(ReadUnitProperty(designed.unit, kFontName), 0) << "a check box has no font of its own";
    }

    for (int32_t property : PictureProperties(designed.kind)) {
        // A property that the design does not list is expected to be empty, {0, 0}. If the design
        // lists a property more than once, the last entry wins. Non-PNG bytes read as {-1, -1}.
        SIZE expected = {0, 0};
        for (const DesignedPicture& picture : designed.pictures)
            if (picture.property == property)
                expected = {picture.width, picture.height};
        const SIZE size = PictureSize(designed.unit, property);
        EXPECT_EQ(size.cx, expected.cx) << "picture property " << property;
        EXPECT_EQ(size.cy, expected.cy) << "picture property " << property;
    }
}

// The licence and the readme: GBK texts with CR LF between lines and none after the last.
struct LongText {
    UnitRef box;
    size_t bytes;
    size_t lines;
    std::vector<std::pair<size_t, std::string>> lineStarts;   // 1-based line number, its beginning
    std::vector<std::pair<size_t, std::string>> wholeLines;
};

const LongText kLongTexts[] = {
    {LicenceWindow::编辑框EX1, 2253, 18,
     {{7, "  1）"}, {8, "  2）"}, {9, "  3）"}, {10, "  4）"}, {11, "  5）"}, {12, "　6）"}, {13, "  7）"},
      {14, "三、"}, {15, "四、"}},
     {{1, "用户许可协议"}, {2, ""}, {3, "一、软件使用协议"}, {5, "  "}, {6, "二、软件产品保护条款"}, {16, ""},
      {18, "2016.07.08"}}},
    {FolderWindow::编辑框EX1, 717, 14,
     {{8, "界面布局："}, {9, "自由排版："}, {10, "背景音乐："}, {11, "中奖结果："}, {12, "开始停止："},
      {13, "中奖显示区："}, {14, "快捷键设置："}},
     {{1, "自述文件"}, {2, "软件介绍："}, {7, "软件功能："}}},
};

void ExpectLongText(const LongText& expected)
{
    const std::string text = ReadText(expected.box, kEditboxText);
    EXPECT_EQ(text.size(), expected.bytes);
    const std::vector<std::string> lines = Lines(text);
    // The line count is asserted before any lookup, so the 1-based numbers below index within
    // lines.
    ASSERT_EQ(lines.size(), expected.lines);
    for (const auto& [number, start] : expected.lineStarts)
        EXPECT_TRUE(StartsWith(lines[number - 1], start)) << "line " << number << ": " << lines[number - 1];
    for (const auto& [number, whole] : expected.wholeLines)
        EXPECT_EQ(lines[number - 1], whole) << "line " << number;
}

TEST_F(WindowDescriptionTest, EveryWindowAndControlIsAsDesigned)
{
    // Each window is opened in turn. A long text is checked only on the window that owns its box.
    for (const DesignedWindow& window : kDesignedWindows) {
        SCOPED_TRACE(window.name);
        Open(window.window);
        // The first frame is presented once the window has handled its posted redraw.
        PumpFor(200);
        ExpectWindowPlaceAndLook(window);
        for (int i = 0; i < window.controlCount; ++i)
            ExpectControl(window.controls[i]);
        for (const LongText& text : kLongTexts)
            if (text.box.windowId == window.window.windowId)
                ExpectLongText(text);
    }
}

// ---- Bound events: a press at the designed place reaches the designed handler, which is known by
// what it does.

bool AnyBoxOpen()
{
    // Counts any top-level box of that class, visible or not.
    return FindWindowA("SkinKitMessageBox", nullptr) != nullptr;
}

// A prompt opens on the button's release (not on its press) and is answered "取消".
void ExpectPromptOnRelease(const DesignedControl& control, const char* title)
{
    // The answer is set up before the press, so a box that opened too early would still be
    // answered. The 300 ms pump gives it time to show up.
    AnswerNextBox(nullptr, BoxAnswer{"取消"});
    Click(control.unit, Press::kDownOnly);
    PumpFor(300);
    EXPECT_FALSE(BoxWasAnswered() || AnyBoxOpen()) << "a prompt opened on the press";
    Click(control.unit, Press::kUpOnly);
    ASSERT_TRUE(PumpUntil([] { return BoxWasAnswered() && !AnyBoxOpen(); }));
    EXPECT_EQ(LastShownBox().title, title);
    // The control's window must still be loaded after the "取消" answer.
    EXPECT_TRUE(IsLoaded(UnitRef{control.unit.windowId, 0}));
}

bool Moved(UnitRef from, UnitRef to)
{
    // Both conditions must hold at the same poll, so the old window has gone and the new one is
    // loaded.
    return PumpUntil([&] { return IsLoaded(to) && !IsLoaded(from); });
}

// Shared by CancelFolderDialog and the browse case. The timer has no window, so it fires only
// while the test pumps messages.
UINT_PTR g_dialogTimer = 0;
bool g_dialogSeen = false;

void CALLBACK CancelFolderDialog(HWND, UINT, UINT_PTR, DWORD)
{
    // "#32770" is the system dialog class. The timer is killed on the first visible dialog, so
    // only one cancel is posted.
    HWND dialog = FindWindowA("#32770", nullptr);
    if (!dialog || !IsWindowVisible(dialog))
        return;
    KillTimer(nullptr, g_dialogTimer);
    g_dialogSeen = true;
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

void ExpectHandler(const DesignedWindow& window, const DesignedControl& control)
{
    const UnitRef self = window.window;
    switch (control.handler) {
    case Handler::kConfirmCancel:
        ExpectPromptOnRelease(control, "安装提示!");
        break;
    case Handler::kConfirmQuit:
        ExpectPromptOnRelease(control, "退出");
        break;
    case Handler::kGoToLicence:
        Click(control.unit);
        EXPECT_TRUE(Moved(self, LicenceWindow::Window));
        break;
    case Handler::kBackToStart:
        Click(control.unit);
        EXPECT_TRUE(Moved(self, StartWindow::Window));
        break;
    case Handler::kGoToFolder:
        // The licence window's next button is enabled first, so that the click can move on to the
        // folder window.
        WriteUnitProperty(LicenceWindow::按钮EX1, kButtonDisabled, -1, 0);
        Click(control.unit);
        EXPECT_TRUE(Moved(self, FolderWindow::Window));
        break;
    case Handler::kBackToLicence:
        Click(control.unit);
        ASSERT_TRUE(Moved(self, LicenceWindow::Window));
        // Going back restores the ticked box and the enabled next button that the folder window
        // was reached with.
        EXPECT_EQ(ReadInteger(LicenceWindow::选择框EX1, kChoiceboxChecked), 1);
        EXPECT_EQ(ReadInteger(LicenceWindow::按钮EX1, kButtonDisabled), 0);
        break;
    case Handler::kBackToFolder:
        Click(control.unit);
        EXPECT_TRUE(Moved(self, FolderWindow::Window));
        break;
    case Handler::kUpdateNextEnabled:
        Click(control.unit);
        EXPECT_TRUE(PumpUntil([] { return ReadInteger(LicenceWindow::按钮EX1, kButtonDisabled) == 0; }));
        break;
    case Handler::kBrowseInstallFolder:
        g_dialogSeen = false;
        g_dialogTimer = SetTimer(nullptr, 0, 50, CancelFolderDialog);
        Click(control.unit);
        EXPECT_TRUE(PumpUntil([] { return g_dialogSeen; }));
        // Killed again in case no dialog showed up and the timer is still running. The pause lets
        // the cancelled dialog close.
        KillTimer(nullptr, g_dialogTimer);
        PumpFor(300);
        break;
    case Handler::kCheckFolderAndContinue: {
        testzip::TempFolder folder;
        // An existing temporary folder is typed in, so the check passes and the path becomes the
        // install folder text.
        WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, folder.Path().c_str());
        Click(control.unit);
        EXPECT_TRUE(Moved(self, ProgressWindow::Window));
        EXPECT_EQ(InstallFolderText(), folder.Path());
        break;
    }
    case Handler::kStartInstall:
        // On a drive that does not exist the installation fails at once.
        InstallFolder = CopyTextBlock("Q:\\ombrel");
        Click(control.unit);
        EXPECT_TRUE(PumpUntil([] { return ReadText(ProgressWindow::标签EX1, kLabelCaption) == "安装信息："; }));
        break;
    case Handler::kOpenContactLink:
        // Shown as after a failed installation; the handler runs on the press.
        WriteUnitProperty(ProgressWindow::图片框EX2, kPictureVisible, -1, 1);
        ClearShellExecuteCalls();
        Click(control.unit, Press::kDownOnly);
        // One call after the press and still one after the release shows that the handler runs on
        // the press alone.
        EXPECT_TRUE(PumpUntil([] { return ShellExecuteCalls().size() == 1; }));
        Click(control.unit, Press::kUpOnly);
        PumpFor(200);
        EXPECT_EQ(ShellExecuteCalls().size(), 1u);
        break;
    case Handler::kShowExtractProgress:
        // The ZIP control raises its event itself; here it is raised as the control raises it.
        kit::RaiseUnitEvent(control.unit.windowId, control.unit.unitId, control.event, {42});
        EXPECT_EQ(ReadInteger(ProgressWindow::进度条EX1, kProgressPosition), 42);
        break;
    case Handler::kFinishInstall:
        // With the box clear nothing is started; the window goes without a prompt.
        WriteUnitProperty(FinishWindow::选择框EX1, kChoiceboxChecked, -1, 0);
        Click(control.unit);
        EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
        EXPECT_FALSE(AnyBoxOpen());
        break;
    case Handler::kNone:
    // No check is made for these handlers.
    case Handler::kShowContactPicture:
        break;
    }
}

TEST_F(WindowDescriptionTest, APressAtTheDesignedPlaceReachesTheDesignedHandler)
{
    for (const DesignedWindow& window : kDesignedWindows) {
        for (int i = 0; i < window.controlCount; ++i) {
            const DesignedControl& control = window.controls[i];
            // Each control with a handler opens its window afresh, so every handler starts from
            // the window as loaded. ReleaseInstallFolder then runs after each control, whichever
            // handler ran.
            if (control.handler == Handler::kNone)
                continue;
            SCOPED_TRACE(std::string(window.name) + " " + control.name);
            Open(window.window);
            ExpectHandler(window, control);
            ReleaseInstallFolder();
        }
    }
}

// A control without a handler ignores a click: FinishWindow's run box only changes its state.
TEST_F(WindowDescriptionTest, ControlsWithoutAHandlerOnlyChangeTheirOwnState)
{
    Open(FinishWindow::Window);
    // Earlier writes are cleared, so only writes caused by this click are counted.
    ClearUnitWrites();
    Click(FinishWindow::选择框EX1);
    // The run box is designed as ticked, so one click clears it. The extra 300 ms gives any
    // handler time to write before the record is checked.
    ASSERT_TRUE(PumpUntil([] { return ReadInteger(FinishWindow::选择框EX1, kChoiceboxChecked) == 0; }));
    PumpFor(300);
    EXPECT_TRUE(UnitWrites().empty()) << "a handler wrote to a control";
    EXPECT_TRUE(IsLoaded(FinishWindow::Window));
}

}  // namespace
}  // namespace wizard_test
