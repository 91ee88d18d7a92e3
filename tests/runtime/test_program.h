// A small program for the runtime's tests: two support libraries of its own (a stand-in core
// library and a library with trivial unit types), four window descriptions and their handlers.
// Nothing of the kit or the wizard.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/window_description.h"

namespace test_program {

// Window ids and unit ids.
enum : int32_t {
    kFirstWindow = 1, kFirstWindowUnit = 100,
    kEventUnit = 11,       // visible; events 0..3 bound with every handler shape
    kHiddenUnit = 12,      // described hidden
    kShapelessUnit = 13,   // described visible, its type has no shape
    kSilentUnit = 14,      // a type that raises no events, with a binding all the same
    kPlainUnit = 15,       // a type without property interfaces
    kSecondWindow = 2, kSecondWindowUnit = 200, kMoveUnit = 21,
    kBrokenWindow = 3, kBrokenWindowUnit = 300, kBeforeBrokenUnit = 31, kBrokenUnit = 32,
};

// Unit types of the test library (library position 2).
enum : uint32_t { kTestUnitType = 1, kShapelessUnitType = 2, kSilentUnitType = 3, kPlainUnitType = 4 };
constexpr uint32_t kTestLibraryPosition = 2;

// Property numbers the test unit stores.
enum : int32_t { kIntegerProperty = 8, kLogicalProperty = 9, kTextProperty = 10, kByteSetProperty = 11 };
// A property value in a unit's description that makes its creation fail.
constexpr int32_t kFailCreation = 99;

// Messages posted to a test unit's window: "click" raises event wParam with arguments
// (lParam, lParam + 1).
constexpr UINT kClickMessage = WM_APP + 1;

// What the test units and handlers saw, in order.
struct Log {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
    bool Has(const std::string& line) const;
    void Clear() { lines.clear(); }
};
Log& Events();

// A write the test unit received through its property writer.
struct RecordedWrite {
    int32_t index;
    ArgumentRecord value;
};
std::vector<RecordedWrite>& Writes();

const ProgramDefinition& Definition();
// The runtime's notify routine as the test library received it with notify code 1.
RuntimeNotifyRoutine RuntimeCallback();
// Asks the runtime for a unit's object (request 2007).
CWnd* UnitObject(int32_t windowId, int32_t unitId);
// Dispatches every queued message of this thread.
void PumpMessages();

// What the handlers do besides logging: set by a test to act inside the handler.
extern void (*onFirstWindowCreated)();
extern void (*onSecondWindowCreated)();
extern void (*onFirstUnitClick)();   // event 0 of kEventUnit
extern void (*onMoveUnitClick)();    // event 0 of kMoveUnit

// Posts a "click" (event `eventNumber`, arguments `argument`, `argument` + 1) to a unit's window.
void PostClick(int32_t windowId, int32_t unitId, int32_t eventNumber = 0, int32_t argument = 0);

// Starts a thread that waits for the runtime's error box, writes "[error box ok]" to stderr when
// it is titled "错误", shows the error icon and its text begins "运行时出错!" and ends with
// "错误信息：" + `message` (any message when it is null; else "[error box wrong]" and the text), then
// presses its OK button.
// With `holdMilliseconds`, it first leaves the box alone that long and then writes
// "[error box stayed]" when it is still shown (else "[error box vanished]").
void AnswerErrorBox(const char* message, DWORD holdMilliseconds = 0);

// Tests that run against the test program in this process: the runtime is started once, and every
// window still loaded after a test is destroyed.
class RuntimeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
};

}  // namespace test_program
