// Moves between the windows by clicks, and the licence gate.
#include "wizard_test_support.h"

namespace wizard_test {
namespace {

// Text that 编辑框EX2 shows on a folder window opened afresh; going back from the progress window
// must show it again, while InstallFolderText keeps the folder that was chosen.
constexpr char kDefaultFolder[] = "D:\\Program Files\\ombrel";

using PageFlowTest = WizardTest;

// Checks both units together: accepted gives 选择框EX1 checked (1) and 按钮EX1 enabled (0); not
// accepted gives 0 and 1. So the button is enabled exactly while the box is checked.
void ExpectLicenceGate(bool accepted)
{
    EXPECT_EQ(ReadInteger(LicenceWindow::选择框EX1, kChoiceboxChecked), accepted ? 1 : 0);
    EXPECT_EQ(ReadInteger(LicenceWindow::按钮EX1, kButtonDisabled), accepted ? 0 : 1);
}

TEST_F(PageFlowTest, ForwardFromStartToFolderAndBackAgain)
{
    Open(StartWindow::Window);
    ASSERT_TRUE(ClickAndMove(StartWindow::按钮EX1, StartWindow::Window, LicenceWindow::Window));
    ExpectLicenceGate(false);

    Click(LicenceWindow::选择框EX1);
    // The click on 按钮EX1 only moves once the button is enabled, so wait for that before
    // ClickAndMove.
    ASSERT_TRUE(PumpUntil([] { return ReadInteger(LicenceWindow::按钮EX1, kButtonDisabled) == 0; }));
    ASSERT_TRUE(ClickAndMove(LicenceWindow::按钮EX1, LicenceWindow::Window, FolderWindow::Window));
    EXPECT_EQ(ReadText(FolderWindow::编辑框EX2, kEditboxText), kDefaultFolder);

    // Back from the folder window: the licence stays accepted.
    ASSERT_TRUE(ClickAndMove(FolderWindow::按钮EX2, FolderWindow::Window, LicenceWindow::Window));
    ExpectLicenceGate(true);

    // Back to the start and forward again: the licence window is new.
    ASSERT_TRUE(ClickAndMove(LicenceWindow::按钮EX2, LicenceWindow::Window, StartWindow::Window));
    ASSERT_TRUE(ClickAndMove(StartWindow::按钮EX1, StartWindow::Window, LicenceWindow::Window));
    ExpectLicenceGate(false);
}

TEST_F(PageFlowTest, NextIsEnabledExactlyWhileTheLicenceIsAccepted)
{
    Open(LicenceWindow::Window);
    // A new licence window starts unchecked, so each click flips the box: true, false, true,
    // false. The loop ends unchecked, which leaves 按钮EX1 disabled for the click below.
    for (bool accepted : {true, false, true, false}) {
        Click(LicenceWindow::选择框EX1);
        ASSERT_TRUE(PumpUntil([&] { return ReadInteger(LicenceWindow::选择框EX1, kChoiceboxChecked) == accepted; }));
        // PumpUntil waits only for the box; the short pump lets the button's state follow before
        // the gate is checked.
        PumpFor(50);
        ExpectLicenceGate(accepted);
    }
    // Disabled: the click raises nothing.
    Click(LicenceWindow::按钮EX1);
    // A fixed wait, as there is nothing to poll for when no move should happen.
    PumpFor(500);
    EXPECT_TRUE(IsLoaded(LicenceWindow::Window));
    EXPECT_FALSE(IsLoaded(FolderWindow::Window));
}

TEST_F(PageFlowTest, BackFromProgressShowsTheDefaultFolderAgain)
{
    testzip::TempFolder target;
    const std::string chosen = target / "elsewhere";
    Open(FolderWindow::Window);
    WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, chosen.c_str());
    ASSERT_TRUE(ClickAndMove(FolderWindow::按钮EX1, FolderWindow::Window, ProgressWindow::Window));
    EXPECT_EQ(InstallFolderText(), chosen);
    // A new progress window: empty labels, bar at 0, support contact hidden.
    EXPECT_EQ(ReadText(ProgressWindow::标签EX2, kLabelCaption), "");
    EXPECT_EQ(ReadInteger(ProgressWindow::进度条EX1, kProgressPosition), 0);
    EXPECT_EQ(ReadInteger(ProgressWindow::图片框EX2, kPictureVisible), 0);
    EXPECT_EQ(ReadInteger(ProgressWindow::标签EX3, kLabelVisible), 0);

    ASSERT_TRUE(ClickAndMove(ProgressWindow::按钮EX2, ProgressWindow::Window, FolderWindow::Window));
    EXPECT_EQ(ReadText(FolderWindow::编辑框EX2, kEditboxText), kDefaultFolder);
    EXPECT_EQ(InstallFolderText(), chosen);
}

}  // namespace
}  // namespace wizard_test
