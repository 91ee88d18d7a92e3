// The core library's commands: starting a program, texts, free disk space, files and folders, and
// the registry.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/command_parts.h"
#include "runtime/path_text.h"
#include "runtime/runtime.h"

namespace {

// The application name that goes to CreateProcessA beside the unchanged command line; false when
// the line must not be started at all. CreateProcessA, left to parse an unquoted line with a blank,
// tries each prefix that ends at a blank in turn, so "D:\Program Files\app\app.exe" could start
// "D:\Program.exe". A line that names an existing file is therefore started as that file. A quoted
// line, or one without a blank, has only one reading, which CreateProcessA finds itself (with its
// search of the usual folders). Any other line is ambiguous and is refused.
bool ChooseApplicationName(const char* commandLine, const char** applicationName)
{
    DWORD attributes = GetFileAttributesA(commandLine);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *applicationName = commandLine;
        return true;
    }
    *applicationName = nullptr;
    return commandLine[0] == '"' || !std::strpbrk(commandLine, " \t");
}

// Removes one entry of a folder tree. A folder goes depth first; entries whose names begin with "."
// stay, and so does whatever the system refuses to delete (read-only, in use), together with the
// folders that still hold it. A link (junction or symbolic link) is removed itself and never
// entered, so nothing outside the tree is deleted through it.
bool RemoveTreeEntry(const std::string& path, DWORD attributes)
{
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!isFolder)
        return DeleteFileA(path.c_str()) != FALSE;
    if (!isLink) {
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (entry.cFileName[0] != '.')
                    RemoveTreeEntry(path + "\\" + entry.cFileName, entry.dwFileAttributes);
            } while (FindNextFileA(search, &entry));
            FindClose(search);
        }
    }
    return RemoveDirectoryA(path.c_str()) != FALSE;
}

// The root whose free space DiskFreeSpace measures: "\\server\share\" for a network path, "X:\" for a
// text that begins with a drive letter, empty for the current drive.
std::string FreeSpaceRoot(const char* drive)
{
    if (drive && drive[0] == '\\' && drive[1] == '\\') {
        char root[MAX_PATH];
        lstrcpynA(root, drive, MAX_PATH);   // a share's root lies well inside the first MAX_PATH bytes
        PathStripToRootA(root);
        return WithTrailingBackslash(root);
    }
    const char letter = FreeSpaceDriveLetter(drive);
    return letter ? std::string(1, letter) + ":\\" : std::string();
}

// A drive root, a network share's root, or a volume mounted in a folder.
bool IsVolumeRoot(const std::string& fullPath)
{
    if (PathIsRootA(fullPath.c_str()))
        return true;
    char volume[MAX_PATH];
    return GetVolumePathNameA(fullPath.c_str(), volume, MAX_PATH) &&
           lstrcmpiA(WithTrailingBackslash(fullPath.c_str()).c_str(), volume) == 0;
}

HKEY RegistryRoot(int32_t root)
{
    switch (root) {
    case kRegistryClassesRoot: return HKEY_CLASSES_ROOT;
    case kRegistryCurrentConfig: return HKEY_CURRENT_CONFIG;
    case kRegistryCurrentUser: return HKEY_CURRENT_USER;
    case kRegistryLocalMachine: return HKEY_LOCAL_MACHINE;
    case kRegistryUsers: return HKEY_USERS;
    default: return nullptr;
    }
}

}  // namespace

bool RunProgram(const char* commandLine, bool wait, int showMode)
{
    if (!commandLine)
        commandLine = "";
    const char* applicationName;
    if (!ChooseApplicationName(commandLine, &applicationName))
        return false;
    // CreateProcessA may write into the command line it is given.
    std::vector<char> line(commandLine, commandLine + std::strlen(commandLine) + 1);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showMode == -1 ? SW_SHOWNORMAL : showMode);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(applicationName, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    if (wait)
        WaitForSingleObject(process.hProcess, INFINITE);
    else
        WaitForInputIdle(process.hProcess, 1000);   // a program without windows is never idle
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

char* TextLeft(const char* text, int32_t count)
{
    if (!text)
        text = "";
    const size_t taken = count <= 0 ? 0 : std::min(std::strlen(text), static_cast<size_t>(count));
    char* left = static_cast<char*>(AllocateBlock(taken + 1));
    std::memcpy(left, text, taken);
    left[taken] = '\0';
    return left;
}

char FreeSpaceDriveLetter(const char* drive)
{
    unsigned char first = drive ? static_cast<unsigned char>(drive[0]) : 0;
    if (first >= 'a' && first <= 'z')
        first = static_cast<unsigned char>(first - 'a' + 'A');
    return first >= 'A' && first <= 'Z' ? static_cast<char>(first) : 0;
}

int32_t FreeSpaceByClusters(const char* root)
{
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        return -1;
    // Grouped so that no factor overflows: a cluster is at most a few hundred KB.
    return MulDiv(static_cast<int>(freeClusters), static_cast<int>(sectorsPerCluster * bytesPerSector), 1024);
}

int32_t DiskFreeSpace(const char* drive)
{
    const std::string rootText = FreeSpaceRoot(drive);
    const char* root = rootText.empty() ? nullptr : rootText.c_str();   // null: the root of the current drive

    typedef BOOL(WINAPI * FreeSpaceQuery)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA");
    if (!found)
        return FreeSpaceByClusters(root);
    ULARGE_INTEGER available;
    if (!reinterpret_cast<FreeSpaceQuery>(reinterpret_cast<void*>(found))(root, &available, nullptr, nullptr))
        return -1;
    // Whole KB; beyond 2^32 KB the figure wraps, as callers of this 32-bit result expect.
    return static_cast<int32_t>(static_cast<uint32_t>(available.QuadPart >> 10));
}

bool FileExists(const char* path)
{
    if (!path)
        return false;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(path, &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

bool DeleteDirectory(const char* path)
{
    if (!path)
        return false;
    while (*path == ' ')
        ++path;
    // A bare drive ("X:") stands for that drive's current folder, which its text does not show.
    const size_t length = std::strlen(path);
    if (length == 0 || (length == 2 && path[1] == ':'))
        return false;
    // A root is refused however it is spelled (doubled or forward separators, "X:\sub\.." and the
    // like): the path is resolved first, and what is deleted is the resolved path.
    const std::string folder = FullPath(path);
    if (folder.empty() || IsVolumeRoot(folder))
        return false;
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return RemoveTreeEntry(folder, attributes);
}

bool RemoveFile(const char* path)
{
    return path && DeleteFileA(path) != FALSE;
}

bool WriteBytesToFile(const char* path, const void* byteSet)
{
    if (!path || !*path)
        return false;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD size = static_cast<DWORD>(ByteSetSize(byteSet));
    DWORD written = 0;
    const bool wrote = size == 0 || WriteFile(file, ByteSetData(byteSet), size, &written, nullptr);
    const bool closed = CloseHandle(file) != FALSE;
    return wrote && written == size && closed;
}

bool WriteRegistryValue(int32_t root, const char* keyPathAndValueName, const char* text)
{
    HKEY rootKey = RegistryRoot(root);
    if (!rootKey || !keyPathAndValueName)
        return false;
    if (!text)
        text = "";
    const char* split = FindLastBackslash(keyPathAndValueName);
    const std::string keyPath = split ? std::string(keyPathAndValueName, split) : std::string();
    const char* valueName = split ? split + 1 : keyPathAndValueName;

    HKEY key;
    if (RegOpenKeyExA(rootKey, keyPath.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS &&
        RegCreateKeyA(rootKey, keyPath.c_str(), &key) != ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                       static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// The core library comes first in every program's library list. Its commands are called directly,
// so it declares no command table; it has no unit types of its own.
const LibraryInfoRecord kCoreLibrary = {
    20000101, "GuiRuntime.Core", 3, 0, 0, 3, 0, 3, 0, "系统核心支持库", 1, {},
    0,        nullptr,           0, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
    NotifyOfLibraryWithoutRequests, {},
};
