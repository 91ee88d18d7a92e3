/*
 * Connects the ZIP library to the GUI runtime both ways. The runtime reaches the two commands
 * through kCommandRoutines, indexed by command number, and the unit's routines through
 * GetUnitInterface, named in the unit type record. OnLibraryNotify keeps the routine the runtime
 * hands over, and CallRuntime sends every later request through it.
 */
#include "zip_library.h"

#include "zip_commands.h"
#include "zip_unit.h"

namespace {

// Null until the runtime hands its routine over with notify code 1.
RuntimeNotifyRoutine g_runtimeCallback = nullptr;

// By command number.
const CommandRoutine kCommandRoutines[] = {
    GetCurrentNameCommand,
    ExtractZipCommand,
};

}  // namespace

const UnitTypeRecord kZipUnitType = {
    "ZIP压缩",
    "ZIP",
    nullptr,
    0,
    nullptr,
    kUnitStateNoShape | kUnitStateWindowUnit,
    0,
    0,
    nullptr,
    0,
    nullptr,
    GetUnitInterface,
    0,
    nullptr,
};

// The command count is taken from kCommandRoutines, so that table alone decides how many commands
// the library has.
const LibraryInfoRecord kZipLibrary = {
    20000101,
    "7B68736E818E41c5A28B0AE4D43C128C",
    2,
    1,
    0,
    3,
    0,
    3,
    0,
    "压缩解压支持库",
    1,
    {},
    1,
    &kZipUnitType,
    0,
    nullptr,
    sizeof kCommandRoutines / sizeof kCommandRoutines[0],
    nullptr,
    kCommandRoutines,
    nullptr,
    nullptr,
    OnLibraryNotify,
    {},
};

int32_t OnLibraryNotify(int32_t code, RuntimeWord first, RuntimeWord second)
{
    if (code != kNotifyRuntimeCallback)
        return -1;
    // A later code-1 notify replaces the stored routine; nothing here sets it back to null.
    g_runtimeCallback = reinterpret_cast<RuntimeNotifyRoutine>(first);
    return 0;
}

void* GetUnitInterface(int32_t interfaceNumber)
{
    switch (interfaceNumber) {
    case kUnitCreate:
        return reinterpret_cast<void*>(&CreateZipUnit);
    case kUnitWriteProperty:
        return reinterpret_cast<void*>(&WriteZipUnitProperty);
    case kUnitReadPropertyData:
        return reinterpret_cast<void*>(&ReadZipUnitPropertyData);
    case kUnitReadProperty:
        return reinterpret_cast<void*>(&ReadZipUnitProperty);
    default:
        return nullptr;
    }
}

RuntimeWord CallRuntime(int32_t code, RuntimeWord first, RuntimeWord second)
{
    return g_runtimeCallback ? g_runtimeCallback(code, first, second) : 0;
}
