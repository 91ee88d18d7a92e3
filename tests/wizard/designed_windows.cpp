/*
 * Fills in the hand-typed design table declared in the header. Each wizard window gets an array of
 * control rows, and kDesignedWindows gathers them with each window's background, row count and
 * handler for its own event 0. Designed() finds a control's row by its window id and unit id.
 * Picture lists are fixed three-slot arrays that a macro copies into each row, so a shorter list
 * leaves zeroed slots whose property 0 ends it. The tables are constant data, and the lookup
 * relies on no order beyond the first match winning.
 */
#include "designed_windows.h"

#include <gtest/gtest.h>

#include "kit/skin_kit.h"
#include "windows/window_units.h"

namespace wizard_test {
namespace {

using K = ControlKind;
using H = Handler;

// Put in a row's state field for every control that is neither a button nor a check box, matching
// the header's "else -1".
constexpr int kNoState = -1;
// Put in a row's event field where no event is bound. The ZIP row carries event 1 instead.
constexpr int kNoEvent = -1;
// A null text means the control has no short caption to compare; the two long multi-line edit
// boxes use it.
constexpr const char* kLong = nullptr;   // the licence and readme texts, checked line by line apart

// Only the first slot is given, and the other two are value-initialized to property 0, so this
// list holds one picture.
constexpr DesignedPicture kClosePicture[3] = {{kPicturePicture, 120, 120}};
constexpr DesignedPicture kBackground[3] = {{kSkinBackground, 595, 330}};
constexpr DesignedPicture kStartSkin[3] = {
    {kButtonPictureNormal, 140, 41}, {kButtonPictureHighlighted, 140, 41}, {kButtonPictureDimmed, 140, 41}};
constexpr DesignedPicture kStepSkin[3] = {   // next and back
    {kButtonPictureNormal, 107, 40}, {kButtonPictureHighlighted, 107, 40}, {kButtonPictureDimmed, 107, 40}};
constexpr DesignedPicture kQuitSkin[3] = {
    {kButtonPictureNormal, 108, 40}, {kButtonPictureHighlighted, 108, 40}, {kButtonPictureDimmed, 108, 40}};
constexpr DesignedPicture kBrowseSkin[3] = {
    {kButtonPictureNormal, 106, 40}, {kButtonPictureHighlighted, 106, 40}, {kButtonPictureDimmed, 106, 40}};
constexpr DesignedPicture kFinishSkin[3] = {{kButtonPictureNormal, 107, 40}};
// Two pictures of different sizes; the zeroed third slot ends the list.
constexpr DesignedPicture kProgressSkin[3] = {{kProgressTrackPicture, 45, 25}, {kProgressFillPicture, 251, 19}};
// The badge is written into the picture when the window is created; the box skin is the grey box.
constexpr DesignedPicture kContactPicture[3] = {{kPicturePicture, 80, 23}, {kPictureSkin, 45, 25}};
// All three slots are zero, so property 0 in the first slot means the control has no pictures at
// all.
constexpr DesignedPicture kNoPictures[3] = {};

// A row's pictures member is an array, which cannot be initialized from another array, so the
// macro spells out the three elements as a brace list. It is undefined after the last table.
#define PICTURES(list) {list[0], list[1], list[2]}

// Each row follows the header's field order: unit, name, kind, left, top, width, height, text,
// shown, state, layout, ownFont, pictures, event, handler. The window skin row has place 0,0,0,0
// because a skin has no place.
const DesignedControl kStart[] = {
    {StartWindow::图片框EX1, "图片框EX1", K::kPicture, 576, 40, 32, 32, nullptr, true, kNoState, -1, false,
     PICTURES(kClosePicture), kEventPictureUp, H::kConfirmCancel},
    {StartWindow::按钮EX1, "按钮EX1", K::kButton, 240, 296, 152, 40, "", true, 0, -1, true, PICTURES(kStartSkin),
     kEventClick, H::kGoToLicence},
    {StartWindow::窗口EX1, "窗口EX1", K::kWindowSkin, 0, 0, 0, 0, nullptr, true, kNoState, -1, false,
     PICTURES(kBackground), kNoEvent, H::kNone},
};

const DesignedControl kLicence[] = {
    {LicenceWindow::图片框EX1, "图片框EX1", K::kPicture, 590, 33, 32, 32, nullptr, true, kNoState, -1, false,
     PICTURES(kClosePicture), kEventPictureUp, H::kConfirmCancel},
    {LicenceWindow::按钮EX3, "按钮EX3", K::kButton, 520, 328, 88, 32, "", true, 0, -1, true, PICTURES(kQuitSkin),
     kEventClick, H::kConfirmQuit},
    {LicenceWindow::按钮EX2, "按钮EX2", K::kButton, 328, 328, 88, 32, "", true, 0, -1, true, PICTURES(kStepSkin),
     kEventClick, H::kBackToStart},
    {LicenceWindow::选择框EX1, "选择框EX1", K::kChoicebox, 136, 280, 136, 24, "同意用户许可协议", true, 0, -1, false,
     PICTURES(kNoPictures), kEventToggled, H::kUpdateNextEnabled},
    {LicenceWindow::编辑框EX1, "编辑框EX1", K::kEditbox, 136, 56, 456, 200, kLong, true, kNoState, 1, true,
     PICTURES(kNoPictures), kNoEvent, H::kNone},
    {LicenceWindow::按钮EX1, "按钮EX1", K::kButton, 424, 328, 88, 32, "", true, 1, -1, true, PICTURES(kStepSkin),
     kEventClick, H::kGoToFolder},
    {LicenceWindow::窗口EX1, "窗口EX1", K::kWindowSkin, 0, 0, 0, 0, nullptr, true, kNoState, -1, false,
     PICTURES(kBackground), kNoEvent, H::kNone},
};

const DesignedControl kFolder[] = {
    {FolderWindow::图片框EX1, "图片框EX1", K::kPicture, 592, 30, 32, 32, nullptr, true, kNoState, -1, false,
     PICTURES(kClosePicture), kEventPictureUp, H::kConfirmCancel},
    {FolderWindow::按钮EX4, "按钮EX4", K::kButton, 519, 278, 88, 32, "", true, 0, -1, true, PICTURES(kBrowseSkin),
     kEventClick, H::kBrowseInstallFolder},
    {FolderWindow::编辑框EX2, "编辑框EX2", K::kEditbox, 93, 281, 419, 25, "D:\\Program Files\\ombrel", true, kNoState,
     0, true, PICTURES(kNoPictures), kNoEvent, H::kNone},
    {FolderWindow::标签EX1, "标签EX1", K::kLabel, 24, 280, 72, 26, "安装目录", true, kNoState, 1, true,
     PICTURES(kNoPictures), kNoEvent, H::kNone},
    {FolderWindow::编辑框EX1, "编辑框EX1", K::kEditbox, 136, 56, 456, 200, kLong, true, kNoState, 1, true,
     PICTURES(kNoPictures), kNoEvent, H::kNone},
    {FolderWindow::按钮EX2, "按钮EX2", K::kButton, 328, 328, 88, 32, "", true, 0, -1, true, PICTURES(kStepSkin),
     kEventClick, H::kBackToLicence},
    {FolderWindow::按钮EX1, "按钮EX1", K::kButton, 424, 328, 88, 32, "", true, 0, -1, true, PICTURES(kStepSkin),
     kEventClick, H::kCheckFolderAndContinue},
    {FolderWindow::按钮EX3, "按钮EX3", K::kButton, 520, 328, 88, 32, "", true, 0, -1, true, PICTURES(kQuitSkin),
     kEventClick, H::kConfirmQuit},
    {FolderWindow::窗口EX1, "窗口EX1", K::kWindowSkin, 0, 0, 0, 0, nullptr, true, kNoState, -1, false,
     PICTURES(kBackground), kNoEvent, H::kNone},
};

// Two rows start hidden (shown false): the contact label and the picture beside it. That picture
// takes kContactPicture and binds the picture-down event where every close picture binds
// picture-up.
const DesignedControl kProgress[] = {
    {ProgressWindow::图片框EX1, "图片框EX1", K::kPicture, 576, 40, 32, 32, nullptr, true, kNoState, -1, false,
     PICTURES(kClosePicture), kEventPictureUp, H::kConfirmCancel},
    {ProgressWindow::标签EX3, "标签EX3", K::kLabel, 32, 336, 112, 16, "联系Morvane技术员", false, kNoState, 1, true,
     PICTURES(kNoPictures), kNoEvent, H::kNone},
    {ProgressWindow::图片框EX2, "图片框EX2", K::kPicture, 144, 335, 80, 20, nullptr, false, kNoState, -1, false,
     PICTURES(kContactPicture), kEventPictureDown, H::kOpenContactLink},
    {ProgressWindow::ZIP压缩1, "ZIP压缩1", K::kZip, 544, 80, 26, 26, nullptr, true, kNoState, -1, false,
     PICTURES(kNoPictures), 1, H::kShowExtractProgress},
    {ProgressWindow::进度条EX1, "进度条EX1", K::kProgressbar, 16, 232, 592, 25, nullptr, true, kNoState, -1, false,
     PICTURES(kProgressSkin), kNoEvent, H::kNone},
    {ProgressWindow::标签EX2, "标签EX2", K::kLabel, 87, 278, 520, 46, "", true, kNoState, 0, true,
     PICTURES(kNoPictures), kNoEvent, H::kNone},
    {ProgressWindow::标签EX1, "标签EX1", K::kLabel, 15, 278, 72, 26, "", true, kNoState, 0, true,
     PICTURES(kNoPictures), kNoEvent, H::kNone},
    {ProgressWindow::按钮EX2, "按钮EX2", K::kButton, 336, 327, 88, 32, "", true, 0, -1, true, PICTURES(kStepSkin),
     kEventClick, H::kBackToFolder},
    {ProgressWindow::按钮EX1, "按钮EX1", K::kButton, 432, 327, 88, 32, "", true, 0, -1, true, PICTURES(kStepSkin),
     kEventClick, H::kStartInstall},
    {ProgressWindow::按钮EX3, "按钮EX3", K::kButton, 528, 327, 88, 32, "", true, 0, -1, true, PICTURES(kQuitSkin),
     kEventClick, H::kConfirmQuit},
    {ProgressWindow::窗口EX1, "窗口EX1", K::kWindowSkin, 0, 0, 0, 0, nullptr, true, kNoState, -1, false,
     PICTURES(kBackground), kNoEvent, H::kNone},
};

const DesignedControl kFinish[] = {
    {FinishWindow::图片框EX1, "图片框EX1", K::kPicture, 584, 40, 32, 32, nullptr, true, kNoState, -1, false,
     PICTURES(kClosePicture), kEventPictureUp, H::kConfirmCancel},
    {FinishWindow::选择框EX1, "选择框EX1", K::kChoicebox, 248, 280, 160, 32, "安装成功，运行抽奖软件", true, 1, -1, false,
     PICTURES(kNoPictures), kNoEvent, H::kNone},
    {FinishWindow::按钮EX1, "按钮EX1", K::kButton, 275, 320, 109, 35, "", true, 0, -1, true, PICTURES(kFinishSkin),
     kEventClick, H::kFinishInstall},
    {FinishWindow::窗口EX1, "窗口EX1", K::kWindowSkin, 0, 0, 0, 0, nullptr, true, kNoState, -1, false,
     PICTURES(kBackground), kNoEvent, H::kNone},
};

#undef PICTURES

}  // namespace

// Row counts come from std::size of each table, so adding a row to a table needs no change here.
// Only ProgressWindow binds a handler to its own event 0.
const DesignedWindow kDesignedWindows[5] = {
    {"StartWindow", StartWindow::Window, Background::kRed, kStart, static_cast<int>(std::size(kStart)), H::kNone},
    {"LicenceWindow", LicenceWindow::Window, Background::kYellow, kLicence, static_cast<int>(std::size(kLicence)),
     H::kNone},
    {"FolderWindow", FolderWindow::Window, Background::kYellow, kFolder, static_cast<int>(std::size(kFolder)),
     H::kNone},
    {"ProgressWindow", ProgressWindow::Window, Background::kRed, kProgress, static_cast<int>(std::size(kProgress)),
     H::kShowContactPicture},
    {"FinishWindow", FinishWindow::Window, Background::kRed, kFinish, static_cast<int>(std::size(kFinish)), H::kNone},
};

const DesignedControl& Designed(UnitRef control)
{
    // Scans every window's rows in table order and returns the first row whose window id and unit
    // id both match.
    for (const DesignedWindow& window : kDesignedWindows)
        for (int i = 0; i < window.controlCount; ++i)
            if (window.controls[i].unit.windowId == control.windowId &&
                window.controls[i].unit.unitId == control.unitId)
                return window.controls[i];
    // ADD_FAILURE is a non-fatal failure, so FailureGuards' listener does not throw and the caller
    // carries on with the returned row.
    ADD_FAILURE() << "no designed control " << control.windowId << "/" << control.unitId;
    // A reference must still be returned, so this gives StartWindow's first row. Its values
    // describe that control, not the one asked for.
    return kDesignedWindows[0].controls[0];
}

}  // namespace wizard_test
