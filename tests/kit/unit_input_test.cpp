// Mouse and keyboard input reaching the units, and the events they raise.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit_controls.h"
#include "kit_test_support.h"

namespace kit_test {
namespace {

// An 88 × 32 button in the program window's client area.
constexpr RECT kButtonPlace = {424, 328, 512, 360};
constexpr int32_t kUnitId = 11;

class UnitInputTest : public KitTest {
protected:
    // Gathers the numbers of the recorded events and checks that every one came from this window
    // and unit.
    std::vector<int32_t> EventNumbers() const
    {
        std::vector<int32_t> numbers;
        for (const RecordedEvent& e : Runtime().events) {
            EXPECT_EQ(e.windowId, kWindowId);
            EXPECT_EQ(e.unitId, kUnitId);
            numbers.push_back(e.eventNumber);
        }
        return numbers;
    }
};

struct ClickCase {
    const char* what;
    bool disabled;
    bool throughProgramWindow;   // posted to the program window at its client coordinates
    POINT release;               // relative to the button's top left corner
    bool clicks;
};

TEST_F(UnitInputTest, ButtonClicksOnlyWhenEnabledAndReleasedOnIt)
{
    const ClickCase cases[] = {
        {"enabled, on the button", false, false, {40, 16}, true},
        {"enabled, through the program window", false, true, {40, 16}, true},
        {"disabled", true, false, {40, 16}, false},
        {"disabled, through the program window", true, true, {40, 16}, false},
        {"released beside it", false, false, {120, 16}, false},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the recorded events so each case sees only its own click.
        Runtime().Clear();
        const std::vector<PropertyInit> init = {{kButtonDisabled, kTypeLogical, c.disabled ? 1 : 0, nullptr}};
        CWnd* button = CreateUnit(kKitButton, program_, kButtonPlace, kUnitId, init);
        ASSERT_NE(button, nullptr);
        ShowLikeTheLoader(program_, {button});
        HWND target = c.throughProgramWindow ? program_ : button->GetSafeHwnd();
        // Through the program window, the button's top left corner is added, so the press at (40,
        // 16) lands on the button in both routes.
        const POINT origin = c.throughProgramWindow ? POINT{kButtonPlace.left, kButtonPlace.top} : POINT{0, 0};
        PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(origin.x + 40, origin.y + 16));
        // A release at (120, 16) lies beyond the button's width of 88, so no click is raised.
        PostMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(origin.x + c.release.x, origin.y + c.release.y));
        PumpMessages();
        EXPECT_EQ(EventNumbers(), c.clicks ? std::vector<int32_t>{kEventClick} : std::vector<int32_t>{});
        // Destroying the button leaves the next case with only its own button.
        button->DestroyWindow();
    }
}

TEST_F(UnitInputTest, EnablingAButtonLetsTheNextClickThrough)
{
    const std::vector<PropertyInit> init = {{kButtonDisabled, kTypeLogical, 1, nullptr}};
    CWnd* button = CreateUnit(kKitButton, program_, kButtonPlace, kUnitId, init);
    ShowLikeTheLoader(program_, {button});
    // The first click happens while the button is still disabled.
    PostClick(button->GetSafeHwnd(), 10, 10);
    PumpMessages();
    EXPECT_TRUE(EventNumbers().empty());
    WriteProperty(kKitButton, button, kButtonDisabled, IntegerArgument(0));
    PostClick(button->GetSafeHwnd(), 10, 10);
    PumpMessages();
    EXPECT_EQ(EventNumbers(), std::vector<int32_t>{kEventClick});
}

TEST_F(UnitInputTest, ChoiceboxTogglesBeforeItRaisesTheEvent)
{
    CWnd* box = CreateUnit(kKitChoicebox, program_, {136, 280, 272, 304}, kUnitId);
    ShowLikeTheLoader(program_, {box});
    std::vector<uintptr_t> seenInHandler;
    // Reads the checked state from inside the event handler: the values 1 and then 0 show the
    // state flips before each event is raised.
    Runtime().onEvent = [&](const RecordedEvent&) {
        ArgumentRecord value;
        ASSERT_TRUE(ReadProperty(kKitChoicebox, box, kChoiceboxChecked, value));
        seenInHandler.push_back(value.valueLow);
    };
    PostClick(box->GetSafeHwnd(), 5, 12);
    PumpMessages();
    // Column 196 and row 292 are inside the box's rectangle, which starts at (136, 280).
    PostClick(program_, 136 + 60, 280 + 12);   // on the caption, through the program window
    PumpMessages();
    EXPECT_EQ(EventNumbers(), (std::vector<int32_t>{kEventToggled, kEventToggled}));
    EXPECT_EQ(seenInHandler, (std::vector<uintptr_t>{1, 0}));

    // A write changes the state without an event.
    EXPECT_TRUE(WriteProperty(kKitChoicebox, box, kChoiceboxChecked, IntegerArgument(1)));
    PumpMessages();
    // Still two events: the write changed the state without raising one.
    EXPECT_EQ(Runtime().events.size(), 2u);
}

TEST_F(UnitInputTest, PictureRaisesPressAndReleaseWithClientCoordinates)
{
    CWnd* picture = CreateUnit(kKitPicture, program_, {576, 40, 608, 72}, kUnitId);
    ShowLikeTheLoader(program_, {picture});
    PostMessageA(picture->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    PostMessageA(picture->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(20, 30));
    PumpMessages();
    ASSERT_EQ(EventNumbers(), (std::vector<int32_t>{kEventPictureDown, kEventPictureUp}));
    // The event arguments are the client coordinates of the press and of the release.
    EXPECT_EQ(Runtime().events[0].arguments, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(Runtime().events[1].arguments, (std::vector<int32_t>{20, 30}));

    // Released beside the picture: no release event.
    Runtime().Clear();
    PostMessageA(picture->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    // x = -10 is left of the picture, so only the press event is raised.
    PostMessageA(picture->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(-10, 4));
    PumpMessages();
    EXPECT_EQ(EventNumbers(), std::vector<int32_t>{kEventPictureDown});
}

TEST_F(UnitInputTest, NoEventsBeforeTheRuntimeHandsOverItsCallback)
{
    // A callback of 0 withdraws the runtime, so units created after this raise nothing.
    kSkinKitLibrary.notify(kNotifyRuntimeCallback, 0, 0);
    CWnd* button = CreateUnit(kKitButton, program_, kButtonPlace, kUnitId);
    ShowLikeTheLoader(program_, {button});
    PostClick(button->GetSafeHwnd(), 10, 10);
    PumpMessages();
    button->DestroyWindow();
    // Reconnects before checking, so the empty lists show that nothing was held back and delivered
    // later.
    ConnectKitToStubRuntime();
    EXPECT_TRUE(Runtime().events.empty());
    EXPECT_TRUE(Runtime().endedUnits.empty()) << "the end report needs the runtime as well";
}

TEST_F(UnitInputTest, EditBoxPopupSitsOverTheUnitAndTakesTyping)
{
    const std::vector<PropertyInit> init = {{kEditboxText, kTypeText, 0, "D:\\Program Files\\ombrel"}};
    // The cast reaches EditControl and gives null if the unit is not an EditboxUnit.
    auto* box = dynamic_cast<kit::EditboxUnit*>(CreateUnit(kKitEditbox, program_, {93, 281, 512, 306}, kUnitId, init));
    ASSERT_NE(box, nullptr);
    // The edit control lives in a popup window owned by the program window, not in the unit
    // itself.
    HWND popup = GetParent(box->EditControl());
    EXPECT_EQ(GetWindow(popup, GW_OWNER), program_);
    EXPECT_FALSE(IsWindowVisible(popup)) << "hidden while the program window is";

    ShowLikeTheLoader(program_, {box});
    ASSERT_TRUE(IsWindowVisible(popup));
    RECT unitRect, popupRect;
    GetWindowRect(box->GetSafeHwnd(), &unitRect);
    GetWindowRect(popup, &popupRect);
    // The popup covers exactly the unit's screen rectangle.
    EXPECT_TRUE(EqualRect(&unitRect, &popupRect));

    // Typing over the selected text, as the keyboard and the input method deliver it; the property
    // reads what the user typed, in GBK.
    SendMessageA(box->EditControl(), EM_SETSEL, 0, -1);
    for (wchar_t c : std::wstring(L"E:\\游戏"))
        SendMessageW(box->EditControl(), WM_CHAR, c, 0);
    ArgumentRecord value;
    ASSERT_TRUE(ReadProperty(kKitEditbox, box, kEditboxText, value));
    EXPECT_STREQ(reinterpret_cast<const char*>(value.valueLow), "E:\\游戏");

    // The popup follows the program window and the unit's visibility, and ends with the unit.
    SetWindowPos(program_, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(box->GetSafeHwnd(), &unitRect);
    GetWindowRect(popup, &popupRect);
    EXPECT_TRUE(EqualRect(&unitRect, &popupRect));
    ShowWindow(box->GetSafeHwnd(), SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(popup));
    box->DestroyWindow();
    EXPECT_FALSE(IsWindow(popup));
}

// Counts the close requests of a program window and refuses them, so that what stays can be looked at.
int g_closeRequests = 0;
// Holds the program window's previous procedure so that every other message is passed on to it.
WNDPROC g_programProcedure = nullptr;

// Swallows WM_CLOSE and counts it, so the windows stay and can be inspected.
LRESULT CALLBACK RefusingClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        ++g_closeRequests;
        return 0;
    }
    return CallWindowProcA(g_programProcedure, window, message, wParam, lParam);
}

// Presses Alt, then F4, then releases F4 and Alt, through SendInput to the window with the
// keyboard focus.
void PressAltF4()
{
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    SendInput(4, keys, sizeof(INPUT));
}

// Returns "(no text)" when the read fails, so a failed read shows up in the comparison.
std::string UnitText(CWnd* box)
{
    ArgumentRecord value;
    return ReadProperty(kKitEditbox, box, kEditboxText, value) ? reinterpret_cast<const char*>(value.valueLow)
                                                                : "(no text)";
}

TEST_F(UnitInputTest, AltF4InAnEditBoxIsTheProgramWindowsCloseRequest)
{
    // Replaces the program window's procedure; the old one is saved for RefusingClose to forward
    // to.
    g_programProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(program_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingClose)));
    const char folder[] = "D:\\Program Files\\ombrel";
    const char licence[] = "用户许可协议\r\n\r\n一、软件使用协议";
    auto* folderBox = dynamic_cast<kit::EditboxUnit*>(
        CreateUnit(kKitEditbox, program_, {93, 281, 512, 306}, 1, {{kEditboxText, kTypeText, 0, folder}}));
    auto* licenceBox = dynamic_cast<kit::EditboxUnit*>(CreateUnit(
        kKitEditbox, program_, {136, 56, 592, 256}, 2,
        {{kEditboxText, kTypeText, 0, licence}, {kEditboxMultiLine, kTypeLogical, 1, nullptr}}));
    ASSERT_TRUE(folderBox && licenceBox);
    ShowLikeTheLoader(program_, {folderBox, licenceBox});

    const std::pair<const char*, HWND> focusCases[] = {
        {"the program window itself", program_},
        {"the single-line folder box", folderBox->EditControl()},
        {"the multi-line licence box", licenceBox->EditControl()},
    };
    for (const auto& [what, focus] : focusCases) {
        SCOPED_TRACE(what);
        g_closeRequests = 0;
        // SendInput reaches the foreground window's thread, so the program window is brought to
        // the front before the focus is set.
        SetForegroundWindow(program_);
        SetFocus(focus);
        ASSERT_EQ(GetFocus(), focus);
        PressAltF4();
        PumpMessages(300);
        EXPECT_EQ(g_closeRequests, 1) << "Alt+F4 asks the program window to close, wherever the focus is";
        // With the close refused, both edit controls and their popups must still exist.
        EXPECT_TRUE(IsWindow(folderBox->EditControl()) && IsWindow(GetParent(folderBox->EditControl())));
        EXPECT_TRUE(IsWindow(licenceBox->EditControl()) && IsWindow(GetParent(licenceBox->EditControl())));
        // The texts must be unchanged, so the keystrokes were not typed into either box.
        EXPECT_EQ(UnitText(folderBox), folder);
        EXPECT_EQ(UnitText(licenceBox), licence);
    }
}

TEST_F(UnitInputTest, EditBoxWhosePopupHasEndedKeepsItsLastText)
{
    auto* box = dynamic_cast<kit::EditboxUnit*>(CreateUnit(kKitEditbox, program_, {93, 281, 512, 306}, kUnitId,
                                                           {{kEditboxText, kTypeText, 0, "D:\\Program Files\\ombrel"}}));
    ASSERT_NE(box, nullptr);
    ShowLikeTheLoader(program_, {box});
    SendMessageA(box->EditControl(), EM_SETSEL, 0, -1);
    for (wchar_t c : std::wstring(L"E:\\游戏"))
        SendMessageW(box->EditControl(), WM_CHAR, c, 0);

    // Windows ends owned windows before their owner: the popup can go while its unit still exists.
    DestroyWindow(GetParent(box->EditControl()));
    // The unit still answers with the text typed before its popup ended.
    EXPECT_EQ(UnitText(box), "E:\\游戏");
    // A write after the popup has gone still changes the text that is read back.
    ASSERT_TRUE(WriteProperty(kKitEditbox, box, kEditboxText, TextArgumentOf("F:\\ombrel")));
    EXPECT_EQ(UnitText(box), "F:\\ombrel");
}

}  // namespace
}  // namespace kit_test
