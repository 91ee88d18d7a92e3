// The kit's side of the runtime interface: the runtime callback handed over by notify code 1, events,
// and the property values that pass through ArgumentRecords.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "sdk/support_library.h"

namespace kit {

void SetRuntimeCallback(RuntimeNotifyRoutine callback);
// 0 without calling anything while no callback has been handed over.
RuntimeWord CallRuntime(int32_t code, RuntimeWord first, RuntimeWord second);
// Request 2008 with up to five 32-bit integer arguments.
void RaiseUnitEvent(int32_t windowId, int32_t unitId, int32_t eventNumber, std::initializer_list<int32_t> arguments);

// Values written to a property: texts and byte sets are copied out of the caller's memory.
std::string TextValue(const ArgumentRecord& value);
std::vector<uint8_t> ByteSetValue(const ArgumentRecord& value);
inline bool LogicalValue(const ArgumentRecord& value) { return value.valueLow != 0; }
inline int32_t IntegerValue(const ArgumentRecord& value) { return static_cast<int32_t>(value.valueLow); }

// Values read from a property; texts and byte sets become new blocks of the runtime's heap (request
// 2024), so these fail while no runtime callback is known.
bool ReturnText(ArgumentRecord& value, const std::string& text);
bool ReturnByteSet(ArgumentRecord& value, const std::vector<uint8_t>& bytes);
bool ReturnLogical(ArgumentRecord& value, bool flag);
bool ReturnInteger(ArgumentRecord& value, int32_t number);

// The bytes of a byte set in memory: int32 dimension count, int32 byte count, then the bytes.
std::vector<uint8_t> ByteSetBytes(const void* byteSet);

}  // namespace kit
