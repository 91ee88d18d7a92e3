// A stand-in for the GUI runtime as the ZIP library sees it: a notify routine that records every
// request and answers 2000, 2007, 2008 and 2024 the way the runtime does, a table of unit objects
// by (window id, unit id), and handlers bound to (window id, unit id, event number).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "mfc/cwnd.h"
#include "sdk/support_library.h"

struct RuntimeRequest {
    int32_t code;
    RuntimeWord first;
    RuntimeWord second;
};

struct RaisedEvent {
    int32_t windowId;
    int32_t unitId;
    int32_t eventNumber;
    int32_t argumentCount;
    RuntimeWord firstArgument;
};

// A handler gets the event's first argument; returning nothing leaves the has-result flag at 0.
typedef std::function<std::optional<int32_t>(RuntimeWord argument)> EventHandler;

class TestRuntime {
public:
    // Hands the notify routine to the library (notify code 1) and forgets everything recorded.
    static TestRuntime& Start();
    static TestRuntime& Current();

    // Keeps a unit object as the runtime does after interface 1 succeeded.
    void AddUnit(int32_t windowId, int32_t unitId, CWnd* object);
    void Bind(int32_t windowId, int32_t unitId, int32_t eventNumber, EventHandler handler);

    std::vector<RuntimeRequest> requests;
    std::vector<RaisedEvent> events;          // events for which a handler ran
    int fatalErrors = 0;                      // 2007 for a unit that is gone, 2008 for an unknown unit
    std::map<std::pair<int32_t, int32_t>, CWnd*> units;
    std::map<std::tuple<int32_t, int32_t, int32_t>, EventHandler> handlers;

    int CountRequests(int32_t code) const;

private:
    static RuntimeWord Notify(int32_t code, RuntimeWord first, RuntimeWord second);
};
