// Linked into the wizard that carries the archive of many small entries: holds its extraction at
// entries that a test names until the test releases it, so that the test sees the screen at known
// points of the extraction however fast or slow the machine is.
//
//   EXTRACTION_HOLD_FOLDER  a folder for the signals
//   EXTRACTION_HOLD_AT      the paths of the entries to hold at, in extraction order, separated by "|"
//
// Before the file of the k-th of them (counted from 1) is created, the program makes the file
// "held-k" in the folder and waits until the test makes "release-k" there. Without both variables
// nothing is held.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/import_hook.h"

namespace {

// A test that went away without releasing the program holds it no longer than this.
constexpr DWORD kLongestHoldMilliseconds = 10 * 60 * 1000;

std::string g_signalFolder;
std::vector<std::string> g_holdPaths;
size_t g_holdsReached = 0;
ImportHook* g_createFileHook = nullptr;

HANDLE CreateFileAsBuilt(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE templateFile)
{
    return g_createFileHook->Original<decltype(&CreateFileA)>()(name, access, share, security, disposition, flags,
                                                                templateFile);
}

void HoldUntilReleased(size_t number)
{
    const std::string held = g_signalFolder + "\\held-" + std::to_string(number);
    const std::string release = g_signalFolder + "\\release-" + std::to_string(number);
    HANDLE signal = CreateFileAsBuilt(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (signal != INVALID_HANDLE_VALUE)
        CloseHandle(signal);
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(release.c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetTickCount() - start < kLongestHoldMilliseconds)
        Sleep(20);
}

HANDLE WINAPI HoldingCreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE templateFile)
{
    if (name && (access & GENERIC_WRITE) && g_holdsReached < g_holdPaths.size() &&
        lstrcmpiA(name, g_holdPaths[g_holdsReached].c_str()) == 0)
        HoldUntilReleased(++g_holdsReached);
    return CreateFileAsBuilt(name, access, share, security, disposition, flags, templateFile);
}

std::string EnvironmentText(const char* name)
{
    char value[4096];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Set up before WinMain runs.
const bool g_holdsArmed = [] {
    g_signalFolder = EnvironmentText("EXTRACTION_HOLD_FOLDER");
    const std::string paths = EnvironmentText("EXTRACTION_HOLD_AT");
    if (g_signalFolder.empty() || paths.empty())
        return false;
    for (size_t start = 0; start <= paths.size();) {
        const size_t end = std::min(paths.find('|', start), paths.size());
        if (end > start)
            g_holdPaths.push_back(paths.substr(start, end - start));
        start = end + 1;
    }
    g_createFileHook = new ImportHook("KERNEL32.dll", "CreateFileA", reinterpret_cast<void*>(&HoldingCreateFile));
    return g_createFileHook->Installed();
}();

}  // namespace
