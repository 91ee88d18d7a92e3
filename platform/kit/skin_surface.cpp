/*
 * Keeps one 32-bit premultiplied DIB section behind a layered window: Reset sizes and clears it,
 * the drawing calls write onto it, and Present hands it to UpdateLayeredWindow. Fill and Frame
 * write pixels directly. Composite copies a picture into a reused stage bitmap and alpha-blends
 * it. Stamp and Text let GDI paint white on black into a scratch bitmap, then turn brightness into
 * coverage of one colour. GdiFlush comes before direct pixel access so that queued GDI work on the
 * same bits has finished.
 */
#include "kit/skin_surface.h"

#include <algorithm>
#include <map>
#include <utility>

namespace kit {

const char kDefaultFontName[] = "宋体";

HFONT KitFont(const std::string& faceName, int pixelHeight)
{
    // Keyed by face name and pixel height; entries are never removed or deleted, so every caller
    // may keep the returned handle.
    static std::map<std::pair<std::string, int>, HFONT> fonts;
    auto key = std::make_pair(faceName, pixelHeight);
    auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second;
    // A negative height asks GDI for a character height of pixelHeight pixels, not a cell height.
    HFONT font = CreateFontA(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH,
                             faceName.c_str());
    fonts.emplace(key, font);
    return font;
}

HFONT KitDefaultFont()
{
    return KitFont(kDefaultFontName, kDefaultFontHeight);
}

bool DibSection::Create(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap) {
        Destroy();
        return false;
    }
    // The DC's original bitmap is kept so that Destroy can select it back before deleting ours.
    previous = SelectObject(dc, bitmap);
    pixels = static_cast<uint32_t*>(bits);
    return true;
}

void DibSection::Destroy()
{
    if (dc && previous)
        SelectObject(dc, previous);
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    *this = DibSection();
}

SkinSurface::~SkinSurface()
{
    Release();
}

void SkinSurface::Release()
{
    // The members are packed into a DibSection so that its Destroy frees them in the same order as
    // any other section.
    DibSection dib{dc_, bitmap_, previousBitmap_, pixels_};
    dib.Destroy();
    stage_.Destroy();
    stageWidth_ = stageHeight_ = 0;
    dc_ = nullptr;
    bitmap_ = nullptr;
    previousBitmap_ = nullptr;
    pixels_ = nullptr;
    width_ = height_ = 0;
}

bool SkinSurface::Reset(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    // A surface of unchanged size keeps its bitmap and is only cleared.
    if (width != width_ || height != height_) {
        Release();
        DibSection dib;
        if (!dib.Create(width, height))
            return false;
        dc_ = dib.dc;
        bitmap_ = dib.bitmap;
        previousBitmap_ = dib.previous;
        pixels_ = dib.pixels;
        width_ = width;
        height_ = height;
    }
    GdiFlush();
    // All zeros is fully transparent in premultiplied form.
    std::fill(pixels_, pixels_ + static_cast<size_t>(width_) * height_, 0u);
    return true;
}

uint32_t SkinSurface::PixelAt(int x, int y) const
{
    if (!pixels_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

namespace {

// An opaque colour as a premultiplied pixel of coverage 0 to 255.
inline uint32_t Covered(COLORREF colour, uint32_t coverage)
{
    // Rounded scaling, for example a channel of 200 at coverage 128 gives (200*128+127)/255 = 100.
    auto scale = [coverage](uint32_t c) { return (c * coverage + 127) / 255; };
    return (coverage << 24) | (scale(GetRValue(colour)) << 16) | (scale(GetGValue(colour)) << 8) |
           scale(GetBValue(colour));
}

// Source-over composition of a premultiplied bitmap of width × height with its top left corner at (x, y).
void BlendOver(HDC target, int x, int y, HDC source, int width, int height)
{
    // AC_SRC_ALPHA with a constant alpha of 255 blends by each source pixel's own premultiplied
    // alpha.
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(target, x, y, width, height, source, 0, 0, width, height, blend);
}

}  // namespace

void SkinSurface::Composite(const PixelImage& image, int x, int y)
{
    if (!dc_ || image.empty())
        return;
    // The picture goes through a bitmap kept from one composition to the next: a new bitmap of the
    // window's size costs more than the blend itself.
    GdiFlush();
    // The stage only grows, each side to the larger of old and new: 100×40 followed by 60×80
    // leaves it 100×80.
    if (image.width > stageWidth_ || image.height > stageHeight_) {
        stage_.Destroy();
        stageWidth_ = std::max(stageWidth_, image.width);
        stageHeight_ = std::max(stageHeight_, image.height);
        if (!stage_.Create(stageWidth_, stageHeight_)) {
            stageWidth_ = stageHeight_ = 0;
            return;
        }
    }
    // Rows are copied with the stage's width as stride; the picture sits in the stage's top left
    // corner and only that part is blended.
    for (int row = 0; row < image.height; ++row)
        std::copy_n(&image.pixels[static_cast<size_t>(row) * image.width], image.width,
                    stage_.pixels + static_cast<size_t>(row) * stageWidth_);
    BlendOver(dc_, x, y, stage_.dc, image.width, image.height);
}

void SkinSurface::Fill(const RECT& rect, COLORREF colour)
{
    if (!pixels_)
        return;
    GdiFlush();
    const uint32_t pixel = Covered(colour, 255);
    // The loops clip the rectangle to the surface, so parts outside it, or an empty rectangle,
    // write nothing.
    for (int row = std::max<int>(0, rect.top); row < std::min<int>(height_, rect.bottom); ++row)
        for (int column = std::max<int>(0, rect.left); column < std::min<int>(width_, rect.right); ++column)
            pixels_[static_cast<size_t>(row) * width_ + column] = pixel;
}

void SkinSurface::Frame(const RECT& rect, COLORREF colour)
{
    // Four one-pixel strips: top, bottom, left, right; a rectangle one pixel wide or high is
    // simply filled.
    Fill({rect.left, rect.top, rect.right, rect.top + 1}, colour);
    Fill({rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
    Fill({rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
    Fill({rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void SkinSurface::Stamp(const RECT& rect, COLORREF colour, const std::function<void(HDC, const RECT&)>& draw)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!pixels_ || width <= 0 || height <= 0)
        return;
    DibSection scratch;
    if (!scratch.Create(width, height))
        return;
    // The scratch starts black, so untouched pixels end with coverage 0.
    std::fill(scratch.pixels, scratch.pixels + static_cast<size_t>(width) * height, 0u);
    const RECT local = {0, 0, width, height};
    draw(scratch.dc, local);
    GdiFlush();
    for (uint32_t* p = scratch.pixels; p != scratch.pixels + static_cast<size_t>(width) * height; ++p)
        *p = Covered(colour, std::max({*p & 0xFF, (*p >> 8) & 0xFF, (*p >> 16) & 0xFF}));
    BlendOver(dc_, rect.left, rect.top, scratch.dc, width, height);
    scratch.Destroy();
}

void SkinSurface::Text(const std::string& text, const RECT& rect, HFONT font, COLORREF colour, UINT format)
{
    if (text.empty())
        return;
    Stamp(rect, colour, [&](HDC dc, const RECT& local) {
        HGDIOBJ previousFont = SelectObject(dc, font ? font : KitDefaultFont());
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        RECT place = local;
        // With DT_SINGLELINE, DrawText centres vertically itself, so only wrapped text is measured
        // here.
        if ((format & DT_VCENTER) && !(format & DT_SINGLELINE)) {
            // DrawText centres only single lines: measure the wrapped text and move it down.
            RECT measured = local;
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measured, (format & ~DT_VCENTER) | DT_CALCRECT);
            // Rectangle height 100 and measured text height 40 give spare 60, moving the text down
            // 30; text taller than the rectangle stays at the top.
            const int spare = (local.bottom - local.top) - (measured.bottom - measured.top);
            if (spare > 0)
                place.top += spare / 2;
        }
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &place, format & ~(DT_CALCRECT));
        SelectObject(dc, previousFont);
    });
}

bool SkinSurface::Present(HWND window)
{
    if (!dc_)
        return false;
    GdiFlush();
    SIZE size = {width_, height_};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The whole surface from its origin replaces the window's contents; the null destination point
    // keeps the window where it is.
    return UpdateLayeredWindow(window, nullptr, nullptr, &size, dc_, &origin, 0, &blend, ULW_ALPHA) != FALSE;
}

}  // namespace kit
