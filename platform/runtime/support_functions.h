// The runtime's three small support libraries: special functions, shell functions and the
// application interface. Texts returned are new blocks that the caller releases with FreeBlock.
#pragma once

#include <cstdint>

#include "sdk/support_library.h"

// Special functions: wait `milliseconds` while processing window events.
void DelayWithEvents(int32_t milliseconds);

// Shell functions.
enum : int32_t {
    kSpecialFolderDesktop = 3,    // the current user's desktop directory
    kSpecialFolderPrograms = 6,   // the current user's Start-menu programs folder
};
char* GetSpecialFolder(int32_t which);
bool CreateShortcut(const char* linkPath, const char* targetPath, const char* description,
                    const char* arguments = nullptr, const char* workingDirectory = nullptr);
char* BrowseForFolder(const char* title);

// Application interface: end one process found by window title, else by program file name.
bool EndProcess(const char* titleOrProgramName);

extern const LibraryInfoRecord kSpecialFunctionsLibrary;
extern const LibraryInfoRecord kShellFunctionsLibrary;
extern const LibraryInfoRecord kApplicationInterfaceLibrary;
