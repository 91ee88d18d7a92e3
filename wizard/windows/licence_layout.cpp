// LicenceWindow: the licence text, the accept box that gates the next button, back and quit.
#include "windows/description_parts.h"
#include "windows/window_descriptions.h"
#include "windows/window_units.h"
#include "wizard.h"

namespace {
using namespace wizard_windows;
using namespace LicenceWindow;

// LicenceWindow::ConfirmCancel ignores both event arguments and passes Window to the shared
// ::ConfirmCancel.
constexpr std::array kCloseEvents{EventBinding{kEventPictureUp, LicenceWindow::ConfirmCancel}};
constexpr std::array kQuitEvents{EventBinding{kEventClick, LicenceWindow::ConfirmQuit}};
// BackToStart moves from LicenceWindow to StartWindow.
constexpr std::array kBackEvents{EventBinding{kEventClick, BackToStart}};
// Starts unticked, matching the next button, which starts disabled; UpdateNextEnabled keeps the
// two in step from then on.
constexpr std::array kAcceptBoxProperties = {
    TextProperty(kChoiceboxCaption, "同意用户许可协议"),
    LogicalProperty(kChoiceboxChecked, false),
};
// On each toggle, UpdateNextEnabled reads the checked state: 1 writes kButtonDisabled 0, and any
// other value writes 1.
constexpr std::array kAcceptBoxEvents{EventBinding{kEventToggled, UpdateNextEnabled}};
constexpr auto kLicenceBoxProperties = TextBoxProperties(LicenceText);
// Disabled until the licence is accepted.
constexpr auto kGatedNextButtonProperties = ButtonProperties(kNextSkin, true);
// GoToFolder moves from LicenceWindow to FolderWindow.
constexpr std::array kNextEvents{EventBinding{kEventClick, GoToFolder}};

// Same button row as FolderWindow; the accept box sits under the licence text at 136, 280.
constexpr UnitDescription kUnits[] = {
    Unit("图片框EX1", 图片框EX1, kPictureType, 590, 33, 32, 32, true, kClosePictureProperties, kCloseEvents),
    Unit("按钮EX3", 按钮EX3, kButtonType, 520, 328, 88, 32, true, kQuitButtonProperties, kQuitEvents),
    Unit("按钮EX2", 按钮EX2, kButtonType, 328, 328, 88, 32, true, kBackButtonProperties, kBackEvents),
    Unit("选择框EX1", 选择框EX1, kChoiceboxType, 136, 280, 136, 24, true, kAcceptBoxProperties, kAcceptBoxEvents),
    Unit("编辑框EX1", 编辑框EX1, kEditboxType, 136, 56, 456, 200, true, kLicenceBoxProperties, kNoEvents),
    Unit("按钮EX1", 按钮EX1, kButtonType, 424, 328, 88, 32, true, kGatedNextButtonProperties, kNextEvents),
    Unit("窗口EX1", 窗口EX1, kWindowSkinType, 0, 0, 0, 0, true, kYellowSkinProperties, kNoEvents),
};

}  // namespace

// Yellow skin and fixed frame; no window-level events.
const WindowDescription LicenceWindowDescription = {
    "LicenceWindow", LicenceWindow::kId, LicenceWindow::Window.unitId, "", kWindowWidth, kWindowHeight,
    kFixedFrameStyle, kUnits, static_cast<int32_t>(std::size(kUnits)), nullptr, 0,
};
