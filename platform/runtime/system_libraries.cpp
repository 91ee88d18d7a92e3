// Functions of system libraries bound by name, and the process's library search. A program is
// often started from a downloads folder, where a file named like a system library may wait: Windows
// looks in the program's own folder first, so a library loaded by name alone could be that file.
#include <windows.h>

#include <string>

#include "runtime/path_text.h"
#include "runtime/runtime.h"
#include "runtime/runtime_state.h"

namespace {

FARPROC KernelFunction(const char* name)
{
    return GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}

// The library from the system folder only. Systems that have AddDllDirectory take the search flags
// of LoadLibraryExA; older ones are given the full path, from which the library's own dependencies
// are looked for in the system folder as well.
HMODULE LoadSystemLibrary(const char* library)
{
    if (KernelFunction("AddDllDirectory"))
        return LoadLibraryExA(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    return LoadLibraryExA((WithTrailingBackslash(folder) + library).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

void RestrictLibrarySearch()
{
    typedef BOOL(WINAPI * SetDefaultDirectories)(DWORD);
    if (FARPROC found = KernelFunction("SetDefaultDllDirectories"))
        reinterpret_cast<SetDefaultDirectories>(reinterpret_cast<void*>(found))(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void* BindSystemFunctionAddress(const char* library, const char* name)
{
    HMODULE module = LoadSystemLibrary(library);
    FARPROC found = module ? GetProcAddress(module, name) : nullptr;
    if (!found) {
        const std::string message = std::string("找不到DLL命令 ") + name + " (" + library + ")";
        FatalRuntimeError(message.c_str());
    }
    return reinterpret_cast<void*>(found);
}
