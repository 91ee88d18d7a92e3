#include "kit/pixel_image.h"

#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>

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
    Gdiplus::Bitmap to(width, height, PixelFormat32bppPARGB);
    {
        Gdiplus::Graphics graphics(&to);
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        // Pixels beyond the edges mirror the picture, so that its edges do not fade into transparency.
        Gdiplus::ImageAttributes edges;
        edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        if (graphics.DrawImage(&from, Gdiplus::Rect(0, 0, width, height), 0, 0, source.width, source.height,
                               Gdiplus::UnitPixel, &edges) != Gdiplus::Ok)
            return PixelImage();
    }
    return ReadPixels(to);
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
