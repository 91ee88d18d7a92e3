// The cancel question behind every close picture and the quit question behind every quit button:
// only the first caption closes the window.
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
