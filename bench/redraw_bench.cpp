// Timing program of ProgressWindow's redraw (bench/run.sh drives it): the wizard's ProgressWindow is
// loaded with its real runtime and kit, its labels show what an installation shows, and its layered
// surface is drawn again and again.
//
//   redraw_bench REPEATS
//
// Output lines, milliseconds of wall time (minimum, median) and of the process's processor time
// (mean; without the X server's and the compositor's work):
//   "redraw min <ms> median <ms> processor <ms>"
//                                         one full redraw by the window's kit host: the background and
//                                         every shown unit composed, the labels' text drawn, the
//                                         surface presented; the pictures already scaled to their boxes
//   "progress_step ..."                   one step of an extraction as the wizard makes it: the status
//                                         label's text and the bar's position written through the
//                                         runtime, then the queued messages dispatched, so the redraw
//                                         they ask for is in it, with the fill scaled to its new width
//   "load ..."                            ProgressWindow loaded again up to its first frame, as a
//                                         page move back to it loads it: its pictures come decoded
//                                         and scaled from the process's picture cache
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit_unit.h"
#include "kit/skin_kit.h"
#include "runtime/runtime_host.h"
#include "wizard/wizard_test_support.h"

using namespace wizard_test;

namespace {

double Now()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / frequency;
}

void DispatchQueued()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The process's processor time (kernel and user) in milliseconds: the X server's and the
// compositor's share of a redraw is not in it.
double ProcessorTime()
{
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto milliseconds = [](FILETIME t) {
        return static_cast<double>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10000.0;
    };
    return milliseconds(kernel) + milliseconds(user);
}

struct Timings {
    std::vector<double> wall;
    double processorPerStep = 0;
};

void Report(const char* name, Timings timings)
{
    std::vector<double>& times = timings.wall;
    std::sort(times.begin(), times.end());
    std::printf("%s min %.3f median %.3f processor %.3f\n", name, times.front(), times[times.size() / 2],
                timings.processorPerStep);
    std::fflush(stdout);
}

// `step` timed `repeats` times, each after an untimed `prepare` (which may be empty).
Timings Time(int repeats, const std::function<void()>& prepare, const std::function<void(int)>& step)
{
    Timings timings;
    double processor = 0;
    for (int i = 0; i < repeats; ++i) {
        if (prepare)
            prepare();
        const double processorStart = ProcessorTime();
        const double start = Now();
        step(i);
        timings.wall.push_back(Now() - start);
        processor += ProcessorTime() - processorStart;
    }
    timings.processorPerStep = processor / repeats;
    return timings;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: redraw_bench REPEATS\n");
        return 2;
    }
    const int repeats = std::max(1, std::atoi(argv[1]));

    SetRuntimeProgram(WizardProgram);
    RuntimeStartup();
    Open(ProgressWindow::Window);
    HWND window = ProgramWindowHandle(ProgressWindow::kId);
    kit::KitHost* host = window ? kit::KitHost::Of(window) : nullptr;
    if (!host) {
        std::fprintf(stderr, "ProgressWindow was not loaded\n");
        return 1;
    }
    WriteUnitText(ProgressWindow::标签EX1, kLabelCaption, "安装信息：");
    WriteUnitText(ProgressWindow::标签EX2, kLabelCaption, "D:\\Program Files\\ombrel\\qelvara\\skins\\wheel.png");
    WriteUnitProperty(ProgressWindow::进度条EX1, kProgressPosition, -1, 37);
    PumpFor(100);

    Report("redraw", Time(repeats, nullptr, [&](int) { host->RenderNow(); }));

    Report("progress_step", Time(repeats, nullptr, [](int i) {
               const std::string entry = "D:\\Program Files\\ombrel\\qelvara\\entry" + std::to_string(i) + ".dat";
               WriteUnitText(ProgressWindow::标签EX2, kLabelCaption, entry.c_str());
               WriteUnitProperty(ProgressWindow::进度条EX1, kProgressPosition, -1, 1 + i % 99);
               DispatchQueued();
           }));

    Report("load", Time(
                       std::max(1, repeats / 10),
                       [] {
                           if (HWND loaded = ProgramWindowHandle(ProgressWindow::kId))
                               DestroyWindow(loaded);
                           DispatchQueued();
                       },
                       [](int) {
                           LoadWindow(ProgressWindow::Window);
                           DispatchQueued();
                       }));
    return 0;
}
