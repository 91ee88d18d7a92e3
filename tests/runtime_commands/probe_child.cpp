// Started by the command tests. Writes "<its own path>.ran" holding its command line and its current
// directory, one per line; given an argument, it then shows a window titled with that argument
// until it is ended.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

void RecordStart()
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    char currentDirectory[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, currentDirectory);
    const std::string record = std::string(GetCommandLineA()) + "\n" + currentDirectory + "\n";
    HANDLE file = CreateFileA((std::string(self) + ".ran").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    RecordStart();
    if (__argc < 2)
        return 0;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "ProbeChildWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("ProbeChildWindow", __argv[1], WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                                nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}
