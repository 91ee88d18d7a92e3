// The skinned-control kit as a program sees it: its unit types, their property and event numbers,
// and the modal skinned message box. The kit is a support library of the GUI runtime (position 2 in
// a program's list) and knows no program.
#pragma once

#include <cstdint>

#include "sdk/support_library.h"

// Unit types of the kit (type code = UnitTypeCode(2, type)).
enum : uint32_t {
    kKitWindowSkin = 1,    // 窗口EX  WindowEx
    kKitButton = 2,        // 按钮EX  ButtonEx
    kKitLabel = 3,         // 标签EX  LabelEx
    kKitPicture = 4,       // 图片框EX PictureEx
    kKitChoicebox = 5,     // 选择框EX ChoiceboxEx
    kKitProgressbar = 6,   // 进度条EX ProgressbarEx
    kKitEditbox = 7,       // 编辑框EX EditboxEx
};
constexpr uint32_t kKitLibraryPosition = 2;

// Property numbers (0 to 7 are the runtime's generic ones).
enum : int32_t {
    kButtonCaption = 8, kButtonDisabled = 15,
    kButtonPictureNormal = 16, kButtonPictureHighlighted = 17, kButtonPictureDimmed = 18,   // byte sets
    kChoiceboxCaption = 8, kChoiceboxChecked = 10,
    kEditboxText = 8, kEditboxMultiLine = 9,
    kLabelCaption = 8, kLabelCentred = 9, kLabelVisible = 15,
    kPicturePicture = 12, kPictureVisible = 14, kPictureSkin = 16,
    kProgressPosition = 8, kProgressMinimum = 9, kProgressMaximum = 10,
    kProgressTrackPicture = 16, kProgressFillPicture = 17,
    kSkinBackground = 8,
    // Font of labels, edit boxes and buttons: name text and pixel height.
    kFontName = 20, kFontHeight = 21,
};

// Event numbers.
enum : int32_t {
    kEventClick = 0,          // 按钮EX: pressed and released while enabled
    kEventToggled = 0,        // 选择框EX: after a click changed the checked state
    kEventPictureDown = 3,    // 图片框EX: left button pressed (two integers)
    kEventPictureUp = 4,      // 图片框EX: left button released (two integers)
};

// The skinned message box: thirteen positional arguments, of which a caller passes
// 1 window icon (byte set holding an icon file), 2 title, 3 message icon (byte set), 4 text,
// 6 caption list, 12 skin (byte set in the kit's container format); the rest are omitted (null/0).
// Modal for the whole process; returns the 1-based position of the clicked caption, 0 when closed.
struct CaptionList {
    const char* const* captions;
    int32_t count;
};
int32_t SkinnedMessageBox(const void* windowIcon, const char* title, const void* messageIcon, const char* text,
                          const void* unused5, const CaptionList* captions, const void* unused7,
                          const void* unused8, const void* unused9, const void* unused10, const void* unused11,
                          const void* skin, const void* unused13);

extern const LibraryInfoRecord kSkinKitLibrary;
