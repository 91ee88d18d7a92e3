// FinishWindow's handlers: the finish button, which may start the installed application.
#include "windows/window_units.h"
#include "wizard.h"

void FinishInstall()
{
    if (ReadUnitProperty(FinishWindow::选择框EX1, kChoiceboxChecked) == 1) {
        // Unquoted, as the shortcut targets: the runtime passes it as the program's name as well.
        const std::string commandLine = InstallPath("\\ombrel.exe");
        RunProgram(commandLine.c_str(), false);
    }
    DestroyWindowUnit(FinishWindow::Window);
}

void FinishWindow::ConfirmCancel(int32_t, int32_t)
{
    ::ConfirmCancel(Window);
}
