// FolderWindow: the readme text and the choice of the install folder.
#include "windows/description_parts.h"
#include "windows/window_descriptions.h"
#include "windows/window_units.h"
#include "wizard.h"

namespace {
using namespace wizard_windows;
using namespace FolderWindow;

// Acts on release, like every close picture.
constexpr std::array kCloseEvents{EventBinding{kEventPictureUp, FolderWindow::ConfirmCancel}};
// The browse button starts enabled; only LicenceWindow's next button starts disabled.
constexpr auto kBrowseButtonProperties = ButtonProperties(kBrowseSkin, false);
// Browse runs BrowseInstallFolder; the folder box itself binds no events.
constexpr std::array kBrowseEvents{EventBinding{kEventClick, BrowseInstallFolder}};
// Single-line, unlike the readme box, and preset with a default path on drive D.
constexpr std::array kFolderBoxProperties = {
    TextProperty(kEditboxText, "D:\\Program Files\\ombrel"),
    LogicalProperty(kEditboxMultiLine, false),
    TextProperty(kFontName, kWizardFontFace),
    IntegerProperty(kFontHeight, kWizardFontPixels),
};
// Centred caption on the folder box's row, to its left.
constexpr std::array kFolderLabelProperties = {
    TextProperty(kLabelCaption, "安装目录"),
    LogicalProperty(kLabelCentred, true),
    LogicalProperty(kLabelVisible, true),
    TextProperty(kFontName, kWizardFontFace),
    IntegerProperty(kFontHeight, kWizardFontPixels),
};
// Same rectangle as the licence text on LicenceWindow (136, 56, 456 x 200), so the two windows'
// text areas line up.
constexpr auto kReadmeBoxProperties = TextBoxProperties(ReadmeText);
constexpr std::array kBackEvents{EventBinding{kEventClick, BackToLicence}};
// This next button runs CheckFolderAndContinue instead of moving straight on as LicenceWindow's
// next button does.
constexpr std::array kNextEvents{EventBinding{kEventClick, CheckFolderAndContinue}};
constexpr std::array kQuitEvents{EventBinding{kEventClick, FolderWindow::ConfirmQuit}};

// Back, next and quit sit at left 328, 424 and 520, 96 apart (88 wide plus an 8-pixel gap); browse
// sits above quit at 519, 278.
constexpr UnitDescription kUnits[] = {
    Unit("图片框EX1", 图片框EX1, kPictureType, 592, 30, 32, 32, true, kClosePictureProperties, kCloseEvents),
    Unit("按钮EX4", 按钮EX4, kButtonType, 519, 278, 88, 32, true, kBrowseButtonProperties, kBrowseEvents),
    Unit("编辑框EX2", 编辑框EX2, kEditboxType, 93, 281, 419, 25, true, kFolderBoxProperties, kNoEvents),
    Unit("标签EX1", 标签EX1, kLabelType, 24, 280, 72, 26, true, kFolderLabelProperties, kNoEvents),
    Unit("编辑框EX1", 编辑框EX1, kEditboxType, 136, 56, 456, 200, true, kReadmeBoxProperties, kNoEvents),
    Unit("按钮EX2", 按钮EX2, kButtonType, 328, 328, 88, 32, true, kBackButtonProperties, kBackEvents),
    Unit("按钮EX1", 按钮EX1, kButtonType, 424, 328, 88, 32, true, kNextButtonProperties, kNextEvents),
    Unit("按钮EX3", 按钮EX3, kButtonType, 520, 328, 88, 32, true, kQuitButtonProperties, kQuitEvents),
    Unit("窗口EX1", 窗口EX1, kWindowSkinType, 0, 0, 0, 0, true, kYellowSkinProperties, kNoEvents),
};

}  // namespace

// Yellow skin and fixed frame, as on LicenceWindow.
const WindowDescription FolderWindowDescription = {
    "FolderWindow", FolderWindow::kId, FolderWindow::Window.unitId, "", kWindowWidth, kWindowHeight,
    kFixedFrameStyle, kUnits, static_cast<int32_t>(std::size(kUnits)), nullptr, 0,
};
