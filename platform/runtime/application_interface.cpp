// The application-interface library: ending another program's process.
#include <windows.h>
#include <tlhelp32.h>

#include "runtime/command_parts.h"
#include "runtime/support_functions.h"

namespace {

// The process of the first running program whose file name equals `programName`, ignoring case;
// 0 when there is none.
DWORD FindProcessByProgramName(const char* programName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    DWORD found = 0;
    PROCESSENTRY32 process = {};
    process.dwSize = sizeof process;
    for (BOOL more = Process32First(snapshot, &process); more && !found; more = Process32Next(snapshot, &process)) {
        if (lstrcmpiA(process.szExeFile, programName) == 0)
            found = process.th32ProcessID;
    }
    CloseHandle(snapshot);
    return found;
}

}  // namespace

bool EndProcess(const char* titleOrProgramName)
{
    // An empty text would match any untitled window (FindWindowA takes null as "any title"), and so
    // end an arbitrary program.
    if (!titleOrProgramName || !*titleOrProgramName)
        return false;
    DWORD processId = 0;
    if (HWND window = FindWindowA(nullptr, titleOrProgramName))
        GetWindowThreadProcessId(window, &processId);
    if (!processId)
        processId = FindProcessByProgramName(titleOrProgramName);
    if (!processId)
        return false;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if (!process)
        return false;
    const bool ended = TerminateProcess(process, 0) != FALSE;   // not waited for
    CloseHandle(process);
    return ended;
}

const LibraryInfoRecord kApplicationInterfaceLibrary = {
    20000101, "GuiRuntime.ApplicationInterface", 1, 0, 0, 3, 0, 3, 0, "应用接口支持库", 1, {},
    0,        nullptr,                           0, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
    NotifyOfLibraryWithoutRequests, {},
};
