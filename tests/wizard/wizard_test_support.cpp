/*
 * Runs the wizard inside the test process and records what it does. The skin kit's unit types are
 * swapped for copies whose property-write entry logs each write before passing it on.
 * GetProcAddress is hooked so that a lookup of ShellExecuteA from shell32 returns a recorder, and
 * skinned message boxes are answered by a thread timer that fires inside the box's own modal loop.
 * Tests post mouse messages to windows, then dispatch messages with PumpUntil until a condition
 * holds. SetUpTestSuite must run before any test: it installs the observed program, the hook and
 * frame recording ahead of RuntimeStartup, then starts a watchdog for unexpected prompts. The
 * write and ShellExecute records are globals shared by all tests; TearDown does not clear them.
 */
#include "wizard_test_support.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "designed_windows.h"
#include "support/import_hook.h"
#include "kit/kit_unit.h"
#include "kit/skin_kit.h"
#include "runtime/runtime_host.h"
#include "runtime/window_description.h"
#include "support/test_time.h"

namespace wizard_test {
namespace {

// The windows that EndWindowsBut ends and waits for; a wizard window left out of this list would
// outlive TearDown.
constexpr int32_t kWizardWindowIds[] = {StartWindow::kId, LicenceWindow::kId, FolderWindow::kId,
                                        ProgressWindow::kId, FinishWindow::kId};

// ---- Property writes, seen where the runtime hands them to a unit of the kit

std::vector<UnitWrite> g_writes;

// Takes the place of the write entry of kit unit type Type. A write is logged only when the object
// is a KitUnit and a value is given; every call is then passed to the type's own entry. That entry
// is looked up in kSkinKitLibrary, not in the patched copy, so this function never finds itself.
template <size_t Type>
int32_t RecordingWrite(CWnd* object, int32_t property, ArgumentRecord* value, RuntimeWord* feedback)
{
    auto original = reinterpret_cast<WritePropertyRoutine>(
        kSkinKitLibrary.unitTypes[Type].getInterface(kUnitWriteProperty));
    if (auto* unit = dynamic_cast<kit::KitUnit*>(object); unit && value) {
        UnitWrite write{{unit->WindowId(), unit->UnitId()}, property, value->typeCode == kTypeText, {}, 0,
                        GetTickCount()};
        // A text's pointer is held in valueLow, and a null pointer is logged as empty. Any other
        // value joins valueHigh and valueLow, with the low half widened unsigned: high 0 and low
        // -1 give 4294967295.
        if (write.isText)
            write.text = value->valueLow ? reinterpret_cast<const char*>(value->valueLow) : "";
        else
            write.value = static_cast<int64_t>((static_cast<uint64_t>(value->valueHigh) << 32) |
                                               static_cast<uint32_t>(value->valueLow));
        g_writes.push_back(write);
    }
    return original(object, property, value, feedback);
}

// Only the write-property number is redirected; every other number is answered by the kit's own
// type.
template <size_t Type>
void* ObservedInterface(int32_t number)
{
    if (number == kUnitWriteProperty)
        return reinterpret_cast<void*>(&RecordingWrite<Type>);
    return kSkinKitLibrary.unitTypes[Type].getInterface(number);
}

constexpr size_t kKitTypeCount = 7;

// Each template instance is bound to one type index, which a plain function pointer could not
// carry. The fold points each copied record at its own instance.
template <size_t... Types>
std::array<UnitTypeRecord, kKitTypeCount> ObservedTypes(std::index_sequence<Types...>)
{
    std::array<UnitTypeRecord, kKitTypeCount> types = {kSkinKitLibrary.unitTypes[Types]...};
    ((types[Types].getInterface = &ObservedInterface<Types>), ...);
    return types;
}

// The wizard as the runtime runs it, with the kit's unit types seen through RecordingWrite.
const ProgramDefinition& ObservedWizard()
{
    // Built once. The check fails the test when the kit's type count differs from kKitTypeCount,
    // because the copies cover exactly that many types.
    static const std::array<UnitTypeRecord, kKitTypeCount> types = [] {
        EXPECT_EQ(kSkinKitLibrary.unitTypeCount, static_cast<int32_t>(kKitTypeCount));
        return ObservedTypes(std::make_index_sequence<kKitTypeCount>());
    }();
    static const LibraryInfoRecord kit = [] {
        LibraryInfoRecord record = kSkinKitLibrary;
        record.unitTypes = types.data();
        return record;
    }();
    static std::vector<const LibraryInfoRecord*> libraries(WizardProgram.libraries,
                                                           WizardProgram.libraries + WizardProgram.libraryCount);
    // Runs on every call, but after the first call no entry points at kSkinKitLibrary, so it
    // changes nothing.
    std::replace(libraries.begin(), libraries.end(), &kSkinKitLibrary, &kit);
    // Differs from WizardProgram only in its library list, which holds the patched kit record.
    static const ProgramDefinition program = {WizardProgram.windows, WizardProgram.windowCount, libraries.data(),
                                              WizardProgram.libraryCount, WizardProgram.start};
    return program;
}

// ---- The shell, bound by name at run time: GetProcAddress hands out a recorder for ShellExecuteA

std::vector<ShellExecuteCall> g_shellExecuteCalls;
ImportHook* g_bindHook = nullptr;

std::string TextOrEmpty(const char* text)
{
    return text ? text : "";
}

HINSTANCE WINAPI WitnessShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                     INT show)
{
    g_shellExecuteCalls.push_back({owner, TextOrEmpty(verb), TextOrEmpty(file), TextOrEmpty(parameters),
                                   TextOrEmpty(directory), parameters == nullptr, directory == nullptr, show});
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));   // above 32: success
}

// Calls the real GetProcAddress first. Only a found ShellExecuteA from a module whose lowercased
// file name contains shell32.dll is replaced.
FARPROC WINAPI WitnessBind(HMODULE module, LPCSTR name)
{
    FARPROC found = g_bindHook->Original<decltype(&GetProcAddress)>()(module, name);
    char moduleName[MAX_PATH] = {};
    // The HIWORD test comes before strcmp because a name whose high word is zero is an ordinal,
    // not a string.
    if (found && HIWORD(reinterpret_cast<ULONG_PTR>(name)) && std::strcmp(name, "ShellExecuteA") == 0 &&
        GetModuleFileNameA(module, moduleName, sizeof moduleName) &&
        std::strstr(CharLowerA(moduleName), "shell32.dll"))
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&WitnessShellExecute));
    return found;
}

// ---- The message box driver

struct BoxDriver {
    // The title to wait for; null matches any title, because FindWindowA treats a null name that
    // way.
    const char* title = nullptr;
    BoxAnswer answer{};
    // Set by AnswerNextBox and cleared once the box is found. answered becomes true only after a
    // click or close has been posted.
    bool armed = false;
    bool answered = false;
    UINT_PTR timer = 0;
};
BoxDriver g_driver;
ShownBox g_lastBox;

ShownBox LookAtBox(HWND box)
{
    ShownBox shown;
    char text[512] = {};
    GetWindowTextA(box, text, sizeof text);
    shown.title = text;
    RECT place = {};
    GetWindowRect(box, &place);
    shown.size = {place.right - place.left, place.bottom - place.top};
    std::vector<std::pair<LONG, std::string>> captions;
    // Buttons are found in z-order. Sorting the (left edge, caption) pairs puts the captions in
    // left-to-right order.
    for (HWND button = FindWindowExA(box, nullptr, "SkinKitBoxButton", nullptr); button;
         button = FindWindowExA(box, button, "SkinKitBoxButton", nullptr)) {
        RECT buttonPlace = {};
        GetWindowRect(button, &buttonPlace);
        GetWindowTextA(button, text, sizeof text);
        captions.emplace_back(buttonPlace.left, text);
    }
    std::sort(captions.begin(), captions.end());
    for (const auto& caption : captions)
        shown.captions.push_back(caption.second);
    shown.bigIcon = reinterpret_cast<HICON>(SendMessageA(box, WM_GETICON, ICON_BIG, 0));
    shown.smallIcon = reinterpret_cast<HICON>(SendMessageA(box, WM_GETICON, ICON_SMALL, 0));
    if (shown.bigIcon)
        shown.iconPixels = IconPixels(shown.bigIcon);
    const PresentedFrame frame = LastPresented(box);
    shown.textsDrawn = frame.texts;
    // The surface is kept only when the last frame has the window's size, so a frame from an
    // earlier layout is not taken for this box.
    if (frame.size.cx == shown.size.cx && frame.size.cy == shown.size.cy)
        shown.surface = frame.pixels;
    return shown;
}

// Runs on a thread timer, so inside whichever message loop is running: the box's own one.
void CALLBACK DriveBox(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_driver.armed)
        return;
    HWND box = FindWindowA("SkinKitMessageBox", g_driver.title);
    // The driver stays armed and tries again on the next 50 ms tick until a visible box with the
    // wanted title exists.
    if (!box || !IsWindowVisible(box))
        return;
    g_lastBox = LookAtBox(box);
    g_driver.armed = false;
    KillTimer(nullptr, g_driver.timer);
    g_driver.timer = 0;
    if (g_driver.answer.caption) {
        HWND button = FindWindowExA(box, nullptr, "SkinKitBoxButton", g_driver.answer.caption);
        if (!button)
            return;   // never answered: BoxWasAnswered stays false and the test fails on it
        // The click is posted, not sent, so the box's loop handles it after this callback returns.
        // The point (5, 5) is in the button's own client coordinates.
        PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    } else {
        PostMessageA(box, WM_CLOSE, 0, 0);
    }
    g_driver.answered = true;
}

// Asks for the end of every loaded wizard window but `keepId` (0: of every one) the way the wizard
// does, and waits until they are gone.
void EndWindowsBut(int32_t keepId)
{
    // DestroyWindowUnit only asks for the end; the pump then waits until no handle is left. That
    // wait uses PumpUntil's default time, and its result is ignored.
    for (int32_t id : kWizardWindowIds)
        if (id != keepId && ProgramWindowHandle(id))
            DestroyWindowUnit(UnitRef{id, 0});
    PumpUntil([&] {
        for (int32_t id : kWizardWindowIds)
            if (id != keepId && ProgramWindowHandle(id))
                return false;
        return true;
    });
}

bool AnyBoxOpen()
{
    return FindWindowA("SkinKitMessageBox", nullptr) != nullptr;
}

// Stops the enumeration at the thread's first visible SkinKitMessageBox and stores it through
// `found`.
BOOL CALLBACK TakeShownBox(HWND window, LPARAM found)
{
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, "SkinKitMessageBox") != 0 || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// A prompt that no driver is armed for would hold the test in its modal loop for ever: after a few
// seconds it is closed and the test fails.
void CALLBACK CloseUnexpectedBox(HWND, UINT, UINT_PTR, DWORD)
{
    // The same box has to stay unexpected for 3 s of ticks before it is closed. Any tick with no
    // box, or with an expected one, starts the watch over.
    static HWND seen = nullptr;
    static DWORD since = 0;
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), TakeShownBox, reinterpret_cast<LPARAM>(&box));
    char title[256] = {};
    if (box)
        GetWindowTextA(box, title, sizeof title);
    // With a driver armed for a null title, any box counts as expected.
    const bool expected = g_driver.armed && (!g_driver.title || std::strcmp(title, g_driver.title) == 0);
    if (!box || expected) {
        seen = nullptr;
        return;
    }
    if (box != seen) {
        seen = box;
        since = GetTickCount();
        return;
    }
    // Unsigned subtraction keeps the difference right when the tick count wraps.
    if (GetTickCount() - since < 3000)
        return;
    ADD_FAILURE() << "a prompt opened that the test did not expect: " << title;
    PostMessageA(box, WM_CLOSE, 0, 0);
    seen = nullptr;
}

}  // namespace

bool IsLoaded(UnitRef window)
{
    return ProgramWindowHandle(window.windowId) != nullptr;
}

namespace {

// A unit of a window that is not loaded is the runtime's fatal error, which ends the test program: the
// read fails the test instead.
void ExpectWindowLoaded(UnitRef unit)
{
    ASSERT_TRUE(IsLoaded(unit)) << "a unit of window " << unit.windowId << " is read, but the window is not loaded";
}

}  // namespace

int32_t ReadInteger(UnitRef unit, int32_t propertyNumber)
{
    ExpectWindowLoaded(unit);
    return static_cast<int32_t>(ReadUnitProperty(unit, propertyNumber));
}

std::string ReadText(UnitRef unit, int32_t propertyNumber)
{
    ExpectWindowLoaded(unit);
    // ReadUnitText hands over a block that the caller owns. It is copied, then released with
    // FreeBlock, and null reads as empty.
    char* text = ReadUnitText(unit, propertyNumber);
    std::string copy = text ? text : "";
    FreeBlock(text);
    return copy;
}

std::string InstallFolderText()
{
    return InstallFolder ? InstallFolder : "";
}

std::string HostPath(const char* unixPath)
{
    // Example: "/tmp/a" becomes "Z:\tmp\a".
    std::string path = "Z:" + std::string(unixPath);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

void Click(UnitRef control, Press press)
{
    const DesignedControl& designed = Designed(control);
    HWND window = ProgramWindowHandle(control.windowId);
    ASSERT_NE(window, nullptr);
    // The middle of the designed rectangle: left 10 and width 80 give x = 50.
    const LPARAM at = MAKELPARAM(designed.left + designed.width / 2, designed.top + designed.height / 2);
    // For an up-only press the move carries MK_LBUTTON, so the button already looks held when the
    // up arrives.
    PostMessageA(window, WM_MOUSEMOVE, press == Press::kUpOnly ? MK_LBUTTON : 0, at);
    if (press != Press::kUpOnly)
        PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    if (press != Press::kDownOnly)
        PostMessageA(window, WM_LBUTTONUP, 0, at);
}

const std::vector<UnitWrite>& UnitWrites()
{
    return g_writes;
}

void ClearUnitWrites()
{
    g_writes.clear();
}

// Writes are listed in the order they were received. A number write's text is empty, and a text
// write's value is 0.
std::vector<std::string> TextsWritten(UnitRef unit, int32_t property)
{
    std::vector<std::string> texts;
    for (const UnitWrite& write : g_writes)
        if (write.unit.windowId == unit.windowId && write.unit.unitId == unit.unitId && write.property == property)
            texts.push_back(write.text);
    return texts;
}

std::vector<int64_t> ValuesWritten(UnitRef unit, int32_t property)
{
    std::vector<int64_t> values;
    for (const UnitWrite& write : g_writes)
        if (write.unit.windowId == unit.windowId && write.unit.unitId == unit.unitId && write.property == property)
            values.push_back(write.value);
    return values;
}

const std::vector<ShellExecuteCall>& ShellExecuteCalls()
{
    return g_shellExecuteCalls;
}

void ClearShellExecuteCalls()
{
    g_shellExecuteCalls.clear();
}

const ShownBox& LastShownBox()
{
    return g_lastBox;
}

std::vector<uint32_t> IconPixels(HICON icon)
{
    std::vector<uint32_t> pixels;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 32;
    // A negative height makes a top-down DIB, so the top row comes first.
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ previous = SelectObject(dc, bitmap);
        if (DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL)) {
            // GdiFlush makes sure any batched drawing has reached the bits before they are read.
            GdiFlush();
            // 32 × 32 = 1024 pixels. The vector stays empty when creating the bitmap or drawing
            // the icon fails.
            pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + 32 * 32);
        }
        SelectObject(dc, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    return pixels;
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds)
{
    milliseconds = static_cast<int>(test_time::Scaled(static_cast<DWORD>(milliseconds)));
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (done())
            return true;
        const DWORD elapsed = GetTickCount() - start;
        // After the time is up, one last call to done() gives the result, so a condition met in
        // the final pass still counts.
        if (elapsed >= static_cast<DWORD>(milliseconds))
            return done();
        // Sleeps up to 20 ms, waking early for input, so that timers such as DriveBox's still get
        // dispatched.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

bool PumpUntilInstalled()
{
    return PumpUntil([] { return IsLoaded(FinishWindow::Window) && !IsLoaded(ProgressWindow::Window); },
                     kInstallationMilliseconds);
}

void PumpFor(int milliseconds)
{
    // The condition never holds, so messages are dispatched for the whole scaled time.
    PumpUntil([] { return false; }, milliseconds);
}

void AnswerNextBox(const char* title, BoxAnswer answer)
{
    // Re-arming replaces any earlier driver and its timer. It also empties LastShownBox until the
    // new box is seen.
    if (g_driver.timer)
        KillTimer(nullptr, g_driver.timer);
    g_driver = BoxDriver{title, answer, true, false, 0};
    g_lastBox = ShownBox{};
    // With no window, the callback runs from whichever loop dispatches this thread's messages,
    // including a modal box's loop.
    g_driver.timer = SetTimer(nullptr, 0, 50, DriveBox);
}

bool BoxWasAnswered()
{
    return g_driver.answered;
}

bool ClickAndAnswer(UnitRef control, const char* title, BoxAnswer answer)
{
    AnswerNextBox(title, answer);
    Click(control);
    // Waits until the driver has answered and no skinned box is left open. If the box never
    // appears, the wait runs out and false is returned.
    PumpUntil([] { return BoxWasAnswered() && !AnyBoxOpen(); });
    // The handler's destroy request, if any, is taken by this loop.
    PumpFor(100);
    return BoxWasAnswered();
}

void Open(UnitRef window)
{
    LoadWindow(window);
    EndWindowsBut(window.windowId);
}

bool ClickAndMove(UnitRef control, UnitRef current, UnitRef next, int milliseconds)
{
    Click(control);
    return PumpUntil([&] { return IsLoaded(next) && !IsLoaded(current); }, milliseconds);
}

void WizardTest::SetUpTestSuite()
{
    // The hook and runtime start only once per process, even when several suites derive from
    // WizardTest. The hook is never removed.
    static bool started = false;
    if (started)
        return;
    started = true;
    SetRuntimeProgram(ObservedWizard());
    // Installed before RuntimeStartup, so every later GetProcAddress lookup of this process goes
    // through WitnessBind.
    g_bindHook = new ImportHook("KERNEL32.dll", "GetProcAddress", reinterpret_cast<void*>(&WitnessBind));
    ASSERT_TRUE(RecordPresentedFrames() && g_bindHook->Installed());
    RuntimeStartup();
    // The watchdog checks every 250 ms and is never stopped.
    SetTimer(nullptr, 0, 250, CloseUnexpectedBox);
}

void WizardTest::TearDown()
{
    if (g_driver.timer)
        KillTimer(nullptr, g_driver.timer);
    g_driver = BoxDriver{};
    // With a keepId of 0, every loaded wizard window is ended.
    EndWindowsBut(0);
    PumpFor(50);
    ReleaseInstallFolder();
}

}  // namespace wizard_test
