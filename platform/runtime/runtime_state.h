// The runtime's own bookkeeping, shared by its sources and by nothing else.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

#include "runtime/runtime.h"

class CWnd;

// One window of the program as the runtime keeps it while it is loaded.
struct LoadedWindow {
    HWND window = nullptr;                // null: not loaded
    bool destroyPending = false;          // set by DestroyWindowUnit, cleared when the window ends
    std::map<int32_t, CWnd*> units;       // unit id -> the unit's object, until it reports its end
};

struct RuntimeState {
    const ProgramDefinition* program = nullptr;
    HWND ownerWindow = nullptr;                    // hidden; owns every program window
    bool loopEntered = false;
    bool rebuildingWindow = false;                 // a window destroyed only to be built afresh
    std::vector<void (*)()> exitCallbacks;         // in order of registration, each once
    std::map<int32_t, LoadedWindow> windows;       // by window id
};

RuntimeState& Runtime();

// The program's definition; a fatal error when the runtime has none.
const ProgramDefinition& Program();
const WindowDescription* FindWindowDescription(int32_t windowId);
const UnitDescription* FindUnitDescription(const WindowDescription& window, int32_t unitId);
// The record of a unit type code through the program's library list, or null.
const UnitTypeRecord* FindUnitType(uint32_t typeCode);
// A unit type's interface routine by number, or null.
void* UnitInterface(uint32_t typeCode, int32_t interfaceNumber);

// The object of a unit of a loaded window whose system window still exists; otherwise the fatal
// error for a window or unit that does not exist or is not loaded.
CWnd* RequireUnitObject(int32_t windowId, int32_t unitId);
// Finds and calls the handler bound to the event; 1 when a handler ran, 0 when none is bound.
RuntimeWord RaiseEvent(EventRecord& event);
// The routine handed to every library with notify code 1.
RuntimeWord RuntimeNotify(int32_t code, RuntimeWord first, RuntimeWord second);

// Start-up: only the system folder is searched for every library that the process loads by name
// from now on (where the system offers the setting).
void RestrictLibrarySearch();

// Program end: when no program window exists any more and the message loop has been entered,
// the quit message is posted.
void EndProgramWhenNoWindowLeft();
