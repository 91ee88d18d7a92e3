// Shows a skinned window built from the wizard's pictures (with a label, a check box, a progress bar
// and edit boxes) and then its two prompts, for screenshots. Usage:
//   kit_showcase <pictures folder> <licence text file> [seconds per screen]
#include <cstdlib>
#include <string>

#include "kit_test_support.h"

using namespace kit_test;

// Thread timer callback for the prompts: it kills its own timer so that it fires only once, then
// finds the open box by its class and posts Escape to it, which closes the box.
static void CALLBACK CloseBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (HWND box = FindWindowA("SkinKitMessageBox", nullptr))
        PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
}

int main(int argc, char** argv)
{
    // The pictures folder and the licence file are both required; with fewer arguments the program
    // exits with 2 and shows nothing.
    if (argc < 3)
        return 2;
    const std::string folder = std::string(argv[1]) + "\\";
    // A third argument that atoi reads as 0 makes each screen last a single dispatch pass, and
    // makes each prompt's timer fire at once.
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 5;
    // Each picture is read from the folder and wrapped in the runtime's byte set layout. A missing
    // file gives a byte set that holds only its header, with a length of zero.
    auto picture = [&](const char* name) { return MakeByteSet(ReadFileBytes(folder + name)); };
    const std::vector<uint8_t> licence = ReadFileBytes(argv[2]);
    // The licence bytes are taken as they are. The string adds the terminator that c_str hands to
    // the edit box.
    const std::string licenceText(licence.begin(), licence.end());

    // Connected before any unit is created, so events and allocations from the units reach the
    // stub.
    ConnectKitToStubRuntime();
    HWND program = CreateProgramWindow();
    // The property records below point into these vectors, which live until main returns, through
    // both screens.
    const auto close = picture("close.png"), next = picture("button_next_normal.png"),
               nextDimmed = picture("button_next_dimmed.png"), back = picture("button_back_normal.png"),
               track = picture("progress_track.png"), fill = picture("progress_fill.png"),
               background = picture("background_yellow.png");
    // Units get ids 1 to 8 in this order. Rectangles give left, top, right and bottom in the
    // program window, and CreateUnit turns them into position and size. Logical and integer
    // properties carry their value in the third field with a null pointer; text and byte sets pass
    // pointers.
    std::vector<CWnd*> units = {
        CreateUnit(kKitPicture, program, {590, 33, 622, 65}, 1, {{kPicturePicture, kTypeByteSet, 0, close.data()}}),
        CreateUnit(kKitButton, program, {424, 328, 512, 360}, 2,
                   {{kButtonPictureNormal, kTypeByteSet, 0, next.data()},
                    {kButtonPictureDimmed, kTypeByteSet, 0, nextDimmed.data()},
                    {kButtonDisabled, kTypeLogical, 1, nullptr}}),
        CreateUnit(kKitButton, program, {328, 328, 416, 360}, 3, {{kButtonPictureNormal, kTypeByteSet, 0, back.data()}}),
        CreateUnit(kKitChoicebox, program, {136, 280, 272, 304}, 4,
                   {{kChoiceboxCaption, kTypeText, 0, "同意用户许可协议"}, {kChoiceboxChecked, kTypeLogical, 1, nullptr}}),
        CreateUnit(kKitEditbox, program, {136, 56, 592, 256}, 5,
                   {{kEditboxText, kTypeText, 0, licenceText.c_str()}, {kEditboxMultiLine, kTypeLogical, 1, nullptr}}),
        CreateUnit(kKitLabel, program, {24, 300, 96, 326}, 6,
                   {{kLabelCaption, kTypeText, 0, "安装目录"}, {kLabelCentred, kTypeLogical, 1, nullptr}}),
        CreateUnit(kKitProgressbar, program, {16, 360, 300, 385}, 7,
                   {{kProgressTrackPicture, kTypeByteSet, 0, track.data()},
                    {kProgressFillPicture, kTypeByteSet, 0, fill.data()},
                    {kProgressPosition, kTypeInteger, 40, nullptr}}),
        CreateUnit(kKitWindowSkin, program, {0, 0, 0, 0}, 8, {{kSkinBackground, kTypeByteSet, 0, background.data()}}),
    };
    // Every unit except the last one, the window skin, is shown; the skin unit is created but
    // never passed to ShowWindow.
    ShowLikeTheLoader(program, std::vector<CWnd*>(units.begin(), units.end() - 1));
    PumpMessages(seconds * 1000);

    // The two prompts, each closed by Escape after a while.
    const auto icon = picture("prompt_icon.ico"), messageIcon = picture("message_icon.ico"),
               skin = picture("prompt_skin.bin");
    const char* captions[] = {"确定", "取消"};
    const CaptionList list = {captions, 2};
    // Each SkinnedMessageBox call blocks in the box's own loop until it closes. The timer set just
    // before it runs inside that loop and presses Escape after the chosen number of seconds.
    for (int prompt = 0; prompt < 2; ++prompt) {
        SetTimer(nullptr, 0, static_cast<UINT>(seconds * 1000), CloseBox);
        // The first prompt uses the skin container and no message icon. The second uses the
        // message icon and passes no skin.
        if (prompt == 0)
            SkinnedMessageBox(icon.data(), "安装提示!", nullptr, "确定取消安装吗？", nullptr, &list, nullptr, nullptr,
                              nullptr, nullptr, nullptr, skin.data(), nullptr);
        else
            SkinnedMessageBox(icon.data(), "退出", messageIcon.data(), "确定退出软件安装吗？", nullptr, &list, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    DestroyWindow(program);
    return 0;
}
