// Window objects that own themselves end inside the handling of a message: once the message has
// destroyed the window, nothing may touch the object any more. The quarantine of the test program's
// heap keeps every freed block poisoned, so a late write into a deleted object shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "kit/kit_controls.h"
#include "kit_test_support.h"
#include "mfc/cwnd.h"
#include "quarantine_heap.h"

namespace kit_test {
namespace {

// Owns itself like the runtime's program windows: a request message of its own destroys it, and
// PostNcDestroy deletes it.
class SelfOwnedWindow : public CWnd {
public:
    static constexpr UINT kEndRequest = WM_APP + 0x65;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kEndRequest) {
            DestroyWindow();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { delete this; }
};

CWnd* CreateSelfOwnedWindow()
{
    auto* window = new SelfOwnedWindow;
    if (!window->CreateEx(0, CWnd::RegisterWndClass(0), "", WS_POPUP, 0, 0, 50, 50, nullptr, 0))
        return nullptr;
    return window;
}

struct EndingCase {
    const char* what;
    std::function<CWnd*(HWND program)> create;
    std::function<void(CWnd* object, HWND program)> end;   // makes the object's window end itself
};

TEST(WindowLifetimeTest, NothingWritesIntoAnObjectThatItsMessageHasDeleted)
{
    ConnectKitToStubRuntime();
    const auto send = [](UINT message, WPARAM wParam) {
        return [=](CWnd* object, HWND) { SendMessageA(object->GetSafeHwnd(), message, wParam, 0); };
    };
    const auto kitUnit = [](uint32_t type, RECT place) {
        return [=](HWND program) { return CreateUnit(type, program, place, 1); };
    };
    const EndingCase cases[] = {
        {"a window object's own destroy request", [](HWND) { return CreateSelfOwnedWindow(); },
         send(SelfOwnedWindow::kEndRequest, 0)},
        {"a close message to a window object", [](HWND) { return CreateSelfOwnedWindow(); }, send(WM_CLOSE, 0)},
        {"the system close command (Alt+F4) to a window object", [](HWND) { return CreateSelfOwnedWindow(); },
         send(WM_SYSCOMMAND, SC_CLOSE)},
        {"a close message to a kit unit", kitUnit(kKitLabel, {10, 10, 90, 30}), send(WM_CLOSE, 0)},
        {"a click on a kit button whose handler destroys the button's window",
         kitUnit(kKitButton, {424, 328, 512, 360}),
         [](CWnd* button, HWND program) {
             ShowLikeTheLoader(program, {button});
             Runtime().onEvent = [program](const RecordedEvent&) { DestroyWindow(program); };
             PostClick(button->GetSafeHwnd(), 10, 10);
             PumpMessages();
         }},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.what);
        HWND program = CreateProgramWindow();
        CWnd* object = c.create(program);
        ASSERT_NE(object, nullptr);
        HWND window = object->GetSafeHwnd();
        {
            QuarantineScope quarantine;
            c.end(object, program);
            ASSERT_FALSE(IsWindow(window));
            EXPECT_EQ(CWnd::FromHandle(window), nullptr) << "no object answers for a window that has ended";
            ASSERT_TRUE(quarantine.Holds(object)) << "the object deletes itself when its window ends";
            EXPECT_EQ(quarantine.WrittenAfterFree(), 0u);
        }
        if (IsWindow(program))
            DestroyWindow(program);
        Runtime().Clear();
    }
}

}  // namespace
}  // namespace kit_test
