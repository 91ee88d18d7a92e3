// The ZIP library as the GUI runtime sees it: its library record (third in the program's list of
// support libraries), the record of its one unit type "ZIP压缩", its notify entry, and CallRuntime,
// through which every other part of the library makes its requests of the runtime.
#pragma once

#include <cstdint>

#include "sdk/support_library.h"

extern const LibraryInfoRecord kZipLibrary;
extern const UnitTypeRecord kZipUnitType;

// Unit type 1 of the third support library: the type code of a "ZIP压缩" unit and of a unit argument.
constexpr uint32_t kZipUnitTypeCode = UnitTypeCode(3, 1);

// Code 1 hands over the runtime's notify routine (first parameter) and gives 0; every other code
// gives -1 and changes nothing.
int32_t OnLibraryNotify(int32_t code, RuntimeWord first, RuntimeWord second);

// The unit type's interface lookup: 1 CreateZipUnit, 4 property writer, 5 property-data reader,
// 6 property reader; null for any other number.
void* GetUnitInterface(int32_t interfaceNumber);

// Passes the request to the runtime's notify routine and returns its answer; 0 without a call while
// the runtime has not handed its routine over.
RuntimeWord CallRuntime(int32_t code, RuntimeWord first, RuntimeWord second);
