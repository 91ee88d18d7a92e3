// The object of a "ZIP压缩" unit: a window without visible shape that exists so that the runtime can
// find the unit by (window id, unit id) and deliver its events. It owns itself and deletes itself
// after its system window has ended, telling the runtime first.
#pragma once

#include <windows.h>

#include <cstdint>

#include "mfc/cwnd.h"
#include "sdk/support_library.h"

// The bitmap the paint routine centres on the unit's window, when the program carries it.
constexpr int kZipUnitBitmapId = 104;
constexpr COLORREF kZipUnitFillColour = RGB(212, 208, 200);

class ZipUnitWindow : public CWnd {
public:
    ZipUnitWindow() = default;
    ~ZipUnitWindow() override = default;

    int32_t windowId = 0;  // the window the unit sits on, as the runtime numbers windows
    int32_t unitId = 0;    // the unit's number within that window

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Reports the unit's end to the runtime (request 2000) and deletes the object.
    void PostNcDestroy() override;

private:
    void OnPaint();
};

// Where a bitmap lands when centred on a client area: (client − bitmap) / 2 on each axis, truncated
// toward zero, so a bitmap larger than the area is clipped equally on both sides.
POINT CentredBitmapOrigin(SIZE client, SIZE bitmap);

// Interface 1 of the unit type. Arguments 3 (style bits), 4 (parent), 7 to 10 (position and size)
// and 11, 12 (window id, unit id) are used. Null when the window cannot be created; the object has
// then already ended through PostNcDestroy.
CWnd* CreateZipUnit(const void* propertyData, int32_t propertyDataLength, uint32_t style, void* parentWindow,
                    uint32_t controlNumber, RuntimeWord reserved1, int32_t left, int32_t top, int32_t width,
                    int32_t height, int32_t windowId, int32_t unitId, RuntimeWord reserved2, RuntimeWord reserved3);

// The unit's own properties: it has none.
int32_t WriteZipUnitProperty(CWnd* unit, int32_t propertyIndex, ArgumentRecord* value, RuntimeWord* feedback);
RuntimeWord ReadZipUnitPropertyData(CWnd* unit);
int32_t ReadZipUnitProperty(CWnd* unit, int32_t propertyIndex, ArgumentRecord* value);

// The object of the unit named by a unit argument (window id in the value low word, unit id in the
// value high word), through request 2007; the runtime ends the program when there is none.
ZipUnitWindow* GetUnitObject(const ArgumentRecord& unit);
