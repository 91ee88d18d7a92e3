/*
 * Gives the ZIP library a runtime to call back into during tests, kept in one process-wide object.
 * Start resets that object and registers the static Notify routine with the library, so Start must
 * come before any library call that reaches the runtime. Notify logs every request, then handles
 * four codes: unit-ended drops the unit from units, unit-object looks it up and checks that its
 * window exists, raise-event runs a bound handler and writes the result back, and allocate takes
 * memory from the process heap. Failed lookups add to fatalErrors instead of ending the program.
 */
#include "test_runtime.h"

#include "zip_library.h"

namespace {

// Notify is static and receives no object from the library, so it reaches the test state through
// this variable.
TestRuntime g_runtime;

}  // namespace

TestRuntime& TestRuntime::Start()
{
    // Assigning a fresh object clears requests, events, units, handlers and fatalErrors left by an
    // earlier test, including handlers that captured an earlier fixture.
    g_runtime = TestRuntime();
    OnLibraryNotify(kNotifyRuntimeCallback, reinterpret_cast<RuntimeWord>(&TestRuntime::Notify), 0);
    return g_runtime;
}

TestRuntime& TestRuntime::Current()
{
    return g_runtime;
}

void TestRuntime::AddUnit(int32_t windowId, int32_t unitId, CWnd* object)
{
    units[{windowId, unitId}] = object;
}

void TestRuntime::Bind(int32_t windowId, int32_t unitId, int32_t eventNumber, EventHandler handler)
{
    handlers[{windowId, unitId, eventNumber}] = std::move(handler);
}

int TestRuntime::CountRequests(int32_t code) const
{
    int count = 0;
    // The comparison converts to 0 or 1, so each matching request adds exactly one.
    for (const RuntimeRequest& request : requests)
        count += request.code == code;
    return count;
}

RuntimeWord TestRuntime::Notify(int32_t code, RuntimeWord first, RuntimeWord second)
{
    TestRuntime& runtime = g_runtime;
    runtime.requests.push_back({code, first, second});
    switch (code) {
    case kRequestUnitEnded:
        runtime.units.erase({static_cast<int32_t>(first), static_cast<int32_t>(second)});
        return 0;
    case kRequestUnitObject: {
        auto found = runtime.units.find({static_cast<int32_t>(first), static_cast<int32_t>(second)});
        // A unit that is still registered but whose window was destroyed also counts as fatal, so
        // the caller gets 0 rather than the object pointer.
        if (found == runtime.units.end() || !IsWindow(found->second->GetSafeHwnd())) {
            // The real runtime ends the program here; the record is enough for the tests.
            ++runtime.fatalErrors;
            return 0;
        }
        return reinterpret_cast<RuntimeWord>(found->second);
    }
    case kRequestRaiseEvent: {
        EventRecord* record = reinterpret_cast<EventRecord*>(first);
        // An event for an unregistered unit is fatal even when no handler is bound. An unbound
        // event on a known unit returns 0 and is not recorded.
        if (!runtime.units.count({record->windowId, record->unitId})) {
            ++runtime.fatalErrors;
            return 0;
        }
        auto handler = runtime.handlers.find({record->windowId, record->unitId, record->eventNumber});
        if (handler == runtime.handlers.end())
            return 0;
        runtime.events.push_back({record->windowId, record->unitId, record->eventNumber, record->argumentCount,
                                  record->arguments[0]});
        // A copy: the handler may rebind or clear the handlers.
        EventHandler call = handler->second;
        // Only the first argument reaches the handler. argumentCount is recorded, but no later
        // argument is read.
        std::optional<int32_t> result = call(record->arguments[0]);
        if (result) {
            record->hasResult = 1;
            record->result = static_cast<RuntimeWord>(*result);
        }
        return 1;
    }
    case kRequestAllocate:
        // first is the byte count. The block comes from the process heap, so callers release it
        // with HeapFree on GetProcessHeap.
        return reinterpret_cast<RuntimeWord>(HeapAlloc(GetProcessHeap(), 0, first));
    default:
        return 0;
    }
}
