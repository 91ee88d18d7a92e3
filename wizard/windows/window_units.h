// The fixed references of the wizard's five windows and of every control on them: (window id, unit
// id), one namespace per window, the window's own unit as `Window`, the controls under the names the
// window descriptions give them. Every unit id is unique in the program.
#pragma once

#include "runtime/runtime.h"

namespace StartWindow {
constexpr int32_t kId = 1;
constexpr UnitRef Window{kId, 100};
constexpr UnitRef 图片框EX1{kId, 101};   // close picture
constexpr UnitRef 按钮EX1{kId, 102};     // start button
constexpr UnitRef 窗口EX1{kId, 103};     // window skin
}  // namespace StartWindow

namespace LicenceWindow {
constexpr int32_t kId = 2;
constexpr UnitRef Window{kId, 200};
constexpr UnitRef 图片框EX1{kId, 201};   // close picture
constexpr UnitRef 按钮EX3{kId, 202};     // quit button
constexpr UnitRef 按钮EX2{kId, 203};     // back button
constexpr UnitRef 选择框EX1{kId, 204};   // accept check box
constexpr UnitRef 编辑框EX1{kId, 205};   // licence text
constexpr UnitRef 按钮EX1{kId, 206};     // next button
constexpr UnitRef 窗口EX1{kId, 207};     // window skin
}  // namespace LicenceWindow

namespace FolderWindow {
constexpr int32_t kId = 3;
constexpr UnitRef Window{kId, 300};
constexpr UnitRef 图片框EX1{kId, 301};   // close picture
constexpr UnitRef 按钮EX4{kId, 302};     // browse button
constexpr UnitRef 编辑框EX2{kId, 303};   // install-folder box
constexpr UnitRef 标签EX1{kId, 304};     // "安装目录"
constexpr UnitRef 编辑框EX1{kId, 305};   // readme text
constexpr UnitRef 按钮EX2{kId, 306};     // back button
constexpr UnitRef 按钮EX1{kId, 307};     // next button
constexpr UnitRef 按钮EX3{kId, 308};     // quit button
constexpr UnitRef 窗口EX1{kId, 309};     // window skin
}  // namespace FolderWindow

namespace ProgressWindow {
constexpr int32_t kId = 4;
constexpr UnitRef Window{kId, 400};
constexpr UnitRef 图片框EX1{kId, 401};   // close picture
constexpr UnitRef 标签EX3{kId, 402};     // support-contact label
constexpr UnitRef 图片框EX2{kId, 403};   // support-contact picture
constexpr UnitRef ZIP压缩1{kId, 404};    // the ZIP control
constexpr UnitRef 进度条EX1{kId, 405};   // progress bar
constexpr UnitRef 标签EX2{kId, 406};     // status label
constexpr UnitRef 标签EX1{kId, 407};     // caption label
constexpr UnitRef 按钮EX2{kId, 408};     // back button
constexpr UnitRef 按钮EX1{kId, 409};     // next button: starts the installation
constexpr UnitRef 按钮EX3{kId, 410};     // quit button
constexpr UnitRef 窗口EX1{kId, 411};     // window skin
}  // namespace ProgressWindow

namespace FinishWindow {
constexpr int32_t kId = 5;
constexpr UnitRef Window{kId, 500};
constexpr UnitRef 图片框EX1{kId, 501};   // close picture
constexpr UnitRef 选择框EX1{kId, 502};   // run check box
constexpr UnitRef 按钮EX1{kId, 503};     // finish button
constexpr UnitRef 窗口EX1{kId, 504};     // window skin
}  // namespace FinishWindow
