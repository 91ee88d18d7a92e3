/*
 * Builds the program the runtime tests run: a core library with one command that echoes its
 * argument records, and a units library whose unit objects are TestUnit child windows. It also
 * defines three window descriptions whose event bindings log to Events and then call the on… hooks
 * that tests set. The units library's notify routine stores the runtime's callback in g_runtime,
 * through which units raise events, report their end and get blocks. The helpers below drive the
 * runtime from outside by posting clicks, pumping messages and answering the error box from a
 * watcher thread. RuntimeTest starts the runtime once per process and clears the logs and program
 * windows around each test.
 */
#include "test_program.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "mfc/cwnd.h"
#include "runtime/runtime_host.h"
#include "support/test_time.h"

namespace test_program {

// Hooks that tests set; each handler calls its hook after logging, and TearDown resets all four to
// null.
void (*onFirstWindowCreated)() = nullptr;
void (*onSecondWindowCreated)() = nullptr;
void (*onFirstUnitClick)() = nullptr;
void (*onMoveUnitClick)() = nullptr;

namespace {

// Null until the units library is notified with kNotifyRuntimeCallback; any request before that
// would call through null.
RuntimeNotifyRoutine g_runtime = nullptr;

// Every value is passed as long long to match %lld, and unused ones stay 0; output longer than 127
// characters is cut.
std::string Format(const char* format, long long a = 0, long long b = 0, long long c = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

void* RuntimeBlock(const void* bytes, size_t size)
{
    // Read properties hand their text and byte sets back in blocks from the runtime's allocation
    // request.
    void* block = reinterpret_cast<void*>(g_runtime(kRequestAllocate, size, 0));
    std::memcpy(block, bytes, size);
    return block;
}

// A unit of the test library: a child window that keeps its properties as given.
class TestUnit : public CWnd {
public:
    TestUnit(int32_t windowId, int32_t unitId) : m_windowId(windowId), m_unitId(unitId) {}

    std::map<int32_t, int64_t> integers;
    std::map<int32_t, std::string> texts;   // texts and byte sets (count header included)

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A click carries the event number in wParam and its argument in lParam. The event gets
        // two arguments, the argument and the argument plus one, so 5 gives 5 and 6.
        if (message == kClickMessage) {
            EventRecord event = {};
            event.windowId = m_windowId;
            event.unitId = m_unitId;
            event.eventNumber = static_cast<int32_t>(wParam);
            event.argumentCount = 2;
            event.arguments[0] = static_cast<RuntimeWord>(lParam);
            event.arguments[1] = static_cast<RuntimeWord>(lParam + 1);
            g_runtime(kRequestRaiseEvent, reinterpret_cast<RuntimeWord>(&event), 0);
            return 0;
        }
        if (message == WM_DESTROY) {
            // Counts the live program windows other than this unit's parent, so a test can tell
            // whether a window remained when this one went.
            int others = 0;
            for (int32_t id : {kFirstWindow, kSecondWindow, kBrokenWindow}) {
                HWND window = ProgramWindowHandle(id);
                if (window && window != GetParent(m_hWnd) && IsWindow(window))
                    ++others;
            }
            Events().Add(Format("destroyed %lld.%lld others %lld", m_windowId, m_unitId, others));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    void PostNcDestroy() override
    {
        // The end is reported before the delete, so the runtime no longer holds the object by the
        // time it is freed.
        g_runtime(kRequestUnitEnded, static_cast<RuntimeWord>(m_windowId), static_cast<RuntimeWord>(m_unitId));
        Events().Add(Format("ended %lld.%lld", m_windowId, m_unitId));
        delete this;
    }

private:
    int32_t m_windowId;
    int32_t m_unitId;
};

CWnd* CreateTestUnit(const void* propertyData, int32_t propertyDataLength, uint32_t style, void* parentWindow,
                     uint32_t, RuntimeWord, int32_t left, int32_t top, int32_t width, int32_t height,
                     int32_t windowId, int32_t unitId, RuntimeWord, RuntimeWord)
{
    const auto* inits = static_cast<const PropertyInit*>(propertyData);
    // Any kFailCreation entry makes creation fail before an object is built.
    int32_t count = propertyDataLength / static_cast<int32_t>(sizeof(PropertyInit));
    for (int32_t i = 0; i < count; ++i)
        if (inits[i].number == kFailCreation)
            return nullptr;

    auto* unit = new TestUnit(windowId, unitId);
    for (int32_t i = 0; i < count; ++i) {
        if (inits[i].typeCode == kTypeText)
            unit->texts[inits[i].number] = static_cast<const char*>(inits[i].data);
        else
            unit->integers[inits[i].number] = inits[i].integer;
    }
    const char* className = CWnd::RegisterWndClass(0);
    if (!unit->CreateEx(0, className, "", style | WS_CHILD | WS_CLIPSIBLINGS, left, top, width, height,
                        static_cast<HWND>(parentWindow), 0))
        return nullptr;
    return unit;
}

int32_t WriteTestProperty(CWnd* object, int32_t index, ArgumentRecord* value, RuntimeWord* feedback)
{
    auto* unit = static_cast<TestUnit*>(object);
    Writes().push_back({index, *value});
    if (value->typeCode == kTypeText) {
        unit->texts[index] = reinterpret_cast<const char*>(value->valueLow);
    } else if (value->typeCode == kTypeByteSet) {
        const void* byteSet = reinterpret_cast<const void*>(value->valueLow);
        // A byte set is stored with its header, so the stored length is the header size plus
        // ByteSetSize.
        unit->texts[index].assign(static_cast<const char*>(byteSet), sizeof(ByteSetHeader) + ByteSetSize(byteSet));
    } else {
        // Joins the two 32-bit words into one 64-bit value: high 1 and low 2 give 0x100000002.
        unit->integers[index] = static_cast<int64_t>((static_cast<uint64_t>(value->valueHigh) << 32) |
                                                     static_cast<uint32_t>(value->valueLow));
    }
    return 1;
}

int32_t ReadTestProperty(CWnd* object, int32_t index, ArgumentRecord* value)
{
    auto* unit = static_cast<TestUnit*>(object);
    switch (index) {
    case kIntegerProperty:
    case kLogicalProperty:
        value->typeCode = index == kIntegerProperty ? kTypeInteger : kTypeLogical;
        // Only the low word is filled; a stored value above 32 bits is truncated.
        value->valueLow = static_cast<RuntimeWord>(unit->integers[index]);
        return 1;
    case kTextProperty: {
        const std::string& text = unit->texts[index];
        value->typeCode = kTypeText;
        // Text is returned with its terminator; byte sets are returned exactly as stored, header
        // included.
        value->valueLow = reinterpret_cast<RuntimeWord>(RuntimeBlock(text.c_str(), text.size() + 1));
        return 1;
    }
    case kByteSetProperty: {
        const std::string& bytes = unit->texts[index];
        value->typeCode = kTypeByteSet;
        value->valueLow = reinterpret_cast<RuntimeWord>(RuntimeBlock(bytes.data(), bytes.size()));
        return 1;
    }
    default:
        // Other property numbers have no reader, and 0 tells the runtime so.
        return 0;
    }
}

void* TestUnitInterface(int32_t number)
{
    switch (number) {
    case kUnitCreate: return reinterpret_cast<void*>(&CreateTestUnit);
    case kUnitWriteProperty: return reinterpret_cast<void*>(&WriteTestProperty);
    case kUnitReadProperty: return reinterpret_cast<void*>(&ReadTestProperty);
    default: return nullptr;
    }
}

void* PlainUnitInterface(int32_t number)
{
    // PlainUnit can only be created; every other interface number yields null.
    return number == kUnitCreate ? reinterpret_cast<void*>(&CreateTestUnit) : nullptr;
}

// SilentUnit alone lacks kUnitStateWindowUnit, and the request tests expect its bound click never
// to run. kTestUnitLibrary gives the count of this list as 4.
const UnitTypeRecord kUnitTypes[] = {
    {"测试组件", "TestUnit", nullptr, 0, nullptr, kUnitStateWindowUnit, 0, 0, nullptr, 0, nullptr, TestUnitInterface,
     0, nullptr},
    {"无形组件", "ShapelessUnit", nullptr, 0, nullptr, kUnitStateWindowUnit | kUnitStateNoShape, 0, 0, nullptr, 0,
     nullptr, TestUnitInterface, 0, nullptr},
    {"静默组件", "SilentUnit", nullptr, 0, nullptr, 0, 0, 0, nullptr, 0, nullptr, TestUnitInterface, 0, nullptr},
    {"简单组件", "PlainUnit", nullptr, 0, nullptr, kUnitStateWindowUnit, 0, 0, nullptr, 0, nullptr,
     PlainUnitInterface, 0, nullptr},
};

int32_t OnCoreNotify(int32_t code, RuntimeWord first, RuntimeWord)
{
    Events().Add(Format("core notify %lld", code));
    return 0;
}

int32_t OnUnitsNotify(int32_t code, RuntimeWord first, RuntimeWord)
{
    Events().Add(Format("units notify %lld", code));
    if (code == kNotifyRuntimeCallback)
        g_runtime = reinterpret_cast<RuntimeNotifyRoutine>(first);
    if (code == kNotifyProgramEnd)
        std::fprintf(stderr, "[program end notified]");
    return 0;
}

// Command 0 of the stand-in core library: reports what it was given.
void EchoCommand(ArgumentRecord* result, int32_t argumentCount, ArgumentRecord* arguments)
{
    for (int32_t i = 0; i < argumentCount; ++i)
        Events().Add(Format("argument %lld %lld type %llx", static_cast<long long>(arguments[i].valueLow),
                            arguments[i].valueHigh, arguments[i].typeCode));
    result->valueLow = static_cast<RuntimeWord>(argumentCount);
    result->typeCode = kTypeInteger;
}
const CommandRoutine kCoreCommands[] = {EchoCommand};

const LibraryInfoRecord kTestCoreLibrary = {
    20000101, "TestCore", 1, 0, 0, 3, 0, 3, 0, "测试核心库", 1, {}, 0, nullptr, 0, nullptr, 1, nullptr,
    kCoreCommands, nullptr, nullptr, OnCoreNotify, {},
};
const LibraryInfoRecord kTestUnitLibrary = {
    20000101, "TestUnits", 1, 0, 0, 3, 0, 3, 0, "测试组件库", 1, {}, 4, kUnitTypes, 0, nullptr, 0, nullptr,
    nullptr, nullptr, nullptr, OnUnitsNotify, {},
};

// Handlers.
void FirstWindowCreated()
{
    // Records whether the window is visible and its event unit already exists at the moment its
    // created event runs.
    Events().Add(Format("created 1 visible %lld unit object %lld", IsWindowVisible(ProgramWindowHandle(kFirstWindow)),
                        UnitObject(kFirstWindow, kEventUnit) != nullptr));
    if (onFirstWindowCreated)
        onFirstWindowCreated();
}
void SecondWindowCreated()
{
    Events().Add("created 2");
    if (onSecondWindowCreated)
        onSecondWindowCreated();
}
void Click()
{
    Events().Add("click");
    if (onFirstUnitClick)
        onFirstUnitClick();
}
void MoveUnitClick()
{
    Events().Add("move click");
    if (onMoveUnitClick)
        onMoveUnitClick();
}
void OneArgument(int32_t a) { Events().Add(Format("one %lld", a)); }
void TwoArguments(int32_t a, int32_t b) { Events().Add(Format("two %lld %lld", a, b)); }
int32_t WithResult(int32_t a)
{
    Events().Add(Format("result %lld", a));
    return a * 2;
}
void SilentClick() { Events().Add("silent click"); }

constexpr uint32_t kTestUnit = UnitTypeCode(kTestLibraryPosition, kTestUnitType);

const PropertyInit kEventUnitProperties[] = {
    {kIntegerProperty, kTypeInteger, 7, nullptr},
    {kTextProperty, kTypeText, 0, "初始"},
};
// Binding numbers are the event numbers a raised record carries; event 4 has no binding, so
// raising it runs nothing.
const EventBinding kEventUnitEvents[] = {{0, Click}, {1, OneArgument}, {2, TwoArguments}, {3, WithResult}};
const EventBinding kSilentUnitEvents[] = {{0, SilentClick}};
const EventBinding kFirstWindowEvents[] = {{0, FirstWindowCreated}};
const UnitDescription kFirstWindowUnits[] = {
    {"测试组件1", kTestUnit, kEventUnit, 10, 10, 50, 20, true, kEventUnitProperties, 2, kEventUnitEvents, 4},
    {"测试组件2", kTestUnit, kHiddenUnit, 10, 40, 50, 20, false, nullptr, 0, nullptr, 0},
    {"无形组件1", UnitTypeCode(kTestLibraryPosition, kShapelessUnitType), kShapelessUnit, 10, 70, 26, 26, true,
     nullptr, 0, nullptr, 0},
    {"静默组件1", UnitTypeCode(kTestLibraryPosition, kSilentUnitType), kSilentUnit, 10, 100, 20, 20, true, nullptr,
     0, kSilentUnitEvents, 1},
    {"简单组件1", UnitTypeCode(kTestLibraryPosition, kPlainUnitType), kPlainUnit, 10, 130, 20, 20, true, nullptr,
     0, nullptr, 0},
};
const WindowDescription kFirstWindowDescription = {
    "FirstWindow", kFirstWindow, kFirstWindowUnit, "第一个窗口", 636, 387, 0, kFirstWindowUnits, 5,
    kFirstWindowEvents, 1,
};

const EventBinding kMoveUnitEvents[] = {{0, MoveUnitClick}};
const EventBinding kSecondWindowEvents[] = {{0, SecondWindowCreated}};
const UnitDescription kSecondWindowUnits[] = {
    {"测试组件1", kTestUnit, kMoveUnit, 5, 5, 40, 20, true, nullptr, 0, kMoveUnitEvents, 1},
};
const WindowDescription kSecondWindowDescription = {
    "SecondWindow", kSecondWindow, kSecondWindowUnit, "第二个窗口", 400, 300, 0, kSecondWindowUnits, 1,
    kSecondWindowEvents, 1,
};

const PropertyInit kBrokenUnitProperties[] = {{kFailCreation, kTypeInteger, 1, nullptr}};
// kBeforeBrokenUnit comes before the unit whose creation fails, so a load of this window gets
// partway before failing.
const UnitDescription kBrokenWindowUnits[] = {
    {"测试组件1", kTestUnit, kBeforeBrokenUnit, 0, 0, 10, 10, true, nullptr, 0, nullptr, 0},
    {"测试组件2", kTestUnit, kBrokenUnit, 0, 20, 10, 10, true, kBrokenUnitProperties, 1, nullptr, 0},
};
const WindowDescription kBrokenWindowDescription = {
    "BrokenWindow", kBrokenWindow, kBrokenWindowUnit, "坏窗口", 200, 100, 0, kBrokenWindowUnits, 2, nullptr, 0,
};

const WindowDescription* const kWindows[] = {&kFirstWindowDescription, &kSecondWindowDescription,
                                             &kBrokenWindowDescription};
const LibraryInfoRecord* const kLibraries[] = {&kTestCoreLibrary, &kTestUnitLibrary};
const ProgramDefinition kDefinition = {kWindows, 3, kLibraries, 2, nullptr};

}  // namespace

bool Log::Has(const std::string& line) const
{
    for (const std::string& entry : lines)
        if (entry == line)
            return true;
    return false;
}

Log& Events()
{
    static Log log;
    return log;
}

std::vector<RecordedWrite>& Writes()
{
    static std::vector<RecordedWrite> writes;
    return writes;
}

const ProgramDefinition& Definition()
{
    return kDefinition;
}

RuntimeNotifyRoutine RuntimeCallback()
{
    return g_runtime;
}

CWnd* UnitObject(int32_t windowId, int32_t unitId)
{
    // The runtime treats an unknown or unloaded window or unit as fatal, so this never returns
    // null for a missing unit.
    return reinterpret_cast<CWnd*>(
        g_runtime(kRequestUnitObject, static_cast<RuntimeWord>(windowId), static_cast<RuntimeWord>(unitId)));
}

void PumpMessages()
{
    MSG message;
    // Drains only what is already queued and returns as soon as the queue is empty, without
    // waiting.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace test_program

namespace test_program {

void PostClick(int32_t windowId, int32_t unitId, int32_t eventNumber, int32_t argument)
{
    // Posted rather than sent, so the click is handled only by a running message loop or
    // PumpMessages.
    PostMessageA(UnitObject(windowId, unitId)->GetSafeHwnd(), kClickMessage, static_cast<WPARAM>(eventNumber),
                 static_cast<LPARAM>(argument));
}

namespace {

HWND FindErrorBox(DWORD timeoutMs)
{
    // Polls every 50 ms until timeoutMs. Only a dialog-class window with this title that belongs
    // to the current process counts, so boxes from other processes are ignored.
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        HWND box = FindWindowA("#32770", "错误");
        DWORD process = 0;
        if (box && GetWindowThreadProcessId(box, &process) && process == GetCurrentProcessId())
            return box;
        Sleep(50);
    }
    return nullptr;
}

struct BoxContents {
    std::string text;
    bool errorIcon = false;
};

BOOL CALLBACK ReadBoxChild(HWND child, LPARAM context)
{
    auto* contents = reinterpret_cast<BoxContents*>(context);
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0)
        return TRUE;
    HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    // Compared with the shared system error icon, which LoadIconA returns without creating a new
    // one.
    if (icon && icon == LoadIconA(nullptr, IDI_ERROR))
        contents->errorIcon = true;
    char text[512] = {};
    GetWindowTextA(child, text, sizeof text);
    // Later non-empty Static texts overwrite earlier ones.
    if (text[0])
        contents->text = text;
    return TRUE;
}

struct ErrorBoxWatch {
    bool anyMessage;
    std::string expectedMessage;
    DWORD holdMilliseconds;
};

DWORD WINAPI WatchForErrorBox(void* context)
{
    // AnswerErrorBox allocated the watch for this thread alone, so it is copied and freed at once.
    const ErrorBoxWatch watch = *static_cast<const ErrorBoxWatch*>(context);
    delete static_cast<const ErrorBoxWatch*>(context);
    HWND box = FindErrorBox(test_time::Patience());
    if (!box) {
        std::fprintf(stderr, "[error box missing]");
        return 0;
    }
    BoxContents contents;
    EnumChildWindows(box, ReadBoxChild, reinterpret_cast<LPARAM>(&contents));
    const std::string prefix = "运行时出错!";
    const std::string label = "错误信息：";
    const std::string& text = contents.text;
    // rfind finds the last label, so a message that itself contains the label still splits
    // correctly. With anyMessage, any non-empty text after the label passes.
    const size_t labelAt = text.rfind(label);
    const bool textOk = text.compare(0, prefix.size(), prefix) == 0 && labelAt != std::string::npos &&
                        (watch.anyMessage ? text.size() > labelAt + label.size()
                                          : text.substr(labelAt + label.size()) == watch.expectedMessage);
    if (textOk && contents.errorIcon)
        std::fprintf(stderr, "[error box ok]");
    else
        std::fprintf(stderr, "[error box wrong] icon %d text %s", contents.errorIcon, text.c_str());
    // Checks in 50 ms steps that the box stays open and visible for the whole hold before
    // answering it.
    if (watch.holdMilliseconds) {
        bool stayed = true;
        for (DWORD waited = 0; waited < watch.holdMilliseconds && stayed; waited += 50) {
            Sleep(50);
            stayed = IsWindow(box) && IsWindowVisible(box);
        }
        std::fprintf(stderr, stayed ? "[error box stayed]" : "[error box vanished]");
    }
    // Answering OK lets FatalRuntimeError go on and end the process.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
}

}  // namespace

void AnswerErrorBox(const char* message, DWORD holdMilliseconds)
{
    // A null message means that any message text is accepted.
    auto* watch = new ErrorBoxWatch{message == nullptr, message ? message : "", holdMilliseconds};
    HANDLE thread = CreateThread(nullptr, 0, WatchForErrorBox, watch, 0, nullptr);
    // Only the handle is closed; the thread keeps running on its own.
    CloseHandle(thread);
}

void RuntimeTest::SetUpTestSuite()
{
    // The flag limits startup to once per process, however many suites derive from RuntimeTest.
    static bool started = false;
    if (!started) {
        SetRuntimeProgram(Definition());
        RuntimeStartup();
        started = true;
    }
}

void RuntimeTest::SetUp()
{
    Events().Clear();
    Writes().clear();
}

void RuntimeTest::TearDown()
{
    onFirstWindowCreated = onSecondWindowCreated = onFirstUnitClick = onMoveUnitClick = nullptr;
    // Destroys every program window that is left, then pumps so the units' end reports are handled
    // before the next test.
    for (int32_t id : {kFirstWindow, kSecondWindow, kBrokenWindow})
        if (HWND window = ProgramWindowHandle(id))
            DestroyWindow(window);
    PumpMessages();
}

}  // namespace test_program
