// DbcsText under code page 936: characters are counted, cut and compared as GBK characters.
#include "dbcs_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives "<empty>" for a null text, because building a std::string from a null pointer is
// undefined; a mismatch then shows as readable text in the failure message.
std::string TextOf(const DbcsText& text)
{
    return text.GetText() ? std::string(text.GetText()) : std::string("<empty>");
}

// Matches a fresh object: both pointers are null and both counts are zero. Assign(""), Clear, a
// failed Mid and CopyFrom of an empty object must all leave this state.
void ExpectEmpty(const DbcsText& text)
{
    EXPECT_EQ(text.GetText(), nullptr);
    EXPECT_EQ(text.GetData(), nullptr);
    EXPECT_EQ(text.GetCharacterCount(), 0);
    EXPECT_EQ(text.GetByteSize(), 0);
}

// 0x81 0x5C is one GBK character whose second byte is the code of "\".
const char kTrapThenBackslash[] = "\x81\x5C\x5C";

}  // namespace

// Every count and offset below assumes GBK lead bytes, so under another ANSI code page this test
// fails first and explains the failures after it.
TEST(DbcsText, RunsUnderCodePage936)
{
    ASSERT_EQ(GetACP(), 936u);
}

TEST(DbcsText, AssignKeepsAnExactCopyAndCountsCharacters)
{
    DbcsText text;
    ExpectEmpty(text);
    char source[] = "安装\\a";
    ASSERT_EQ(text.Assign(source), 1);
    source[0] = 'X';  // a copy, not the caller's bytes
    EXPECT_EQ(TextOf(text), "安装\\a");
    EXPECT_EQ(text.GetCharacterCount(), 4);
    // Seven bytes: two double-byte characters, the backslash, 'a' and the terminator, which the
    // byte size includes. GlobalSize shows that the block holds exactly that many bytes.
    EXPECT_EQ(text.GetByteSize(), 7);
    EXPECT_EQ(text.GetText(), text.GetData());
    EXPECT_EQ(GlobalSize(text.GetData()), 7u);
}

TEST(DbcsText, AssignOfNullOrEmptyGivesZeroAndEmptiesTheObject)
{
    DbcsText text;
    ASSERT_EQ(text.Assign("abc"), 1);
    // A failed Assign still drops the old "abc" rather than keeping it.
    EXPECT_EQ(text.Assign(""), 0);
    ExpectEmpty(text);
    ASSERT_EQ(text.Assign("abc"), 1);
    EXPECT_EQ(text.Assign(nullptr), 0);
    ExpectEmpty(text);
    // Clear reports success even on an object that is already empty.
    EXPECT_EQ(text.Clear(), 1);
    ExpectEmpty(text);
}

TEST(DbcsText, AppendAndCopyFrom)
{
    DbcsText text;
    EXPECT_EQ(text.Append(""), 0);
    ExpectEmpty(text);
    ASSERT_EQ(text.Append("C:\\"), 1);  // on an empty object: Assign
    EXPECT_EQ(TextOf(text), "C:\\");
    EXPECT_EQ(text.Append(""), 0);
    EXPECT_EQ(text.Append(nullptr), 0);
    EXPECT_EQ(TextOf(text), "C:\\");
    ASSERT_EQ(text.Append(kTrapThenBackslash), 1);
    EXPECT_EQ(text.GetCharacterCount(), 5);
    // "C:\" gives 3 characters in 3 bytes, and the appended text adds 2 characters in 3 bytes.
    // That is 5 characters, and 6 bytes plus the terminator.
    EXPECT_EQ(text.GetByteSize(), 7);
    EXPECT_EQ(GlobalSize(text.GetData()), 7u);

    DbcsText copy;
    copy.Assign("old");
    ASSERT_EQ(copy.CopyFrom(text), 1);
    EXPECT_EQ(TextOf(copy), TextOf(text));
    EXPECT_NE(copy.GetData(), text.GetData());
    DbcsText empty;
    // Copying an empty object returns 0 and also empties the destination.
    EXPECT_EQ(copy.CopyFrom(empty), 0);
    ExpectEmpty(copy);
}

TEST(DbcsText, SecondByte5CIsNeverABackslash)
{
    DbcsText text;
    ASSERT_EQ(text.Assign(kTrapThenBackslash), 1);
    // 0x81 0x5C is one character and the real backslash is the second. MidEquals counts from 1, so
    // only character 2 equals "\".
    EXPECT_EQ(text.GetCharacterCount(), 2);
    EXPECT_EQ(text.MidEquals("\\", 1, 1, 1), 0);
    EXPECT_EQ(text.MidEquals("\\", 2, 1, 1), 1);
    DbcsText last;
    ASSERT_EQ(text.Right(last, 1), 1);
    EXPECT_EQ(TextOf(last), "\\");

    ASSERT_EQ(text.Assign("A\x81\x5C"), 1);
    ASSERT_EQ(text.Right(last, 1), 1);
    // Right keeps the whole double-byte character, never the lone 0x5C.
    EXPECT_EQ(TextOf(last), "\x81\x5C");
}

TEST(DbcsText, LeadByteBeforeTheTerminatorIsOneCharacter)
{
    DbcsText text;
    ASSERT_EQ(text.Assign("ab\x81"), 1);
    // A lead byte with nothing after it counts as one character of one byte. Mid(2, 5) then stops
    // at the terminator.
    EXPECT_EQ(text.GetCharacterCount(), 3);
    DbcsText part;
    ASSERT_EQ(text.Right(part, 1), 1);
    EXPECT_EQ(TextOf(part), "\x81");
    ASSERT_EQ(text.Mid(part, 2, 5), 1);
    EXPECT_EQ(TextOf(part), "b\x81");
}

// Where the last character of a text begins, by the same character rule: every test for a
// trailing separator looks there.
TEST(LastCharacter, BeginsAtTheFirstByteOfTheLastCharacter)
{
    struct Case {
        const char* text;
        int offset;
    } cases[] = {
        {"", 0},
        {"abc", 2},
        {"A\x81\x5C", 1},        // its second byte is the code of "\"
        {kTrapThenBackslash, 2},  // such a character, then a real "\"
        {"\x81\x81\x5C", 2},      // a character whose second byte is a lead-byte value, then "\"
        {"ab\x81", 2},            // a lead byte right before the terminator
    };
    // The pointer difference is a byte offset. For "" it points at the terminator itself.
    for (const Case& c : cases)
        EXPECT_EQ(LastCharacter(c.text) - c.text, c.offset) << "case " << &c - cases;
}

TEST(DbcsText, MidAtCharacterBoundaries)
{
    DbcsText text;
    ASSERT_EQ(text.Assign("a安装\\程序b"), 1);
    // The seven characters are a, 安, 装, \, 程, 序 and b; Mid and Right count them from 1.
    ASSERT_EQ(text.GetCharacterCount(), 7);
    DbcsText part;
    ASSERT_EQ(text.Mid(part, 2, 1), 1);
    EXPECT_EQ(TextOf(part), "安");
    ASSERT_EQ(text.Mid(part, 3, 3), 1);
    EXPECT_EQ(TextOf(part), "装\\程");
    EXPECT_EQ(part.GetCharacterCount(), 3);
    ASSERT_EQ(text.Right(part, 3), 1);
    EXPECT_EQ(TextOf(part), "程序b");
    ASSERT_EQ(text.Right(part, 7), 1);
    EXPECT_EQ(TextOf(part), "a安装\\程序b");
    EXPECT_EQ(text.MidEquals("\\", 4, 1, 1), 1);
    EXPECT_EQ(text.MidEquals("a安装\\", 1, 4, 0), 1);
}

TEST(DbcsText, MidAndRightOutsideTheText)
{
    DbcsText text;
    ASSERT_EQ(text.Assign("ABCDEF"), 1);
    DbcsText part;
    ASSERT_EQ(text.Mid(part, 3, 100), 1);
    EXPECT_EQ(TextOf(part), "CDEF");

    // Start 7 is past the six characters, start 0 and negative starts fall before character 1, and
    // count 0 is empty. Each case returns 0 and empties the output.
    for (auto [start, n] : {std::pair<int, unsigned>{7, 1}, {0, 1}, {-5, 3}, {3, 0}}) {
        part.Assign("stale");
        EXPECT_EQ(text.Mid(part, start, n), 0) << start << "," << n;
        ExpectEmpty(part);
    }

    part.Assign("kept");
    // Unlike Mid, a Right count longer than the text returns 0 and leaves the output untouched,
    // while count 0 empties it.
    EXPECT_EQ(text.Right(part, 7), 0);
    EXPECT_EQ(TextOf(part), "kept");
    EXPECT_EQ(text.Right(part, 0), 0);
    ExpectEmpty(part);

    // A count far beyond the text neither overflows the work block's size nor fails.
    ASSERT_EQ(text.Mid(part, 2, 0xFFFFFFFFu), 1);
    EXPECT_EQ(TextOf(part), "BCDEF");
    // 0x80000000 is negative as an int, yet Mid still clamps it to the rest of the text.
    ASSERT_EQ(text.Mid(part, 1, 0x80000000u), 1);
    EXPECT_EQ(TextOf(part), "ABCDEF");
}

TEST(DbcsText, EmptyObjectGivesNoPartAndLeavesTheOutput)
{
    DbcsText empty;
    DbcsText part;
    part.Assign("kept");
    // On an empty object, Mid and Right return 0 without touching the output, unlike a bad range
    // on a non-empty text.
    EXPECT_EQ(empty.Mid(part, 1, 1), 0);
    EXPECT_EQ(empty.Right(part, 0), 0);
    EXPECT_EQ(empty.Right(part, 1), 0);
    EXPECT_EQ(TextOf(part), "kept");
    EXPECT_EQ(empty.MidEquals("kept", 1, 4, 1), 0);
}

TEST(DbcsText, EqualsCaseFlag)
{
    DbcsText text;
    ASSERT_EQ(text.Assign("C:\\Program Files\\安装"), 1);
    // Only a flag of exactly 1 ignores case. Flags 0, 2 and -1 all compare the bytes exactly.
    EXPECT_EQ(text.Equals("c:\\PROGRAM files\\安装", 1), 1);
    EXPECT_EQ(text.Equals("c:\\PROGRAM files\\安装", 0), 0);
    EXPECT_EQ(text.Equals("c:\\PROGRAM files\\安装", 2), 0);
    EXPECT_EQ(text.Equals("c:\\PROGRAM files\\安装", -1), 0);
    EXPECT_EQ(text.Equals("C:\\Program Files\\安装", 0), 1);
    EXPECT_EQ(text.Equals("C:\\Program Files\\安", 1), 0);

    DbcsText other;
    other.Assign("C:\\PROGRAM FILES\\安装");
    EXPECT_EQ(text.Equals(other, 1), 1);
    EXPECT_EQ(text.Equals(other, 0), 0);
    // A count beyond the text clamps, so this compares the whole text case-insensitively.
    EXPECT_EQ(text.MidEquals(other, 1, 100, 1), 1);
    EXPECT_EQ(text.MidEquals("program", 4, 7, 1), 1);
    EXPECT_EQ(text.MidEquals("program", 4, 7, 0), 0);
    // An empty or null text to compare never matches, even where the range exists.
    EXPECT_EQ(text.MidEquals("", 4, 7, 1), 0);
    EXPECT_EQ(text.MidEquals(nullptr, 4, 7, 1), 0);

    DbcsText empty;
    // An empty object equals nothing, whatever the case flag.
    EXPECT_EQ(empty.Equals("\\", 1), 0);
    EXPECT_EQ(empty.Equals("\\", 0), 0);
    EXPECT_EQ(text.Equals(empty, 0), 0);
}

TEST(DbcsText, IsEmptyTextAndByteBuffer)
{
    EXPECT_EQ(IsEmptyText(nullptr), 1);
    EXPECT_EQ(IsEmptyText(""), 1);
    EXPECT_EQ(IsEmptyText("\\"), 0);

    ByteBuffer buffer;
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Capacity(), 0);
    EXPECT_EQ(buffer.Length(), 0);
}
