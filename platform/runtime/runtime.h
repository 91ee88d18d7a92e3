// The GUI runtime as a program sees it: start-up, windows and their units, properties, events, the
// message loop, exit callbacks, heap blocks, fatal errors, and the core library's commands.
// The runtime knows no program: a program hands it a ProgramDefinition and a start routine.
#pragma once

#include <windows.h>

#include <cstdint>

#include "runtime/window_description.h"
#include "sdk/support_library.h"

// Window or control reference: (window id, unit id).
struct UnitRef {
    int32_t windowId;
    int32_t unitId;
};

// Program entry: remembers the definition, calls its start routine, runs the exit clean-up with the
// exit callbacks and ends the process with the routine's result as exit code. Does not return.
[[noreturn]] void RunRuntimeProgram(const ProgramDefinition& program);

// Prepares the runtime: library search in the system folder only, process heap, COM on this thread,
// current directory = the program's folder, the hidden owner window, the window descriptions, notify
// code 1 to every support library.
void RuntimeStartup();
void RegisterExitCallback(void (*routine)());
void LoadStartWindow(UnitRef window);
bool LoadWindow(UnitRef window, HWND parent = nullptr, bool modal = false);
void DestroyWindowUnit(UnitRef window);
void RunMessageLoop();

// Private message with which DestroyWindowUnit asks a window to be destroyed.
constexpr UINT kDestroyRequestMessage = 0x8065;

// Property access by number; member -1 is the whole value. Texts and byte sets read are new blocks
// that the caller releases with FreeBlock; values written are copied by the runtime.
int64_t ReadUnitProperty(UnitRef unit, int32_t propertyNumber, int32_t member = -1);
void WriteUnitProperty(UnitRef unit, int32_t propertyNumber, int32_t member, int64_t value);
// Convenience forms for texts and byte sets (the value is the block's address).
void WriteUnitText(UnitRef unit, int32_t propertyNumber, const char* text);
void WriteUnitBytes(UnitRef unit, int32_t propertyNumber, const void* byteSet);

// Fatal runtime error: message box "错误", text "运行时出错!" ... "错误信息：" + message, shown until the
// user answers it; no handler of the program runs meanwhile. The exit callbacks are dropped and the
// process ends with -1.
[[noreturn]] void FatalRuntimeError(const char* message);

// A function of a system library, bound by name: the library comes from the system folder, never
// from the program's folder or the current one. A missing library or function is a fatal runtime
// error.
void* BindSystemFunctionAddress(const char* library, const char* name);
template <typename Function>
Function BindSystemFunction(const char* library, const char* name)
{
    return reinterpret_cast<Function>(BindSystemFunctionAddress(library, name));
}

// Heap blocks handed to the program (texts, byte sets). FreeBlock ignores null and literals.
void* AllocateBlock(size_t bytes);
void FreeBlock(const void* block);
char* CopyTextBlock(const char* text);                 // new block with a copy; "" for null

// Byte set layout: dimension count (1), byte count, then the bytes.
struct ByteSetHeader {
    int32_t dimensionCount;
    int32_t byteCount;
};
inline const unsigned char* ByteSetData(const void* byteSet)
{
    return static_cast<const unsigned char*>(byteSet) + sizeof(ByteSetHeader);
}
inline int32_t ByteSetSize(const void* byteSet)
{
    return byteSet ? static_cast<const ByteSetHeader*>(byteSet)->byteCount : 0;
}

// Calls command `command` of the support library at 1-based position `library`.
void CallLibraryCommand(int32_t library, int32_t command, ArgumentRecord* result, int32_t argumentCount,
                        ArgumentRecord* arguments);
// An argument record that refers to a unit, and one that carries a text.
ArgumentRecord UnitArgument(UnitRef unit, uint32_t typeCode);
ArgumentRecord TextArgument(const char* text);

// Core library commands. Texts returned are new blocks (FreeBlock).
bool RunProgram(const char* commandLine, bool wait = false, int showMode = -1);
char* TextLeft(const char* text, int32_t count);
// KB available to the caller on the drive whose letter begins `drive`, on the share of a network path
// ("\\server\share..."), or else on the current drive; -1 when it cannot be measured.
int32_t DiskFreeSpace(const char* drive);
bool FileExists(const char* path);
bool DeleteDirectory(const char* path);
bool RemoveFile(const char* path);
bool WriteBytesToFile(const char* path, const void* byteSet);
bool WriteRegistryValue(int32_t root, const char* keyPathAndValueName, const char* text);

// Root numbers of WriteRegistryValue.
enum : int32_t {
    kRegistryClassesRoot = 1,
    kRegistryCurrentConfig = 2,
    kRegistryCurrentUser = 3,
    kRegistryLocalMachine = 4,
    kRegistryUsers = 5,
};

// The core library's record; position 1 of every program's library list.
extern const LibraryInfoRecord kCoreLibrary;
