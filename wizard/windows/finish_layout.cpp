// FinishWindow: the run box and the finish button.
#include "windows/description_parts.h"
#include "windows/window_descriptions.h"
#include "windows/window_units.h"
#include "wizard.h"

namespace {
using namespace wizard_windows;
using namespace FinishWindow;

// Bound to the picture's release event rather than a click, the same way all five windows bind
// their close pictures.
constexpr std::array kCloseEvents{EventBinding{kEventPictureUp, FinishWindow::ConfirmCancel}};
// No handler: FinishInstall reads the box when the finish button is pressed.
constexpr std::array kRunBoxProperties = {
    TextProperty(kChoiceboxCaption, "安装成功，运行抽奖软件"),
    LogicalProperty(kChoiceboxChecked, true),
};
// Its skin has one picture for every state.
constexpr std::array kFinishButtonProperties = {
    TextProperty(kButtonCaption, ""),
    LogicalProperty(kButtonDisabled, false),
    ByteSetProperty(kButtonPictureNormal, FinishButtonPicture),
    TextProperty(kFontName, kWizardFontFace),
    IntegerProperty(kFontHeight, kWizardFontPixels),
};
// Apart from the close picture, this is the window's only bound control; there is no back or quit
// button here.
constexpr std::array kFinishEvents{EventBinding{kEventClick, FinishInstall}};

// As in every description, the skin unit 窗口EX1 comes last and has a zero rectangle.
constexpr UnitDescription kUnits[] = {
    Unit("图片框EX1", 图片框EX1, kPictureType, 584, 40, 32, 32, true, kClosePictureProperties, kCloseEvents),
    Unit("选择框EX1", 选择框EX1, kChoiceboxType, 248, 280, 160, 32, true, kRunBoxProperties, kNoEvents),
    Unit("按钮EX1", 按钮EX1, kButtonType, 275, 320, 109, 35, true, kFinishButtonProperties, kFinishEvents),
    Unit("窗口EX1", 窗口EX1, kWindowSkinType, 0, 0, 0, 0, true, kRedSkinProperties, kNoEvents),
};

}  // namespace

// Fixed frame and empty title like the middle windows; there are no window-level events, so
// nullptr and 0.
const WindowDescription FinishWindowDescription = {
    "FinishWindow", FinishWindow::kId, FinishWindow::Window.unitId, "", kWindowWidth, kWindowHeight,
    kFixedFrameStyle, kUnits, static_cast<int32_t>(std::size(kUnits)), nullptr, 0,
};
