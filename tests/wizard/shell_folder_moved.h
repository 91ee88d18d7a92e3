// One of the current user's shell folders pointed elsewhere in the test's own prefix, for the life of
// the object; the registry value it had is written back afterwards.
#pragma once

#include <windows.h>

#include <string>

namespace wizard_test {

constexpr char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// (Not the desktop: the shell keeps the desktop's folder for the whole process once it has looked it
// up.)
class ShellFolderMoved {
public:
    ShellFolderMoved(const char* valueName, const std::string& folder) : valueName_(valueName)
    {
        char old[MAX_PATH * 2];
        DWORD size = sizeof old;
        hadValue_ = RegGetValueA(HKEY_CURRENT_USER, kUserShellFolders, valueName, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ |
                                 RRF_NOEXPAND, &oldType_, old, &size) == ERROR_SUCCESS;
        if (hadValue_)
            oldValue_ = old;
        Write(REG_EXPAND_SZ, folder);
    }
    ~ShellFolderMoved()
    {
        if (hadValue_)
            Write(oldType_, oldValue_);
        else
            RegDeleteKeyValueA(HKEY_CURRENT_USER, kUserShellFolders, valueName_);
    }
    ShellFolderMoved(const ShellFolderMoved&) = delete;
    ShellFolderMoved& operator=(const ShellFolderMoved&) = delete;

private:
    void Write(DWORD type, const std::string& value)
    {
        RegSetKeyValueA(HKEY_CURRENT_USER, kUserShellFolders, valueName_, type, value.c_str(),
                        static_cast<DWORD>(value.size() + 1));
    }

    const char* valueName_;
    bool hadValue_ = false;
    DWORD oldType_ = REG_EXPAND_SZ;
    std::string oldValue_;
};

}  // namespace wizard_test
