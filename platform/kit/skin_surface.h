// The bitmap behind a layered window: a 32-bit premultiplied DIB section that the kit composes
// pictures and text onto and hands to UpdateLayeredWindow.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "kit/pixel_image.h"

namespace kit {

// The kit's fonts, made once per (face name, pixel height) and kept for the life of the process.
// Text is drawn without anti-aliasing, which looks most like 宋体's bitmap strikes.
HFONT KitFont(const std::string& faceName, int pixelHeight);
// The font of units that have none of their own: "宋体", 12 pixels.
HFONT KitDefaultFont();
extern const char kDefaultFontName[];
constexpr int kDefaultFontHeight = 12;

// A 32-bit top-down DIB section selected into a new memory DC.
struct DibSection {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* pixels = nullptr;

    bool Create(int width, int height);
    void Destroy();
};

class SkinSurface {
public:
    SkinSurface() = default;
    ~SkinSurface();
    SkinSurface(const SkinSurface&) = delete;
    SkinSurface& operator=(const SkinSurface&) = delete;

    // Makes the surface width × height, all transparent.
    bool Reset(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t PixelAt(int x, int y) const;   // premultiplied 0xAARRGGBB; 0 outside

    // Source-over composition of a picture with its top left corner at (x, y).
    void Composite(const PixelImage& image, int x, int y);
    // A solid rectangle of an opaque colour.
    void Fill(const RECT& rect, COLORREF colour);
    // A one-pixel outline.
    void Frame(const RECT& rect, COLORREF colour);
    // GDI drawing in one colour: `draw` paints white on black into a scratch bitmap of the rectangle's
    // size (origin at the rectangle's corner); the brightness becomes the coverage of `colour`.
    // GDI itself cannot draw onto the layered bitmap: it clears the alpha of every pixel it touches.
    void Stamp(const RECT& rect, COLORREF colour, const std::function<void(HDC, const RECT&)>& draw);
    // Text in `rect` with DrawText's format flags; DT_VCENTER also centres wrapped text.
    void Text(const std::string& text, const RECT& rect, HFONT font, COLORREF colour, UINT format);

    // Shows the surface as the whole of a layered window.
    bool Present(HWND window);

private:
    void Release();

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    DibSection stage_;   // the picture being composed, in its top left corner
    int stageWidth_ = 0;
    int stageHeight_ = 0;
};

}  // namespace kit
