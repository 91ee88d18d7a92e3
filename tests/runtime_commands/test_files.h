// Files, folders, links and processes that the command tests set up, all inside one folder of the
// test's own that is removed afterwards.
#pragma once

#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "support/test_time.h"

namespace test_files {

// A command's returned text, released when the test is done with it.
inline std::string TakeText(char* text)
{
    std::string copy = text;
    FreeBlock(text);
    return copy;
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The file's bytes, or "<missing>" when it cannot be opened.
inline std::string ReadFileBytes(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    if (!bytes.empty())
        ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes;
}

inline bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Polls until `path` exists or does not, as `expectExists` says, for at most the tests' patience.
inline bool WaitUntilExists(const std::string& path, bool expectExists = true)
{
    const DWORD start = GetTickCount();
    while (Exists(path) != expectExists) {
        if (GetTickCount() - start > test_time::Patience())
            return false;
        Sleep(20);
    }
    return true;
}

// The folder this test program lives in, with a trailing backslash.
inline std::string ProgramFolder()
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    return path.substr(0, path.rfind('\\') + 1);
}

// Where Wine keeps a Windows path on the Unix side; empty outside Wine.
inline std::string UnixPathOf(const std::string& windowsPath)
{
    typedef char*(CDECL * ToUnix)(LPCWSTR);
    FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (!found)
        return std::string();
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH);
    char* unixPath = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(found))(wide);
    if (!unixPath)
        return std::string();
    std::string result = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

// Starts the Windows program `program` with the whole command line `commandLine`. The process handle
// goes to *process when asked for, else it is closed. (A Unix program: RunUnixProgram.)
inline bool StartProcess(const std::string& program, const std::string& commandLine, HANDLE* process = nullptr)
{
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    CloseHandle(started.hThread);
    if (process)
        *process = started.hProcess;
    else
        CloseHandle(started.hProcess);
    return true;
}

// Runs a Unix program (Wine starts native programs through their Z: path) and waits until `result`
// appears or disappears, as `expectExists` says: Wine does not report when a native program ends.
// Nor does it make a process or thread handle for one: Wine 8 reports success with whatever its own
// stack held in their place, which may be the value of a handle of this program, its standard output
// among them. So the handles it hands back are never closed.
inline bool RunUnixProgram(const std::string& commandLine, const std::string& result, bool expectExists)
{
    const std::string program = "Z:" + commandLine.substr(0, commandLine.find(' '));
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION notHandles;
    return CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &notHandles) &&
           WaitUntilExists(result, expectExists);
}

// The processes that this program started and that are still running: id and program file name. A
// process is listed from the moment its start returns, so a start shows here however slow the
// machine is, until the process ends.
inline std::map<DWORD, std::string> RunningChildProcesses()
{
    std::map<DWORD, std::string> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return children;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ParentProcessID == GetCurrentProcessId())
            children[entry.th32ProcessID] = entry.szExeFile;
    CloseHandle(snapshot);
    return children;
}

// Makes `link` a symbolic link to the folder `target`: with CreateSymbolicLinkA where it makes one,
// else (Wine 8 only pretends to) as a Unix symbolic link in the drive's folder.
inline bool MakeFolderLink(const std::string& link, const std::string& target)
{
    if (CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
        (GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) && Exists(link))
        return true;
    const std::string unixLink = UnixPathOf(link);
    const std::string unixTarget = UnixPathOf(target);
    return !unixLink.empty() && !unixTarget.empty() &&
           RunUnixProgram("/bin/ln -s " + unixTarget + " " + unixLink, link, true);
}

// Removes a file or a folder with everything in it. Read-only files go as well; links are removed
// themselves, never entered.
inline void RemoveEntry(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(path.c_str());
        return;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (!RemoveDirectoryA(path.c_str()))
            RunUnixProgram("/bin/rm " + UnixPathOf(path), path, false);
        return;
    }
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name != "." && name != "..")
                RemoveEntry(path + "\\" + name);
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

// A new empty folder under the temporary folder; removed with everything in it afterwards.
class TestFolder {
public:
    explicit TestFolder(const std::string& name)
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path_ = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount());
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder() { RemoveEntry(path_); }

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// A shortcut as the shell reads it back.
struct SavedShortcut {
    std::string target;
    std::string description;
    std::string arguments;
    std::string workingDirectory;
    int showCommand = -1;
};

// Where a shell link file's header keeps the show command.
constexpr size_t kShowCommandOffset = 0x3C;

inline bool LoadShortcut(const std::string& path, SavedShortcut* saved)
{
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* file = nullptr;
    wchar_t widePath[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH);
    bool loaded = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                  SUCCEEDED(file->Load(widePath, STGM_READ));
    if (loaded) {
        char text[1024];
        link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
        saved->target = text;
        link->GetDescription(text, sizeof text);
        saved->description = text;
        link->GetArguments(text, sizeof text);
        saved->arguments = text;
        link->GetWorkingDirectory(text, sizeof text);
        saved->workingDirectory = text;
        // The stored field itself: a reload reads every show command other than 1, 3 and 7 as 1.
        const std::string bytes = ReadFileBytes(path);
        if (bytes.size() >= kShowCommandOffset + 4)
            saved->showCommand = *reinterpret_cast<const int32_t*>(bytes.data() + kShowCommandOffset);
    }
    if (file)
        file->Release();
    link->Release();
    return loaded;
}

// Files and folders below `folder`, counted apart.
struct TreeCount {
    int files = 0;
    int folders = 0;
};

inline TreeCount CountTree(const std::string& folder)
{
    TreeCount count;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return count;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const TreeCount inner = CountTree(folder + "\\" + name);
            count.files += inner.files;
            count.folders += inner.folders + 1;
        } else {
            ++count.files;
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return count;
}

// A drive letter that names no drive (G to Z, from the end), or 0.
inline char UnmappedDriveLetter()
{
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Z'; letter >= 'G'; --letter) {
        if (!(drives & (1u << (letter - 'A'))))
            return letter;
    }
    return 0;
}

// The prefix's dosdevices folder on the Unix side, where Wine keeps its drive and share links, with a
// trailing slash; empty outside Wine.
inline std::string DosDevicesFolder()
{
    const std::string drive = UnixPathOf("C:\\");   // ".../dosdevices/c:/"
    return drive.size() < 3 ? std::string() : drive.substr(0, drive.size() - 3);
}

// A folder shown under another Windows name for the object's life, as Wine maps drives and shares: a
// Unix link `link` (relative to the dosdevices folder) to the folder. `witness` is a file of the folder
// by which the mapping is seen to work under `root`, the name it is mapped to.
class DosDeviceLink {
public:
    DosDeviceLink(const std::string& link, const std::string& root, const std::string& folder,
                  const std::string& witness)
    {
        const std::string devices = DosDevicesFolder();
        if (link.empty() || devices.empty())
            return;
        unixLink_ = devices + link;
        root_ = root;
        witness_ = root + witness;
        if (!RunUnixProgram("/bin/ln -s " + UnixPathOf(folder) + " " + unixLink_, witness_, true))
            root_.clear();
    }
    ~DosDeviceLink()
    {
        if (!unixLink_.empty())
            RunUnixProgram("/bin/rm " + unixLink_, witness_, false);
    }
    DosDeviceLink(const DosDeviceLink&) = delete;
    DosDeviceLink& operator=(const DosDeviceLink&) = delete;

    // The name the folder is mapped to, or empty when it could not be mapped.
    const std::string& Root() const { return root_; }

private:
    std::string unixLink_, root_, witness_;
};

// A spare drive letter mapped to a folder: Root() is "X:\".
class MappedDrive : public DosDeviceLink {
public:
    MappedDrive(const std::string& folder, const std::string& witness)
        : MappedDrive(UnmappedDriveLetter(), folder, witness)
    {
    }

private:
    MappedDrive(char letter, const std::string& folder, const std::string& witness)
        : DosDeviceLink(letter ? std::string(1, static_cast<char>(letter + ('a' - 'A'))) + ":" : std::string(),
                        std::string(1, letter) + ":\\", folder, witness)
    {
    }
};

// The network share \\<server>\<share> mapped to a folder: a link <share> in the dosdevices folder's
// unc\<server> folder; Root() is "\\server\share\". ASCII names only (they pass through a Unix
// command line).
class MappedShare : public DosDeviceLink {
public:
    MappedShare(const std::string& server, const std::string& share, const std::string& folder,
                const std::string& witness)
        : DosDeviceLink(MakeServerFolder(server) + "/" + share, "\\\\" + server + "\\" + share + "\\", folder,
                        witness)
    {
    }

private:
    // unc/<server> below the dosdevices folder, made when missing.
    static std::string MakeServerFolder(const std::string& server)
    {
        std::string folder = "Z:" + DosDevicesFolder() + "unc";
        for (char& c : folder)
            if (c == '/')
                c = '\\';
        CreateDirectoryA(folder.c_str(), nullptr);
        CreateDirectoryA((folder + "\\" + server).c_str(), nullptr);
        return "unc/" + server;
    }
};

}  // namespace test_files
