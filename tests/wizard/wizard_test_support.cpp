#include "wizard_test_support.h"

#include "runtime/runtime_host.h"
#include "runtime/window_description.h"

namespace wizard_test {
namespace {

constexpr int32_t kWizardWindowIds[] = {StartWindow::kId, LicenceWindow::kId, FolderWindow::kId,
                                        ProgressWindow::kId, FinishWindow::kId};

const UnitDescription* FindUnit(UnitRef unit)
{
    for (int32_t w = 0; w < WizardProgram.windowCount; ++w) {
        const WindowDescription& window = *WizardProgram.windows[w];
        if (window.windowId != unit.windowId)
            continue;
        for (int32_t u = 0; u < window.unitCount; ++u)
            if (window.units[u].unitId == unit.unitId)
                return &window.units[u];
    }
    return nullptr;
}

struct BoxDriver {
    const char* title = nullptr;
    BoxAnswer answer{};
    bool armed = false;
    bool answered = false;
    UINT_PTR timer = 0;
};
BoxDriver g_driver;

// Runs on a thread timer, so inside whichever message loop is running: the box's own one.
void CALLBACK DriveBox(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_driver.armed)
        return;
    HWND box = FindWindowA("SkinKitMessageBox", g_driver.title);
    if (!box || !IsWindowVisible(box))
        return;
    g_driver.armed = false;
    KillTimer(nullptr, g_driver.timer);
    g_driver.timer = 0;
    if (g_driver.answer.caption) {
        HWND button = FindWindowExA(box, nullptr, "SkinKitBoxButton", g_driver.answer.caption);
        if (!button)
            return;   // never answered: BoxWasAnswered stays false and the test fails on it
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

}  // namespace

bool IsLoaded(UnitRef window)
{
    return ProgramWindowHandle(window.windowId) != nullptr;
}

int32_t ReadInteger(UnitRef unit, int32_t propertyNumber)
{
    return static_cast<int32_t>(ReadUnitProperty(unit, propertyNumber));
}

std::string ReadText(UnitRef unit, int32_t propertyNumber)
{
    char* text = ReadUnitText(unit, propertyNumber);
    std::string copy = text ? text : "";
    FreeBlock(text);
    return copy;
}

std::string InstallFolderText()
{
    return InstallFolder ? InstallFolder : "";
}

void Click(UnitRef control)
{
    const UnitDescription* unit = FindUnit(control);
    ASSERT_NE(unit, nullptr);
    HWND window = ProgramWindowHandle(control.windowId);
    ASSERT_NE(window, nullptr);
    const LPARAM at = MAKELPARAM(unit->left + unit->width / 2, unit->top + unit->height / 2);
    PostMessageA(window, WM_MOUSEMOVE, 0, at);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(window, WM_LBUTTONUP, 0, at);
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds)
{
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
        if (elapsed >= static_cast<DWORD>(milliseconds))
            return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void PumpFor(int milliseconds)
{
    PumpUntil([] { return false; }, milliseconds);
}

void AnswerNextBox(const char* title, BoxAnswer answer)
{
    if (g_driver.timer)
        KillTimer(nullptr, g_driver.timer);
    g_driver = BoxDriver{title, answer, true, false, 0};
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
    static bool started = false;
    if (started)
        return;
    started = true;
    SetRuntimeProgram(WizardProgram);
    RuntimeStartup();
}

void WizardTest::TearDown()
{
    if (g_driver.timer)
        KillTimer(nullptr, g_driver.timer);
    g_driver = BoxDriver{};
    EndWindowsBut(0);
    PumpFor(50);
    ReleaseInstallFolder();
}

}  // namespace wizard_test
