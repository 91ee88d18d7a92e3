// The cancel question behind every close picture and the quit question behind every quit button:
// only the first caption closes the window.
#include <algorithm>
#include <vector>

#include "kit/pixel_image.h"
#include "windows/window_assets.h"
#include "wizard_test_support.h"

namespace wizard_test {
namespace {

struct PromptCase {
    const char* name;
    UnitRef window;
    UnitRef control;
    const char* title;
};

const PromptCase kPrompts[] = {
    {"cancel on StartWindow", StartWindow::Window, StartWindow::图片框EX1, "安装提示!"},
    {"cancel on LicenceWindow", LicenceWindow::Window, LicenceWindow::图片框EX1, "安装提示!"},
    {"cancel on FolderWindow", FolderWindow::Window, FolderWindow::图片框EX1, "安装提示!"},
    {"cancel on ProgressWindow", ProgressWindow::Window, ProgressWindow::图片框EX1, "安装提示!"},
    {"cancel on FinishWindow", FinishWindow::Window, FinishWindow::图片框EX1, "安装提示!"},
    {"quit on LicenceWindow", LicenceWindow::Window, LicenceWindow::按钮EX3, "退出"},
    {"quit on FolderWindow", FolderWindow::Window, FolderWindow::按钮EX3, "退出"},
    {"quit on ProgressWindow", ProgressWindow::Window, ProgressWindow::按钮EX3, "退出"},
};

class PromptTest : public WizardTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, OnlyTheFirstCaptionClosesTheWindow)
{
    const PromptCase& prompt = GetParam();
    Open(prompt.window);
    // "取消" and closing the box leave the window as it was.
    for (BoxAnswer answer : {BoxAnswer{"取消"}, kCloseBox}) {
        ASSERT_TRUE(ClickAndAnswer(prompt.control, prompt.title, answer)) << (answer.caption ? answer.caption : "close");
        EXPECT_TRUE(IsLoaded(prompt.window)) << (answer.caption ? answer.caption : "close");
    }
    ASSERT_TRUE(ClickAndAnswer(prompt.control, prompt.title, BoxAnswer{"确定"}));
    EXPECT_TRUE(PumpUntil([&] { return !IsLoaded(prompt.window); }));
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, PromptTest, ::testing::ValuesIn(kPrompts),
                         [](const ::testing::TestParamInfo<PromptCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

// Answering "取消" leaves the licence window's state as it was, the ticked box included.
TEST_F(WizardTest, DeclinedQuitKeepsTheLicenceWindowsState)
{
    Open(LicenceWindow::Window);
    Click(LicenceWindow::选择框EX1);
    ASSERT_TRUE(PumpUntil([] { return ReadInteger(LicenceWindow::选择框EX1, kChoiceboxChecked) == 1; }));
    ASSERT_TRUE(ClickAndAnswer(LicenceWindow::按钮EX3, "退出", BoxAnswer{"取消"}));
    EXPECT_EQ(ReadInteger(LicenceWindow::选择框EX1, kChoiceboxChecked), 1);
    EXPECT_EQ(ReadInteger(LicenceWindow::按钮EX1, kButtonDisabled), 0);
}

}  // namespace
}  // namespace wizard_test

// ---- The four prompts as the user sees them, read from the shown box: its title, the text drawn in
// it, its window icon, the message icon beside the text, its skin or the kit's own look, and its
// captions from left to right.

namespace wizard_test {
namespace {

// The icon file's single image: its directory entry and its bytes.
struct IconImage {
    int width = 0, height = 0, bitsPerPixel = 0;
    const unsigned char* data = nullptr;
    DWORD bytes = 0;
};

// A byte set that holds an icon file with exactly one image, or an empty result.
IconImage SingleIconImage(const void* byteSet, int32_t expectedFileBytes)
{
    IconImage image;
    const unsigned char* file = ByteSetData(byteSet);
    EXPECT_EQ(ByteSetSize(byteSet), expectedFileBytes);
    const auto word = [&](int at) { return file[at] | (file[at + 1] << 8); };
    const auto dword = [&](int at) { return static_cast<DWORD>(word(at) | (word(at + 2) << 16)); };
    if (ByteSetSize(byteSet) < 22 || word(0) != 0 || word(2) != 1 || word(4) != 1)
        return image;
    image.width = file[6] ? file[6] : 256;
    image.height = file[7] ? file[7] : 256;
    image.bitsPerPixel = word(12);
    image.bytes = dword(14);
    image.data = file + dword(18);
    return image;
}

// The prompt icon (96 x 96, 32 bits per pixel, 38,078 bytes) as the box would hold it for its window.
std::vector<uint32_t> ExpectedWindowIcon()
{
    const IconImage image = SingleIconImage(PromptIcon, 38078);
    EXPECT_EQ(image.width, 96);
    EXPECT_EQ(image.height, 96);
    EXPECT_EQ(image.bitsPerPixel, 32);
    const int size = GetSystemMetrics(SM_CXICON);
    HICON icon = image.data ? CreateIconFromResourceEx(const_cast<PBYTE>(image.data), image.bytes, TRUE,
                                                       0x00030000, size, size, LR_DEFAULTCOLOR)
                            : nullptr;
    std::vector<uint32_t> pixels = icon ? IconPixels(icon) : std::vector<uint32_t>{};
    if (icon)
        DestroyIcon(icon);
    return pixels;
}

// Whether the message icon (16 x 16, 32 bits per pixel, 1,150 bytes) is drawn unscaled somewhere on
// the box's surface: every fully opaque pixel of it at one place.
bool MessageIconDrawn(const ShownBox& box)
{
    const IconImage image = SingleIconImage(MessageIcon, 1150);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 16);
    EXPECT_EQ(image.bitsPerPixel, 32);
    if (!image.data || box.surface.empty())
        return false;
    // A bottom-up BGRA bitmap after its 40-byte header; the mask follows it.
    struct Opaque {
        int x, y;
        uint32_t colour;
    };
    std::vector<Opaque> opaque;
    const auto* rows = reinterpret_cast<const uint32_t*>(image.data + 40);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((rows[(15 - y) * 16 + x] >> 24) == 0xFF)
                opaque.push_back({x, y, rows[(15 - y) * 16 + x]});
    if (opaque.size() < 32)
        return false;
    const int width = box.size.cx, height = box.size.cy;
    for (int top = 0; top + 16 <= height; ++top)
        for (int left = 0; left + 16 <= width; ++left) {
            bool all = true;
            for (const Opaque& pixel : opaque)
                if (box.surface[static_cast<size_t>(top + pixel.y) * width + left + pixel.x] != pixel.colour) {
                    all = false;
                    break;
                }
            if (all)
                return true;
        }
    return false;
}

// The prompt skin: 4,263 bytes in the kit's container, whose PNG picture of 387 x 291 pixels is the
// box's frame. The share of the box's surface that shows the frame unchanged.
double ShareOfSkinFrame(const ShownBox& box)
{
    EXPECT_EQ(ByteSetSize(PromptSkin), 4263);
    const unsigned char* bytes = ByteSetData(PromptSkin);
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const unsigned char* end = bytes + ByteSetSize(PromptSkin);
    const unsigned char* png = std::search(bytes, end, kSignature, kSignature + sizeof kSignature);
    if (png == end || box.surface.empty())
        return 0;
    const kit::PixelImage frame = kit::DecodePng(png, static_cast<size_t>(end - png));
    EXPECT_EQ(frame.width, 387);
    EXPECT_EQ(frame.height, 291);
    if (frame.width != box.size.cx || frame.height != box.size.cy)
        return 0;
    size_t same = 0;
    for (size_t i = 0; i < box.surface.size(); ++i)
        same += box.surface[i] == frame.pixels[i];
    return static_cast<double>(same) / static_cast<double>(box.surface.size());
}

struct PromptLook {
    const char* name;
    const char* title;
    const char* text;
    bool windowIcon;    // the prompt icon
    bool messageIcon;
    bool skinned;       // the prompt skin; otherwise the kit's own look
    const char* captions[2];
};

const PromptLook kLooks[] = {
    {"cancel", "安装提示!", "确定取消安装吗？", true, false, true, {"确定", "取消"}},
    {"quit", "退出", "确定退出软件安装吗？", true, true, false, {"确定", "取消"}},
    {"low-disk", "空间不足", "此磁盘空间不足以安装此软件，请选择其他磁盘目录！", true, false, true, {"继续安装", "取消"}},
    {"reinstall", "告警 :", "检测到已经安装过抽奖软件，若重新安装将会替换所有的内容，是否重新安装？", false, false, false,
     {"重新安装", "取消"}},
};

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void ExpectLook(const PromptLook& look, const ShownBox& box)
{
    EXPECT_EQ(box.title, look.title);
    ASSERT_EQ(box.captions.size(), 2u);
    EXPECT_EQ(box.captions[0], look.captions[0]);
    EXPECT_EQ(box.captions[1], look.captions[1]);
    ASSERT_FALSE(box.surface.empty()) << "no surface presented";
    EXPECT_TRUE(Contains(box.textsDrawn, look.text)) << "the text is not drawn";
    EXPECT_TRUE(Contains(box.textsDrawn, look.title)) << "the title is not drawn";
    for (const char* caption : look.captions)
        EXPECT_TRUE(Contains(box.textsDrawn, caption)) << caption << " is not drawn";

    if (look.windowIcon) {
        ASSERT_NE(box.bigIcon, nullptr);
        EXPECT_NE(box.smallIcon, nullptr);
        const std::vector<uint32_t> expected = ExpectedWindowIcon();
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(box.iconPixels == expected) << "the window icon is not the prompt icon";
    } else {
        EXPECT_EQ(box.bigIcon, nullptr);
        EXPECT_EQ(box.smallIcon, nullptr);
    }
    EXPECT_EQ(MessageIconDrawn(box), look.messageIcon) << "message icon";

    const double skinShare = ShareOfSkinFrame(box);
    if (look.skinned) {
        EXPECT_EQ(box.size.cx, 387);
        EXPECT_EQ(box.size.cy, 291);
        EXPECT_GT(skinShare, 0.5) << "the surface does not show the skin's frame";
    } else {
        EXPECT_FALSE(box.size.cx == 387 && box.size.cy == 291) << "skinned, not the kit's own look";
        EXPECT_EQ(skinShare, 0.0);
    }
}

// A folder with the main program of an earlier installation.
struct EarlierMainProgram {
    testzip::TempFolder folder;
    EarlierMainProgram()
    {
        HANDLE file = CreateFileA((folder / "ombrel.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
    }
};

using PromptLookTest = WizardTest;

TEST_F(PromptLookTest, EachPromptShowsItsTitleTextIconsLookAndCaptions)
{
    EarlierMainProgram earlier;
    struct Raise {
        UnitRef window;
        UnitRef control;
        std::string folder;   // typed into FolderWindow's folder box first, when not empty
    };
    const Raise raises[] = {
        {StartWindow::Window, StartWindow::图片框EX1, ""},
        {LicenceWindow::Window, LicenceWindow::按钮EX3, ""},
        {FolderWindow::Window, FolderWindow::按钮EX1, "Q:\\ombrel"},   // no drive Q: to measure
        {FolderWindow::Window, FolderWindow::按钮EX1, earlier.folder.Path()},
    };
    for (size_t i = 0; i < std::size(kLooks); ++i) {
        SCOPED_TRACE(kLooks[i].name);
        Open(raises[i].window);
        if (!raises[i].folder.empty())
            WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, raises[i].folder.c_str());
        ASSERT_TRUE(ClickAndAnswer(raises[i].control, nullptr, BoxAnswer{"取消"}));
        ExpectLook(kLooks[i], LastShownBox());
        EXPECT_TRUE(IsLoaded(raises[i].window));
    }
}

}  // namespace
}  // namespace wizard_test
