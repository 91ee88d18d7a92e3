// The kit's library record, its unit types and its notify entry.
#include "kit/skin_kit.h"

namespace {

int32_t OnKitNotify(int32_t code, RuntimeWord first, RuntimeWord second)
{
    return -1;
}

void* UnitInterface(int32_t number)
{
    return nullptr;
}

const UnitTypeRecord kUnitTypes[] = {
    {"窗口EX", "WindowEx", "", 0, nullptr, kUnitStateWindowUnit | kUnitStateNoShape, 0, 0, nullptr, 0, nullptr,
     UnitInterface, 0, nullptr},
    {"按钮EX", "ButtonEx", "", 0, nullptr, kUnitStateWindowUnit, 0, 0, nullptr, 0, nullptr, UnitInterface, 0, nullptr},
    {"标签EX", "LabelEx", "", 0, nullptr, kUnitStateWindowUnit, 0, 0, nullptr, 0, nullptr, UnitInterface, 0, nullptr},
    {"图片框EX", "PictureEx", "", 0, nullptr, kUnitStateWindowUnit, 0, 0, nullptr, 0, nullptr, UnitInterface, 0, nullptr},
    {"选择框EX", "ChoiceboxEx", "", 0, nullptr, kUnitStateWindowUnit, 0, 0, nullptr, 0, nullptr, UnitInterface, 0,
     nullptr},
    {"进度条EX", "ProgressbarEx", "", 0, nullptr, kUnitStateWindowUnit, 0, 0, nullptr, 0, nullptr, UnitInterface, 0,
     nullptr},
    {"编辑框EX", "EditboxEx", "", 0, nullptr, kUnitStateWindowUnit, 0, 0, nullptr, 0, nullptr, UnitInterface, 0,
     nullptr},
};

}  // namespace

int32_t SkinnedMessageBox(const void*, const char*, const void*, const char*, const void*, const CaptionList*,
                          const void*, const void*, const void*, const void*, const void*, const void*, const void*)
{
    return 0;
}

const LibraryInfoRecord kSkinKitLibrary = {
    20000101, "SkinKit", 1, 0, 1, 3, 0, 3, 0, "皮肤界面支持库", 1, {}, 7, kUnitTypes, 0, nullptr, 0, nullptr, nullptr,
    nullptr, nullptr, OnKitNotify, {},
};
