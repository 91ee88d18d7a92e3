// ProgressWindow: the installation with its status texts, the progress bar, the ZIP control and the
// support contact that a failure reveals.
#include "windows/description_parts.h"
#include "windows/window_descriptions.h"
#include "windows/window_units.h"
#include "wizard.h"

namespace {
using namespace wizard_windows;
using namespace ProgressWindow;

// Release on the close picture runs ProgressWindow::ConfirmCancel, which passes Window on to
// ::ConfirmCancel.
constexpr std::array kCloseEvents{EventBinding{kEventPictureUp, ProgressWindow::ConfirmCancel}};
// Starts hidden twice over: here by its visible property, and in kUnits by the unit's own flag.
constexpr std::array kContactLabelProperties = {
    TextProperty(kLabelCaption, "联系Morvane技术员"),
    LogicalProperty(kLabelCentred, true),
    LogicalProperty(kLabelVisible, false),
    TextProperty(kFontName, kWizardFontFace),
    IntegerProperty(kFontHeight, kWizardFontPixels),
};
// The badge picture itself is written when the window is created (ShowContactPicture).
constexpr std::array kContactPictureProperties = {
    ByteSetProperty(kPictureSkin, ContactBoxPicture),
    LogicalProperty(kPictureVisible, false),
};
// Acts on press rather than release, unlike the close pictures; OpenContactLink handles it.
constexpr std::array kContactPictureEvents{EventBinding{kEventPictureDown, OpenContactLink}};
// ShowExtractProgress runs on each ZIP progress event; the ZIP unit itself has no initial
// properties.
constexpr std::array kZipEvents{EventBinding{kEventZipProgress, ShowExtractProgress}};
// A 0 to 100 range starting at 0; the track and fill pictures give the bar its look.
constexpr std::array kProgressProperties = {
    IntegerProperty(kProgressPosition, 0),
    IntegerProperty(kProgressMinimum, 0),
    IntegerProperty(kProgressMaximum, 100),
    ByteSetProperty(kProgressTrackPicture, ProgressTrackPicture),
    ByteSetProperty(kProgressFillPicture, ProgressFillPicture),
};
// The status and caption labels start empty, text from the top left.
constexpr std::array kInfoLabelProperties = {
    TextProperty(kLabelCaption, ""),
    LogicalProperty(kLabelCentred, false),
    LogicalProperty(kLabelVisible, true),
    TextProperty(kFontName, kWizardFontFace),
    IntegerProperty(kFontHeight, kWizardFontPixels),
};
// BackToFolder moves from ProgressWindow to FolderWindow.
constexpr std::array kBackEvents{EventBinding{kEventClick, BackToFolder}};
// This next button runs StartInstall instead of moving to another window.
constexpr std::array kNextEvents{EventBinding{kEventClick, StartInstall}};
constexpr std::array kQuitEvents{EventBinding{kEventClick, ProgressWindow::ConfirmQuit}};

// The caption label (15 to 87) and the status label (87 to 607) share row 278; the hidden contact
// label (32 to 144) and picture (144 to 224) adjoin at rows 336 and 335.
constexpr UnitDescription kUnits[] = {
    Unit("图片框EX1", 图片框EX1, kPictureType, 576, 40, 32, 32, true, kClosePictureProperties, kCloseEvents),
    Unit("标签EX3", 标签EX3, kLabelType, 32, 336, 112, 16, false, kContactLabelProperties, kNoEvents),
    Unit("图片框EX2", 图片框EX2, kPictureType, 144, 335, 80, 20, false, kContactPictureProperties,
         kContactPictureEvents),
    Unit("ZIP压缩1", ZIP压缩1, kZipType, 544, 80, 26, 26, true, kNoProperties, kZipEvents),
    Unit("进度条EX1", 进度条EX1, kProgressbarType, 16, 232, 592, 25, true, kProgressProperties, kNoEvents),
    Unit("标签EX2", 标签EX2, kLabelType, 87, 278, 520, 46, true, kInfoLabelProperties, kNoEvents),
    Unit("标签EX1", 标签EX1, kLabelType, 15, 278, 72, 26, true, kInfoLabelProperties, kNoEvents),
    Unit("按钮EX2", 按钮EX2, kButtonType, 336, 327, 88, 32, true, kBackButtonProperties, kBackEvents),
    Unit("按钮EX1", 按钮EX1, kButtonType, 432, 327, 88, 32, true, kNextButtonProperties, kNextEvents),
    Unit("按钮EX3", 按钮EX3, kButtonType, 528, 327, 88, 32, true, kQuitButtonProperties, kQuitEvents),
    Unit("窗口EX1", 窗口EX1, kWindowSkinType, 0, 0, 0, 0, true, kRedSkinProperties, kNoEvents),
};

// The only description with window-level events; event number 0 of the window runs
// ShowContactPicture.
constexpr EventBinding kWindowEvents[] = {{0, ShowContactPicture}};

}  // namespace

// Passes kWindowEvents with a count of 1, where the other four descriptions pass nullptr and 0.
const WindowDescription ProgressWindowDescription = {
    "ProgressWindow", ProgressWindow::kId, ProgressWindow::Window.unitId, "", kWindowWidth, kWindowHeight,
    kFixedFrameStyle, kUnits, static_cast<int32_t>(std::size(kUnits)), kWindowEvents,
    static_cast<int32_t>(std::size(kWindowEvents)),
};
