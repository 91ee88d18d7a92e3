// The skinned message box, answered the way a driver answers it: find the box by class and title,
// post clicks to its caption buttons.
#include <gtest/gtest.h>

#include <functional>

#include "kit_test_support.h"

namespace kit_test {
namespace {

// Every box in these tests uses this title and text, and DriveBox looks the box up by this title.
const char kTitle[] = "安装提示!";
const char kText[] = "确定取消安装吗？";

// What the driver does once the box is open; runs from a thread timer inside the box's own loop.
std::function<void(HWND box)> g_driver;
// Makes the driver run only once per Show, even if the timer fires again before it is killed.
bool g_driven = false;

// Fires every 30 ms inside the box's loop. It returns until the box window exists, then kills
// itself and runs the driver once.
void CALLBACK DriveBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = FindWindowA("SkinKitMessageBox", kTitle);
    if (!box || g_driven)
        return;
    g_driven = true;
    KillTimer(nullptr, timer);
    g_driver(box);
}

HWND FindCaptionButton(HWND box, const char* caption)
{
    // Caption buttons are child windows of the box's button class, and each one's window text is
    // its caption.
    return FindWindowExA(box, nullptr, "SkinKitBoxButton", caption);
}

void ClickCaption(HWND box, const char* caption)
{
    HWND button = FindCaptionButton(box, caption);
    // A failed assertion returns only from this helper. The failure is still recorded for the
    // test.
    ASSERT_NE(button, nullptr) << caption;
    PostClick(button, 5, 5);
}

class MessageBoxTest : public KitTest {
protected:
    // Stores the driver, resets the flag and starts the timer, then blocks in SkinnedMessageBox
    // until the box closes. Empty vectors become null pointers for the skin and icons. Returns the
    // box's result.
    int32_t Show(std::function<void(HWND)> driver, const std::vector<const char*>& captions,
                 const std::vector<uint8_t>& skin = {}, const std::vector<uint8_t>& windowIcon = {},
                 const std::vector<uint8_t>& messageIcon = {})
    {
        g_driver = std::move(driver);
        g_driven = false;
        SetTimer(nullptr, 0, 30, DriveBox);
        // The list points into the caller's caption vector, which outlives the call.
        const CaptionList list = {captions.data(), static_cast<int32_t>(captions.size())};
        const int32_t result =
            SkinnedMessageBox(windowIcon.empty() ? nullptr : windowIcon.data(), kTitle,
                              messageIcon.empty() ? nullptr : messageIcon.data(), kText, nullptr, &list, nullptr,
                              nullptr, nullptr, nullptr, nullptr, skin.empty() ? nullptr : skin.data(), nullptr);
        // If this flag is still false, the timer never found the box, so the driver never ran.
        EXPECT_TRUE(g_driven) << "the box was never found";
        return result;
    }
};

TEST_F(MessageBoxTest, ResultIsThePositionOfTheClickedCaption)
{
    const std::vector<const char*> captions = {"确定", "取消", "重试"};
    for (size_t i = 0; i < captions.size(); ++i) {
        // Results count from 1: clicking the caption at index i gives i + 1, so the third caption
        // gives 3.
        const int32_t result = Show([&](HWND box) { ClickCaption(box, captions[i]); }, captions);
        EXPECT_EQ(result, static_cast<int32_t>(i + 1)) << captions[i];
    }
}

TEST_F(MessageBoxTest, ClickThroughTheBoxAtTheButtonsPlaceCounts)
{
    const int32_t result = Show(
        [](HWND box) {
            HWND button = FindCaptionButton(box, "取消");
            ASSERT_NE(button, nullptr);
            RECT place;
            GetWindowRect(button, &place);
            // Treats the rectangle as two points and maps both screen corners into the box's
            // client coordinates. The click is then posted to the box itself, 3 pixels inside the
            // button's corner.
            MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
            PostClick(box, place.left + 3, place.top + 3);
        },
        {"确定", "取消"});
    EXPECT_EQ(result, 2);
}

TEST_F(MessageBoxTest, ClosedWithoutACaptionGivesZero)
{
    const std::pair<const char*, std::function<void(HWND)>> closings[] = {
        {"close cross", [](HWND box) { PostClick(FindWindowExA(box, nullptr, "SkinKitBoxClose", nullptr), 4, 4); }},
        {"Escape", [](HWND box) { PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"close command", [](HWND box) { PostMessageA(box, WM_CLOSE, 0, 0); }},
    };
    // The close cross, Escape and WM_CLOSE must each give 0.
    for (const auto& [how, driver] : closings)
        EXPECT_EQ(Show(driver, {"确定", "取消"}), 0) << how;
}

TEST_F(MessageBoxTest, PressOnACaptionReleasedElsewhereDoesNotAnswer)
{
    const int32_t result = Show(
        [](HWND box) {
            HWND button = FindCaptionButton(box, "确定");
            PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            // The press lands on the button, but the release is at x = -50, outside it. Escape
            // then closes the box, so a result of 0 shows that the release gave no answer.
            PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(-50, 5));
            PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
        },
        {"确定", "取消"});
    EXPECT_EQ(result, 0);
}

TEST_F(MessageBoxTest, OtherWindowsAreDisabledWhileOpenAndExactlyThoseEnabledAfter)
{
    // Shown without activation. alreadyDisabled starts disabled, so the test can check that
    // closing the box re-enables only the windows that were enabled before it opened.
    ShowWindow(program_, SW_SHOWNA);
    HWND second = CreateProgramWindow();
    HWND alreadyDisabled = CreateProgramWindow();
    EnableWindow(alreadyDisabled, FALSE);
    bool programEnabled = true, secondEnabled = true, boxEnabled = false;
    Show(
        [&](HWND box) {
            // Read inside the driver, while the box is still open.
            programEnabled = IsWindowEnabled(program_);
            secondEnabled = IsWindowEnabled(second);
            boxEnabled = IsWindowEnabled(box);
            ClickCaption(box, "确定");
        },
        {"确定", "取消"});
    EXPECT_FALSE(programEnabled);
    EXPECT_FALSE(secondEnabled);
    EXPECT_TRUE(boxEnabled);
    EXPECT_TRUE(IsWindowEnabled(program_));
    EXPECT_TRUE(IsWindowEnabled(second));
    EXPECT_FALSE(IsWindowEnabled(alreadyDisabled));
    // The box window must already be destroyed when SkinnedMessageBox returns.
    EXPECT_EQ(FindWindowA("SkinKitMessageBox", kTitle), nullptr) << "the box is gone";
    DestroyWindow(second);
    DestroyWindow(alreadyDisabled);
}

// Replaces the default window procedure; the window destroys itself when it receives this message.
LRESULT CALLBACK DestroyOnRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == 0x8065) {   // like the runtime's destroy request
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(MessageBoxTest, PostedMessagesAreDispatchedWhileOpen)
{
    HWND doomed = CreateProgramWindow();
    SetWindowLongPtrA(doomed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DestroyOnRequest));
    // Queued before the box opens: only the box's own loop can dispatch it before the driver runs
    // (timer messages come after posted ones).
    PostMessageA(doomed, 0x8065, 0, 0);
    bool goneWhileOpen = false;
    Show(
        [&](HWND box) {
            // True only if the posted message was dispatched, destroying the window, before the
            // driver ran and while the box still existed.
            goneWhileOpen = !IsWindow(doomed) && IsWindow(box);
            ClickCaption(box, "取消");
        },
        {"确定", "取消"});
    EXPECT_TRUE(goneWhileOpen);
}

TEST_F(MessageBoxTest, QuitTakenByTheBoxIsPostedAgain)
{
    // The driver posts a quit with exit code 7. The box closes with 0 and posts the quit again
    // with the same code.
    const int32_t result = Show([](HWND) { PostQuitMessage(7); }, {"确定", "取消"});
    EXPECT_EQ(result, 0);
    MSG message;
    // PM_REMOVE takes the quit message off the queue, so it cannot reach TearDown's pump.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

// A container as the kit reads it: settings, a PNG frame of 387 × 291, zero padding.
std::vector<uint8_t> SkinContainerBytes(const std::string& settings, const std::vector<uint8_t>& png, size_t padding)
{
    // Layout: the magic 'SKN1', the settings length as 32-bit little-endian, the settings text,
    // the PNG length, the PNG, then the padding.
    std::vector<uint8_t> bytes = {'S', 'K', 'N', '1'};
    auto put32 = [&bytes](uint32_t n) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(n >> (8 * i)));
    };
    put32(static_cast<uint32_t>(settings.size()));
    bytes.insert(bytes.end(), settings.begin(), settings.end());
    put32(static_cast<uint32_t>(png.size()));
    bytes.insert(bytes.end(), png.begin(), png.end());
    // resize fills the padding with zero bytes.
    bytes.resize(bytes.size() + padding);
    return bytes;
}

TEST_F(MessageBoxTest, SkinnedBoxTakesTheFramesSizeAndPlacesButtonsFromTheSettings)
{
    const std::vector<uint8_t> frame = SolidPng(387, 291, 0xFFF4F4F4);
    // The settings also carry a key named unknown, and the container has 100 bytes of trailing
    // padding; the box must still open with the expected layout.
    const std::vector<uint8_t> skin = MakeByteSet(SkinContainerBytes(
        "title_height=40\r\nbuttons_area=0,230,387,40\r\nbutton_size=90,30\r\nunknown=1", frame, 100));
    RECT boxRect = {}, buttonRect = {};
    char title[64] = {};
    const int32_t result = Show(
        [&](HWND box) {
            GetWindowRect(box, &boxRect);
            GetWindowRect(FindCaptionButton(box, "确定"), &buttonRect);
            MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&buttonRect), 2);
            GetWindowTextA(box, title, sizeof title);
            ClickCaption(box, "确定");
        },
        {"确定", "取消"}, skin);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(boxRect.right - boxRect.left, 387);
    EXPECT_EQ(boxRect.bottom - boxRect.top, 291);
    EXPECT_STREQ(title, kTitle);
    // Two buttons of 90 × 30 with a gap of 12, centred: 387 - 192 = 195, left at 97.
    EXPECT_EQ(buttonRect.left, 97);
    // Vertically centred in the buttons area: 230 + (40 - 30) / 2 = 235.
    EXPECT_EQ(buttonRect.top, 235);
    EXPECT_EQ(buttonRect.right - buttonRect.left, 90);
}

TEST_F(MessageBoxTest, BoxWithoutCaptionsClosesOnlyWithoutAnAnswer)
{
    // With no captions, Escape is the only way to close the box, and the result is 0.
    EXPECT_EQ(Show([](HWND box) { PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0); }, {}), 0);
}

}  // namespace
}  // namespace kit_test
