// Name hooks, existence test, folder trees and file creation with parent folders.
#include "folder_paths.h"

#include <cstring>

namespace {

constexpr char kSeparator = '\\';

// Byte offsets of the last and the second-to-last "\" of text, found character by character in the
// system ANSI code page (the second byte of a double-byte character is never a separator); -1 for
// none.
void FindLastSeparators(const char* text, int* last, int* beforeLast)
{
    *last = -1;
    *beforeLast = -1;
    int offset = 0;
    while (text[offset] != '\0') {
        if (IsDBCSLeadByte(static_cast<BYTE>(text[offset]))) {
            offset += (text[offset + 1] != '\0') ? 2 : 1;
            continue;
        }
        if (text[offset] == kSeparator) {
            *beforeLast = *last;
            *last = offset;
        }
        ++offset;
    }
}

// Copies the first length bytes of text into parent (kParentBufferSize bytes) and terminates them;
// false, with nothing written, when they do not fit.
bool CopyParent(char* parent, const char* text, int length)
{
    if (length < 0 || length >= kParentBufferSize) {
        return false;
    }
    memcpy(parent, text, static_cast<size_t>(length));
    parent[length] = '\0';
    return true;
}

}  // namespace

const char* ToInternalName(const char* name, ByteBuffer& /*buffer*/)
{
    return name;
}

const char* ToExternalName(const char* name, ByteBuffer& /*buffer*/)
{
    return name;
}

int CheckPathAccess(const char* name, int mode)
{
    ByteBuffer scratch;
    const char* externalName = ToExternalName(name, scratch);
    if (!externalName) {
        return -1;
    }
    const DWORD attributes = GetFileAttributesA(externalName);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return -1;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) && (mode & 2)) {
        return -1;
    }
    return 0;
}

int CreateDirectoryTree(const char* path)
{
    if (IsEmptyText(path)) {
        return 0;
    }
    if (path[1] == ':' && path[2] == '\0') {
        return 1;  // a bare drive counts as created
    }
    if (CreateDirectoryA(path, nullptr)) {
        return 1;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        return 1;  // whatever kind of entry bears the name
    }
    if (error != ERROR_PATH_NOT_FOUND) {
        return 0;
    }

    int last = 0;
    int beforeLast = 0;
    FindLastSeparators(path, &last, &beforeLast);
    if (last < 0) {
        return 0;
    }
    int parentEnd = last;
    if (path[last + 1] == '\0') {
        parentEnd = beforeLast;  // a trailing separator: the parent ends at the one before it
        if (parentEnd < 0) {
            return 0;
        }
    }

    char parent[kParentBufferSize];
    if (!CopyParent(parent, path, parentEnd)) {
        return 0;
    }
    if (!CreateDirectoryTree(parent)) {
        return 0;
    }
    return CreateDirectoryA(path, nullptr) ? 1 : 0;
}

int MakeDirectoryTree(const char* name)
{
    ByteBuffer scratch;
    return CreateDirectoryTree(ToExternalName(name, scratch));
}

HANDLE CreateFileWithFolders(const char* name, DWORD desiredAccess, DWORD shareMode,
                             LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                             DWORD flagsAndAttributes, HANDLE templateFile)
{
    ByteBuffer scratch;
    const char* externalName = ToExternalName(name, scratch);
    if (creationDisposition == CREATE_ALWAYS && externalName) {
        int last = 0;
        int beforeLast = 0;
        FindLastSeparators(externalName, &last, &beforeLast);
        if (last >= 0) {
            char parent[kParentBufferSize];
            if (!CopyParent(parent, externalName, last)) {
                // No ANSI file function takes such a path; fail before creating anything.
                SetLastError(ERROR_FILENAME_EXCED_RANGE);
                return INVALID_HANDLE_VALUE;
            }
            // The folder is there as a rule (the entry before made it), so the file is tried first.
            // A file created there proves the folders: making them first would have found them. Any
            // failure goes the long way, the folders and then the file, and so ends with the same
            // folders, result and last error.
            HANDLE file = CreateFileA(externalName, desiredAccess, shareMode, securityAttributes,
                                      creationDisposition, flagsAndAttributes, templateFile);
            if (file != INVALID_HANDLE_VALUE) {
                return file;
            }
            CreateDirectoryTree(parent);  // a folder that cannot be made shows as CreateFileA's failure
        }
    }
    return CreateFileA(externalName, desiredAccess, shareMode, securityAttributes, creationDisposition,
                       flagsAndAttributes, templateFile);
}

bool IsNameBelowFolder(const char* name)
{
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    if (isSeparator(name[0]) || (name[0] != '\0' && name[1] == ':'))
        return false;
    const char* component = name;
    for (const char* p = name;; ++p) {
        if (*p == '\0' || isSeparator(*p)) {
            if (p - component == 2 && component[0] == '.' && component[1] == '.')
                return false;
            if (*p == '\0')
                return true;
            component = p + 1;
        } else if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0') {
            ++p;
        }
    }
}
