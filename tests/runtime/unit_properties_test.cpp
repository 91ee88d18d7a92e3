/*
 * Checks how the runtime reads and writes the properties of a loaded window's units. Integers and
 * logicals reach the test unit's property writer as values under their property number. Texts and
 * byte sets reach it as the caller's addresses and read back as new blocks that the caller frees.
 * A unit type without property interfaces reads zero, and an access to a unit whose window is not
 * loaded ends the process after the error box. Each test loads the first window itself and expects
 * Writes() to be empty when it starts.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/runtime.h"
#include "test_program.h"

using namespace test_program;

namespace {

// Each UnitRef pairs a window id with a unit id; kFirst names the first window by its window unit,
// as LoadWindow takes it.
constexpr UnitRef kFirst = {kFirstWindow, kFirstWindowUnit};
constexpr UnitRef kEvent = {kFirstWindow, kEventUnit};
constexpr UnitRef kHidden = {kFirstWindow, kHiddenUnit};

using UnitPropertyTest = RuntimeTest;

TEST_F(UnitPropertyTest, IntegerAndLogicalGoToTheUnitsInterfacesUnderTheirNumber)
{
    ASSERT_TRUE(LoadWindow(kFirst));
    EXPECT_EQ(ReadUnitProperty(kEvent, kIntegerProperty), 7);   // from the description

    // The write of 42 reaches the writer exactly once, as a record whose low word holds 42 and
    // whose high word is 0, and the next read returns the stored value.
    WriteUnitProperty(kEvent, kIntegerProperty, -1, 42);
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0].index, kIntegerProperty);
    EXPECT_EQ(Writes()[0].value.valueLow, 42u);
    EXPECT_EQ(Writes()[0].value.valueHigh, 0u);
    EXPECT_EQ(ReadUnitProperty(kEvent, kIntegerProperty), 42);
    EXPECT_EQ(ReadUnitProperty(kHidden, kIntegerProperty), 0);   // another unit keeps its own

    // A logical reads as exactly 1 or 0 whatever the unit keeps.
    for (int64_t kept : {5, 1, 0}) {
        // With kept at 5, the logical reads as 1, so any non-zero value the unit keeps is folded
        // to 1 rather than passed through.
        WriteUnitProperty(kEvent, kLogicalProperty, -1, kept);
        EXPECT_EQ(ReadUnitProperty(kEvent, kLogicalProperty), kept ? 1 : 0) << kept;
    }
}

TEST_F(UnitPropertyTest, TextsAndByteSetsTravelAsAddressesAndReadAsNewBlocks)
{
    ASSERT_TRUE(LoadWindow(kFirst));
    // A text read hands over a block the caller owns, hence the FreeBlock after each comparison.
    char* initial = reinterpret_cast<char*>(ReadUnitProperty(kEvent, kTextProperty));
    EXPECT_STREQ(initial, "初始");
    FreeBlock(initial);

    const char* text = "正在写入配置文件";
    WriteUnitText(kEvent, kTextProperty, text);
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0].value.typeCode, kTypeText);
    // The writer receives the caller's own address; the read below returns a different address
    // with equal contents.
    EXPECT_EQ(Writes()[0].value.valueLow, reinterpret_cast<RuntimeWord>(text));
    char* read = reinterpret_cast<char*>(ReadUnitProperty(kEvent, kTextProperty));
    EXPECT_STREQ(read, text);
    EXPECT_NE(read, text);
    FreeBlock(read);

    struct {
        ByteSetHeader header;
        unsigned char bytes[3];
    } byteSet = {{1, 3}, {0x89, 'P', 0}};
    WriteUnitBytes(kEvent, kByteSetProperty, &byteSet);
    // Index 1, because the text write above is entry 0.
    EXPECT_EQ(Writes()[1].value.typeCode, kTypeByteSet);
    void* bytes = reinterpret_cast<void*>(ReadUnitProperty(kEvent, kByteSetProperty));
    ASSERT_EQ(ByteSetSize(bytes), 3);
    EXPECT_EQ(std::memcmp(ByteSetData(bytes), byteSet.bytes, 3), 0);
    FreeBlock(bytes);
}

TEST_F(UnitPropertyTest, AUnitTypeWithoutPropertyInterfacesReadsZero)
{
    ASSERT_TRUE(LoadWindow(kFirst));
    // The write raises no error but is stored nowhere, so the read gives 0 rather than 3.
    WriteUnitProperty({kFirstWindow, kPlainUnit}, kIntegerProperty, -1, 3);
    EXPECT_EQ(ReadUnitProperty({kFirstWindow, kPlainUnit}, kIntegerProperty), 0);
}

using UnitPropertyDeathTest = RuntimeTest;

TEST_F(UnitPropertyDeathTest, AccessToAWindowNotLoadedIsFatal)
{
    // EXPECT_EXIT runs the block in a child process, and this test loads no window. The answering
    // thread must start before the fatal access so that it can find the box, check its message and
    // press OK. The child must then exit with -1 and have written "[error box ok]".
    EXPECT_EXIT(
        {
            AnswerErrorBox("未载入欲访问窗口组件所在的窗口");
            ReadUnitProperty(kEvent, kIntegerProperty);
        },
        testing::ExitedWithCode(-1), "\\[error box ok\\]");
    // Writing a text takes the same path to the same error as reading.
    EXPECT_EXIT(
        {
            AnswerErrorBox("未载入欲访问窗口组件所在的窗口");
            WriteUnitText(kEvent, kTextProperty, "x");
        },
        testing::ExitedWithCode(-1), "\\[error box ok\\]");
}

}  // namespace
