// Pictures as the kit composes them: 32-bit premultiplied BGRA pixels, top row first.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;   // 0xAARRGGBB, colour channels premultiplied by alpha

    bool empty() const { return pixels.empty(); }
};

// A PNG file in memory (through GDI+); an empty image when it cannot be decoded.
PixelImage DecodePng(const uint8_t* data, size_t size);
// The image, at its own size, of the icon file's (ICO) entry that the system chooses for
// `preferredSize` (the closest size); its entries may be 32-bit bitmaps or PNG.
PixelImage DecodeIcon(const uint8_t* data, size_t size, int preferredSize);
// A system icon of `iconSize` pixels from the icon file's entry the system chooses for it, or null.
HICON CreateIconFromFile(const uint8_t* data, size_t size, int iconSize);

// Resampled by GDI+ with its high-quality filter; shrinks go through exact halvings, so that every
// source pixel counts wherever GDI+ itself takes one sample per pixel.
PixelImage ScaleImage(const PixelImage& source, int width, int height);

// A decoded picture and its last scaled copy, so a unit rescales only when its size changes.
class ScaledPicture {
public:
    void Set(PixelImage image);
    bool empty() const { return source_.empty(); }
    const PixelImage& Source() const { return source_; }
    const PixelImage& At(int width, int height);

private:
    PixelImage source_;
    PixelImage scaled_;
};

// A picture property: the bytes as written (reads give them back) and the decoded PNG.
struct PictureProperty {
    std::vector<uint8_t> bytes;
    ScaledPicture image;

    void Set(std::vector<uint8_t> pngBytes);
};

}  // namespace kit
