// LicenceWindow's handlers: the licence gate and the moves back and on.
#include "windows/window_units.h"
#include "wizard.h"

void BackToStart()
{
    MoveToWindow(LicenceWindow::Window, StartWindow::Window);
}

void GoToFolder()
{
    MoveToWindow(LicenceWindow::Window, FolderWindow::Window);
}

// The next button is enabled exactly while the accept box is ticked.
void UpdateNextEnabled()
{
    const bool accepted = ReadUnitProperty(LicenceWindow::选择框EX1, kChoiceboxChecked) == 1;
    WriteUnitProperty(LicenceWindow::按钮EX1, kButtonDisabled, -1, accepted ? 0 : 1);
}

void LicenceWindow::ConfirmCancel(int32_t, int32_t)
{
    ::ConfirmCancel(Window);
}

void LicenceWindow::ConfirmQuit()
{
    ::ConfirmQuit(Window);
}
