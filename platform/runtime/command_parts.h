// Pieces of the runtime's commands that more than one command source shares, and the parts of the
// free-space query that tests look at on their own.
#pragma once

#include <windows.h>

#include <cstdint>

#include "sdk/support_library.h"

// Notify routine of the small support libraries, none of which calls the runtime: code 1 (the
// runtime's callback) is taken, every other code is answered with -1.
inline int32_t NotifyOfLibraryWithoutRequests(int32_t code, RuntimeWord, RuntimeWord)
{
    return code == kNotifyRuntimeCallback ? 0 : -1;
}

// The drive DiskFreeSpace measures for a drive text that is not a network path (a network path,
// "\\server\share...", is measured on its share): its first byte as an upper-case letter A-Z, or 0 for
// the current drive (an empty text, a backslash, a digit, a double-byte lead byte, ...).
char FreeSpaceDriveLetter(const char* drive);

// Free KB of a root ("X:\", "\\server\share\" or null for the current drive) from its cluster counts: the query used
// where kernel32 has no GetDiskFreeSpaceExA. -1 when the drive cannot be queried.
int32_t FreeSpaceByClusters(const char* root);
