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

// The users' zone is UTC+8 and has no daylight saving time; in UTC, local and universal file times
// agree and every confusion of the two would pass.
TEST(TestEnvironment, RunsInTheUsersZone)
{
    TIME_ZONE_INFORMATION zone = {};
    const DWORD kind = GetTimeZoneInformation(&zone);
    ASSERT_NE(kind, TIME_ZONE_ID_INVALID);
    EXPECT_EQ(zone.Bias, -480) << "run the tests with TZ=Asia/Shanghai (scripts/wine-env.sh sets it)";
    EXPECT_NE(kind, TIME_ZONE_ID_DAYLIGHT);

    // 2016-07-08 00:00 universal time is 08:00 local time.
    const SYSTEMTIME universal = {2016, 7, 5, 8, 0, 0, 0, 0};
    FILETIME universalTime, localTime;
    ASSERT_TRUE(SystemTimeToFileTime(&universal, &universalTime));
    ASSERT_TRUE(FileTimeToLocalFileTime(&universalTime, &localTime));
    SYSTEMTIME local = {};
    ASSERT_TRUE(FileTimeToSystemTime(&localTime, &local));
    EXPECT_EQ(local.wDay, 8);
    EXPECT_EQ(local.wHour, 8);
}
