// Reading the kit's skin container.
#include <gtest/gtest.h>

#include <cstring>

#include "kit/skin_container.h"

namespace {

// Lays out a container as the magic, the settings length as four bytes, the settings text, the
// picture length, the picture bytes, and then zero padding; the lengths are passed apart from the
// strings so a case can declare more bytes than follow.
std::vector<uint8_t> Container(const std::string& magic, const std::string& settings, uint32_t settingsLength,
                               const std::string& png, uint32_t pngLength, size_t padding)
{
    std::vector<uint8_t> bytes(magic.begin(), magic.end());
    // Writes the lowest byte first, so a length of 7 becomes 07 00 00 00.
    auto put32 = [&bytes](uint32_t n) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(n >> (8 * i)));
    };
    put32(settingsLength);
    bytes.insert(bytes.end(), settings.begin(), settings.end());
    put32(pngLength);
    bytes.insert(bytes.end(), png.begin(), png.end());
    // The added bytes are zeros after the picture; the first test expects the parser to accept and
    // ignore them.
    bytes.resize(bytes.size() + padding);
    return bytes;
}

TEST(SkinContainerTest, SettingsAndPictureAreFoundPaddingIgnored)
{
    // Mixes usable values with a line that has no '=' sign, which must not become a setting.
    const std::string settings = "frame=387x291\r\ntitle_height=40\r\ntitle_colour=#FFEE00\r\nno equals sign\r\n"
                                 "text_area=10,50,300,120\r\nbutton_size=90,30";
    const auto bytes = Container("SKN1", settings, static_cast<uint32_t>(settings.size()), "PNGDATA", 7, 3000);
    kit::SkinContainer skin;
    ASSERT_TRUE(kit::ParseSkinContainer(bytes.data(), bytes.size(), skin));
    ASSERT_EQ(skin.pngSize, 7u);
    EXPECT_EQ(std::memcmp(skin.png, "PNGDATA", 7), 0);
    EXPECT_EQ(skin.Number("title_height", 0), 40);
    EXPECT_EQ(skin.Colour("title_colour", 0), RGB(0xFF, 0xEE, 0x00));
    const RECT text = skin.Area("text_area", {});
    EXPECT_EQ(text.left, 10);
    EXPECT_EQ(text.bottom, 170);
    EXPECT_EQ(skin.Size("button_size", {}).cx, 90);
    // A line without '=' leaves no key, not even the whole line as a key.
    EXPECT_EQ(skin.settings.count("no equals sign"), 0u);
}

TEST(SkinContainerTest, MalformedValuesFallBack)
{
    // Each value is malformed for its reader: a colour without '#', a number with a trailing
    // letter, and an area with three fields instead of four.
    const std::string settings = "text_colour=12345\r\ntitle_height=4x\r\ntext_area=1,2,3";
    const auto bytes = Container("SKN1", settings, static_cast<uint32_t>(settings.size()), "", 0, 0);
    kit::SkinContainer skin;
    ASSERT_TRUE(kit::ParseSkinContainer(bytes.data(), bytes.size(), skin));
    // Each reader returns the given fallback when the value cannot be read, as it does for a
    // missing key.
    EXPECT_EQ(skin.Colour("text_colour", RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(skin.Number("title_height", 36), 36);
    EXPECT_EQ(skin.Area("text_area", {5, 5, 6, 6}).left, 5);
    EXPECT_EQ(skin.Colour("missing", RGB(9, 9, 9)), RGB(9, 9, 9));
}

TEST(SkinContainerTest, NotAContainer)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Every case must be refused; the reason travels with the failure message.
    const Case cases[] = {
        {"other magic", Container("SKN2", "", 0, "", 0, 8)},
        {"settings longer than the bytes", Container("SKN1", "a=1", 300, "", 0, 0)},
        {"picture longer than the bytes", Container("SKN1", "a=1", 3, "PNG", 400, 0)},
        {"cut inside the header", std::vector<uint8_t>{'S', 'K', 'N', '1', 0}},
    };
    for (const Case& c : cases) {
        kit::SkinContainer skin;
        EXPECT_FALSE(kit::ParseSkinContainer(c.bytes.data(), c.bytes.size(), skin)) << c.what;
    }
}

}  // namespace
