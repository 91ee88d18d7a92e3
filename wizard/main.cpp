// The program's entry: hands the wizard to the GUI runtime, which never returns.
#include <windows.h>

#include "wizard.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    RunRuntimeProgram(WizardProgram);
}
