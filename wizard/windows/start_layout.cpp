// StartWindow: the red panel with the product's title and the start button.
#include "windows/description_parts.h"
#include "windows/window_descriptions.h"
#include "windows/window_units.h"
#include "wizard.h"

namespace {
using namespace wizard_windows;
using namespace StartWindow;

// Release on the close picture runs StartWindow::ConfirmCancel; this window has no quit button.
constexpr std::array kCloseEvents{EventBinding{kEventPictureUp, StartWindow::ConfirmCancel}};
// Enabled from the start, with the start button's own three pictures.
constexpr auto kStartButtonProperties = ButtonProperties(kStartSkin, false);
constexpr std::array kStartButtonEvents{EventBinding{kEventClick, GoToLicence}};

// The start button is 152 x 40, larger than the 88 x 32 back, next and quit buttons of other
// windows.
constexpr UnitDescription kUnits[] = {
    Unit("图片框EX1", 图片框EX1, kPictureType, 576, 40, 32, 32, true, kClosePictureProperties, kCloseEvents),
    Unit("按钮EX1", 按钮EX1, kButtonType, 240, 296, 152, 40, true, kStartButtonProperties, kStartButtonEvents),
    Unit("窗口EX1", 窗口EX1, kWindowSkinType, 0, 0, 0, 0, true, kRedSkinProperties, kNoEvents),
};

}  // namespace

// The only description with kFramelessStyle, a bare popup; the other four use the fixed frame.
const WindowDescription StartWindowDescription = {
    "StartWindow", StartWindow::kId, StartWindow::Window.unitId, "", kWindowWidth, kWindowHeight, kFramelessStyle,
    kUnits, static_cast<int32_t>(std::size(kUnits)), nullptr, 0,
};
