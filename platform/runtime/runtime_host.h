// What a host of the runtime may ask beyond the program's own API: the program entry without
// running it (a test that drives windows in-process), the system window behind a loaded window,
// and where the loader places a window.
#pragma once

#include <windows.h>

#include <cstdint>

#include "runtime/window_description.h"

// Makes `program` the runtime's program without calling its start routine; RunRuntimeProgram does
// this first. The definition must live as long as the process.
void SetRuntimeProgram(const ProgramDefinition& program);

// The system window of a loaded program window, or null when the window is not loaded.
HWND ProgramWindowHandle(int32_t windowId);

// Top-left corner of a window of the given size centred on a screen of the given size.
POINT CentredWindowOrigin(int screenWidth, int screenHeight, int windowWidth, int windowHeight);
