// A library that a test plants beside a program under the name of a system library. It leaves a
// mark beside its own file when it is loaded ("<file>.loaded") and when its
// MakeSureDirectoryPathExists is called ("<file>.called"), and creates no folder.
#include <windows.h>

#include <string>

namespace {

HMODULE g_self = nullptr;

void LeaveMark(const char* what)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(g_self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const std::string mark = std::string(path) + "." + what;
    HANDLE file = CreateFileA(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        LeaveMark("loaded");
    }
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI MakeSureDirectoryPathExists(PCSTR)
{
    LeaveMark("called");
    return TRUE;
}
