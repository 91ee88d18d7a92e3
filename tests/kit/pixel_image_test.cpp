// Pictures as the kit reads them: icon files (ICO) and pictures scaled to a unit's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <cstring>

#include "kit/pixel_image.h"
#include "kit_test_support.h"

namespace kit_test {
namespace {

constexpr uint32_t kRed = 0xFFCC2222, kGreen = 0xFF22AA22, kBlue = 0xFF2222CC, kGrey = 0xFF808080;

struct IconImage {
    int size;
    std::vector<uint8_t> bits;   // a BITMAPINFOHEADER with its rows and mask, or a PNG file
};

void Put(std::vector<uint8_t>& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 32-bit icon image of one straight (not premultiplied) 0xAARRGGBB colour: the header, whose
// height counts the colour rows and the mask rows, the colour rows and an empty AND mask.
IconImage BitmapImage(int size, uint32_t argb)
{
    IconImage image{size, {}};
    std::vector<uint8_t>& b = image.bits;
    Put(b, 40, 4);
    Put(b, size, 4);
    Put(b, 2 * size, 4);
    Put(b, 1, 2);
    Put(b, 32, 2);
    Put(b, 0, 4);   // BI_RGB
    Put(b, 0, 4);
    Put(b, 0, 4);
    Put(b, 0, 4);
    Put(b, 0, 4);
    Put(b, 0, 4);
    for (int i = 0; i < size * size; ++i)
        Put(b, argb, 4);
    b.resize(b.size() + static_cast<size_t>(size) * ((size + 31) / 32 * 4));
    return image;
}

IconImage PngImage(int size, uint32_t argb)
{
    return IconImage{size, SolidPng(size, size, argb)};
}

// An icon file: the 6-byte header, one 16-byte directory entry per image, then the images.
std::vector<uint8_t> IconFile(const std::vector<IconImage>& images, uint16_t type = 1)
{
    std::vector<uint8_t> file;
    Put(file, 0, 2);
    Put(file, type, 2);
    Put(file, static_cast<uint32_t>(images.size()), 2);
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const IconImage& image : images) {
        file.push_back(static_cast<uint8_t>(image.size));
        file.push_back(static_cast<uint8_t>(image.size));
        Put(file, 0, 2);    // no palette, reserved
        Put(file, 1, 2);    // planes
        Put(file, 32, 2);   // bits per pixel
        Put(file, static_cast<uint32_t>(image.bits.size()), 4);
        Put(file, offset, 4);
        offset += static_cast<uint32_t>(image.bits.size());
    }
    for (const IconImage& image : images)
        file.insert(file.end(), image.bits.begin(), image.bits.end());
    return file;
}

uint32_t PixelOf(const kit::PixelImage& image, int x, int y)
{
    return image.pixels[static_cast<size_t>(y) * image.width + x];
}

const std::vector<uint8_t>& ThreeSizes()
{
    static const std::vector<uint8_t> file =
        IconFile({BitmapImage(16, kRed), BitmapImage(32, kGreen), PngImage(48, kBlue)});
    return file;
}

TEST(PixelImageTest, IconEntryClosestToThePreferredSizeIsDecodedAtItsOwnSize)
{
    const struct {
        int preferred, size;
        uint32_t colour;
    } cases[] = {{16, 16, kRed}, {1, 16, kRed}, {30, 32, kGreen}, {32, 32, kGreen}, {45, 48, kBlue}, {96, 48, kBlue}};
    for (const auto& c : cases) {
        const kit::PixelImage image = kit::DecodeIcon(ThreeSizes().data(), ThreeSizes().size(), c.preferred);
        ASSERT_EQ(image.width, c.size) << "preferred " << c.preferred;
        ASSERT_EQ(image.height, c.size) << "preferred " << c.preferred;
        EXPECT_EQ(PixelOf(image, 0, 0), c.colour) << "preferred " << c.preferred;
        EXPECT_EQ(PixelOf(image, c.size - 1, c.size - 1), c.colour) << "preferred " << c.preferred;
    }
}

TEST(PixelImageTest, IconPixelsArePremultiplied)
{
    // Straight 0x80C04020 at alpha 0x80: 0xC0 * 128 / 255 = 96.4, 0x40 → 32.1, 0x20 → 16.1.
    for (const IconImage& entry : {BitmapImage(16, 0x80C04020), PngImage(16, 0x80C04020)}) {
        const std::vector<uint8_t> file = IconFile({entry});
        const kit::PixelImage image = kit::DecodeIcon(file.data(), file.size(), 16);
        ASSERT_EQ(image.width, 16);
        EXPECT_TRUE(NearPixel(PixelOf(image, 5, 9), 0x80602010));
    }
}

TEST(PixelImageTest, SystemIconHasTheAskedSize)
{
    for (int size : {32, 20}) {
        HICON icon = kit::CreateIconFromFile(ThreeSizes().data(), ThreeSizes().size(), size);
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour = {};
        GetObjectA(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(PixelImageTest, BrokenIconFilesGiveNothing)
{
    const std::vector<uint8_t> good = IconFile({BitmapImage(16, kRed)});
    std::vector<uint8_t> outside = good;
    outside[6 + 12] = 0xF0;   // the image's offset lies beyond the file's end
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
        {"directory cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"no entries", IconFile({})},
        {"cursor file", IconFile({BitmapImage(16, kRed)}, 2)},
        {"image outside the file", outside},
        {"image cut short", std::vector<uint8_t>(good.begin(), good.end() - 200)},
    };
    for (const auto& [what, file] : cases) {
        EXPECT_TRUE(kit::DecodeIcon(file.data(), file.size(), 16).empty()) << what;
        EXPECT_EQ(kit::CreateIconFromFile(file.data(), file.size(), 16), nullptr) << what;
    }
}

kit::PixelImage Decoded(const std::vector<uint8_t>& png)
{
    return kit::DecodePng(png.data(), png.size());
}

TEST(PixelImageTest, ScaledPictureKeepsItsQuartersInPlace)
{
    const kit::PixelImage quarters = Decoded(MakePng(10, 10, [](int x, int y) {
        return y < 5 ? (x < 5 ? kRed : kGreen) : (x < 5 ? kBlue : kGrey);
    }));
    const kit::PixelImage scaled = kit::ScaleImage(quarters, 88, 32);
    ASSERT_EQ(scaled.width, 88);
    ASSERT_EQ(scaled.height, 32);
    EXPECT_EQ(PixelOf(scaled, 22, 8), kRed);
    EXPECT_EQ(PixelOf(scaled, 66, 8), kGreen);
    EXPECT_EQ(PixelOf(scaled, 22, 24), kBlue);
    EXPECT_EQ(PixelOf(scaled, 66, 24), kGrey);
}

TEST(PixelImageTest, PicturesKeepTheirOwnPixelsWhateverOthersShow)
{
    // Decoded and scaled pictures are shared by content: two files of one size and length that differ
    // only in colour never give each other's pixels, a copy of a file in other memory gives the same
    // ones, and each picture has its own size wherever others of the same file are drawn.
    const std::vector<uint8_t> red = SolidPng(8, 8, kRed), blue = SolidPng(8, 8, kBlue);
    ASSERT_EQ(red.size(), blue.size());
    const std::vector<uint8_t> redCopy(red);
    const struct {
        const std::vector<uint8_t>* png;
        uint32_t colour;
        SIZE size;
    } cases[] = {{&red, kRed, {20, 10}}, {&blue, kBlue, {20, 10}}, {&redCopy, kRed, {20, 10}},
                 {&red, kRed, {20, 30}}, {&blue, kBlue, {8, 8}}, {&red, kRed, {5, 10}}};
    kit::ScaledPicture pictures[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i)
        pictures[i].SetPng(*cases[i].png);
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            const kit::PixelImage& scaled = pictures[i].At(c.size.cx, c.size.cy);
            ASSERT_EQ(scaled.width, c.size.cx) << i;
            ASSERT_EQ(scaled.height, c.size.cy) << i;
            EXPECT_EQ(PixelOf(scaled, c.size.cx - 1, c.size.cy - 1), c.colour) << i;
            EXPECT_EQ(PixelOf(pictures[i].Source(), 0, 0), c.colour) << i;
        }

    // A picture given another file of the same size shows the new one, scaled at once.
    ASSERT_EQ(PixelOf(pictures[0].At(20, 10), 0, 0), kRed);
    pictures[0].SetPng(blue);
    EXPECT_EQ(PixelOf(pictures[0].At(20, 10), 0, 0), kBlue);
    pictures[0].SetPng({});
    EXPECT_TRUE(pictures[0].empty());
}

TEST(PixelImageTest, TranslucentPictureStaysEvenToItsEdgesWhenScaled)
{
    // Straight 0x80203040 premultiplied: 0x20 * 128 / 255 = 16.1, 0x30 → 24.1, 0x40 → 32.1.
    const kit::PixelImage even = Decoded(SolidPng(10, 10, 0x80203040));
    for (const SIZE size : {SIZE{37, 23}, SIZE{4, 3}}) {
        const kit::PixelImage scaled = kit::ScaleImage(even, size.cx, size.cy);
        ASSERT_EQ(scaled.width, size.cx);
        for (const POINT at : {POINT{0, 0}, POINT{size.cx - 1, size.cy - 1}, POINT{size.cx / 2, size.cy / 2}})
            EXPECT_TRUE(NearPixel(PixelOf(scaled, at.x, at.y), 0x80101820)) << size.cx << " at " << at.x << "," << at.y;
    }
}

// An opaque grey picture: its grey level at each pixel.
kit::PixelImage GreyPicture(int width, int height, const std::function<int(int, int)>& levelAt)
{
    kit::PixelImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(0xFF000000u | 0x010101u * static_cast<uint32_t>(levelAt(x, y)));
    return image;
}

int GreyOf(const kit::PixelImage& image, int x, int y)
{
    return static_cast<int>(PixelOf(image, x, y) & 0xFF);
}

TEST(PixelImageTest, ShrunkCheckerboardIsEvenGrey)
{
    // Every source pixel counts in a shrunk picture: black and white pixels in turn average to mid grey
    // (127.5) everywhere; a sampler that picks single pixels gives black and white spots or stripes.
    const struct {
        int from, to;
    } cases[] = {{96, 16}, {64, 16}, {80, 16}, {120, 32}, {45, 20}};
    for (const auto& c : cases) {
        const kit::PixelImage board = GreyPicture(c.from, c.from, [](int x, int y) { return (x + y) % 2 ? 255 : 0; });
        const kit::PixelImage scaled = kit::ScaleImage(board, c.to, c.to);
        ASSERT_EQ(scaled.width, c.to);
        POINT farthest = {0, 0};
        for (int y = 0; y < c.to; ++y)
            for (int x = 0; x < c.to; ++x)
                if (std::abs(GreyOf(scaled, x, y) * 2 - 255) > std::abs(GreyOf(scaled, farthest.x, farthest.y) * 2 - 255))
                    farthest = {x, y};
        EXPECT_NEAR(GreyOf(scaled, farthest.x, farthest.y), 127.5, 8)
            << c.from << " to " << c.to << " at " << farthest.x << "," << farthest.y;
    }
}

TEST(PixelImageTest, ShrunkEdgeIsGradedByTheShareItCovers)
{
    // A black-to-white edge inside one pixel of a 6:1 shrink (source columns 42..47 make target pixel 7):
    // that pixel's grey is the white share of its six columns.
    for (int edge = 43; edge <= 47; ++edge) {
        const kit::PixelImage picture = GreyPicture(96, 12, [edge](int x, int) { return x < edge ? 0 : 255; });
        const kit::PixelImage scaled = kit::ScaleImage(picture, 16, 2);
        ASSERT_EQ(scaled.width, 16);
        EXPECT_EQ(GreyOf(scaled, 6, 0), 0) << "edge at " << edge;
        EXPECT_NEAR(GreyOf(scaled, 7, 0), 255 * (48 - edge) / 6.0, 8) << "edge at " << edge;
        EXPECT_EQ(GreyOf(scaled, 8, 0), 255) << "edge at " << edge;
    }
}

TEST(PixelImageTest, MirroredPictureStaysMirroredWhenScaled)
{
    // Scaling keeps each pixel centred where it was: a picture that is its own mirror image, left to
    // right and top to bottom, stays so at any size.
    const struct {
        int width, height, toWidth, toHeight;
    } cases[] = {{45, 25, 592, 25}, {4, 6, 40, 33}, {96, 96, 16, 16}, {120, 90, 32, 37}, {107, 40, 88, 32}};
    for (const auto& c : cases) {
        const kit::PixelImage picture = GreyPicture(c.width, c.height, [&c](int x, int y) {
            const int fromSide = std::min(x, c.width - 1 - x), fromTop = std::min(y, c.height - 1 - y);
            return (fromSide * 97 + fromTop * 57) % 256;
        });
        const kit::PixelImage scaled = kit::ScaleImage(picture, c.toWidth, c.toHeight);
        ASSERT_EQ(scaled.width, c.toWidth);
        int worst = 0;
        POINT at = {0, 0};
        for (int y = 0; y < c.toHeight; ++y)
            for (int x = 0; x < c.toWidth; ++x)
                for (const int mirrored : {GreyOf(scaled, c.toWidth - 1 - x, y), GreyOf(scaled, x, c.toHeight - 1 - y)})
                    if (std::abs(GreyOf(scaled, x, y) - mirrored) > worst) {
                        worst = std::abs(GreyOf(scaled, x, y) - mirrored);
                        at = {x, y};
                    }
        // Within the rounding of a few resampling steps.
        EXPECT_LE(worst, 3) << c.width << "x" << c.height << " to " << c.toWidth << "x" << c.toHeight << " at " << at.x
                            << "," << at.y;
    }
}

}  // namespace
}  // namespace kit_test
