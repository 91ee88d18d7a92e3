#include "kit/pixel_image.h"

#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {
namespace {

// GDI+ lives as long as the process; it is started on first use.
bool StartGdiplus()
{
    static const bool started = [] {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

uint32_t Premultiply(uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    auto scale = [a](uint8_t c) { return static_cast<uint32_t>((c * a + 127) / 255); };
    return (static_cast<uint32_t>(a) << 24) | (scale(r) << 16) | (scale(g) << 8) | scale(b);
}

template <typename T>
T ReadLittle(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

struct IconEntry {
    int size;
    int bitCount;
    uint32_t bytes;
    uint32_t offset;
};

// The entries of an icon file (ICONDIR of 6 bytes, then 16-byte entries) that lie inside the file.
std::vector<IconEntry> IconEntries(const uint8_t* data, size_t size)
{
    std::vector<IconEntry> entries;
    if (size < 6 || ReadLittle<uint16_t>(data + 2) != 1)
        return entries;
    const uint16_t count = ReadLittle<uint16_t>(data + 4);
    for (uint16_t i = 0; i < count && 6 + 16u * (i + 1) <= size; ++i) {
        const uint8_t* entry = data + 6 + 16 * i;
        IconEntry e = {entry[0] ? entry[0] : 256, ReadLittle<uint16_t>(entry + 6), ReadLittle<uint32_t>(entry + 8),
                       ReadLittle<uint32_t>(entry + 12)};
        if (e.offset <= size && e.bytes <= size - e.offset)
            entries.push_back(e);
    }
    return entries;
}

const IconEntry* ClosestEntry(const std::vector<IconEntry>& entries, int preferredSize)
{
    const IconEntry* best = nullptr;
    for (const IconEntry& e : entries) {
        if (!best || std::abs(e.size - preferredSize) < std::abs(best->size - preferredSize) ||
            (e.size == best->size && e.bitCount > best->bitCount))
            best = &e;
    }
    return best;
}

// One axis of the resampling: for each target pixel, the first source pixel and the weights.
struct AxisTaps {
    std::vector<int> first;
    std::vector<std::vector<float>> weights;
};

AxisTaps TapsFor(int sourceLength, int targetLength)
{
    AxisTaps taps;
    const double scale = static_cast<double>(targetLength) / sourceLength;
    const double support = scale < 1.0 ? 1.0 / scale : 1.0;
    for (int i = 0; i < targetLength; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        int low = static_cast<int>(std::ceil(centre - support));
        int high = static_cast<int>(std::floor(centre + support));
        low = std::max(low, 0);
        high = std::min(high, sourceLength - 1);
        std::vector<float> weights;
        double total = 0;
        for (int j = low; j <= high; ++j) {
            double w = std::max(0.0, 1.0 - std::fabs(j - centre) / support);
            weights.push_back(static_cast<float>(w));
            total += w;
        }
        if (total <= 0) {   // a target pixel beyond the source's edge takes the nearest source pixel
            low = std::clamp(static_cast<int>(std::lround(centre)), 0, sourceLength - 1);
            weights.assign(1, 1.0f);
            total = 1;
        }
        for (float& w : weights)
            w = static_cast<float>(w / total);
        taps.first.push_back(low);
        taps.weights.push_back(std::move(weights));
    }
    return taps;
}

}  // namespace

PixelImage DecodePng(const uint8_t* data, size_t size)
{
    PixelImage image;
    if (!data || size == 0 || !StartGdiplus())
        return image;
    IStream* stream = SHCreateMemStream(data, static_cast<UINT>(size));
    if (!stream)
        return image;
    {
        Gdiplus::Bitmap bitmap(stream);
        if (bitmap.GetLastStatus() == Gdiplus::Ok && bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0) {
            Gdiplus::Rect whole(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
            Gdiplus::BitmapData locked;
            if (bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &locked) == Gdiplus::Ok) {
                image.width = whole.Width;
                image.height = whole.Height;
                image.pixels.resize(static_cast<size_t>(image.width) * image.height);
                for (int y = 0; y < image.height; ++y)
                    std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width],
                                static_cast<const uint8_t*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride,
                                static_cast<size_t>(image.width) * 4);
                bitmap.UnlockBits(&locked);
            }
        }
    }
    stream->Release();
    return image;
}

PixelImage DecodeIcon(const uint8_t* data, size_t size, int preferredSize)
{
    PixelImage image;
    const std::vector<IconEntry> entries = IconEntries(data, size);
    const IconEntry* entry = ClosestEntry(entries, preferredSize);
    if (!entry)
        return image;
    const uint8_t* bits = data + entry->offset;
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (entry->bytes >= 8 && std::memcmp(bits, kPngSignature, 8) == 0)
        return DecodePng(bits, entry->bytes);

    // A bitmap entry: BITMAPINFOHEADER (height counts the colour rows and the mask rows), then the
    // colour rows bottom-up. The kit's icons are 32-bit with their own alpha channel.
    if (entry->bytes < sizeof(BITMAPINFOHEADER))
        return image;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bits, sizeof header);
    const int width = header.biWidth;
    const int height = header.biHeight / 2;
    if (header.biBitCount != 32 || width <= 0 || height <= 0 ||
        header.biSize + static_cast<uint64_t>(width) * height * 4 > entry->bytes)
        return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    const uint8_t* rows = bits + header.biSize;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rows + static_cast<size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<size_t>(y) * width + x] =
                Premultiply(row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]);
    }
    return image;
}

HICON CreateIconFromFile(const uint8_t* data, size_t size, int iconSize)
{
    const std::vector<IconEntry> entries = IconEntries(data, size);
    const IconEntry* entry = ClosestEntry(entries, iconSize);
    if (!entry)
        return nullptr;
    return CreateIconFromResourceEx(const_cast<PBYTE>(data + entry->offset), entry->bytes, TRUE, 0x00030000,
                                    iconSize, iconSize, LR_DEFAULTCOLOR);
}

PixelImage ScaleImage(const PixelImage& source, int width, int height)
{
    PixelImage target;
    if (source.empty() || width <= 0 || height <= 0)
        return target;
    if (width == source.width && height == source.height)
        return source;
    const AxisTaps across = TapsFor(source.width, width);
    const AxisTaps down = TapsFor(source.height, height);

    // Across first, into four float channels per pixel.
    std::vector<float> rows(static_cast<size_t>(source.height) * width * 4);
    for (int y = 0; y < source.height; ++y) {
        const uint32_t* in = &source.pixels[static_cast<size_t>(y) * source.width];
        float* out = &rows[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            float sum[4] = {};
            const std::vector<float>& w = across.weights[x];
            for (size_t k = 0; k < w.size(); ++k) {
                uint32_t p = in[across.first[x] + static_cast<int>(k)];
                for (int c = 0; c < 4; ++c)
                    sum[c] += w[k] * static_cast<float>((p >> (8 * c)) & 0xFF);
            }
            std::copy(sum, sum + 4, out + x * 4);
        }
    }
    target.width = width;
    target.height = height;
    target.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::vector<float>& w = down.weights[y];
        for (int x = 0; x < width; ++x) {
            float sum[4] = {};
            for (size_t k = 0; k < w.size(); ++k) {
                const float* p = &rows[(static_cast<size_t>(down.first[y] + static_cast<int>(k)) * width + x) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += w[k] * p[c];
            }
            uint32_t channel[4];
            for (int c = 0; c < 4; ++c)
                channel[c] = static_cast<uint32_t>(std::clamp(sum[c] + 0.5f, 0.0f, 255.0f));
            // Premultiplied colour never exceeds alpha.
            for (int c = 0; c < 3; ++c)
                channel[c] = std::min(channel[c], channel[3]);
            target.pixels[static_cast<size_t>(y) * width + x] =
                channel[0] | (channel[1] << 8) | (channel[2] << 16) | (channel[3] << 24);
        }
    }
    return target;
}

void ScaledPicture::Set(PixelImage image)
{
    source_ = std::move(image);
    scaled_ = PixelImage();
}

const PixelImage& ScaledPicture::At(int width, int height)
{
    if (scaled_.width != width || scaled_.height != height || scaled_.empty())
        scaled_ = ScaleImage(source_, width, height);
    return scaled_;
}

void PictureProperty::Set(std::vector<uint8_t> pngBytes)
{
    bytes = std::move(pngBytes);
    image.Set(DecodePng(bytes.data(), bytes.size()));
}

}  // namespace kit
