/*
 * Tests how the runtime builds, shows, restores and ends program windows. A load centres a
 * captionless popup owned by a hidden window, makes its units, raises the created event and only
 * then shows the window. A destroy request is posted to the window and carried out by whichever
 * message loop takes it next. A load made while that request is still pending ends the old window
 * first. Handlers set through the hook pointers of test_program act from inside events, which lets
 * the tests make a page move and a modal load. The lines the test handlers log show the order in
 * which events came.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "mfc/cwnd.h"
#include "runtime/runtime.h"
#include "runtime/runtime_host.h"
#include "test_program.h"

using namespace test_program;

namespace {

constexpr UnitRef kFirst = {kFirstWindow, kFirstWindowUnit};
constexpr UnitRef kSecond = {kSecondWindow, kSecondWindowUnit};
constexpr UnitRef kBroken = {kBrokenWindow, kBrokenWindowUnit};

// This reads the unit's own WS_VISIBLE bit rather than calling IsWindowVisible, which would also
// need every ancestor to be shown.
bool UnitShown(int32_t windowId, int32_t unitId)
{
    return (GetWindowLongA(UnitObject(windowId, unitId)->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
}

TEST(CentredWindowOrigin, HalvesTheSpareRoomTruncating)
{
    // Each origin is (screen size - window size) / 2 in integer arithmetic. A width of 1920 gives
    // (1920 - 636) / 2 = 642, and a height of 1080 gives 693 / 2 = 346 with the half dropped.
    struct Case {
        int screenWidth, screenHeight, width, height;
        LONG left, top;
    } cases[] = {
        {1920, 1080, 636, 387, 642, 346},
        {1024, 768, 636, 387, 194, 190},
        {1280, 800, 636, 387, 322, 206},
        {300, 200, 636, 387, -168, -93},   // larger than the screen: negative, truncated toward zero
    };
    for (const Case& c : cases) {
        POINT origin = CentredWindowOrigin(c.screenWidth, c.screenHeight, c.width, c.height);
        EXPECT_EQ(origin.x, c.left) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(origin.y, c.top) << c.screenWidth << "x" << c.screenHeight;
    }
}

using WindowLoaderTest = RuntimeTest;

TEST_F(WindowLoaderTest, BuildsACentredCaptionlessOwnedPopupAndShowsItAfterTheCreatedEvent)
{
    ASSERT_TRUE(LoadWindow(kFirst));
    HWND window = ProgramWindowHandle(kFirstWindow);
    ASSERT_NE(window, nullptr);

    RECT place;
    GetWindowRect(window, &place);
    // The expected origin comes from the live screen metrics, so the check holds at any resolution
    // for the 636 by 387 size the test expects.
    POINT origin = CentredWindowOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 636, 387);
    EXPECT_EQ(place.left, origin.x);
    EXPECT_EQ(place.top, origin.y);
    EXPECT_EQ(place.right - place.left, 636);
    EXPECT_EQ(place.bottom - place.top, 387);

    LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    HWND owner = GetWindow(window, GW_OWNER);
    ASSERT_NE(owner, nullptr);   // the runtime's hidden owner window
    EXPECT_FALSE(IsWindowVisible(owner));

    // Created once, before the window was shown, with its units already in place.
    EXPECT_EQ(Events().lines.front(), "created 1 visible 0 unit object 1");
    EXPECT_TRUE(IsWindowVisible(window));
    // Once shown, the window is also activated, so it is the active window of this thread.
    EXPECT_EQ(GetActiveWindow(), window);
}

TEST_F(WindowLoaderTest, ShowsOnlyUnitsDescribedVisibleWhoseTypeHasAShape)
{
    ASSERT_TRUE(LoadWindow(kFirst));
    EXPECT_TRUE(UnitShown(kFirstWindow, kEventUnit));
    EXPECT_FALSE(UnitShown(kFirstWindow, kHiddenUnit));
    EXPECT_FALSE(UnitShown(kFirstWindow, kShapelessUnit));
    // Units are children of the program window itself, not of the hidden owner.
    EXPECT_EQ(GetParent(UnitObject(kFirstWindow, kEventUnit)->GetSafeHwnd()), ProgramWindowHandle(kFirstWindow));
}

TEST_F(WindowLoaderTest, DestroyRequestIsPostedAndTakenByTheNextLoop)
{
    ASSERT_TRUE(LoadWindow(kSecond));
    HWND window = ProgramWindowHandle(kSecondWindow);
    // Pumping first dispatches what the load queued, so the peek below can only find the request
    // that DestroyWindowUnit posts.
    PumpMessages();

    DestroyWindowUnit(kSecond);
    MSG request;
    // PM_NOREMOVE leaves the request queued, so the next pump still takes it and carries it out.
    ASSERT_TRUE(PeekMessageA(&request, window, kDestroyRequestMessage, kDestroyRequestMessage, PM_NOREMOVE));
    EXPECT_TRUE(IsWindow(window));   // stays until a loop takes the request
    EXPECT_EQ(ProgramWindowHandle(kSecondWindow), window);

    PumpMessages();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ProgramWindowHandle(kSecondWindow), nullptr);
    // Unit 21 of window 2 was ended as the window went.
    EXPECT_TRUE(Events().Has("ended 2.21"));
}

TEST_F(WindowLoaderTest, LoadingAWindowWhoseDestroyIsPendingBuildsItAfresh)
{
    ASSERT_TRUE(LoadWindow(kSecond));
    HWND old = ProgramWindowHandle(kSecondWindow);
    HWND oldUnit = UnitObject(kSecondWindow, kMoveUnit)->GetSafeHwnd();
    DestroyWindowUnit(kSecond);
    Events().Clear();

    // The second load finds the old window still standing with its request pending and ends it
    // first. The cleared log therefore shows the old unit destroyed while no other window existed
    // (others 0), then ended, and only then the new window created.
    ASSERT_TRUE(LoadWindow(kSecond));
    EXPECT_FALSE(IsWindow(old));
    HWND rebuilt = ProgramWindowHandle(kSecondWindow);
    EXPECT_NE(rebuilt, nullptr);
    EXPECT_NE(UnitObject(kSecondWindow, kMoveUnit)->GetSafeHwnd(), oldUnit);
    EXPECT_EQ(Events().lines, (std::vector<std::string>{"destroyed 2.21 others 0", "ended 2.21", "created 2"}));

    // The request posted for the old window leaves the new one alone.
    PumpMessages();
    EXPECT_EQ(ProgramWindowHandle(kSecondWindow), rebuilt);
    EXPECT_TRUE(IsWindowVisible(rebuilt));
}

TEST_F(WindowLoaderTest, LoadingALoadedWindowRestoresItWithoutBuilding)
{
    ASSERT_TRUE(LoadWindow(kSecond));
    HWND window = ProgramWindowHandle(kSecondWindow);
    // Minimising and pumping until IsIconic holds gives the next load a window to restore.
    // Clearing the log shows that this load raises no event of its own.
    ShowWindow(window, SW_MINIMIZE);
    PumpMessages();
    ASSERT_TRUE(IsIconic(window));
    Events().Clear();

    EXPECT_TRUE(LoadWindow(kSecond));
    EXPECT_EQ(ProgramWindowHandle(kSecondWindow), window);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_TRUE(Events().lines.empty());   // no second created event
}

TEST_F(WindowLoaderTest, PageMoveKeepsAWindowAtEveryMoment)
{
    ASSERT_TRUE(LoadWindow(kFirst));
    HWND first = ProgramWindowHandle(kFirstWindow);
    // The move as a handler makes it: load the next window, then ask for the current one's end.
    onFirstUnitClick = [] {
        LoadWindow(kSecond);
        DestroyWindowUnit(kFirst);
    };
    // The click queues event 0 of kEventUnit. The pump runs the handler, which loads the second
    // window before asking the first to end, and the same pump then takes the posted destroy
    // request.
    PostClick(kFirstWindow, kEventUnit);
    PumpMessages();

    EXPECT_FALSE(IsWindow(first));
    EXPECT_NE(ProgramWindowHandle(kSecondWindow), nullptr);
    // Every unit of the first window ended while the second window existed.
    for (int32_t unit : {kEventUnit, kHiddenUnit, kShapelessUnit, kSilentUnit, kPlainUnit})
        EXPECT_TRUE(Events().Has("destroyed 1." + std::to_string(unit) + " others 1")) << unit;
}

// The load fails at kBrokenUnit. kBeforeBrokenUnit was made before it and is ended ("ended 3.31"),
// and no handle is kept for window 3.
TEST_F(WindowLoaderTest, AFailedUnitFailsTheLoadAndEndsTheUnitsAlreadyMade)
{
    EXPECT_FALSE(LoadWindow(kBroken));
    EXPECT_EQ(ProgramWindowHandle(kBrokenWindow), nullptr);
    EXPECT_TRUE(Events().Has("ended 3.31"));
    EXPECT_FALSE(LoadWindow({99, 990}));   // no such description
}

TEST_F(WindowLoaderTest, ModalLoadReturnsWhenTheWindowHasEndedWithTheOthersDisabledMeanwhile)
{
    ASSERT_TRUE(LoadWindow(kFirst));
    HWND first = ProgramWindowHandle(kFirstWindow);
    // These are static locals because the captureless lambdas stored in the function-pointer hooks
    // can reach only static storage; the value is reset before each run.
    static bool firstEnabledDuringModal;
    firstEnabledDuringModal = true;
    // The created handler of the second window posts the click. The click's handler reads the
    // first window's state during the modal loop and then ends the second window, and that end
    // lets the modal load return.
    onSecondWindowCreated = [] { PostClick(kSecondWindow, kMoveUnit); };
    onMoveUnitClick = [] {
        firstEnabledDuringModal = IsWindowEnabled(ProgramWindowHandle(kFirstWindow));
        DestroyWindowUnit(kSecond);
    };

    // A third argument of true makes the load modal: it returns only after the second window has
    // ended. By then the window's handle is gone and the first window is enabled again.
    EXPECT_TRUE(LoadWindow(kSecond, nullptr, true));
    EXPECT_EQ(ProgramWindowHandle(kSecondWindow), nullptr);
    EXPECT_FALSE(firstEnabledDuringModal);
    EXPECT_TRUE(IsWindowEnabled(first));
}

}  // namespace
