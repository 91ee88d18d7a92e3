// Backslashes in paths of the system ANSI code page. A double-byte character's second byte may be
// the byte of a backslash (運 DF 5C, 誠 D5 5C): only a whole character that is a backslash counts.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

// The last backslash of the text that is a character of its own; null when there is none.
inline const char* FindLastBackslash(const char* text)
{
    const char* last = nullptr;
    for (const char* p = text; p && *p; p = CharNextA(p)) {
        if (*p == '\\')
            last = p;
    }
    return last;
}

// Whether the text's last character is a backslash.
inline bool EndsWithBackslash(const char* text)
{
    if (!text || !*text)
        return false;
    return *CharPrevA(text, text + std::strlen(text)) == '\\';
}

// The text followed by a backslash unless its last character is one; a lone backslash for an
// empty or null text.
inline std::string WithTrailingBackslash(const char* text)
{
    std::string path = text ? text : "";
    if (!EndsWithBackslash(path.c_str()))
        path += '\\';
    return path;
}

// The absolute path as the system resolves it against the current folder: "." and ".." steps gone,
// forward slashes made backslashes, one backslash between parts, trailing blanks and dots of the last
// part dropped (a leading blank stays); empty when it cannot be resolved (an empty text, or a result
// longer than MAX_PATH).
inline std::string FullPath(const char* path)
{
    const DWORD size = GetFullPathNameA(path, 0, nullptr, nullptr);
    if (size == 0)
        return std::string();
    std::vector<char> full(size);
    const DWORD length = GetFullPathNameA(path, size, full.data(), nullptr);
    return length > 0 && length < size ? std::string(full.data(), length) : std::string();
}
