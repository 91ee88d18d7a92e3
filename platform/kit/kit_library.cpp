// The kit's library record, its unit types, their interfaces and its notify entry.
#include <new>

#include "kit/kit_controls.h"
#include "kit/kit_runtime.h"
#include "kit/kit_unit.h"
#include "kit/skin_kit.h"

namespace {

using kit::KitUnit;

// Only kNotifyRuntimeCallback is handled: its first word becomes the callback behind every later
// runtime request, and it returns 0. Every other code returns -1 and leaves the callback as it
// was.
int32_t OnKitNotify(int32_t code, RuntimeWord first, RuntimeWord second)
{
    if (code != kNotifyRuntimeCallback)
        return -1;
    kit::SetRuntimeCallback(reinterpret_cast<RuntimeNotifyRoutine>(first));
    return 0;
}

// One creator per unit type, reached through UnitInterface. The unnamed RuntimeWord parameters are
// ignored. It returns the unit as its CWnd, or null when allocation fails or Create fails; in that
// case the unit has already deleted itself, so nothing is freed here.
template <typename Unit>
CWnd* CreateUnit(const void* propertyData, int32_t propertyDataLength, uint32_t style, void* parentWindow,
                 uint32_t controlNumber, RuntimeWord, int32_t left, int32_t top, int32_t width, int32_t height,
                 int32_t windowId, int32_t unitId, RuntimeWord, RuntimeWord)
{
    Unit* unit = new (std::nothrow) Unit;
    if (!unit)
        return nullptr;
    const kit::UnitPlace place = {static_cast<HWND>(parentWindow), style, left, top, width, height, windowId, unitId};
    // A unit whose window could not be made has deleted itself.
    return unit->Create(place, propertyData, propertyDataLength) ? unit : nullptr;
}

// The feedback word is zeroed first, so the caller reads 0 even when the write is refused. The
// result is 1 only when the object is a KitUnit, value is not null and the unit accepts the
// property number.
int32_t WriteProperty(CWnd* object, int32_t propertyIndex, ArgumentRecord* value, RuntimeWord* feedback)
{
    if (feedback)
        *feedback = 0;
    KitUnit* unit = dynamic_cast<KitUnit*>(object);
    return unit && value && unit->WriteProperty(propertyIndex, *value) ? 1 : 0;
}

// No unit type has property data to report, so every object gets 0.
RuntimeWord ReadPropertyData(CWnd*)
{
    return 0;
}

// Same checks as WriteProperty: 1 only for a KitUnit that knows the number and has filled value.
int32_t ReadProperty(CWnd* object, int32_t propertyIndex, ArgumentRecord* value)
{
    KitUnit* unit = dynamic_cast<KitUnit*>(object);
    return unit && value && unit->ReadProperty(propertyIndex, *value) ? 1 : 0;
}

// Interfaces 4, 5 and 6 are common to every unit type; only creation differs.
void* CommonInterface(int32_t number)
{
    switch (number) {
    case kUnitWriteProperty: return reinterpret_cast<void*>(&WriteProperty);
    case kUnitReadPropertyData: return reinterpret_cast<void*>(&ReadPropertyData);
    case kUnitReadProperty: return reinterpret_cast<void*>(&ReadProperty);
    default: return nullptr;
    }
}

// kUnitCreate yields this type's creator; any other number goes to CommonInterface, which gives
// null for numbers it does not know.
template <typename Unit>
void* UnitInterface(int32_t number)
{
    CreateUnitRoutine create = &CreateUnit<Unit>;
    return number == kUnitCreate ? reinterpret_cast<void*>(create) : CommonInterface(number);
}

// Only the names, state and interface routine differ between unit types; every other field is
// empty, zero or null.
constexpr UnitTypeRecord UnitType(const char* name, const char* englishName, uint32_t state,
                                  UnitInterfaceRoutine interfaces)
{
    return {name, englishName, "", 0, nullptr, state, 0, 0, nullptr, 0, nullptr, interfaces, 0, nullptr};
}

// In the order of the unit type numbers of skin_kit.h.
const UnitTypeRecord kUnitTypes[] = {
    UnitType("窗口EX", "WindowEx", kUnitStateWindowUnit | kUnitStateNoShape, UnitInterface<kit::WindowSkinUnit>),
    UnitType("按钮EX", "ButtonEx", kUnitStateWindowUnit, UnitInterface<kit::ButtonUnit>),
    UnitType("标签EX", "LabelEx", kUnitStateWindowUnit, UnitInterface<kit::LabelUnit>),
    UnitType("图片框EX", "PictureEx", kUnitStateWindowUnit, UnitInterface<kit::PictureUnit>),
    UnitType("选择框EX", "ChoiceboxEx", kUnitStateWindowUnit, UnitInterface<kit::ChoiceboxUnit>),
    UnitType("进度条EX", "ProgressbarEx", kUnitStateWindowUnit, UnitInterface<kit::ProgressbarUnit>),
    UnitType("编辑框EX", "EditboxEx", kUnitStateWindowUnit, UnitInterface<kit::EditboxUnit>),
};

}  // namespace

// The unit type count comes from the array's size, so adding a row to kUnitTypes keeps the record
// consistent.
const LibraryInfoRecord kSkinKitLibrary = {
    20000101, "SkinKit", 1, 0, 1, 3, 0, 3, 0, "皮肤界面支持库", 1, {}, sizeof kUnitTypes / sizeof kUnitTypes[0],
    kUnitTypes, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, OnKitNotify, {},
};
