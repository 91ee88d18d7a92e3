// The whole suite assumes the Chinese ANSI code page: without it every DBCS case would pass vacuously.
#include <windows.h>

#include <gtest/gtest.h>

TEST(TestEnvironment, RunsUnderCodePage936)
{
    ASSERT_EQ(GetACP(), 936u) << "run the tests with LC_ALL=zh_CN.UTF-8 (scripts/test.sh does)";
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_FALSE(IsDBCSLeadByte(0x5C));
}

TEST(TestEnvironment, LiteralsAreGbk)
{
    // "安装" in GBK is B0 B2 D7 B0.
    const unsigned char* text = reinterpret_cast<const unsigned char*>("安装");
    EXPECT_EQ(text[0], 0xB0);
    EXPECT_EQ(text[1], 0xB2);
    EXPECT_EQ(text[2], 0xD7);
    EXPECT_EQ(text[3], 0xB0);
    EXPECT_EQ(text[4], 0x00);
}
