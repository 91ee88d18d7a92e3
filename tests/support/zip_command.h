// Calls the ZIP library's extract command the way the runtime does: the unit argument, then the
// archive path and the target folder as texts. Returns the command's result.
#pragma once

#include <cstdint>

#include "sdk/support_library.h"
#include "zip_commands.h"
#include "zip_library.h"

namespace testzip {

inline int32_t RunExtractZipCommand(int32_t windowId, int32_t unitId, const char* archive, const char* folder)
{
    ArgumentRecord arguments[3] = {
        {static_cast<RuntimeWord>(windowId), static_cast<uint32_t>(unitId), kZipUnitTypeCode},
        {reinterpret_cast<RuntimeWord>(archive), 0, kTypeText},
        {reinterpret_cast<RuntimeWord>(folder), 0, kTypeText},
    };
    ArgumentRecord result = {};
    ExtractZipCommand(&result, 3, arguments);
    return static_cast<int32_t>(result.valueLow);
}

}  // namespace testzip
