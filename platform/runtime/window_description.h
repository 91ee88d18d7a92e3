// The built-in window descriptions a program hands to the GUI runtime: every window with its units
// (controls), their places, initial property values and the handlers bound to their events.
// A description is constant data; the window loader builds a window afresh from it on every load.
#pragma once

#include <cstdint>

#include "sdk/support_library.h"

// An event handler of the program. Handlers take zero, one or two 32-bit integer arguments and may
// return a value; the binding records which, so the runtime can call it and report a result.
struct EventHandler {
    enum Shape : int32_t { kNone, kNoArguments, kOneArgument, kTwoArguments, kOneArgumentWithResult };
    Shape shape = kNone;
    void (*noArguments)() = nullptr;
    void (*oneArgument)(int32_t) = nullptr;
    void (*twoArguments)(int32_t, int32_t) = nullptr;
    int32_t (*oneArgumentWithResult)(int32_t) = nullptr;

    constexpr EventHandler() = default;
    constexpr EventHandler(void (*f)()) : shape(kNoArguments), noArguments(f) {}
    constexpr EventHandler(void (*f)(int32_t)) : shape(kOneArgument), oneArgument(f) {}
    constexpr EventHandler(void (*f)(int32_t, int32_t)) : shape(kTwoArguments), twoArguments(f) {}
    constexpr EventHandler(int32_t (*f)(int32_t)) : shape(kOneArgumentWithResult), oneArgumentWithResult(f) {}
};

struct EventBinding {
    int32_t eventNumber;
    EventHandler handler;
};

// One initial property value of a unit, by the unit kind's property number.
struct PropertyInit {
    int32_t number;
    uint32_t typeCode;          // kTypeInteger, kTypeLogical, kTypeText, kTypeByteSet
    int64_t integer;            // integer and logical values
    const void* data;           // text: zero-terminated bytes; byte set: the byte set (count header first)
};

struct UnitDescription {
    const char* name;           // e.g. "按钮EX1"
    uint32_t typeCode;          // UnitTypeCode(library position, unit type)
    int32_t unitId;
    int32_t left, top, width, height;
    bool visible;
    const PropertyInit* properties;
    int32_t propertyCount;
    const EventBinding* events;
    int32_t eventCount;
};

struct WindowDescription {
    const char* name;           // e.g. "StartWindow", for diagnostics only
    int32_t windowId;
    int32_t unitId;             // the window's own unit
    const char* title;
    int32_t width, height;      // placed centred on the primary screen
    uint32_t style;             // system window style underneath the skin
    const UnitDescription* units;
    int32_t unitCount;
    const EventBinding* events; // the window's own events (0: created)
    int32_t eventCount;
};

// Everything the runtime needs to know of a program.
struct ProgramDefinition {
    const WindowDescription* const* windows;
    int32_t windowCount;
    const LibraryInfoRecord* const* libraries;   // in order: position 1 is the core library
    int32_t libraryCount;
    int32_t (*start)();                           // the program's start routine
};

// How the window loader creates a unit: it calls the unit type's create routine (interface 1) with
// the unit's PropertyInit array as property data and propertyCount * sizeof(PropertyInit) as its
// length, style 0, the program window as parent, the place from the description, and the window id
// and unit id. Every unit object is a CWnd that owns a child window of the program window (it may
// never be painted: children of a layered window are not) and deletes itself in PostNcDestroy after
// reporting request 2000. After creating all units the loader shows each unit's window whose
// description marks it visible and hides the rest (always hides a type with kUnitStateNoShape).
