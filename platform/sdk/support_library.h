// The GUI runtime's interface for support libraries: the records a library presents, the routine
// through which the runtime and a library call each other, and the requests a library may make.
// Every library (the core library, the skinned-control kit, the ZIP library, ...) is written
// against this header only; none of them knows the program that uses it.
//
// Where the runtime's 32-bit words carry a pointer they are pointer-sized here, so the i686 build has
// exactly the runtime's layout and the x86_64 test build stays correct.
#pragma once

#include <cstdint>

typedef uintptr_t RuntimeWord;

// A command argument or result: value low word, value high word, type code.
struct ArgumentRecord {
    RuntimeWord valueLow;
    uint32_t valueHigh;
    uint32_t typeCode;
};

// Type codes of arguments and properties.
enum : uint32_t {
    kTypeInteger = 0x80000301,
    kTypeLogical = 0x80000002,
    kTypeText = 0x80000004,
    kTypeByteSet = 0x80000005,
};

// What a library fills to raise an event through request 2008.
struct EventRecord {
    int32_t windowId;
    int32_t unitId;
    int32_t eventNumber;
    int32_t argumentCount;          // 0 to 5
    RuntimeWord arguments[5];       // first argument first
    int32_t hasResult;              // written by the runtime
    RuntimeWord result;             // written by the runtime
};

// The runtime's notify routine (handed to each library with notify code 1) and a library's own.
typedef RuntimeWord (*RuntimeNotifyRoutine)(int32_t code, RuntimeWord first, RuntimeWord second);
typedef int32_t (*LibraryNotifyRoutine)(int32_t code, RuntimeWord first, RuntimeWord second);

// Notify codes the runtime sends to libraries.
enum : int32_t {
    kNotifyRuntimeCallback = 1,   // first parameter: the runtime's notify routine
    kNotifyProgramEnd = 6,
    kNotifyUnitTypeQuery = 8,
};

// Requests a library makes of the runtime through its notify routine.
enum : int32_t {
    kRequestUnitEnded = 2000,     // (window id, unit id): the unit's object has ended
    kRequestUnitObject = 2007,    // (window id, unit id) -> the unit's object, or a fatal error
    kRequestRaiseEvent = 2008,    // (EventRecord*, 0) -> 1 when a handler ran, else 0
    kRequestAllocate = 2024,      // (byte count, 0) -> a block of the runtime's heap, never null
};

// A library command: result record, argument count, first argument record.
typedef void (*CommandRoutine)(ArgumentRecord* result, int32_t argumentCount, ArgumentRecord* arguments);

// Unit interfaces, looked up by number through a unit type's interface routine.
enum : int32_t {
    kUnitCreate = 1,
    kUnitWriteProperty = 4,
    kUnitReadPropertyData = 5,
    kUnitReadProperty = 6,
};
typedef void* (*UnitInterfaceRoutine)(int32_t interfaceNumber);

class CWnd;
// Interface 1: (property data, its length, style bits, parent window, control number, 0,
// left, top, width, height, window id, unit id, 0, 0) -> the unit's object, or null.
typedef CWnd* (*CreateUnitRoutine)(const void* propertyData, int32_t propertyDataLength, uint32_t style,
                                   void* parentWindow, uint32_t controlNumber, RuntimeWord reserved1,
                                   int32_t left, int32_t top, int32_t width, int32_t height,
                                   int32_t windowId, int32_t unitId, RuntimeWord reserved2, RuntimeWord reserved3);
// Interface 4: (unit object, property index, value record, word or null) -> 1 when stored.
typedef int32_t (*WritePropertyRoutine)(CWnd* unit, int32_t propertyIndex, ArgumentRecord* value,
                                        RuntimeWord* feedback);
// Interface 5: (unit object) -> all of the unit's own property data as one block, or 0.
typedef RuntimeWord (*ReadPropertyDataRoutine)(CWnd* unit);
// Interface 6: (unit object, property index, value record to fill) -> non-zero when read.
typedef int32_t (*ReadPropertyRoutine)(CWnd* unit, int32_t propertyIndex, ArgumentRecord* value);

// Unit type state bits.
enum : uint32_t {
    kUnitStateEventsOnly = 0x04,
    kUnitStateWindowUnit = 0x40,
    kUnitStateNoShape = 0x8000,   // the runtime keeps the unit's window hidden
};

// A library's description of one unit type: fourteen words.
struct UnitTypeRecord {
    const char* name;
    const char* englishName;
    const char* explanation;
    int32_t commandCount;
    const void* commands;
    uint32_t state;
    int32_t designerPicture;
    int32_t eventCount;
    const void* events;
    int32_t propertyCount;
    const void* properties;
    UnitInterfaceRoutine getInterface;
    int32_t elementCount;
    const void* elements;
};

// A library's description of itself.
struct LibraryInfoRecord {
    int32_t formatNumber;               // 20000101
    const char* identifier;
    int32_t majorVersion;
    int32_t minorVersion;
    int32_t buildNumber;
    int32_t requiredRuntimeMajor;
    int32_t requiredRuntimeMinor;
    int32_t requiredCoreMajor;
    int32_t requiredCoreMinor;
    const char* name;
    int32_t language;
    RuntimeWord descriptive[10];        // explanation, a state word, author and contact texts
    int32_t unitTypeCount;
    const UnitTypeRecord* unitTypes;
    int32_t categoryCount;
    const char* categories;
    int32_t commandCount;
    const void* commandDescriptions;
    const CommandRoutine* commandRoutines;
    const void* addInRoutine;
    const void* addInDescriptions;
    LibraryNotifyRoutine notify;
    RuntimeWord further[5];             // template routine and descriptions, constants, files needed
};

// A unit of unit type t of the library at 1-based position n in the program's list: (n << 16) | t.
constexpr uint32_t UnitTypeCode(uint32_t libraryPosition, uint32_t unitType)
{
    return (libraryPosition << 16) | unitType;
}
