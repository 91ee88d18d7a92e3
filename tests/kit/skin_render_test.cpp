// What the window skin composes onto the layered bitmap.
#include <gtest/gtest.h>

#include "kit/kit_unit.h"
#include "kit_test_support.h"

namespace kit_test {
namespace {

// ARGB values with the alpha in the top byte; all four are fully opaque.
constexpr uint32_t kRed = 0xFFCC2222, kGreen = 0xFF22AA22, kBlue = 0xFF2222CC, kGrey = 0xFF808080;

// A background of 64 × 40 like the wizard's: rounded off corners left transparent, the rest opaque red.
std::vector<uint8_t> BackgroundPng()
{
    // The top left and bottom right 4 × 4 corners are fully transparent; scaled to the window,
    // pixels (0, 0) and (635, 386) fall inside them.
    return MakePng(64, 40, [](int x, int y) { return (x < 4 && y < 4) || (x >= 60 && y >= 36) ? 0u : kRed; });
}

uint32_t Opaque(uint32_t argb)
{
    // Forces the alpha to 255 so expectations read as fully opaque pixels; the constants above are
    // already opaque and pass through unchanged.
    return argb | 0xFF000000u;
}

class SkinRenderTest : public KitTest {
protected:
    // Creates the skin last, as the descriptions do, and renders.
    void AddSkin()
    {
        // The property record holds only background.data(), so the vector must outlive CreateUnit.
        const std::vector<uint8_t> background = MakeByteSet(BackgroundPng());
        skin_ = CreateUnit(kKitWindowSkin, program_, {0, 0, 0, 0}, 99,
                           {{kSkinBackground, kTypeByteSet, 0, background.data()}});
        ASSERT_NE(skin_, nullptr);
    }
    // RenderNow makes a frame at once, so each check sees the current unit state instead of
    // waiting for a posted redraw; the returned reference stays with the host, so a later render
    // changes what it shows.
    const kit::SkinSurface& Rendered()
    {
        kit::KitHost::Of(program_)->RenderNow();
        return kit::KitHost::Of(program_)->Surface();
    }

    // Stays null until AddSkin runs; the label test relies on this to create the skin only once.
    CWnd* skin_ = nullptr;
};

TEST_F(SkinRenderTest, BackgroundIsScaledToTheWindowWithItsTransparency)
{
    AddSkin();
    ShowLikeTheLoader(program_, {});
    EXPECT_TRUE(GetWindowLongPtrA(program_, GWL_EXSTYLE) & WS_EX_LAYERED);
    const kit::SkinSurface& surface = Rendered();
    // The 64 × 40 background is stretched to the window's 636 × 387.
    ASSERT_EQ(surface.Width(), 636);
    ASSERT_EQ(surface.Height(), 387);
    EXPECT_EQ(surface.PixelAt(0, 0) >> 24, 0u) << "the rounded corner lets the desktop through";
    EXPECT_EQ(surface.PixelAt(635, 386) >> 24, 0u);
    // The centre (318, 193) maps into the opaque part of the background.
    EXPECT_EQ(surface.PixelAt(318, 193), Opaque(kRed));
}

TEST_F(SkinRenderTest, ButtonShowsThePictureOfItsState)
{
    const std::vector<uint8_t> normal = MakeByteSet(SolidPng(10, 10, kGreen));
    const std::vector<uint8_t> dimmed = MakeByteSet(SolidPng(10, 10, kGrey));
    const std::vector<uint8_t> highlighted = MakeByteSet(SolidPng(10, 10, kBlue));
    // The button spans 88 × 32 pixels; (144, 116) lies inside it and (187, 131) is its last pixel.
    CWnd* button = CreateUnit(kKitButton, program_, {100, 100, 188, 132}, 1,
                              {{kButtonPictureNormal, kTypeByteSet, 0, normal.data()},
                               {kButtonPictureHighlighted, kTypeByteSet, 0, highlighted.data()},
                               {kButtonPictureDimmed, kTypeByteSet, 0, dimmed.data()}});
    AddSkin();
    ShowLikeTheLoader(program_, {button});
    EXPECT_EQ(Rendered().PixelAt(144, 116), Opaque(kGreen));
    EXPECT_EQ(Rendered().PixelAt(187, 131), Opaque(kGreen)) << "scaled to the whole button";
    WriteProperty(kKitButton, button, kButtonDisabled, IntegerArgument(1));
    EXPECT_EQ(Rendered().PixelAt(144, 116), Opaque(kGrey));
    WriteProperty(kKitButton, button, kButtonDisabled, IntegerArgument(0));
    // Coordinates are in the button's client area; while pressed the button shows the highlighted
    // picture, and the release below keeps later states from being pressed.
    SendMessageA(button->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(Rendered().PixelAt(144, 116), Opaque(kBlue)) << "pressed";
    SendMessageA(button->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));

    // One picture only (the finish button): every state shows it.
    const std::vector<uint8_t> empty = MakeByteSet({});
    // An empty byte set clears the dimmed picture, so the disabled button falls back to the normal
    // one.
    WriteProperty(kKitButton, button, kButtonPictureDimmed, ByteSetArgument(empty));
    WriteProperty(kKitButton, button, kButtonDisabled, IntegerArgument(1));
    EXPECT_EQ(Rendered().PixelAt(144, 116), Opaque(kGreen));
}

TEST_F(SkinRenderTest, HiddenUnitsAreNotDrawn)
{
    const std::vector<uint8_t> picture = MakeByteSet(SolidPng(8, 8, kBlue));
    // The unit is not passed to ShowLikeTheLoader, so it stays hidden and the red background shows
    // at its centre (180, 345).
    CWnd* unit = CreateUnit(kKitPicture, program_, {144, 335, 224, 355}, 1,
                            {{kPicturePicture, kTypeByteSet, 0, picture.data()}});
    AddSkin();
    ShowLikeTheLoader(program_, {});
    EXPECT_EQ(Rendered().PixelAt(180, 345), Opaque(kRed));
    // Setting the visible property alone brings the picture into the next frame.
    WriteProperty(kKitPicture, unit, kPictureVisible, IntegerArgument(1));
    EXPECT_EQ(Rendered().PixelAt(180, 345), Opaque(kBlue));
}

TEST_F(SkinRenderTest, LabelTextIsOpaqueBlackOnTheLayeredBitmap)
{
    // Runs once centred and once not; the skin created in the first pass is reused in the second.
    for (bool centred : {true, false}) {
        CWnd* label = CreateUnit(kKitLabel, program_, {24, 280, 96, 306}, 1,
                                 {{kLabelCaption, kTypeText, 0, "安装目录"},
                                  {kLabelCentred, kTypeLogical, centred ? 1 : 0, nullptr}});
        if (!skin_)
            AddSkin();
        ShowLikeTheLoader(program_, {label});
        const kit::SkinSurface& surface = Rendered();
        // Counts the pixels inside the label's box that are exactly opaque black and notes the
        // first row holding one.
        int black = 0, firstRow = -1;
        for (int y = 280; y < 306; ++y)
            for (int x = 24; x < 96; ++x)
                if (surface.PixelAt(x, y) == 0xFF000000u) {
                    ++black;
                    if (firstRow < 0)
                        firstRow = y;
                }
        EXPECT_GT(black, 40) << "four characters of 12 pixels";
        // The box starts at row 280, so black only below row 284 means the text was moved down,
        // and black above it means the text starts at the top.
        if (centred)
            EXPECT_GT(firstRow, 284) << "centred down the box";
        else
            EXPECT_LT(firstRow, 284) << "at the top of the box";
        // Destroying the label leaves only the next pass's label to be drawn.
        label->DestroyWindow();
    }
}

TEST_F(SkinRenderTest, ProgressFillIsProportionalToThePosition)
{
    const std::vector<uint8_t> track = MakeByteSet(SolidPng(45, 25, kGrey));
    const std::vector<uint8_t> fill = MakeByteSet(SolidPng(251, 19, kGreen));
    // The bar is 592 × 25 pixels; inside its 3-pixel margin the fill can be 586 wide, from column
    // 19 up to but not including 605.
    CWnd* bar = CreateUnit(kKitProgressbar, program_, {16, 232, 608, 257}, 1,
                           {{kProgressTrackPicture, kTypeByteSet, 0, track.data()},
                            {kProgressFillPicture, kTypeByteSet, 0, fill.data()},
                            {kProgressPosition, kTypeInteger, 0, nullptr},
                            {kProgressMinimum, kTypeInteger, 0, nullptr},
                            {kProgressMaximum, kTypeInteger, 100, nullptr}});
    AddSkin();
    ShowLikeTheLoader(program_, {bar});
    // At position 0 the track shows where the fill would start.
    EXPECT_EQ(Rendered().PixelAt(30, 244), Opaque(kGrey)) << "position 0: no fill";
    WriteProperty(kKitProgressbar, bar, kProgressPosition, IntegerArgument(50));
    const kit::SkinSurface& surface = Rendered();
    // Fill inside the track's 3-pixel margin: 586 pixels wide when full, 293 at half.
    EXPECT_EQ(surface.PixelAt(19 + 292, 244), Opaque(kGreen));
    EXPECT_EQ(surface.PixelAt(19 + 294, 244), Opaque(kGrey));
    // Row 233 lies in the top margin, where the track stays visible above the fill.
    EXPECT_EQ(surface.PixelAt(30, 233), Opaque(kGrey)) << "the track's border shows above the fill";
    WriteProperty(kKitProgressbar, bar, kProgressPosition, IntegerArgument(100));
    // At the maximum, column 604 is the fill's last column.
    EXPECT_EQ(Rendered().PixelAt(604, 244), Opaque(kGreen));
}

TEST_F(SkinRenderTest, UnitsShownBeforeTheWindowAreInTheFirstFrame)
{
    // The loader shows units while the program window is still hidden, after the skin's first
    // render; the first frame on screen must already hold them.
    const std::vector<uint8_t> blue = MakeByteSet(SolidPng(4, 4, kBlue));
    CWnd* picture = CreateUnit(kKitPicture, program_, {10, 10, 30, 30}, 1,
                               {{kPicturePicture, kTypeByteSet, 0, blue.data()}});
    AddSkin();
    ShowLikeTheLoader(program_, {picture});
    // No RenderNow here: the pixel must already be in the frame made while the window was being
    // shown.
    EXPECT_EQ(kit::KitHost::Of(program_)->Surface().PixelAt(20, 20), Opaque(kBlue));
}

TEST_F(SkinRenderTest, ChangesAreRedrawnThroughThePostedRequest)
{
    CWnd* picture = CreateUnit(kKitPicture, program_, {10, 10, 30, 30}, 1);
    AddSkin();
    ShowLikeTheLoader(program_, {picture});
    const std::vector<uint8_t> blue = MakeByteSet(SolidPng(4, 4, kBlue));
    WriteProperty(kKitPicture, picture, kPicturePicture, ByteSetArgument(blue));
    // No RenderNow: the change reaches the surface only when the posted redraw request is handled.
    PumpMessages();
    EXPECT_EQ(kit::KitHost::Of(program_)->Surface().PixelAt(20, 20), Opaque(kBlue));
}


TEST_F(SkinRenderTest, WindowIsDrawnOnceAsItIsShownWithEveryUnit)
{
    // Nothing is drawn while the window is hidden; its first frame is made as it is shown, without
    // waiting for messages, and holds the units shown before it; no second frame follows.
    const std::vector<uint8_t> blue = MakeByteSet(SolidPng(4, 4, kBlue));
    CWnd* picture = CreateUnit(kKitPicture, program_, {10, 10, 30, 30}, 1,
                               {{kPicturePicture, kTypeByteSet, 0, blue.data()}});
    AddSkin();
    kit::KitHost* host = kit::KitHost::Of(program_);
    // The skin exists, but no frame has been drawn while the window is hidden.
    EXPECT_EQ(host->FramesDrawn(), 0u);
    // SW_SHOWNA shows the unit without activating it while the program window is still hidden.
    ShowWindow(picture->GetSafeHwnd(), SW_SHOWNA);
    ShowWindow(program_, SW_SHOW);
    EXPECT_EQ(host->FramesDrawn(), 1u);
    EXPECT_EQ(host->Surface().PixelAt(20, 20), Opaque(kBlue));
    EXPECT_EQ(host->Surface().PixelAt(300, 200), Opaque(kRed));
    PumpMessages(100);
    // Pumping messages afterwards must not produce a second frame.
    EXPECT_EQ(host->FramesDrawn(), 1u);
}

TEST_F(SkinRenderTest, PostedRedrawLetsMessagesPostedAfterItGoFirst)
{
    // A destroy request posted after a change must not wait for a frame of the window it ends.
    CWnd* picture = CreateUnit(kKitPicture, program_, {10, 10, 30, 30}, 1);
    AddSkin();
    ShowLikeTheLoader(program_, {picture});
    kit::KitHost* host = kit::KitHost::Of(program_);
    // The frame count after showing is the baseline for the change below.
    const unsigned shownFrames = host->FramesDrawn();
    const std::vector<uint8_t> blue = MakeByteSet(SolidPng(4, 4, kBlue));
    WriteProperty(kKitPicture, picture, kPicturePicture, ByteSetArgument(blue));
    // Precondition: the write only asked for a redraw and drew nothing by itself.
    ASSERT_EQ(host->FramesDrawn(), shownFrames) << "the change came too soon after a frame to be drawn at once";
    constexpr UINT kLater = WM_APP + 7;
    // A thread message has no window handle, which is how the loop below tells it apart from the
    // posted redraw.
    PostThreadMessageA(GetCurrentThreadId(), kLater, 0, 0);
    bool laterSeen = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.hwnd == nullptr && message.message == kLater) {
            laterSeen = true;
            // The frame count must not have grown by the time the later message comes out of the
            // queue.
            EXPECT_EQ(host->FramesDrawn(), shownFrames) << "drawn before the message posted after the change";
        }
        DispatchMessageA(&message);
    }
    EXPECT_TRUE(laterSeen);
    // Exactly one frame follows the change once the queue is empty.
    EXPECT_EQ(host->FramesDrawn(), shownFrames + 1);
    EXPECT_EQ(host->Surface().PixelAt(20, 20), Opaque(kBlue));
}

TEST_F(SkinRenderTest, WindowLoadedAgainShowsTheSameSurface)
{
    // Pictures of this test alone, so that the first load decodes and scales them and the second one
    // finds them kept: a background scaled to the window, and one picture at two sizes.
    const std::vector<uint8_t> background = MakeByteSet(MakePng(59, 31, [](int x, int y) {
        return (x < 3 && y < 3) ? 0u : 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 8);
    }));
    const std::vector<uint8_t> shared = MakeByteSet(MakePng(13, 7, [](int x, int y) {
        // Alpha 0x80 makes both pictures half transparent, so blending over the background is part
        // of the result; x * 19 and y * 36 stay below 256.
        return 0x80000000u | static_cast<uint32_t>(x * 19) << 8 | static_cast<uint32_t>(y * 36);
    }));
    // Creates two pictures and the skin last, shows them, copies every pixel, and destroys the
    // window so that the next load starts with a new host.
    auto load = [&](HWND program) {
        // The same byte set is used at 26 × 14 here and at 230 × 125 below.
        CWnd* small = CreateUnit(kKitPicture, program, {20, 20, 46, 34}, 1, {{kPicturePicture, kTypeByteSet, 0, shared.data()}});
        CWnd* large = CreateUnit(kKitPicture, program, {100, 90, 330, 215}, 2,
                                 {{kPicturePicture, kTypeByteSet, 0, shared.data()}});
        CreateUnit(kKitWindowSkin, program, {0, 0, 0, 0}, 99, {{kSkinBackground, kTypeByteSet, 0, background.data()}});
        ShowLikeTheLoader(program, {small, large});
        const kit::SkinSurface& surface = kit::KitHost::Of(program)->Surface();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                pixels.push_back(surface.PixelAt(x, y));
        DestroyWindow(program);
        EXPECT_EQ(kit::KitHost::Of(program), nullptr) << "the host ends with its window";
        // Lets the messages left over from the destroyed window run before the next load.
        PumpMessages();
        return pixels;
    };
    const std::vector<uint32_t> first = load(program_);
    ASSERT_EQ(first.size(), 636u * 387u);
    // The second load uses a new program window with the same pictures.
    const std::vector<uint32_t> again = load(CreateProgramWindow());
    ASSERT_EQ(again.size(), first.size());
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
        differing += first[i] != again[i];
    EXPECT_EQ(differing, 0u);
}

// Surfaces of 6 × 4 whose left half (columns 0 to 2) is opaque red and right half transparent.
class SkinSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RECT right is exclusive, so {0, 0, 3, 4} fills columns 0 to 2 and leaves 3 to 5
        // transparent.
        ASSERT_TRUE(surface_.Reset(6, 4));
        surface_.Fill({0, 0, 3, 4}, RGB(0xCC, 0x22, 0x22));
    }

    kit::SkinSurface surface_;
};

// Half-covered blue over opaque red, source over: alpha 128 + 255 * 127 / 255 = 255, red
// 0xCC * 127 / 255 = 101.6, green 0x22 * 127 / 255 = 16.9, blue 128 + 16.9.
constexpr uint32_t kHalfBlue = 0x80000080, kHalfBlueOverRed = 0xFF661191;

TEST_F(SkinSurfaceTest, PicturesAreComposedSourceOverAsPremultipliedPixels)
{
    const struct {
        const char* what;
        kit::PixelImage picture;
        POINT at, probe;
        uint32_t expected;
    } cases[] = {
        {"translucent over opaque", {1, 1, {kHalfBlue}}, {1, 0}, {1, 0}, kHalfBlueOverRed},
        {"translucent over transparency", {1, 1, {kHalfBlue}}, {4, 0}, {4, 0}, kHalfBlue},
        {"opaque", {1, 1, {kGreen}}, {1, 1}, {1, 1}, kGreen},
        {"transparent", {1, 1, {0u}}, {1, 1}, {1, 1}, Opaque(kRed)},
        {"second row in place", {2, 2, {kGreen, kGreen, kBlue, kBlue}}, {3, 2}, {4, 3}, kBlue},
        {"cut off at the left edge", {2, 1, {kGreen, kBlue}}, {-1, 3}, {0, 3}, kBlue},
    };
    for (const auto& c : cases) {
        // SetUp is called again so that each case starts from the red and transparent halves.
        SetUp();
        // A picture of the surface's size first, as the background comes first in every frame.
        surface_.Composite({6, 4, std::vector<uint32_t>(24, 0u)}, 0, 0);
        surface_.Composite(c.picture, c.at.x, c.at.y);
        // NearPixel leaves room for the rounding shown in the worked values above kHalfBlue.
        EXPECT_TRUE(NearPixel(surface_.PixelAt(c.probe.x, c.probe.y), c.expected)) << c.what;
    }
}

TEST_F(SkinSurfaceTest, StampedBrightnessIsTheCoverageOfTheColour)
{
    // The callback's drawing is read as coverage: white in column 0 gives full blue, grey 128 in
    // column 1 gives half blue over red, and columns 2 to 5 stay as they were.
    surface_.Stamp({0, 0, 6, 2}, RGB(0, 0, 0xFF), [](HDC dc, const RECT&) {
        const RECT full = {0, 0, 1, 2}, half = {1, 0, 2, 2};
        FillRect(dc, &full, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        FillRect(dc, &half, grey);
        DeleteObject(grey);
    });
    EXPECT_EQ(surface_.PixelAt(0, 1), 0xFF0000FFu);
    EXPECT_TRUE(NearPixel(surface_.PixelAt(1, 1), kHalfBlueOverRed));
    EXPECT_EQ(surface_.PixelAt(2, 1), Opaque(kRed)) << "nothing drawn: the surface as it was";
    // Column 4 was transparent and the callback drew nothing there, so it stays 0.
    EXPECT_EQ(surface_.PixelAt(4, 1), 0u);
}

}  // namespace
}  // namespace kit_test
