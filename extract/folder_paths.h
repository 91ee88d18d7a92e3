// The name hooks, the existence test, folder-tree creation and file creation with the
// parent folders. Names are zero-terminated ANSI byte strings; "\" is the only separator and is
// searched for character by character, so the second byte of a double-byte character is never one.
#pragma once

#include <windows.h>

#include "dbcs_text.h"

// Size of the parent-path buffer of CreateDirectoryTree and CreateFileWithFolders: a parent of up to
// 259 bytes and its terminator. A longer parent is a failure (0, or INVALID_HANDLE_VALUE with
// ERROR_FILENAME_EXCED_RANGE); nothing is written past the buffer.
constexpr int kParentBufferSize = MAX_PATH;

// Both forms of a name are the same ANSI bytes here: each hook returns name unchanged (null for
// null) and leaves the buffer untouched.
const char* ToInternalName(const char* name, ByteBuffer& buffer);
const char* ToExternalName(const char* name, ByteBuffer& buffer);

// 0 when name exists (and, with bit 1 of mode set, is not read-only); -1 otherwise.
int CheckPathAccess(const char* name, int mode);

// Creates path and every missing folder above it, the outermost first. 1 when the folder was
// created or a file or folder of that name exists, or for a bare drive "X:"; 0 otherwise.
int CreateDirectoryTree(const char* path);

// True when name, joined to a folder, names something below that folder: not absolute ("\" or "/"
// first, which covers UNC names), no drive ("X:"), and no ".." component. Names from an archive pass
// this before they become paths. Both separators count; components are split character by
// character, so a trail byte 0x5C never ends one.
bool IsNameBelowFolder(const char* name);

// CreateDirectoryTree of ToExternalName(name).
int MakeDirectoryTree(const char* name);

// CreateFileA; with CREATE_ALWAYS the folders above the file are created first (that result is
// not used).
HANDLE CreateFileWithFolders(const char* name, DWORD desiredAccess, DWORD shareMode,
                             LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                             DWORD flagsAndAttributes, HANDLE templateFile);
