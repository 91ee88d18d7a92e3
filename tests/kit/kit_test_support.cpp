/*
 * Stands in for the runtime that the kit calls back into, and drives the kit's unit types the way
 * the loader does. ConnectKitToStubRuntime hands StubNotify to the kit; after that, raised events,
 * allocated blocks and ended units are recorded in the single StubRuntime that Runtime() returns,
 * which tests clear around each run. Units are created, read and written only through routines
 * fetched by number from kSkinKitLibrary's table of unit types. The remaining helpers build inputs
 * (byte sets, argument records, generated PNGs), compare pixels, read files, and pump or post
 * window messages.
 */
#include "kit_test_support.h"

#include <gdiplus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kit_test {
namespace {

// Answers the kit's requests by code. A raised event is copied from the kit's record, with each
// argument cut to 32 bits, then appended and passed to onEvent if one is set.
RuntimeWord StubNotify(int32_t code, RuntimeWord first, RuntimeWord second)
{
    StubRuntime& runtime = Runtime();
    switch (code) {
    case kRequestRaiseEvent: {
        const auto* record = reinterpret_cast<const EventRecord*>(first);
        RecordedEvent event = {record->windowId, record->unitId, record->eventNumber, {}};
        for (int32_t i = 0; i < record->argumentCount; ++i)
            event.arguments.push_back(static_cast<int32_t>(record->arguments[i]));
        runtime.events.push_back(event);
        if (runtime.onEvent)
            runtime.onEvent(event);
        return 1;
    }
    // A zero-size request is raised to one byte, so that malloc is never asked for zero. Every
    // block is remembered in the set.
    case kRequestAllocate: {
        void* block = std::malloc(first ? first : 1);
        runtime.blocks.insert(block);
        return reinterpret_cast<RuntimeWord>(block);
    }
    // Stores the pair of request words in order.
    case kRequestUnitEnded:
        runtime.endedUnits.emplace_back(static_cast<int32_t>(first), static_cast<int32_t>(second));
        return 0;
    default:
        return 0;
    }
}

void* Interface(uint32_t unitType, int32_t number)
{
    // Unit type numbers start at 1, so type n uses table entry n - 1.
    return kSkinKitLibrary.unitTypes[unitType - 1].getInterface(number);
}

}  // namespace

// The set of blocks is left as it is, so allocations stay recorded across clears.
void StubRuntime::Clear()
{
    events.clear();
    endedUnits.clear();
    onEvent = nullptr;
}

StubRuntime& Runtime()
{
    // A function-local static, so there is one stub for the process, built on the first call.
    static StubRuntime runtime;
    return runtime;
}

void ConnectKitToStubRuntime()
{
    kSkinKitLibrary.notify(kNotifyRuntimeCallback, reinterpret_cast<RuntimeWord>(&StubNotify), 0);
}

HWND CreateProgramWindow()
{
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KitTestProgramWindow";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&wc);   // fails harmlessly when already registered
    const int width = 636, height = 387;
    // Centred on the primary screen. On a 1920 × 1080 screen, for example, x = (1920 - 636) / 2 =
    // 642 and y = (1080 - 387) / 2 = 346.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // Without WS_VISIBLE the window stays hidden until it is shown, for example by
    // ShowLikeTheLoader.
    return CreateWindowExA(0, "KitTestProgramWindow", "", WS_POPUP | WS_CLIPCHILDREN, x, y, width, height, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

CWnd* CreateUnit(uint32_t unitType, HWND parent, RECT place, int32_t unitId,
                 const std::vector<PropertyInit>& properties)
{
    auto create = reinterpret_cast<CreateUnitRoutine>(Interface(unitType, kUnitCreate));
    // The properties go in as a pointer and a length in bytes (count × sizeof(PropertyInit)), with
    // a null pointer when there are none. The edges are turned into left, top, width and height,
    // and every unit is tagged with kWindowId.
    return create(properties.empty() ? nullptr : properties.data(),
                  static_cast<int32_t>(properties.size() * sizeof(PropertyInit)), 0, parent, 0, 0, place.left,
                  place.top, place.right - place.left, place.bottom - place.top, kWindowId, unitId, 0, 0);
}

void ShowLikeTheLoader(HWND program, const std::vector<CWnd*>& shownUnits)
{
    // SW_SHOWNA shows each unit without activating it. The window is shown after them, and the
    // queued messages are then dispatched once.
    for (CWnd* unit : shownUnits)
        ShowWindow(unit->GetSafeHwnd(), SW_SHOWNA);
    ShowWindow(program, SW_SHOW);
    PumpMessages();
}

bool WriteProperty(uint32_t unitType, CWnd* unit, int32_t number, ArgumentRecord value)
{
    auto write = reinterpret_cast<WritePropertyRoutine>(Interface(unitType, kUnitWriteProperty));
    RuntimeWord feedback = 1;
    return write(unit, number, &value, &feedback) != 0;
}

bool ReadProperty(uint32_t unitType, CWnd* unit, int32_t number, ArgumentRecord& value)
{
    auto read = reinterpret_cast<ReadPropertyRoutine>(Interface(unitType, kUnitReadProperty));
    // The record is reset first, so fields that the read routine leaves alone read as zero.
    value = ArgumentRecord{};
    return read(unit, number, &value) != 0;
}

ArgumentRecord IntegerArgument(int64_t value)
{
    ArgumentRecord record = {};
    // Only the low word is set; typeCode stays zero for integers.
    record.valueLow = static_cast<RuntimeWord>(value);
    return record;
}

ArgumentRecord TextArgumentOf(const char* text)
{
    ArgumentRecord record = {};
    // Only the pointer is stored, so the text must stay alive until the record has been used.
    record.valueLow = reinterpret_cast<RuntimeWord>(text);
    record.typeCode = kTypeText;
    return record;
}

ArgumentRecord ByteSetArgument(const std::vector<uint8_t>& byteSet)
{
    ArgumentRecord record = {};
    record.valueLow = reinterpret_cast<RuntimeWord>(byteSet.data());
    record.typeCode = kTypeByteSet;
    return record;
}

std::vector<uint8_t> MakeByteSet(const std::vector<uint8_t>& bytes)
{
    // Layout: a 32-bit 1, a 32-bit byte count, then the bytes. For 3 bytes that gives 11 bytes: 01
    // 00 00 00 03 00 00 00 followed by the data.
    std::vector<uint8_t> byteSet(8 + bytes.size());
    const int32_t header[2] = {1, static_cast<int32_t>(bytes.size())};
    std::memcpy(byteSet.data(), header, sizeof header);
    if (!bytes.empty())
        std::memcpy(byteSet.data() + 8, bytes.data(), bytes.size());
    return byteSet;
}

std::vector<uint8_t> MakePng(int width, int height, const std::function<uint32_t(int, int)>& colourAt)
{
    // GDI+ is started once per process, on the first call. Its token is discarded, so nothing here
    // shuts it down. If startup failed, every call returns an empty vector.
    static const bool started = [] {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    if (!started)
        return {};
    // The PNG encoder of GDI+.
    static const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    std::vector<uint8_t> png;
    IStream* stream = nullptr;
    // TRUE lets the stream free its memory on Release.
    if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK)
        return png;
    {
        // The bitmap lives in an inner scope, so it is destroyed before the stream is released.
        Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.SetPixel(x, y, Gdiplus::Color(colourAt(x, y)));
        if (bitmap.Save(stream, &kPngEncoder, nullptr) == Gdiplus::Ok) {
            STATSTG stat = {};
            stream->Stat(&stat, STATFLAG_NONAME);
            // Save leaves the stream position at the end, so the size comes from Stat and the
            // stream is rewound before reading. The vector is then trimmed to the count actually
            // read.
            png.resize(static_cast<size_t>(stat.cbSize.QuadPart));
            LARGE_INTEGER start = {};
            stream->Seek(start, STREAM_SEEK_SET, nullptr);
            ULONG read = 0;
            stream->Read(png.data(), static_cast<ULONG>(png.size()), &read);
            png.resize(read);
        }
    }
    // When Save fails, the stream is still released and the result stays empty.
    stream->Release();
    return png;
}

std::vector<uint8_t> SolidPng(int width, int height, uint32_t argb)
{
    return MakePng(width, height, [argb](int, int) { return argb; });
}

::testing::AssertionResult NearPixel(uint32_t actual, uint32_t expected)
{
    // Compares the four bytes one at a time; any channel that differs by more than 1 fails and
    // shows both values in hex. For example, 0x80612010 against 0x80602010 passes, while
    // 0x80622010 fails.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 1) {
            char shown[40];
            std::snprintf(shown, sizeof shown, "%08X instead of %08X", actual, expected);
            return ::testing::AssertionFailure() << shown;
        }
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file; a file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void PumpMessages(int milliseconds)
{
    // The deadline uses unsigned tick arithmetic. The signed difference in the loop condition
    // stays correct when GetTickCount wraps around.
    const DWORD until = GetTickCount() + static_cast<DWORD>(milliseconds);
    // Always drains the queue at least once. With 0 there is no sleep, and the loop ends after
    // that first pass.
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Sleeps 10 ms between passes so that waiting does not spin, which means the wait can run
        // up to about 10 ms past the deadline.
        if (milliseconds > 0)
            Sleep(10);
    } while (static_cast<int>(until - GetTickCount()) > 0);
}

void PostClick(HWND window, int x, int y)
{
    // Posted rather than sent, so the click arrives only when some loop pumps the queue, such as a
    // message box's own loop. The button-up message carries 0 because no button is held any
    // longer.
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

}  // namespace kit_test
