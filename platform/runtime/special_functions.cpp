// The special-functions library: a delay during which the program's windows stay responsive.
#include <windows.h>

#include "runtime/command_parts.h"
#include "runtime/support_functions.h"

namespace {

// Dispatches every message waiting in this thread's queue. False when one of them is WM_QUIT: it is
// posted again with its exit code, for the message loop that is meant to end on it.
bool DispatchPendingMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

}  // namespace

// Sleeps in a message wait instead of spinning, and ends early when the program is ending (its last
// window is gone and the quit message is posted): the caller must not go on with windows that no
// longer exist.
void DelayWithEvents(int32_t milliseconds)
{
    if (milliseconds <= 0)
        return;
    const DWORD start = GetTickCount();
    const DWORD duration = static_cast<DWORD>(milliseconds);
    for (;;) {
        if (!DispatchPendingMessages())
            return;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed > duration)
            return;
        // One millisecond past the end, so that the wait is over when it times out. Messages already
        // seen by a nested loop but left in the queue wake it as well (MWMO_INPUTAVAILABLE).
        MsgWaitForMultipleObjectsEx(0, nullptr, duration - elapsed + 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

const LibraryInfoRecord kSpecialFunctionsLibrary = {
    20000101, "GuiRuntime.SpecialFunctions", 1, 0, 0, 3, 0, 3, 0, "特殊功能支持库", 1, {},
    0,        nullptr,                       0, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
    NotifyOfLibraryWithoutRequests, {},
};
