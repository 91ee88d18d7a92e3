// Backslashes of GBK paths: only a whole character counts, never the second byte of 運 (DF 5C),
// 誠 (D5 5C), 錦 (E5 5C) or 淺 (9C 5C).
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "runtime/path_text.h"

namespace {

TEST(PathText, BackslashesAreWholeCharactersOnly)
{
    struct Case {
        const char* text;
        bool endsWithBackslash;
        const char* withTrailingBackslash;
        int lastBackslashAt;   // -1: none
    } cases[] = {
        {nullptr, false, "\\", -1},
        {"", false, "\\", -1},
        {"\\", true, "\\", 0},
        {"D:\\", true, "D:\\", 2},
        {"D:\\Program Files\\ombrel", false, "D:\\Program Files\\ombrel\\", 16},
        {"C:\\抽奖運", false, "C:\\抽奖運\\", 2},
        {"C:\\運\\", true, "C:\\運\\", 5},
        {"誠", false, "誠\\", -1},
        {"C:\\錦淺", false, "C:\\錦淺\\", 2},
        {"C:\\錦淺\\\\", true, "C:\\錦淺\\\\", 8},
    };
    for (const Case& c : cases) {
        const std::string shown = c.text ? c.text : "<null>";
        EXPECT_EQ(EndsWithBackslash(c.text), c.endsWithBackslash) << shown;
        EXPECT_EQ(WithTrailingBackslash(c.text), c.withTrailingBackslash) << shown;
        const char* last = FindLastBackslash(c.text);
        EXPECT_EQ(last ? static_cast<int>(last - c.text) : -1, c.lastBackslashAt) << shown;
    }
}

}  // namespace
