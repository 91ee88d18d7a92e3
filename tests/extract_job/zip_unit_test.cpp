// The library as the runtime sees it: records, notify entry, unit interfaces and the unit's window.
#include "zip_unit.h"

#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "test_runtime.h"
#include "zip_commands.h"
#include "zip_library.h"

namespace {

constexpr int32_t kWindowId = 0x52010004;
constexpr int32_t kUnitId = 0x16020007;

// Returns a sum of its inputs so a test can see that CallRuntime reached it with the given code
// and words: 1000 + 2000 + 3 + 4 = 3007.
RuntimeWord RecordingNotify(int32_t code, RuntimeWord first, RuntimeWord second)
{
    return 1000 + static_cast<RuntimeWord>(code) + first + second;
}

TEST(ZipLibraryRecords, DescribeTheLibraryAndItsUnitType)
{
    // Only the library record's fields are checked, and strings are compared as their literal
    // bytes.
    EXPECT_EQ(kZipLibrary.formatNumber, 20000101);
    EXPECT_STREQ(kZipLibrary.identifier, "7B68736E818E41c5A28B0AE4D43C128C");
    EXPECT_EQ(kZipLibrary.majorVersion, 2);
    EXPECT_EQ(kZipLibrary.minorVersion, 1);
    EXPECT_STREQ(kZipLibrary.name, "压缩解压支持库");
    EXPECT_EQ(kZipLibrary.unitTypeCount, 1);
    EXPECT_EQ(kZipLibrary.unitTypes, &kZipUnitType);
    ASSERT_EQ(kZipLibrary.commandCount, 2);
    EXPECT_EQ(kZipLibrary.commandDescriptions, nullptr);
    EXPECT_EQ(kZipLibrary.commandRoutines[0], &GetCurrentNameCommand);
    EXPECT_EQ(kZipLibrary.commandRoutines[1], &ExtractZipCommand);
    EXPECT_EQ(kZipLibrary.notify, &OnLibraryNotify);

    EXPECT_STREQ(kZipUnitType.name, "ZIP压缩");
    EXPECT_STREQ(kZipUnitType.englishName, "ZIP");
    EXPECT_EQ(kZipUnitType.state, 0x8040u);
    EXPECT_EQ(kZipUnitType.eventCount, 0);
    EXPECT_EQ(kZipUnitType.propertyCount, 0);
    EXPECT_EQ(kZipUnitType.getInterface, &GetUnitInterface);
    EXPECT_EQ(kZipUnitTypeCode, 0x30001u);
}

TEST(OnLibraryNotify, KeepsTheRuntimeRoutineFromCode1Only)
{
    // Code 1 with a null routine is accepted and returns 0. After that, CallRuntime has nothing to
    // call and gives 0.
    EXPECT_EQ(OnLibraryNotify(kNotifyRuntimeCallback, 0, 0), 0);
    EXPECT_EQ(CallRuntime(kRequestAllocate, 5, 0), 0u);  // no routine: no call

    EXPECT_EQ(OnLibraryNotify(kNotifyRuntimeCallback, reinterpret_cast<RuntimeWord>(&RecordingNotify), 0), 0);
    EXPECT_EQ(CallRuntime(2000, 3, 4), 3007u);
    // Every other code returns -1 and keeps the stored routine, which the unchanged 3007 shows.
    for (int32_t code : {6, 8, 0, 2}) {
        EXPECT_EQ(OnLibraryNotify(code, 0, 0), -1);
        EXPECT_EQ(CallRuntime(2000, 3, 4), 3007u);
    }
    // Clears the routine so later tests that do not call Start never reach RecordingNotify.
    OnLibraryNotify(kNotifyRuntimeCallback, 0, 0);
}

TEST(GetUnitInterface, OffersCreationAndEmptyPropertyAccess)
{
    // Only the create, write-property, read-property-data and read-property numbers give a
    // routine. Every other number gives null.
    for (int32_t number : {0, 2, 3, 7, -1})
        EXPECT_EQ(GetUnitInterface(number), nullptr) << number;
    EXPECT_EQ(GetUnitInterface(kUnitCreate), reinterpret_cast<void*>(&CreateZipUnit));

    auto write = reinterpret_cast<WritePropertyRoutine>(GetUnitInterface(kUnitWriteProperty));
    ASSERT_NE(write, nullptr);
    ArgumentRecord value = {};
    RuntimeWord feedback = 77;
    // Write-property accepts a null unit, writes 0 to the feedback word when one is given, and
    // also takes a null feedback pointer.
    EXPECT_EQ(write(nullptr, 0, &value, &feedback), 0);
    EXPECT_EQ(feedback, 0u);
    EXPECT_EQ(write(nullptr, 0, &value, nullptr), 0);

    auto readData = reinterpret_cast<ReadPropertyDataRoutine>(GetUnitInterface(kUnitReadPropertyData));
    ASSERT_NE(readData, nullptr);
    EXPECT_EQ(readData(nullptr), 0u);
    auto read = reinterpret_cast<ReadPropertyRoutine>(GetUnitInterface(kUnitReadProperty));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read(nullptr, 0, &value), 0);
}

TEST(CentredBitmapOrigin, TruncatesTowardZero)
{
    struct Case {
        SIZE client;
        SIZE bitmap;
        POINT origin;
    } cases[] = {
        {{24, 24}, {16, 16}, {4, 4}},
        {{24, 24}, {25, 25}, {0, 0}},
        {{24, 24}, {27, 30}, {-1, -3}},
        {{24, 10}, {24, 10}, {0, 0}},
    };
    // Each axis is (client - bitmap) / 2 with C++ truncation toward zero: (24 - 27) / 2 is -1, (24
    // - 30) / 2 is -3, and (24 - 25) / 2 is 0.
    for (const Case& c : cases) {
        POINT origin = CentredBitmapOrigin(c.client, c.bitmap);
        EXPECT_EQ(origin.x, c.origin.x);
        EXPECT_EQ(origin.y, c.origin.y);
    }
}

class ZipUnitWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start comes first so that the unit-ended requests of windows destroyed during a test are
        // recorded.
        runtime = &TestRuntime::Start();
        CreateParent();
    }
    void CreateParent()
    {
        parent = CreateWindowExA(0, "STATIC", "ProgressWindow", WS_OVERLAPPEDWINDOW, 0, 0, 636, 387, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(parent))
            DestroyWindow(parent);
    }

    CWnd* Create(uint32_t style = 0)
    {
        // The geometry is fixed, and the checks expect left 544, top 80 and a width of 26 in the
        // parent.
        return CreateZipUnit(nullptr, 0, style, parent, 5, 0, 544, 80, 26, 26, kWindowId, kUnitId, 0, 0);
    }

    TestRuntime* runtime = nullptr;
    HWND parent = nullptr;
};

TEST_F(ZipUnitWindowTest, IsAHiddenBorderedChildOfItsOwnClass)
{
    CWnd* unit = Create(WS_TABSTOP);
    ASSERT_NE(unit, nullptr);
    HWND window = unit->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(GetParent(window), parent);
    EXPECT_FALSE(IsWindowVisible(window));

    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    // WS_VISIBLE is included in the mask so the check proves it is absent.
    EXPECT_EQ(style & (WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | WS_TABSTOP | WS_VISIBLE),
              WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | WS_TABSTOP);
    // Any extended style other than WS_EX_NOPARENTNOTIFY fails the check.
    EXPECT_EQ(GetWindowLongPtrA(window, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY, 0);
    EXPECT_EQ(GetClassLongPtrA(window, GCL_STYLE), static_cast<ULONG_PTR>(CS_DBLCLKS));
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HCURSOR), 0u);
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HBRBACKGROUND), 0u);
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HICON), 0u);

    RECT rect;
    GetWindowRect(window, &rect);
    // Converts screen coordinates into the parent's client coordinates, the frame used by the
    // creation arguments.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 544);
    EXPECT_EQ(rect.top, 80);
    EXPECT_EQ(rect.right - rect.left, 26);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 24);  // inside the one-pixel border

    // The static cast relies on CreateZipUnit returning a ZipUnitWindow.
    auto* zipUnit = static_cast<ZipUnitWindow*>(unit);
    EXPECT_EQ(zipUnit->windowId, kWindowId);
    EXPECT_EQ(zipUnit->unitId, kUnitId);
}

TEST_F(ZipUnitWindowTest, EachObjectReportsItsOwnEndWhenItsWindowGoes)
{
    // Two rounds check that a second object reports its own end, so the count must reach 2.
    for (int load = 1; load <= 2; ++load) {
        CWnd* unit = Create();
        ASSERT_NE(unit, nullptr);
        runtime->AddUnit(kWindowId, kUnitId, unit);
        EXPECT_EQ(runtime->CountRequests(kRequestUnitEnded), load - 1);

        DestroyWindow(parent);  // takes its child windows with it
        ASSERT_EQ(runtime->CountRequests(kRequestUnitEnded), load);
        const RuntimeRequest& ended = runtime->requests.back();
        EXPECT_EQ(ended.code, kRequestUnitEnded);
        EXPECT_EQ(static_cast<int32_t>(ended.first), kWindowId);
        EXPECT_EQ(static_cast<int32_t>(ended.second), kUnitId);
        // The unit-ended request removed the entry that AddUnit put in.
        EXPECT_TRUE(runtime->units.empty());

        CreateParent();
    }
}

TEST_F(ZipUnitWindowTest, FailedCreationReportsTheEndAndGivesNull)
{
    DestroyWindow(parent);  // a child window needs a parent that exists
    EXPECT_EQ(Create(), nullptr);
    // No window was made, yet the runtime still gets one unit-ended request for the ids.
    ASSERT_EQ(runtime->CountRequests(kRequestUnitEnded), 1);
    EXPECT_EQ(static_cast<int32_t>(runtime->requests.back().first), kWindowId);
    EXPECT_EQ(static_cast<int32_t>(runtime->requests.back().second), kUnitId);
}

TEST_F(ZipUnitWindowTest, GetUnitObjectAsksTheRuntimeByWindowAndUnitId)
{
    CWnd* unit = Create();
    ASSERT_NE(unit, nullptr);
    runtime->AddUnit(kWindowId, kUnitId, unit);
    // The window id goes in the first word and the unit id in the second, matching the keys
    // AddUnit used.
    ArgumentRecord argument = {static_cast<RuntimeWord>(kWindowId), static_cast<uint32_t>(kUnitId), 0};
    EXPECT_EQ(GetUnitObject(argument), unit);
    EXPECT_EQ(runtime->requests.back().code, kRequestUnitObject);

    // Once the window is gone the runtime takes the request as a fatal error.
    DestroyWindow(parent);
    GetUnitObject(argument);
    // The test runtime counts the error instead of ending the program, so the returned value is
    // not checked here.
    EXPECT_EQ(runtime->fatalErrors, 1);
}

TEST_F(ZipUnitWindowTest, ShownWindowIsFilledWithTheFaceColour)
{
    CWnd* unit = Create();
    ASSERT_NE(unit, nullptr);
    // Both windows must be shown and painted before pixels are read. SW_SHOWNOACTIVATE leaves
    // activation where it was.
    ShowWindow(parent, SW_SHOWNOACTIVATE);
    ShowWindow(unit->GetSafeHwnd(), SW_SHOWNOACTIVATE);
    UpdateWindow(unit->GetSafeHwnd());

    HDC dc = GetDC(unit->GetSafeHwnd());
    // The two corners and the centre of the 24 by 24 client area.
    for (POINT p : {POINT{0, 0}, POINT{12, 12}, POINT{23, 23}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), kZipUnitFillColour) << p.x << "," << p.y;
    ReleaseDC(unit->GetSafeHwnd(), dc);
}

}  // namespace
