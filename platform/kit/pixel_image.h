// Pictures as the kit composes them: 32-bit premultiplied BGRA pixels, top row first.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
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

struct SharedPicture;

// A picture file's decoded image and its copy at the size drawn last. Pictures are decoded and scaled
// through a process-wide cache keyed by the file's bytes: a window loaded again, or another unit that
// shows the same picture, composes without decoding or scaling. Used on the UI thread only.
class ScaledPicture {
public:
    // The picture of a PNG file in memory; no picture when the bytes are empty or cannot be decoded.
    void SetPng(const std::vector<uint8_t>& bytes);
    bool empty() const { return Source().empty(); }
    const PixelImage& Source() const;
    // The picture scaled to width × height; valid until the next call of At or SetPng.
    const PixelImage& At(int width, int height);

private:
    std::shared_ptr<SharedPicture> picture_;
    std::shared_ptr<const PixelImage> scaled_;
};

// A picture property: the bytes as written (reads give them back) and the decoded PNG.
struct PictureProperty {
    std::vector<uint8_t> bytes;
    ScaledPicture image;

    void Set(std::vector<uint8_t> pngBytes);
};

}  // namespace kit
