#include "kit/pixel_image.h"

#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>

#include "kit/skin_surface.h"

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

// The pixels of a GDI+ bitmap, premultiplied, top row first; an empty image when they cannot be read.
PixelImage ReadPixels(Gdiplus::Bitmap& bitmap)
{
    PixelImage image;
    Gdiplus::Rect whole(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
    Gdiplus::BitmapData locked;
    if (whole.Width <= 0 || whole.Height <= 0 ||
        bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &locked) != Gdiplus::Ok)
        return image;
    image.width = whole.Width;
    image.height = whole.Height;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width],
                    static_cast<const uint8_t*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride,
                    static_cast<size_t>(image.width) * 4);
    bitmap.UnlockBits(&locked);
    return image;
}

// The image of one entry of an icon file: a span of the file.
struct IconEntryBits {
    const uint8_t* bits = nullptr;
    DWORD size = 0;
};

// The entry of an icon file that the system chooses for a size. The system chooses among the entries
// of an icon group resource, whose directory is the file's with 14-byte entries that end in an entry
// number instead of the 16-byte entries that end in a file offset.
bool ChooseIconEntry(const uint8_t* data, size_t size, int preferredSize, IconEntryBits& chosen)
{
    constexpr size_t kHeaderBytes = 6, kFileEntryBytes = 16, kGroupEntryBytes = 14, kSharedBytes = 12;
    uint16_t type = 0, count = 0;
    if (!data || size < kHeaderBytes)
        return false;
    std::memcpy(&type, data + 2, 2);
    std::memcpy(&count, data + 4, 2);
    if (type != 1 || count == 0 || size < kHeaderBytes + kFileEntryBytes * count)
        return false;
    std::vector<uint8_t> group(data, data + kHeaderBytes);
    group.resize(kHeaderBytes + kGroupEntryBytes * count);
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t* entry = &group[kHeaderBytes + kGroupEntryBytes * i];
        std::memcpy(entry, data + kHeaderBytes + kFileEntryBytes * i, kSharedBytes);
        const uint16_t number = static_cast<uint16_t>(i + 1);
        std::memcpy(entry + kSharedBytes, &number, 2);
    }
    const int number = LookupIconIdFromDirectoryEx(group.data(), TRUE, preferredSize, preferredSize, LR_DEFAULTCOLOR);
    if (number < 1 || number > count)
        return false;
    uint32_t bytes = 0, offset = 0;
    const uint8_t* entry = data + kHeaderBytes + kFileEntryBytes * (number - 1);
    std::memcpy(&bytes, entry + 8, 4);
    std::memcpy(&offset, entry + 12, 4);
    if (offset > size || bytes > size - offset)
        return false;
    chosen.bits = data + offset;
    chosen.size = bytes;
    return true;
}

// A system icon of one entry, at `size` pixels (0: the entry's own size).
HICON CreateIconOfEntry(const IconEntryBits& entry, int size)
{
    return CreateIconFromResourceEx(const_cast<PBYTE>(entry.bits), entry.size, TRUE, 0x00030000, size, size,
                                    LR_DEFAULTCOLOR);
}

// The whole of `source` resampled to width × height by GDI+, or null. Pixel centres lie on whole
// coordinates (PixelOffsetModeNone) and both rectangles start half a pixel before the origin, so that the
// pictures' edges meet and each target pixel samples the source where its centre falls: with a GDI+ that
// honours the offset mode and with Wine's, which samples at whole coordinates whatever the mode.
std::unique_ptr<Gdiplus::Bitmap> Resampled(Gdiplus::Bitmap& source, int width, int height)
{
    auto target = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
    if (target->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Graphics graphics(target.get());
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeNone);
    // Pixels beyond the edges mirror the picture, so that its edges do not fade into transparency.
    Gdiplus::ImageAttributes edges;
    edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    constexpr Gdiplus::REAL kHalf = 0.5f;
    if (graphics.DrawImage(&source, Gdiplus::RectF(-kHalf, -kHalf, static_cast<Gdiplus::REAL>(width),
                                                   static_cast<Gdiplus::REAL>(height)),
                           -kHalf, -kHalf, static_cast<Gdiplus::REAL>(source.GetWidth()),
                           static_cast<Gdiplus::REAL>(source.GetHeight()), Gdiplus::UnitPixel, &edges) != Gdiplus::Ok)
        return nullptr;
    return target;
}

// The length along one axis of the first step from `source` to `target` pixels. GDI+ as Wine has it
// takes one bilinear sample per target pixel whatever the filter, so that a shrink skips the source
// pixels between two samples and thin strokes break up. A shrink therefore first resamples to the target
// doubled until it reaches the source's length (never more than a 2:1 enlargement, which loses nothing),
// then halves exactly: each sample of a 2:1 step falls between two pixels and weighs both evenly.
// A shrink by less than an eighth stays one step: its samples already weigh every pixel, and the detour
// would blur it by a quarter of a pixel.
int FirstStepLength(int source, int target)
{
    if (8 * source < 9 * target)
        return target;
    int length = target;
    while (length < source)
        length *= 2;
    return length;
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
        if (bitmap.GetLastStatus() == Gdiplus::Ok)
            image = ReadPixels(bitmap);
    }
    stream->Release();
    return image;
}

PixelImage DecodeIcon(const uint8_t* data, size_t size, int preferredSize)
{
    PixelImage image;
    IconEntryBits entry;
    if (!ChooseIconEntry(data, size, preferredSize, entry))
        return image;
    HICON icon = CreateIconOfEntry(entry, 0);
    if (!icon)
        return image;
    ICONINFO info = {};
    BITMAP colour = {};
    if (GetIconInfo(icon, &info)) {
        if (info.hbmColor) {
            GetObjectA(info.hbmColor, sizeof colour, &colour);
            DeleteObject(info.hbmColor);
        }
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
    }
    // Drawn onto transparency, the icon leaves exactly its own premultiplied pixels.
    DibSection canvas;
    if (colour.bmWidth > 0 && colour.bmHeight > 0 && canvas.Create(colour.bmWidth, colour.bmHeight)) {
        const size_t count = static_cast<size_t>(colour.bmWidth) * colour.bmHeight;
        std::fill(canvas.pixels, canvas.pixels + count, 0u);
        if (DrawIconEx(canvas.dc, 0, 0, icon, colour.bmWidth, colour.bmHeight, 0, nullptr, DI_NORMAL)) {
            GdiFlush();
            image.width = colour.bmWidth;
            image.height = colour.bmHeight;
            image.pixels.assign(canvas.pixels, canvas.pixels + count);
        }
        canvas.Destroy();
    }
    DestroyIcon(icon);
    return image;
}

HICON CreateIconFromFile(const uint8_t* data, size_t size, int iconSize)
{
    IconEntryBits entry;
    return ChooseIconEntry(data, size, iconSize, entry) ? CreateIconOfEntry(entry, iconSize) : nullptr;
}

PixelImage ScaleImage(const PixelImage& source, int width, int height)
{
    if (source.empty() || width <= 0 || height <= 0)
        return PixelImage();
    if (width == source.width && height == source.height)
        return source;
    if (!StartGdiplus())
        return PixelImage();
    Gdiplus::Bitmap from(source.width, source.height, source.width * 4, PixelFormat32bppPARGB,
                         reinterpret_cast<BYTE*>(const_cast<uint32_t*>(source.pixels.data())));
    std::unique_ptr<Gdiplus::Bitmap> step;
    Gdiplus::Bitmap* current = &from;
    int currentWidth = source.width, currentHeight = source.height;
    int stepWidth = FirstStepLength(source.width, width), stepHeight = FirstStepLength(source.height, height);
    for (;;) {
        if (stepWidth != currentWidth || stepHeight != currentHeight) {
            step = Resampled(*current, stepWidth, stepHeight);
            if (!step)
                return PixelImage();
            current = step.get();
            currentWidth = stepWidth;
            currentHeight = stepHeight;
        }
        if (currentWidth == width && currentHeight == height)
            break;
        stepWidth = std::max(width, currentWidth / 2);
        stepHeight = std::max(height, currentHeight / 2);
    }
    return ReadPixels(*current);
}

// One decoded picture file, shared by every ScaledPicture of the same bytes, with the copies scaled
// last, the one used last first.
struct SharedPicture {
    PixelImage source;
    std::list<std::shared_ptr<const PixelImage>> scaled;
};

namespace {

// The pictures decoded last, the one used last first, while their pixels (sources and scaled copies)
// stay within kCacheBytes; the wizard's pictures, both backgrounds with their copies at the window's
// size among them, take about 4 MB. Each keeps its kScaledCopies copies used last: units of one
// picture at a few sizes, and the progress fill, whose width changes with every step.
class PictureCache {
public:
    std::shared_ptr<SharedPicture> Decoded(const std::vector<uint8_t>& bytes)
    {
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
            if (entry->bytes == bytes) {
                entries_.splice(entries_.begin(), entries_, entry);
                return entry->picture;
            }
        auto picture = std::make_shared<SharedPicture>();
        picture->source = DecodePng(bytes.data(), bytes.size());
        if (picture->source.empty())
            return nullptr;
        entries_.push_front(Entry{bytes, picture});
        Trim();
        return picture;
    }

    std::shared_ptr<const PixelImage> Scaled(const std::shared_ptr<SharedPicture>& shared, int width, int height)
    {
        SharedPicture& picture = *shared;
        if (width == picture.source.width && height == picture.source.height)
            return std::shared_ptr<const PixelImage>(shared, &picture.source);
        for (auto copy = picture.scaled.begin(); copy != picture.scaled.end(); ++copy)
            if ((*copy)->width == width && (*copy)->height == height) {
                picture.scaled.splice(picture.scaled.begin(), picture.scaled, copy);
                return *copy;
            }
        auto copy = std::make_shared<const PixelImage>(ScaleImage(picture.source, width, height));
        picture.scaled.push_front(copy);
        if (picture.scaled.size() > kScaledCopies)
            picture.scaled.pop_back();
        Trim();
        return copy;
    }

private:
    static constexpr size_t kCacheBytes = 8 << 20;
    static constexpr size_t kScaledCopies = 4;

    struct Entry {
        std::vector<uint8_t> bytes;
        std::shared_ptr<SharedPicture> picture;
    };

    static size_t PixelBytes(const PixelImage& image) { return image.pixels.size() * sizeof(uint32_t); }

    // Pictures used longest ago are forgotten (units that show them keep theirs), the last one never.
    void Trim()
    {
        size_t total = 0;
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            size_t bytes = PixelBytes(entry->picture->source);
            for (const auto& copy : entry->picture->scaled)
                bytes += PixelBytes(*copy);
            total += bytes;
            if (total > kCacheBytes && entry != entries_.begin()) {
                entries_.erase(entry, entries_.end());
                return;
            }
        }
    }

    std::list<Entry> entries_;
};

PictureCache& Pictures()
{
    static PictureCache cache;
    return cache;
}

}  // namespace

void ScaledPicture::SetPng(const std::vector<uint8_t>& bytes)
{
    picture_ = bytes.empty() ? nullptr : Pictures().Decoded(bytes);
    scaled_.reset();
}

const PixelImage& ScaledPicture::Source() const
{
    static const PixelImage none;
    return picture_ ? picture_->source : none;
}

const PixelImage& ScaledPicture::At(int width, int height)
{
    static const PixelImage none;
    if (!picture_ || width <= 0 || height <= 0)
        return none;
    if (!scaled_ || scaled_->width != width || scaled_->height != height)
        scaled_ = Pictures().Scaled(picture_, width, height);
    return *scaled_;
}

void PictureProperty::Set(std::vector<uint8_t> pngBytes)
{
    bytes = std::move(pngBytes);
    image.SetPng(bytes);
}

}  // namespace kit
