// Property access through the unit type interfaces, as the runtime makes it.
#include <gtest/gtest.h>

#include <cstring>

#include "kit/kit_controls.h"
#include "kit_test_support.h"

namespace kit_test {
namespace {

// Every unit in the value and block tests is created at this rectangle: 200 wide and 40 high, 20
// in from the program window's corner.
constexpr RECT kPlace = {20, 20, 220, 60};

// Adds nothing to KitTest; its tests create their units on the program_ window that KitTest
// provides.
class UnitPropertiesTest : public KitTest {};

// One round trip: the unit type, the property number, the type code the read must report, the
// integer written and the integer expected back.
struct ValueCase {
    uint32_t unitType;
    int32_t property;
    uint32_t readType;
    int64_t written;
    int64_t read;
};

TEST_F(UnitPropertiesTest, IntegersAndLogicalsReadBackWhatWasWritten)
{
    // Each row gets a newly created unit, so a row never sees a value left by an earlier row.
    const ValueCase cases[] = {
        {kKitButton, kButtonDisabled, kTypeLogical, 1, 1},
        {kKitButton, kButtonDisabled, kTypeLogical, 0, 0},
        {kKitButton, kFontHeight, kTypeInteger, 16, 16},
        {kKitChoicebox, kChoiceboxChecked, kTypeLogical, 1, 1},
        {kKitChoicebox, kChoiceboxChecked, kTypeLogical, 5, 1},   // any non-zero word is true, read as exactly 1
        {kKitLabel, kLabelCentred, kTypeLogical, 1, 1},
        {kKitLabel, kLabelVisible, kTypeLogical, 1, 1},
        {kKitLabel, kLabelVisible, kTypeLogical, 0, 0},
        {kKitPicture, kPictureVisible, kTypeLogical, 1, 1},
        {kKitProgressbar, kProgressPosition, kTypeInteger, 42, 42},
        {kKitProgressbar, kProgressMinimum, kTypeInteger, 0, 0},
        {kKitProgressbar, kProgressMaximum, kTypeInteger, 100, 100},
        {kKitEditbox, kFontHeight, kTypeInteger, 14, 14},
    };
    for (const ValueCase& c : cases) {
        // A failing expectation then names the row it came from, because the loop runs them all in
        // one test.
        SCOPED_TRACE(testing::Message() << "type " << c.unitType << " property " << c.property << " = " << c.written);
        CWnd* unit = CreateUnit(c.unitType, program_, kPlace, 1);
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(WriteProperty(c.unitType, unit, c.property, IntegerArgument(c.written)));
        ArgumentRecord value;
        ASSERT_TRUE(ReadProperty(c.unitType, unit, c.property, value));
        EXPECT_EQ(value.typeCode, c.readType);
        // Only the low word is compared, sign-extended from 32 bits, so a written -1 stored as
        // 0xFFFFFFFF would still compare equal to -1.
        EXPECT_EQ(static_cast<int64_t>(static_cast<int32_t>(value.valueLow)), c.read);
        // Destroying the unit before the next row lets every row reuse id 1 on the same program
        // window.
        unit->DestroyWindow();
    }
}

TEST_F(UnitPropertiesTest, VisibleFollowsTheUnitsOwnWindow)
{
    for (auto [type, property] : {std::pair(kKitLabel, kLabelVisible), std::pair(kKitPicture, kPictureVisible)}) {
        CWnd* unit = CreateUnit(type, program_, kPlace, 1);
        ASSERT_NE(unit, nullptr);
        // The result of the write is not checked here; the WS_VISIBLE bit of the unit's own window
        // is what must follow it.
        WriteProperty(type, unit, property, IntegerArgument(1));
        EXPECT_TRUE(GetWindowLongPtrA(unit->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE);
        WriteProperty(type, unit, property, IntegerArgument(0));
        EXPECT_FALSE(GetWindowLongPtrA(unit->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE);
        // The runtime showing the window is seen by a read as well.
        ShowWindow(unit->GetSafeHwnd(), SW_SHOWNA);
        // The window was shown directly, not through the property, so a read of 1 shows that reads
        // look at the window rather than at the last written value.
        ArgumentRecord value;
        ASSERT_TRUE(ReadProperty(type, unit, property, value));
        EXPECT_EQ(value.valueLow, 1u);
        unit->DestroyWindow();
    }
}

// One text or byte-set property, with the type code its read must report.
struct BlockCase {
    uint32_t unitType;
    int32_t property;
    uint32_t typeCode;
};

TEST_F(UnitPropertiesTest, TextsAndByteSetsReadAsNewBlocksOfTheRuntime)
{
    const BlockCase cases[] = {
        {kKitButton, kButtonCaption, kTypeText},           {kKitButton, kFontName, kTypeText},
        {kKitLabel, kLabelCaption, kTypeText},             {kKitChoicebox, kChoiceboxCaption, kTypeText},
        {kKitEditbox, kEditboxText, kTypeText},            {kKitButton, kButtonPictureNormal, kTypeByteSet},
        {kKitButton, kButtonPictureHighlighted, kTypeByteSet}, {kKitButton, kButtonPictureDimmed, kTypeByteSet},
        {kKitPicture, kPicturePicture, kTypeByteSet},      {kKitPicture, kPictureSkin, kTypeByteSet},
        {kKitProgressbar, kProgressTrackPicture, kTypeByteSet}, {kKitProgressbar, kProgressFillPicture, kTypeByteSet},
        {kKitWindowSkin, kSkinBackground, kTypeByteSet},
    };
    // One small single-colour PNG serves every byte-set row; only its bytes are compared, never
    // its pixels.
    const std::vector<uint8_t> png = SolidPng(4, 3, 0xFF336699);
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.unitType << " property " << c.property);
        // The window-skin row gets a program window of its own, and that whole window is destroyed
        // at the end instead of the unit.
        HWND program = c.unitType == kKitWindowSkin ? CreateProgramWindow() : program_;
        CWnd* unit = CreateUnit(c.unitType, program, kPlace, 1);
        ASSERT_NE(unit, nullptr);

        // The writer keeps its own copy: the caller's memory is changed right after the write.
        std::vector<uint8_t> written;
        if (c.typeCode == kTypeText) {
            const char text[] = "安装目录 D:\\Program Files\\ombrel";
            // sizeof includes the terminating NUL, so the comparison further down also requires
            // the read block to end in one.
            written.assign(text, text + sizeof text);
            std::vector<uint8_t> scratch = written;
            ASSERT_TRUE(WriteProperty(c.unitType, unit, c.property,
                                      TextArgumentOf(reinterpret_cast<const char*>(scratch.data()))));
            // Every byte but the NUL becomes 'x', so scratch stays a valid string of the same
            // length; a writer that kept the caller's pointer would now read back x's.
            std::memset(scratch.data(), 'x', scratch.size() - 1);
        } else {
            written = MakeByteSet(png);
            std::vector<uint8_t> scratch = written;
            ASSERT_TRUE(WriteProperty(c.unitType, unit, c.property, ByteSetArgument(scratch)));
            // Zeroing the caller's copy plays the same part for byte sets.
            std::fill(scratch.begin(), scratch.end(), 0);
        }

        // Two reads of the same property must give two distinct blocks with the same content.
        ArgumentRecord first, second;
        ASSERT_TRUE(ReadProperty(c.unitType, unit, c.property, first));
        ASSERT_TRUE(ReadProperty(c.unitType, unit, c.property, second));
        EXPECT_EQ(first.typeCode, c.typeCode);
        const void* block = reinterpret_cast<const void*>(first.valueLow);
        // The returned block must be one of the blocks the runtime records, not memory owned by
        // the unit.
        EXPECT_TRUE(Runtime().blocks.count(block));
        EXPECT_NE(first.valueLow, second.valueLow) << "each read is a new block";
        // written.size() bytes are compared: the text with its NUL, or the whole MakeByteSet
        // output.
        EXPECT_EQ(std::memcmp(block, written.data(), written.size()), 0);
        if (program != program_)
            DestroyWindow(program);
        else
            unit->DestroyWindow();
    }
}

TEST_F(UnitPropertiesTest, InitialValuesComeFromThePropertyInitArray)
{
    const char licence[] = "第一行\r\n第二行";
    // Each initial value gives the property, its type code, an integer and a pointer; the text is
    // listed before the multi-line flag on purpose.
    const std::vector<PropertyInit> edit = {
        {kEditboxText, kTypeText, 0, licence}, {kEditboxMultiLine, kTypeLogical, 1, nullptr}};
    // dynamic_cast gives null if the unit is not an EditboxUnit, and the assertion stops the test
    // there.
    auto* box = dynamic_cast<kit::EditboxUnit*>(CreateUnit(kKitEditbox, program_, kPlace, 1, edit));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->EditControl(), nullptr);
    EXPECT_TRUE(GetWindowLongPtrA(box->EditControl(), GWL_STYLE) & ES_MULTILINE)
        << "the multi-line flag after the text still makes a multi-line box";
    // The buffer is zero-filled, so the comparison still sees a terminated string if
    // GetWindowTextA writes nothing.
    char text[64] = {};
    GetWindowTextA(box->EditControl(), text, sizeof text);
    // The CR LF between the two lines must survive unchanged, which depends on the box really
    // being multi-line.
    EXPECT_STREQ(text, licence);

    const std::vector<PropertyInit> label = {
        {kLabelCaption, kTypeText, 0, "安装目录"}, {kLabelCentred, kTypeLogical, 1, nullptr}};
    // Id 2 is used because the edit box created with id 1 is still alive.
    CWnd* caption = CreateUnit(kKitLabel, program_, kPlace, 2, label);
    ArgumentRecord value;
    ASSERT_TRUE(ReadProperty(kKitLabel, caption, kLabelCaption, value));
    EXPECT_STREQ(reinterpret_cast<const char*>(value.valueLow), "安装目录");
    ASSERT_TRUE(ReadProperty(kKitLabel, caption, kLabelCentred, value));
    EXPECT_EQ(value.valueLow, 1u);
}

// Without an initial multi-line value the edit control must not get ES_MULTILINE.
TEST_F(UnitPropertiesTest, SingleLineEditBoxIsNotMultiLine)
{
    auto* box = dynamic_cast<kit::EditboxUnit*>(CreateUnit(kKitEditbox, program_, kPlace, 1));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(GetWindowLongPtrA(box->EditControl(), GWL_STYLE) & ES_MULTILINE);
}

TEST_F(UnitPropertiesTest, LibraryAnswersOnlyWhatItHas)
{
    CWnd* unit = CreateUnit(kKitButton, program_, kPlace, 1);
    // Property 99 is not one the button has, so both the write and the read must report failure.
    EXPECT_FALSE(WriteProperty(kKitButton, unit, 99, IntegerArgument(1)));
    ArgumentRecord value;
    EXPECT_FALSE(ReadProperty(kKitButton, unit, 99, value));
    for (int32_t number : {2, 3, 7})
        EXPECT_EQ(kSkinKitLibrary.unitTypes[kKitButton - 1].getInterface(number), nullptr) << number;
    EXPECT_EQ(kSkinKitLibrary.notify(kNotifyProgramEnd, 0, 0), -1);
    EXPECT_EQ(kSkinKitLibrary.unitTypeCount, 7);
    EXPECT_TRUE(kSkinKitLibrary.unitTypes[kKitWindowSkin - 1].state & kUnitStateNoShape);
}

TEST_F(UnitPropertiesTest, EveryUnitReportsItsEndOnceWithItsIds)
{
    // The loop covers every type from kKitWindowSkin through kKitEditbox, giving each the distinct
    // id 100 + type.
    for (uint32_t type = kKitWindowSkin; type <= kKitEditbox; ++type)
        ASSERT_NE(CreateUnit(type, program_, kPlace, static_cast<int32_t>(100 + type)), nullptr) << type;
    // Destroying the program window ends all the units at once, and each must report its end.
    DestroyWindow(program_);
    std::vector<std::pair<int32_t, int32_t>> ended = Runtime().endedUnits;
    // The order in which the units end is not fixed, so the pairs are sorted; a duplicate report
    // would leave an extra pair.
    std::sort(ended.begin(), ended.end());
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (uint32_t type = kKitWindowSkin; type <= kKitEditbox; ++type)
        expected.emplace_back(kWindowId, static_cast<int32_t>(100 + type));
    EXPECT_EQ(ended, expected);
}

// A shown window with ProgressWindow's status label and progress bar over an opaque skin.
class ShownWindowTest : public KitTest {
protected:
    // These colours are compared directly with the values PixelAt returns.
    static constexpr uint32_t kGreen = 0xFF22AA22, kGrey = 0xFF808080, kBlack = 0xFF000000;
    // The label's rectangle, 520 × 46 pixels, is the area TextPixels scans.
    static constexpr RECT kStatusPlace = {87, 278, 607, 324};
    static constexpr POINT kBarStart = {30, 244};   // inside the bar, near its empty end

    void SetUp() override
    {
        KitTest::SetUp();
        // The label starts with no caption, so its rectangle has no black pixels until a caption
        // is written.
        status_ = CreateUnit(kKitLabel, program_, kStatusPlace, 1);
        const std::vector<uint8_t> track = MakeByteSet(SolidPng(45, 25, kGrey));
        // track and fill are locals of SetUp and only their data pointers are passed, so the unit
        // must take its own copies while being created.
        const std::vector<uint8_t> fill = MakeByteSet(SolidPng(251, 19, kGreen));
        bar_ = CreateUnit(kKitProgressbar, program_, {16, 232, 608, 257}, 2,
                          {{kProgressTrackPicture, kTypeByteSet, 0, track.data()},
                           {kProgressFillPicture, kTypeByteSet, 0, fill.data()}});
        // The opaque red background is there so black pixels in the label's rectangle can come
        // only from text.
        const std::vector<uint8_t> background = MakeByteSet(SolidPng(64, 40, 0xFFCC2222));
        ASSERT_NE(CreateUnit(kKitWindowSkin, program_, {0, 0, 0, 0}, 99,
                             {{kSkinBackground, kTypeByteSet, 0, background.data()}}),
                  nullptr);
        ShowLikeTheLoader(program_, {status_, bar_});
        host_ = kit::KitHost::Of(program_);
    }

    // Counts the pixels that are exactly black in the label's rectangle of the host's drawn
    // surface.
    int TextPixels() const
    {
        int black = 0;
        for (int y = kStatusPlace.top; y < kStatusPlace.bottom; ++y)
            for (int x = kStatusPlace.left; x < kStatusPlace.right; ++x)
                black += host_->Surface().PixelAt(x, y) == kBlack;
        return black;
    }
    // The one pixel 14 in from the bar's left edge: grey while the bar is empty there, green once
    // the fill covers it.
    uint32_t BarStart() const { return host_->Surface().PixelAt(kBarStart.x, kBarStart.y); }

    CWnd* status_ = nullptr;
    CWnd* bar_ = nullptr;
    kit::KitHost* host_ = nullptr;
};

// Work that processes no messages for a long time (the extraction) writes its progress: each change
// must reach the window by itself, without a posted redraw.
TEST_F(ShownWindowTest, WritesReachTheWindowWithoutMessages)
{
    ASSERT_EQ(TextPixels(), 0);
    ASSERT_EQ(BarStart(), kGrey);
    // However slow the frames, a change is drawn at once when the last frame is a second old; no
    // messages are processed meanwhile.
    Sleep(1100);
    WriteProperty(kKitLabel, status_, kLabelCaption, TextArgumentOf("D:\\Program Files\\ombrel\\qelvara\\"));
    // Checked right after the write, with no messages pumped in between, so the drawing must
    // happen inside the write itself.
    EXPECT_GT(TextPixels(), 0);
    Sleep(1100);
    WriteProperty(kKitProgressbar, bar_, kProgressPosition, IntegerArgument(50));
    // Again no messages are processed, so the fill must already be on the surface when the write
    // returns.
    EXPECT_EQ(BarStart(), kGreen);
}

TEST_F(ShownWindowTest, FastWritesAreDrawnSpacedOutAndTheLastOneLater)
{
    // Writes without a break, until a few frames have come of them (or ten seconds have passed).
    const unsigned framesBefore = host_->FramesDrawn();
    const DWORD start = GetTickCount();
    int writes = 0;
    while (host_->FramesDrawn() - framesBefore < 3 && GetTickCount() - start < 10000)
        WriteProperty(kKitProgressbar, bar_, kProgressPosition, IntegerArgument(50 + writes++ % 50));
    const DWORD elapsed = GetTickCount() - start;
    const unsigned frames = host_->FramesDrawn() - framesBefore;
    EXPECT_EQ(frames, 3u) << "drawn while the writes went on";
    // With 95 ms elapsed, for example, 1 + 95 / 30 allows at most 4 frames.
    EXPECT_LE(frames, 1 + elapsed / 30) << "at most one frame in about 30 ms: " << writes << " writes in "
                                        << elapsed << " ms";

    // The last write may come within the interval: the posted redraw draws it once messages flow.
    WriteProperty(kKitProgressbar, bar_, kProgressPosition, IntegerArgument(0));
    // Messages are let through so the posted redraw can draw the final value of 0, which empties
    // the bar at kBarStart.
    PumpMessages();
    EXPECT_EQ(BarStart(), kGrey);
}

}  // namespace
}  // namespace kit_test
