// A stand-in runtime for the kit's tests: it records events and ended units, hands out blocks, and
// creates units through the kit's unit type interfaces exactly as the window loader does.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/skin_kit.h"
#include "mfc/cwnd.h"
#include "runtime/window_description.h"

namespace kit_test {

constexpr int32_t kWindowId = 7;

struct RecordedEvent {
    int32_t windowId, unitId, eventNumber;
    std::vector<int32_t> arguments;
};

struct StubRuntime {
    std::vector<RecordedEvent> events;
    std::vector<std::pair<int32_t, int32_t>> endedUnits;
    std::set<const void*> blocks;                 // handed out through request 2024
    std::function<void(const RecordedEvent&)> onEvent;

    void Clear();
};
StubRuntime& Runtime();
// Hands the stub to the kit (notify code 1).
void ConnectKitToStubRuntime();

// A plain top-level popup of 636 × 387, centred, not shown: what the runtime gives units as parent.
HWND CreateProgramWindow();

CWnd* CreateUnit(uint32_t unitType, HWND parent, RECT place, int32_t unitId,
                 const std::vector<PropertyInit>& properties = {});
// As the loader does after creating all units: shows the units (SW_SHOWNA), then the window.
void ShowLikeTheLoader(HWND program, const std::vector<CWnd*>& shownUnits);

bool WriteProperty(uint32_t unitType, CWnd* unit, int32_t number, ArgumentRecord value);
bool ReadProperty(uint32_t unitType, CWnd* unit, int32_t number, ArgumentRecord& value);
ArgumentRecord IntegerArgument(int64_t value);
ArgumentRecord TextArgumentOf(const char* text);
ArgumentRecord ByteSetArgument(const std::vector<uint8_t>& byteSet);

// The bytes in the runtime's byte set layout.
std::vector<uint8_t> MakeByteSet(const std::vector<uint8_t>& bytes);
// A PNG of width × height whose pixels come from colourAt (0xAARRGGBB, not premultiplied).
std::vector<uint8_t> MakePng(int width, int height, const std::function<uint32_t(int, int)>& colourAt);
std::vector<uint8_t> SolidPng(int width, int height, uint32_t argb);
// Whether two 0xAARRGGBB pixels agree in each channel within one step of rounding.
::testing::AssertionResult NearPixel(uint32_t actual, uint32_t expected);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Dispatches what is queued, for at least `milliseconds`.
void PumpMessages(int milliseconds = 0);
// Posts a left click (down, then up) at client coordinates of `window`.
void PostClick(HWND window, int x, int y);

// Every test starts with the stub connected and empty, and one program window that it destroys.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConnectKitToStubRuntime();
        Runtime().Clear();
        program_ = CreateProgramWindow();
        ASSERT_NE(program_, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(program_))
            DestroyWindow(program_);
        PumpMessages();
        Runtime().Clear();
    }

    HWND program_ = nullptr;
};

}  // namespace kit_test
