// The shell-functions library: the user's special folders, shortcuts and the folder dialog.
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "runtime/command_parts.h"
#include "runtime/path_text.h"
#include "runtime/runtime.h"
#include "runtime/support_functions.h"

namespace {

// Owns one COM interface pointer.
template <typename Interface>
class ComPointer {
public:
    ComPointer() = default;
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    ~ComPointer()
    {
        if (pointer_)
            pointer_->Release();
    }
    Interface* operator->() const { return pointer_; }
    void** Receiver() { return reinterpret_cast<void**>(&pointer_); }

private:
    Interface* pointer_ = nullptr;
};

// A link path that gets ".lnk" appended may be this long: with the extension and the terminator it
// still fits a MAX_PATH buffer.
constexpr size_t kLongestLinkPathWithoutExtension = 255;

std::wstring WideFromAnsi(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::vector<wchar_t> wide(length);
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    return std::wstring(wide.data());
}

// While a system dialog of the program is open: the program's other top-level windows disabled,
// then each given back its former enabled state, and the former foreground and active windows
// brought back.
class ProgramWindowsDisabled {
public:
    ProgramWindowsDisabled() : foreground_(GetForegroundWindow()), active_(GetActiveWindow())
    {
        EnumWindows(&CollectProgramWindow, reinterpret_cast<LPARAM>(&windows_));
        for (const WindowState& state : windows_)
            EnableWindow(state.window, FALSE);
    }
    ProgramWindowsDisabled(const ProgramWindowsDisabled&) = delete;
    ProgramWindowsDisabled& operator=(const ProgramWindowsDisabled&) = delete;
    ~ProgramWindowsDisabled()
    {
        for (const WindowState& state : windows_) {
            if (IsWindow(state.window))
                EnableWindow(state.window, state.wasEnabled);
        }
        if (IsWindow(foreground_))
            SetForegroundWindow(foreground_);
        if (IsWindow(active_))
            SetActiveWindow(active_);
    }

private:
    struct WindowState {
        HWND window;
        BOOL wasEnabled;
    };

    static BOOL CALLBACK CollectProgramWindow(HWND window, LPARAM windows)
    {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        if (processId == GetCurrentProcessId())
            reinterpret_cast<std::vector<WindowState>*>(windows)->push_back({window, IsWindowEnabled(window)});
        return TRUE;
    }

    HWND foreground_;
    HWND active_;
    std::vector<WindowState> windows_;
};

}  // namespace

char* GetSpecialFolder(int32_t which)
{
    int folder;
    switch (which) {
    case kSpecialFolderDesktop: folder = CSIDL_DESKTOPDIRECTORY; break;
    case kSpecialFolderPrograms: folder = CSIDL_PROGRAMS; break;
    default: return CopyTextBlock("");
    }
    char found[MAX_PATH];
    if (!SHGetSpecialFolderPathA(nullptr, found, folder, FALSE))
        return CopyTextBlock("");
    return CopyTextBlock(WithTrailingBackslash(found).c_str());
}

bool CreateShortcut(const char* linkPath, const char* targetPath, const char* description, const char* arguments,
                    const char* workingDirectory)
{
    if (!linkPath)
        return false;
    std::string path = linkPath;
    // The shell takes a file for a shortcut by its extension, so a link whose own name has none gets
    // ".lnk", whatever dots its folders hold (a profile folder such as "zhang.san"). Both calls go
    // character by character, so a double-byte character's trail byte is never taken for a backslash;
    // a blank after the last dot ends the extension (the name "Tollavin v1.0" has none).
    if (*PathFindExtensionA(PathFindFileNameA(path.c_str())) == '\0') {
        if (path.size() > kLongestLinkPathWithoutExtension)
            return false;
        path += ".lnk";
    }

    ComPointer<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.Receiver())))
        return false;
    if (FAILED(link->SetPath(targetPath ? targetPath : "")) || FAILED(link->SetShowCmd(SW_SHOW)) ||
        FAILED(link->SetDescription(description ? description : "")))
        return false;
    if (arguments && FAILED(link->SetArguments(arguments)))
        return false;
    if (workingDirectory && FAILED(link->SetWorkingDirectory(workingDirectory)))
        return false;

    ComPointer<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.Receiver())))
        return false;
    return SUCCEEDED(file->Save(WideFromAnsi(path).c_str(), TRUE));
}

char* BrowseForFolder(const char* title)
{
    char displayName[MAX_PATH] = "";
    char path[MAX_PATH] = "";
    BROWSEINFOA browse = {};
    browse.hwndOwner = GetActiveWindow();
    browse.pidlRoot = nullptr;   // the desktop
    browse.pszDisplayName = displayName;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_EDITBOX;
    {
        ProgramWindowsDisabled disabled;
        if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&browse)) {
            if (!SHGetPathFromIDListA(chosen, path))
                path[0] = '\0';   // an item without a file-system path
            CoTaskMemFree(chosen);
        }
    }
    return CopyTextBlock(path);
}

const LibraryInfoRecord kShellFunctionsLibrary = {
    20000101, "GuiRuntime.ShellFunctions", 1, 0, 0, 3, 0, 3, 0, "操作系统界面功能支持库", 1, {},
    0,        nullptr,                     0, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
    NotifyOfLibraryWithoutRequests, {},
};
