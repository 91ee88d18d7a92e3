/*
 * Keeps the runtime callback and wraps the requests the kit makes through it: raising events and
 * allocating blocks on the runtime's heap. It also converts property values between ArgumentRecord
 * words and standard types. Texts and byte sets written to a unit are copied out of the caller's
 * memory, and those read back are copied into new runtime blocks tagged with a type code. Until
 * SetRuntimeCallback has run, CallRuntime returns 0, so every allocation fails and no event is
 * raised.
 */
#include "kit/kit_runtime.h"

#include <cstring>

namespace kit {
namespace {

// Written once during the runtime's start-up, before any unit exists.
RuntimeNotifyRoutine g_runtime = nullptr;

// Null while no callback is known, because CallRuntime then returns 0.
void* NewRuntimeBlock(size_t bytes)
{
    return reinterpret_cast<void*>(CallRuntime(kRequestAllocate, static_cast<RuntimeWord>(bytes), 0));
}

}  // namespace

void SetRuntimeCallback(RuntimeNotifyRoutine callback)
{
    g_runtime = callback;
}

RuntimeWord CallRuntime(int32_t code, RuntimeWord first, RuntimeWord second)
{
    return g_runtime ? g_runtime(code, first, second) : 0;
}

// Arguments past the fifth are dropped: with six arguments, only the first five are sent. Each is
// sign-extended through intptr_t, so -1 stays -1 in a wider word. The record lives on this stack
// frame and is passed by address, so it exists only for the duration of the call.
void RaiseUnitEvent(int32_t windowId, int32_t unitId, int32_t eventNumber, std::initializer_list<int32_t> arguments)
{
    EventRecord record = {};
    record.windowId = windowId;
    record.unitId = unitId;
    record.eventNumber = eventNumber;
    for (int32_t argument : arguments) {
        if (record.argumentCount == 5)
            break;
        record.arguments[record.argumentCount++] = static_cast<RuntimeWord>(static_cast<intptr_t>(argument));
    }
    CallRuntime(kRequestRaiseEvent, reinterpret_cast<RuntimeWord>(&record), 0);
}

// A null text pointer gives an empty string; otherwise the characters are copied up to the
// terminating zero.
std::string TextValue(const ArgumentRecord& value)
{
    const char* text = reinterpret_cast<const char*>(value.valueLow);
    return text ? std::string(text) : std::string();
}

// The dimension count at offset 0 is not read. memcpy fetches the byte count without assuming
// alignment. A count of zero or less gives an empty vector.
std::vector<uint8_t> ByteSetBytes(const void* byteSet)
{
    if (!byteSet)
        return {};
    int32_t count = 0;
    std::memcpy(&count, static_cast<const uint8_t*>(byteSet) + 4, sizeof count);
    const uint8_t* bytes = static_cast<const uint8_t*>(byteSet) + 8;
    return count > 0 ? std::vector<uint8_t>(bytes, bytes + count) : std::vector<uint8_t>();
}

std::vector<uint8_t> ByteSetValue(const ArgumentRecord& value)
{
    return ByteSetBytes(reinterpret_cast<const void*>(value.valueLow));
}

// The terminating zero is copied too, so "ab" takes a 3-byte block. When allocation fails, value
// is left untouched and false is returned.
bool ReturnText(ArgumentRecord& value, const std::string& text)
{
    char* block = static_cast<char*>(NewRuntimeBlock(text.size() + 1));
    if (!block)
        return false;
    std::memcpy(block, text.c_str(), text.size() + 1);
    value.valueLow = reinterpret_cast<RuntimeWord>(block);
    value.valueHigh = 0;
    value.typeCode = kTypeText;
    return true;
}

// The header written is {1, size}, that is, one dimension. For example, three bytes make an
// 11-byte block: the header 1, 3 and then the bytes.
bool ReturnByteSet(ArgumentRecord& value, const std::vector<uint8_t>& bytes)
{
    uint8_t* block = static_cast<uint8_t*>(NewRuntimeBlock(8 + bytes.size()));
    if (!block)
        return false;
    const int32_t header[2] = {1, static_cast<int32_t>(bytes.size())};
    std::memcpy(block, header, sizeof header);
    if (!bytes.empty())
        std::memcpy(block + 8, bytes.data(), bytes.size());
    value.valueLow = reinterpret_cast<RuntimeWord>(block);
    value.valueHigh = 0;
    value.typeCode = kTypeByteSet;
    return true;
}

bool ReturnLogical(ArgumentRecord& value, bool flag)
{
    value.valueLow = flag ? 1 : 0;
    value.valueHigh = 0;
    value.typeCode = kTypeLogical;
    return true;
}

bool ReturnInteger(ArgumentRecord& value, int32_t number)
{
    // The value goes through uint32_t, so a negative number fills only the low 32 bits. If
    // RuntimeWord is wider than 32 bits, -1 becomes 0xFFFFFFFF rather than all ones.
    value.valueLow = static_cast<RuntimeWord>(static_cast<uint32_t>(number));
    value.valueHigh = 0;
    value.typeCode = kTypeInteger;
    return true;
}

}  // namespace kit
