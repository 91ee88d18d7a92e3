#include "zip_unit.h"

#include <new>

#include "zip_library.h"

POINT CentredBitmapOrigin(SIZE client, SIZE bitmap)
{
    // Signed division truncates toward zero: a bitmap one pixel wider than the area lands at 0.
    return POINT{(client.cx - bitmap.cx) / 2, (client.cy - bitmap.cy) / 2};
}

LRESULT ZipUnitWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        // The class has no background brush, so default processing erases nothing; the paint
        // routine fills the whole area.
        return Default();
    case WM_PAINT:
        OnPaint();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void ZipUnitWindow::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (!dc)
        return;

    RECT client;
    GetClientRect(m_hWnd, &client);
    HBRUSH brush = CreateSolidBrush(kZipUnitFillColour);
    if (brush) {
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    }

    // The program carries no bitmap 104; without it the fill is the whole picture.
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kZipUnitBitmapId), IMAGE_BITMAP, 0, 0, 0));
    if (bitmap) {
        BITMAP info;
        HDC memory = CreateCompatibleDC(dc);
        if (memory && GetObjectA(bitmap, sizeof info, &info)) {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            POINT origin = CentredBitmapOrigin(SIZE{client.right, client.bottom},
                                               SIZE{info.bmWidth, info.bmHeight});
            BitBlt(dc, origin.x, origin.y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
            SelectObject(memory, previous);
        }
        if (memory)
            DeleteDC(memory);
        DeleteObject(bitmap);
    }
    EndPaint(m_hWnd, &paint);
}

void ZipUnitWindow::PostNcDestroy()
{
    CWnd::PostNcDestroy();
    CallRuntime(kRequestUnitEnded, static_cast<RuntimeWord>(windowId), static_cast<RuntimeWord>(unitId));
    delete this;
}

CWnd* CreateZipUnit(const void* propertyData, int32_t propertyDataLength, uint32_t style, void* parentWindow,
                    uint32_t controlNumber, RuntimeWord reserved1, int32_t left, int32_t top, int32_t width,
                    int32_t height, int32_t windowId, int32_t unitId, RuntimeWord reserved2, RuntimeWord reserved3)
{
    ZipUnitWindow* unit = new (std::nothrow) ZipUnitWindow;
    if (!unit)
        return nullptr;
    unit->windowId = windowId;
    unit->unitId = unitId;

    const char* windowClass = CWnd::RegisterWndClass(CS_DBLCLKS);
    // Hidden: the runtime keeps a unit without visible shape hidden all its life.
    DWORD windowStyle = style | WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER;
    if (!unit->CreateEx(0, windowClass, nullptr, windowStyle, left, top, width, height,
                        static_cast<HWND>(parentWindow), 0))
        return nullptr;  // PostNcDestroy has reported the end and deleted the object
    return unit;
}

int32_t WriteZipUnitProperty(CWnd* unit, int32_t propertyIndex, ArgumentRecord* value, RuntimeWord* feedback)
{
    if (feedback)
        *feedback = 0;
    return 0;
}

RuntimeWord ReadZipUnitPropertyData(CWnd* unit)
{
    return 0;
}

int32_t ReadZipUnitProperty(CWnd* unit, int32_t propertyIndex, ArgumentRecord* value)
{
    return 0;
}

ZipUnitWindow* GetUnitObject(const ArgumentRecord& unit)
{
    RuntimeWord object = CallRuntime(kRequestUnitObject, static_cast<RuntimeWord>(static_cast<int32_t>(unit.valueLow)),
                                     static_cast<RuntimeWord>(unit.valueHigh));
    return static_cast<ZipUnitWindow*>(reinterpret_cast<CWnd*>(object));
}
