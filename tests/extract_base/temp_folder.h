// A fresh folder under the Wine temp path for one test, removed with its contents afterwards.
#pragma once

#include <windows.h>

#include <string>

class TempFolder {
public:
    TempFolder()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The counter numbers every instance in the process, so together with the process id each
        // folder gets a distinct name, even when one test creates another folder while its own
        // still exists.
        static int serial = 0;
        path_ = std::string(temp) + "extract_base_" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(++serial);
        // Clears any leftover tree of the same name before creating the folder, so each test
        // starts empty.
        RemoveTree(path_);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempFolder() { RemoveTree(path_); }

    // Copying is deleted so that only one destructor removes the tree.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a trailing separator.
    const std::string& Path() const { return path_; }
    // Joins with a single backslash and leaves the relative part as given, so temp / "a\\b" yields
    // path_ + "\\a\\b".
    std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

    static bool IsFolder(const std::string& path)
    {
        DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    // Entries of a folder other than "." and "..".
    static int CountEntries(const std::string& folder)
    {
        int count = 0;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        // A folder that cannot be searched, missing ones included, counts as zero entries, the
        // same as an empty one.
        if (search == INVALID_HANDLE_VALUE) return 0;
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != "..") ++count;
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return count;
    }
    static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    static void WriteFile(const std::string& path, const std::string& contents)
    {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        ::WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
        CloseHandle(file);
    }

private:
    static void RemoveTree(const std::string& path)
    {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                std::string child = path + "\\" + name;
                // Clears read-only and other marks first, so that deletion and folder removal are
                // not refused for marked entries.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                // Subfolders are emptied before their parent, because a folder must be empty
                // before it can be removed.
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(child);
                else DeleteFileA(child.c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        // This call is reached even when the search fails, so a path that does not exist is simply
        // left as it is.
        RemoveDirectoryA(path.c_str());
    }

    std::string path_;
};
