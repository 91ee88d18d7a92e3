// Reading and writing a unit's properties by number: every access goes to the unit type's
// property interfaces with the unit's object.
#include "mfc/cwnd.h"
#include "runtime/runtime.h"
#include "runtime/runtime_state.h"

namespace {

// The unit's object and the type code that picks its property routines; the code is 0 when the
// window's description does not list the unit.
struct UnitAccess {
    CWnd* object;
    uint32_t typeCode;
};

// Ends the program with a fatal error unless the window is both described and loaded, so every
// later access has a live window behind it.
UnitAccess ResolveUnit(UnitRef unit)
{
    RuntimeState& state = Runtime();
    auto loaded = state.windows.find(unit.windowId);
    const WindowDescription* window = FindWindowDescription(unit.windowId);
    if (!window || loaded == state.windows.end() || !loaded->second.window)
        FatalRuntimeError("未载入欲访问窗口组件所在的窗口");
    const UnitDescription* description = FindUnitDescription(*window, unit.unitId);
    CWnd* object = RequireUnitObject(unit.windowId, unit.unitId);
    return {object, description ? description->typeCode : 0};
}

void Write(UnitRef unit, int32_t propertyNumber, ArgumentRecord value)
{
    UnitAccess access = ResolveUnit(unit);
    auto write = reinterpret_cast<WritePropertyRoutine>(UnitInterface(access.typeCode, kUnitWriteProperty));
    if (write)
        write(access.object, propertyNumber, &value, nullptr);
}

}  // namespace

// Gives 0 both when the type has no read routine and when reading fails, so a failed read looks
// the same as a zero value.
int64_t ReadUnitProperty(UnitRef unit, int32_t propertyNumber, int32_t member)
{
    UnitAccess access = ResolveUnit(unit);
    auto read = reinterpret_cast<ReadPropertyRoutine>(UnitInterface(access.typeCode, kUnitReadProperty));
    ArgumentRecord value = {};
    if (!read || !read(access.object, propertyNumber, &value))
        return 0;
    switch (value.typeCode) {
    case kTypeLogical:
        return value.valueLow != 0 ? 1 : 0;
    case kTypeText:
    case kTypeByteSet:
        // Texts and byte sets come back as the pointer in the low word, widened through intptr_t.
        return static_cast<int64_t>(static_cast<intptr_t>(value.valueLow));
    default:
        // Other types join the two words: a high word of 1 and a low word of 2 give 4294967298.
        return static_cast<int64_t>((static_cast<uint64_t>(value.valueHigh) << 32) |
                                    static_cast<uint32_t>(value.valueLow));
    }
}

void WriteUnitProperty(UnitRef unit, int32_t propertyNumber, int32_t member, int64_t value)
{
    // The type code stays 0: the unit knows the type of its own property.
    ArgumentRecord record = {};
    record.valueLow = static_cast<RuntimeWord>(value);
    // For -1 both words become all ones, which the default case of ReadUnitProperty joins back
    // into -1.
    record.valueHigh = static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
    Write(unit, propertyNumber, record);
}

void WriteUnitText(UnitRef unit, int32_t propertyNumber, const char* text)
{
    // A null text is written as an empty text.
    Write(unit, propertyNumber, TextArgument(text ? text : ""));
}

void WriteUnitBytes(UnitRef unit, int32_t propertyNumber, const void* byteSet)
{
    ArgumentRecord record = {};
    record.valueLow = reinterpret_cast<RuntimeWord>(byteSet);
    record.typeCode = kTypeByteSet;
    Write(unit, propertyNumber, record);
}
