// StartWindow's handlers.
#include "windows/window_units.h"
#include "wizard.h"

// Bound to the start button's click in StartWindow's layout description.
void GoToLicence()
{
    MoveToWindow(StartWindow::Window, LicenceWindow::Window);
}

void StartWindow::ConfirmCancel(int32_t, int32_t)
{
    ::ConfirmCancel(Window);
}
