/*
 * Records what the program's layered windows show. DrawTextA calls append their text to
 * g_textsDrawn. Each UpdateLayeredWindow call gathers those texts and the source bitmap's pixels
 * into a PresentedFrame, passes it to the observer and keeps it in g_frames as that window's
 * latest. The hooks are made on the first RecordPresentedFrames call and are never removed.
 */
#include "presented_frames.h"

#include <cstring>
#include <map>

#include "import_hook.h"

namespace {

std::vector<std::string> g_textsDrawn;   // since the last presentation
std::map<HWND, PresentedFrame> g_frames;
std::function<void(HWND, const PresentedFrame&)> g_observer;
ImportHook* g_drawTextHook = nullptr;
ImportHook* g_presentHook = nullptr;

int WINAPI WitnessDrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format)
{
    // DT_CALCRECT only measures, so it is not recorded; a negative length means the text runs to
    // its terminating null.
    if (!(format & DT_CALCRECT) && text)
        g_textsDrawn.emplace_back(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
    return g_drawTextHook->Original<decltype(&DrawTextA)>()(dc, text, length, rect, format);
}

BOOL WINAPI WitnessPresent(HWND window, HDC screen, POINT* place, SIZE* size, HDC source, POINT* sourcePlace,
                           COLORREF key, BLENDFUNCTION* blend, DWORD flags)
{
    PresentedFrame frame;
    frame.texts = std::move(g_textsDrawn);
    // A moved-from vector has unspecified contents, so it is cleared for the next frame.
    g_textsDrawn.clear();
    // The source bitmap's pixels, top row first, as GDI hands them out.
    HGDIOBJ bitmap = source ? GetCurrentObject(source, OBJ_BITMAP) : nullptr;
    if (size && bitmap && size->cx > 0 && size->cy > 0) {
        // Batched GDI drawing is flushed so that GetDIBits reads the finished bitmap. The negative
        // height asks for rows top first; for example, a 200×100 surface fills 20000 values.
        GdiFlush();
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size->cx;
        info.bmiHeader.biHeight = -size->cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        frame.pixels.resize(static_cast<size_t>(size->cx) * size->cy);
        // A short read leaves the frame with no pixels and a zero size.
        if (GetDIBits(source, static_cast<HBITMAP>(bitmap), 0, static_cast<UINT>(size->cy), frame.pixels.data(),
                      &info, DIB_RGB_COLORS) == size->cy)
            frame.size = *size;
        else
            frame.pixels.clear();
    }
    const BOOL presented = g_presentHook->Original<decltype(&UpdateLayeredWindow)>()(
        window, screen, place, size, source, sourcePlace, key, blend, flags);
    if (g_observer)
        g_observer(window, frame);
    g_frames[window] = std::move(frame);
    return presented;
}

}  // namespace

bool RecordPresentedFrames(std::function<void(HWND, const PresentedFrame&)> observer)
{
    // Later calls only replace the observer.
    if (!g_presentHook) {
        g_drawTextHook = new ImportHook("USER32.dll", "DrawTextA", reinterpret_cast<void*>(&WitnessDrawText));
        g_presentHook = new ImportHook("USER32.dll", "UpdateLayeredWindow", reinterpret_cast<void*>(&WitnessPresent));
    }
    g_observer = std::move(observer);
    return g_drawTextHook->Installed() && g_presentHook->Installed();
}

PresentedFrame LastPresented(HWND window)
{
    auto found = g_frames.find(window);
    return found != g_frames.end() ? found->second : PresentedFrame{};
}
