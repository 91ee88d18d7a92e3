// What libraries ask of the runtime through its notify routine, and the look-ups behind it: window
// and unit descriptions, unit types, unit objects and event handlers.
#include <windows.h>

#include "mfc/cwnd.h"
#include "runtime/runtime.h"
#include "runtime/runtime_state.h"

namespace {

// Linear search: the first binding with the number wins, and later duplicates never run.
const EventBinding* FindBinding(const EventBinding* bindings, int32_t count, int32_t eventNumber)
{
    for (int32_t i = 0; i < count; ++i)
        if (bindings[i].eventNumber == eventNumber)
            return &bindings[i];
    return nullptr;
}

int32_t Argument(const EventRecord& event, int index)
{
    // An argument the event does not carry reads as 0. For example, with argumentCount 1, a
    // two-argument handler gets 0 as its second value. Values are cut to 32 bits.
    return index < event.argumentCount ? static_cast<int32_t>(event.arguments[index]) : 0;
}

}  // namespace

const WindowDescription* FindWindowDescription(int32_t windowId)
{
    const ProgramDefinition& program = Program();
    for (int32_t i = 0; i < program.windowCount; ++i)
        if (program.windows[i]->windowId == windowId)
            return program.windows[i];
    return nullptr;
}

const UnitDescription* FindUnitDescription(const WindowDescription& window, int32_t unitId)
{
    for (int32_t i = 0; i < window.unitCount; ++i)
        if (window.units[i].unitId == unitId)
            return &window.units[i];
    return nullptr;
}

const UnitTypeRecord* FindUnitType(uint32_t typeCode)
{
    const ProgramDefinition& program = Program();
    // The type code packs a 1-based library position in its high 16 bits and a 1-based type in its
    // low 16. For example, 0x00020003 gives libraries[1] and unitTypes[2]. A zero in either half
    // gives null.
    uint32_t position = typeCode >> 16;
    uint32_t type = typeCode & 0xFFFF;
    if (position < 1 || position > static_cast<uint32_t>(program.libraryCount))
        return nullptr;
    const LibraryInfoRecord* library = program.libraries[position - 1];
    if (!library || type < 1 || type > static_cast<uint32_t>(library->unitTypeCount) || !library->unitTypes)
        return nullptr;
    return &library->unitTypes[type - 1];
}

void* UnitInterface(uint32_t typeCode, int32_t interfaceNumber)
{
    const UnitTypeRecord* type = FindUnitType(typeCode);
    return type && type->getInterface ? type->getInterface(interfaceNumber) : nullptr;
}

CWnd* RequireUnitObject(int32_t windowId, int32_t unitId)
{
    RuntimeState& state = Runtime();
    auto window = state.windows.find(windowId);
    // A unit counts only while its window is loaded, its entry is still in the map, and its system
    // window still exists. Anything else is the fatal error, which does not return.
    if (window != state.windows.end() && window->second.window) {
        auto unit = window->second.units.find(unitId);
        if (unit != window->second.units.end() && unit->second && IsWindow(unit->second->GetSafeHwnd()))
            return unit->second;
    }
    FatalRuntimeError("指定窗口或窗口组件不存在或尚未载入");
}

RuntimeWord RaiseEvent(EventRecord& event)
{
    const WindowDescription* window = FindWindowDescription(event.windowId);
    if (!window)
        FatalRuntimeError("未找到引发事件的窗口");

    const EventBinding* binding = nullptr;
    // The window itself raises the event when the unit id is the window's own; then the window's
    // bindings apply.
    if (event.unitId == window->unitId) {
        binding = FindBinding(window->events, window->eventCount, event.eventNumber);
    } else {
        const UnitDescription* unit = FindUnitDescription(*window, event.unitId);
        if (!unit)
            FatalRuntimeError("未找到引发事件的窗口组件");
        // Only window units and event-only units raise events.
        const UnitTypeRecord* type = FindUnitType(unit->typeCode);
        if (!type || !(type->state & (kUnitStateWindowUnit | kUnitStateEventsOnly)))
            return 0;
        binding = FindBinding(unit->events, unit->eventCount, event.eventNumber);
    }
    if (!binding)
        return 0;

    const EventHandler& handler = binding->handler;
    switch (handler.shape) {
    case EventHandler::kNoArguments:
        handler.noArguments();
        return 1;
    case EventHandler::kOneArgument:
        handler.oneArgument(Argument(event, 0));
        return 1;
    case EventHandler::kTwoArguments:
        handler.twoArguments(Argument(event, 0), Argument(event, 1));
        return 1;
    case EventHandler::kOneArgumentWithResult:
        // The int result is widened through intptr_t so that a negative result keeps its sign.
        // hasResult tells the raiser that the result is valid.
        event.result = static_cast<RuntimeWord>(static_cast<intptr_t>(handler.oneArgumentWithResult(Argument(event, 0))));
        event.hasResult = 1;
        return 1;
    // A handler with no shape counts as unbound, and 0 is returned.
    case EventHandler::kNone:
        break;
    }
    return 0;
}

RuntimeWord RuntimeNotify(int32_t code, RuntimeWord first, RuntimeWord second)
{
    switch (code) {
    case kRequestUnitEnded: {
        RuntimeState& state = Runtime();
        // After this erase, RequireUnitObject fails for the unit; an unknown window is ignored.
        auto window = state.windows.find(static_cast<int32_t>(first));
        if (window != state.windows.end())
            window->second.units.erase(static_cast<int32_t>(second));
        return 0;
    }
    case kRequestUnitObject:
        return reinterpret_cast<RuntimeWord>(RequireUnitObject(static_cast<int32_t>(first), static_cast<int32_t>(second)));
    case kRequestRaiseEvent:
        return first ? RaiseEvent(*reinterpret_cast<EventRecord*>(first)) : 0;
    case kRequestAllocate:
        // Here first is the byte count. The block is recorded, so FreeBlock will release it.
        return reinterpret_cast<RuntimeWord>(AllocateBlock(first));
    default:
        return 0;
    }
}
