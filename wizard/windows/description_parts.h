// Building blocks of the five window descriptions: typed initial property values, the property sets
// that several windows share (close picture, button skins, the font), and the window geometry.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

#include "kit/skin_kit.h"
#include "runtime/runtime.h"
#include "runtime/window_description.h"
#include "windows/window_assets.h"
#include "zip_library.h"

namespace wizard_windows {

constexpr PropertyInit LogicalProperty(int32_t number, bool value)
{
    return PropertyInit{number, kTypeLogical, value ? 1 : 0, nullptr};
}
constexpr PropertyInit IntegerProperty(int32_t number, int32_t value)
{
    return PropertyInit{number, kTypeInteger, value, nullptr};
}
constexpr PropertyInit TextProperty(int32_t number, const char* text)
{
    return PropertyInit{number, kTypeText, 0, text};
}
constexpr PropertyInit ByteSetProperty(int32_t number, const void* byteSet)
{
    return PropertyInit{number, kTypeByteSet, 0, byteSet};
}

constexpr uint32_t kWindowSkinType = UnitTypeCode(kKitLibraryPosition, kKitWindowSkin);
constexpr uint32_t kButtonType = UnitTypeCode(kKitLibraryPosition, kKitButton);
constexpr uint32_t kLabelType = UnitTypeCode(kKitLibraryPosition, kKitLabel);
constexpr uint32_t kPictureType = UnitTypeCode(kKitLibraryPosition, kKitPicture);
constexpr uint32_t kChoiceboxType = UnitTypeCode(kKitLibraryPosition, kKitChoicebox);
constexpr uint32_t kProgressbarType = UnitTypeCode(kKitLibraryPosition, kKitProgressbar);
constexpr uint32_t kEditboxType = UnitTypeCode(kKitLibraryPosition, kKitEditbox);
constexpr uint32_t kZipType = kZipUnitTypeCode;
// The ZIP control's progress event, raised after every extracted entry.
constexpr int32_t kEventZipProgress = 1;

// Every window: 636 x 387, centred by the loader, no title. StartWindow has no frame underneath its
// skin; the other four the fixed frame with system menu and minimise box. The skin hides either.
constexpr int32_t kWindowWidth = 636;
constexpr int32_t kWindowHeight = 387;
constexpr uint32_t kFramelessStyle = WS_POPUP;
constexpr uint32_t kFixedFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Labels, edit boxes and buttons: 宋体, 12 pixels.
constexpr const char* kWizardFontFace = "宋体";
constexpr int32_t kWizardFontPixels = 12;

// The close picture in the top right corner of every window.
inline constexpr std::array kClosePictureProperties = {
    ByteSetProperty(kPicturePicture, ClosePicture),
    LogicalProperty(kPictureVisible, true),
};

struct ButtonSkin {
    const unsigned char* normal;
    const unsigned char* highlighted;
    const unsigned char* dimmed;
};

// A button shows no caption; its word is in its skin pictures.
constexpr std::array<PropertyInit, 7> ButtonProperties(const ButtonSkin& skin, bool disabled)
{
    return {
        TextProperty(kButtonCaption, ""),
        LogicalProperty(kButtonDisabled, disabled),
        ByteSetProperty(kButtonPictureNormal, skin.normal),
        ByteSetProperty(kButtonPictureHighlighted, skin.highlighted),
        ByteSetProperty(kButtonPictureDimmed, skin.dimmed),
        TextProperty(kFontName, kWizardFontFace),
        IntegerProperty(kFontHeight, kWizardFontPixels),
    };
}

inline constexpr ButtonSkin kStartSkin{StartButtonNormalPicture, StartButtonHighlightedPicture,
                                       StartButtonDimmedPicture};
inline constexpr ButtonSkin kNextSkin{NextButtonNormalPicture, NextButtonHighlightedPicture, NextButtonDimmedPicture};
inline constexpr ButtonSkin kBackSkin{BackButtonNormalPicture, BackButtonHighlightedPicture, BackButtonDimmedPicture};
inline constexpr ButtonSkin kQuitSkin{QuitButtonNormalPicture, QuitButtonHighlightedPicture, QuitButtonDimmedPicture};
inline constexpr ButtonSkin kBrowseSkin{BrowseButtonNormalPicture, BrowseButtonHighlightedPicture,
                                        BrowseButtonDimmedPicture};

inline constexpr auto kNextButtonProperties = ButtonProperties(kNextSkin, false);
inline constexpr auto kBackButtonProperties = ButtonProperties(kBackSkin, false);
inline constexpr auto kQuitButtonProperties = ButtonProperties(kQuitSkin, false);

inline constexpr std::array kRedSkinProperties = {ByteSetProperty(kSkinBackground, BackgroundRedPicture)};
inline constexpr std::array kYellowSkinProperties = {ByteSetProperty(kSkinBackground, BackgroundYellowPicture)};

// A multi-line, word-wrapping edit box holding one of the two texts.
constexpr std::array<PropertyInit, 4> TextBoxProperties(const char* text)
{
    return {
        TextProperty(kEditboxText, text),
        LogicalProperty(kEditboxMultiLine, true),
        TextProperty(kFontName, kWizardFontFace),
        IntegerProperty(kFontHeight, kWizardFontPixels),
    };
}

// The unit's place in the description: reference, kind, place and size, shown or hidden, its initial
// properties and its bound events.
template <size_t PropertyCount, size_t EventCount>
constexpr UnitDescription Unit(const char* name, UnitRef unit, uint32_t type, int32_t left, int32_t top,
                               int32_t width, int32_t height, bool visible,
                               const std::array<PropertyInit, PropertyCount>& properties,
                               const std::array<EventBinding, EventCount>& events)
{
    return UnitDescription{name, type, unit.unitId, left, top, width, height, visible,
                           properties.data(), static_cast<int32_t>(PropertyCount),
                           events.data(), static_cast<int32_t>(EventCount)};
}

inline constexpr std::array<PropertyInit, 0> kNoProperties{};
inline constexpr std::array<EventBinding, 0> kNoEvents{};

}  // namespace wizard_windows
