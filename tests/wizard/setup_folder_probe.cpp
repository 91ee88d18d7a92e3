// Stands in for the setup program started from a downloads folder: has the wizard make sure the
// folder named on its command line exists, starts the runtime as the program does, asks the library
// search for "planted.dll" by name, has the kit decode a picture (the first use of GDI+), and writes
// what it found to "<its own file>.report". The folder comes first, so that the wizard's binding of
// its system function is seen on its own, without the library search that the start-up restricts.
#include <windows.h>

#include <string>

#include "kit/pixel_image.h"
#include "runtime/runtime.h"
#include "runtime/runtime_host.h"
#include "windows/window_assets.h"
#include "wizard.h"

int main(int argc, char** argv)
{
    const int32_t ensured = argc > 1 ? EnsureFolderExists(argv[1]) : 0;
    SetRuntimeProgram(WizardProgram);
    RuntimeStartup();
    LoadLibraryA("planted.dll");   // leaves its own mark when it is found
    const kit::PixelImage picture = kit::DecodePng(ByteSetData(ContactBadgePicture),
                                                   static_cast<size_t>(ByteSetSize(ContactBadgePicture)));

    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, current);
    const std::string report = std::string("current folder: ") + current + "\n" +
                               "folder ensured: " + std::to_string(ensured) + "\n" +
                               "picture decoded: " + std::to_string(picture.width) + " x " +
                               std::to_string(picture.height) + "\n";
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    HANDLE file = CreateFileA((std::string(self) + ".report").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
