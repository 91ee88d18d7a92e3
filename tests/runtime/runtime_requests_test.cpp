/*
 * Exercises the requests the runtime answers through the callback it hands the libraries: raising
 * events, looking up unit objects, allocating and freeing blocks, and calling library commands.
 * All tests share the one runtime that RuntimeTest starts for the process. Each misuse runs in a
 * death-test child, where a watcher thread answers the error box and the exit code must be -1, not
 * the 7 of the registered exit callback.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "mfc/cwnd.h"
#include "runtime/runtime.h"
#include "runtime/runtime_host.h"
#include "test_program.h"

using namespace test_program;

namespace {

constexpr UnitRef kFirst = {kFirstWindow, kFirstWindowUnit};
constexpr UnitRef kSecond = {kSecondWindow, kSecondWindowUnit};

RuntimeWord Raise(EventRecord& event)
{
    // The record is passed by address, and the runtime writes hasResult and result back into it.
    return RuntimeCallback()(kRequestRaiseEvent, reinterpret_cast<RuntimeWord>(&event), 0);
}

using RuntimeRequestTest = RuntimeTest;

TEST_F(RuntimeRequestTest, EventReachesItsHandlerByShape)
{
    struct Case {
        // answer is 1 when a handler ran and 0 otherwise. Only WithResult sets hasResult, turning
        // argument 5 into result 10.
        int32_t unitId, eventNumber, argumentCount;
        RuntimeWord answer;
        int32_t hasResult;
        RuntimeWord result;
        const char* logged;   // null: no handler ran
    } cases[] = {
        {kEventUnit, 0, 0, 1, 0, 0, "click"},
        {kEventUnit, 1, 1, 1, 0, 0, "one 5"},
        {kEventUnit, 2, 2, 1, 0, 0, "two 5 -6"},
        {kEventUnit, 3, 1, 1, 1, 10, "result 5"},
        {kEventUnit, 4, 0, 0, 0, 0, nullptr},          // no handler bound to the number
        {kHiddenUnit, 0, 0, 0, 0, 0, nullptr},         // a unit without bindings
        {kSilentUnit, 0, 0, 0, 0, 0, nullptr},         // its type raises no events
        {kFirstWindowUnit, 1, 0, 0, 0, 0, nullptr},    // the window's own events: only 0 is bound
    };
    for (const Case& c : cases) {
        Events().Clear();
        EventRecord event = {};
        event.windowId = kFirstWindow;
        event.unitId = c.unitId;
        event.eventNumber = c.eventNumber;
        event.argumentCount = c.argumentCount;
        // Both arguments are set in every case; argumentCount decides how many reach the handler,
        // so "one 5" never sees -6.
        event.arguments[0] = 5;
        event.arguments[1] = static_cast<RuntimeWord>(-6);
        event.result = 0;
        SCOPED_TRACE(testing::Message() << "unit " << c.unitId << " event " << c.eventNumber);
        EXPECT_EQ(Raise(event), c.answer);
        EXPECT_EQ(event.hasResult, c.hasResult);
        // Both sides are narrowed to int32_t, so only the low 32 bits of the result are compared.
        EXPECT_EQ(static_cast<int32_t>(event.result), static_cast<int32_t>(c.result));
        if (c.logged)
            EXPECT_EQ(Events().lines, std::vector<std::string>{c.logged});
        else
            EXPECT_TRUE(Events().lines.empty());
    }
}

TEST_F(RuntimeRequestTest, WindowCreatedEventGoesToTheWindowsOwnBinding)
{
    EventRecord event = {};
    event.windowId = kSecondWindow;
    event.unitId = kSecondWindowUnit;
    // The zeroed record raises event 0 on the window's own unit id, which is bound to
    // SecondWindowCreated.
    EXPECT_EQ(Raise(event), 1u);
    EXPECT_EQ(Events().lines, std::vector<std::string>{"created 2"});
}

TEST_F(RuntimeRequestTest, UnitObjectIsHeldFromCreationUntilItReportsItsEnd)
{
    ASSERT_TRUE(LoadWindow(kSecond));
    CWnd* unit = UnitObject(kSecondWindow, kMoveUnit);
    ASSERT_NE(unit, nullptr);
    // A loaded unit is a child of the program window it belongs to.
    EXPECT_EQ(GetParent(unit->GetSafeHwnd()), ProgramWindowHandle(kSecondWindow));
}

TEST_F(RuntimeRequestTest, AllocationGivesABlockOfTheProcessHeapThatFreeBlockReleases)
{
    void* block = reinterpret_cast<void*>(RuntimeCallback()(kRequestAllocate, 24, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_GE(HeapSize(GetProcessHeap(), 0, block), 24u);
    FreeBlock(block);
    FreeBlock(block);       // released already: ignored
    FreeBlock(nullptr);
    FreeBlock("文字");      // a literal: ignored

    // CopyTextBlock returns a runtime block holding the text and its terminator; a null text gives
    // an empty one.
    char* copy = CopyTextBlock("安装信息：");
    EXPECT_STREQ(copy, "安装信息：");
    FreeBlock(copy);
    char* empty = CopyTextBlock(nullptr);
    EXPECT_STREQ(empty, "");
    FreeBlock(empty);
}

TEST_F(RuntimeRequestTest, LibraryCommandReceivesItsArgumentRecords)
{
    const char* path = "路径";
    // The expected log shows what each record carries. UnitArgument carries the window id 7 and
    // unit id 8 in the low and high words with type 30001. TextArgument carries the pointer itself
    // with type 80000004.
    ArgumentRecord arguments[] = {UnitArgument({7, 8}, 0x30001), TextArgument(path)};
    ArgumentRecord result = {};
    CallLibraryCommand(1, 0, &result, 2, arguments);
    // The result is EchoCommand's argument count, 2.
    EXPECT_EQ(result.valueLow, 2u);
    EXPECT_EQ(Events().lines, (std::vector<std::string>{
                                  "argument 7 8 type 30001",
                                  "argument " + std::to_string(reinterpret_cast<uintptr_t>(path)) + " 0 type 80000004",
                              }));
}

// Misuse of the runtime ends the process with its error box and exit code -1.
using RuntimeRequestDeathTest = RuntimeTest;

void ExitWithSeven()
{
    std::fprintf(stderr, "[exit callback ran]");
    ExitProcess(7);
}

TEST_F(RuntimeRequestDeathTest, MisuseIsFatalWithItsMessage)
{
    struct Case {
        const char* name;
        void (*misuse)();
        const char* message;
    } cases[] = {
        {"unit object of a destroyed window",
         [] {
             LoadWindow(kSecond);
             DestroyWindowUnit(kSecond);
             // Pumping lets the destroy request complete and the unit report its end before the
             // lookup.
             PumpMessages();
             UnitObject(kSecondWindow, kMoveUnit);
         },
         "指定窗口或窗口组件不存在或尚未载入"},
        {"unit object of a window never loaded", [] { UnitObject(kFirstWindow, kEventUnit); },
         "指定窗口或窗口组件不存在或尚未载入"},
        {"unit object of a unit the window lacks",
         [] {
             LoadWindow(kSecond);
             UnitObject(kSecondWindow, kEventUnit);
         },
         "指定窗口或窗口组件不存在或尚未载入"},
        {"event of an unknown window",
         [] {
             EventRecord event = {};
             event.windowId = 99;
             Raise(event);
         },
         "未找到引发事件的窗口"},
        {"event of an unknown unit",
         [] {
             EventRecord event = {};
             event.windowId = kFirstWindow;
             event.unitId = 99;
             Raise(event);
         },
         "未找到引发事件的窗口组件"},
        {"allocation that fails",
         [] { RuntimeCallback()(kRequestAllocate, static_cast<RuntimeWord>(-16), 0); },
         "分配 -16 字节内存失败!"},
        {"start window that cannot be built", [] { LoadStartWindow({kBrokenWindow, kBrokenWindowUnit}); },
         "载入启动窗口失败"},
        {"start window without a description", [] { LoadStartWindow({99, 990}); }, "载入启动窗口失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                RegisterExitCallback(ExitWithSeven);
                AnswerErrorBox(c.message);
                c.misuse();
            },
            testing::ExitedWithCode(-1), "\\[error box ok\\]");
    }
}

}  // namespace
