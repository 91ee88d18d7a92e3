// What reaches the screen of a program whose windows are layered ones: each surface that its own code
// hands to UpdateLayeredWindow, with the texts that it drew with DrawTextA since the surface before.
// Recording starts with RecordPresentedFrames and lasts as long as the program.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PresentedFrame {
    std::vector<std::string> texts;
    std::vector<uint32_t> pixels;   // premultiplied 0xAARRGGBB, top row first
    SIZE size = {};
};

// Installs the witnesses, once; false unless the program imports both functions. `observer`, when
// given, sees each frame as it is presented.
bool RecordPresentedFrames(std::function<void(HWND, const PresentedFrame&)> observer = nullptr);

// The surface last presented to a window, with the texts drawn onto it (empty when none).
PresentedFrame LastPresented(HWND window);
