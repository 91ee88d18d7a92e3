// The program's life in the runtime: entry, start-up, exit callbacks, the exit clean-up and the
// fatal runtime error.
#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "runtime/runtime.h"
#include "runtime/runtime_host.h"
#include "runtime/runtime_state.h"

namespace {

const char kOwnerWindowClass[] = "GuiRuntimeOwner";

bool DescriptionsAreValid(const ProgramDefinition* program)
{
    if (!program || !program->windows || program->windowCount <= 0)
        return false;
    std::set<int32_t> windowIds;
    for (int32_t i = 0; i < program->windowCount; ++i) {
        const WindowDescription* window = program->windows[i];
        if (!window || !windowIds.insert(window->windowId).second)
            return false;
        if (window->width <= 0 || window->height <= 0 || window->unitCount < 0 || window->eventCount < 0 ||
            (window->unitCount > 0 && !window->units) || (window->eventCount > 0 && !window->events))
            return false;
        std::set<int32_t> unitIds = {window->unitId};
        for (int32_t u = 0; u < window->unitCount; ++u) {
            const UnitDescription& unit = window->units[u];
            if (!unitIds.insert(unit.unitId).second || unit.propertyCount < 0 || unit.eventCount < 0 ||
                (unit.propertyCount > 0 && !unit.properties) || (unit.eventCount > 0 && !unit.events))
                return false;
        }
    }
    return true;
}

// The program's own folder: the module path without its file name (a drive root keeps its
// backslash). The shell's path call goes by characters, so a file name such as 抽奖誠信安装.exe, whose
// 誠 ends in the byte of a backslash, is not cut inside a character.
std::string ProgramFolder()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !PathRemoveFileSpecA(path))
        return std::string();
    return path;
}

HWND CreateOwnerWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kOwnerWindowClass;
    RegisterClassA(&wc);   // an earlier registration serves as well
    return CreateWindowExA(0, kOwnerWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void NotifyLibraries(int32_t code, RuntimeWord first)
{
    const ProgramDefinition& program = Program();
    for (int32_t i = 0; i < program.libraryCount; ++i) {
        const LibraryInfoRecord* library = program.libraries[i];
        if (library && library->notify)
            library->notify(code, first, 0);
    }
}

DWORD WINAPI ShowErrorBox(void* text)
{
    MessageBoxA(nullptr, static_cast<const char*>(text), "错误", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return 0;
}

[[noreturn]] void ExitProgram(int32_t exitCode)
{
    // A callback may register further ones; each runs once, in order.
    RuntimeState& state = Runtime();
    for (size_t i = 0; i < state.exitCallbacks.size(); ++i)
        state.exitCallbacks[i]();
    state.exitCallbacks.clear();
    NotifyLibraries(kNotifyProgramEnd, 0);
    ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace

RuntimeState& Runtime()
{
    static RuntimeState state;
    return state;
}

const ProgramDefinition& Program()
{
    const ProgramDefinition* program = Runtime().program;
    if (!program)
        FatalRuntimeError("载入窗口模板数据段出错!");
    return *program;
}

void SetRuntimeProgram(const ProgramDefinition& program)
{
    Runtime().program = &program;
}

void RunRuntimeProgram(const ProgramDefinition& program)
{
    SetRuntimeProgram(program);
    ExitProgram(program.start ? program.start() : 0);
}

void RuntimeStartup()
{
    RestrictLibrarySearch();
    RuntimeState& state = Runtime();
    if (!DescriptionsAreValid(state.program))
        FatalRuntimeError("载入窗口模板数据段出错!");

    // Already initialised COM (S_FALSE) serves as well; a failure shows up where COM is used.
    CoInitialize(nullptr);
    std::string folder = ProgramFolder();
    if (!folder.empty())
        SetCurrentDirectoryA(folder.c_str());
    if (!state.ownerWindow)
        state.ownerWindow = CreateOwnerWindow();
    NotifyLibraries(kNotifyRuntimeCallback, reinterpret_cast<RuntimeWord>(&RuntimeNotify));
}

void RegisterExitCallback(void (*routine)())
{
    std::vector<void (*)()>& callbacks = Runtime().exitCallbacks;
    if (routine && std::find(callbacks.begin(), callbacks.end(), routine) == callbacks.end())
        callbacks.push_back(routine);
}

void FatalRuntimeError(const char* message)
{
    std::string text = "运行时出错!\r\n\r\n错误信息：";
    text += message ? message : "";
    // The box gets a thread of its own. Its message loop on this thread would take the program's
    // posted messages: a pending destroy request ends the last window, the quit message that follows
    // (or one posted already) closes the box, and the user never sees the error. Meanwhile this thread
    // answers only messages sent to its windows, so that no other thread waits on it.
    if (HANDLE box = CreateThread(nullptr, 0, ShowErrorBox, const_cast<char*>(text.c_str()), 0, nullptr)) {
        while (MsgWaitForMultipleObjects(1, &box, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
            MSG sent;
            PeekMessageA(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        CloseHandle(box);
    } else {
        ShowErrorBox(const_cast<char*>(text.c_str()));   // no thread to be had: shown here after all
    }
    Runtime().exitCallbacks.clear();
    ExitProcess(static_cast<UINT>(-1));
}
