// ProgressWindow's handlers apart from the install sequence (install.cpp): the move back and the
// two questions.
#include "windows/window_units.h"
#include "wizard.h"

void BackToFolder()
{
    MoveToWindow(ProgressWindow::Window, FolderWindow::Window);
}

void ProgressWindow::ConfirmCancel(int32_t, int32_t)
{
    ::ConfirmCancel(Window);
}

void ProgressWindow::ConfirmQuit()
{
    ::ConfirmQuit(Window);
}
