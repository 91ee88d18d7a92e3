// Prints the screen rectangle "left top right bottom" of a window, for a driver that clicks by
// screen coordinates: window_rect CLASS TITLE [CHILD-CLASS CHILD-TEXT [SECONDS]]
// Waits up to SECONDS (default 600) for a visible top-level window of CLASS titled TITLE (and, when
// given, its child of CHILD-CLASS with the text CHILD-TEXT). Texts are in the ANSI code page.
// Exit code 0 when found, 1 when the wait ran out, 2 on wrong arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: window_rect CLASS TITLE [CHILD-CLASS CHILD-TEXT [SECONDS]]\n");
        return 2;
    }
    const DWORD seconds = argc == 6 ? std::strtoul(argv[5], nullptr, 10) : 600;
    const DWORD start = GetTickCount();
    for (;;) {
        HWND window = FindWindowA(argv[1], argv[2]);
        if (window && IsWindowVisible(window) && argc > 3)
            window = FindWindowExA(window, nullptr, argv[3], argv[4]);
        else if (window && !IsWindowVisible(window))
            window = nullptr;
        RECT rect;
        if (window && GetWindowRect(window, &rect)) {
            std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
            return 0;
        }
        if (GetTickCount() - start > seconds * 1000)
            return 1;
        Sleep(100);
    }
}
