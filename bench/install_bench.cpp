// Timing program of the installation figures (bench/run.sh drives it): the wizard runs inside this
// process with its real runtime, kit and ZIP library, driven like the wizard's own tests drive it
// (clicks posted at controls). From FolderWindow with the install folder typed in, ProgressWindow's
// next button is pressed and the sequence is timed from outside it, by what it leaves on disk:
//
//   t0  the click is posted
//   t1  <folder>\ombrel.zip holds the whole payload: the 5 s wait begins
//   t2  the first extracted entry appears: the wait is over (the extraction's count pass, which comes
//       before the first entry, is counted with the wait)
//   t3  ombrel.zip is gone: the extraction is over
//   t3' the uninstall key exists: shortcuts and registration are done, the page move follows
//   t4  FinishWindow is loaded and ProgressWindow gone: shortcuts and registration are done
//
//   install_bench FOLDER REPEATS
//
// Output lines: "install <ms> wait <ms> minus_wait <ms> wait_cpu <ms> write_out <ms> extraction <ms>
// links <ms> page_move <ms>" per repetition (t0..t4, t1..t2, the difference, the UI thread's
// processor time in t1..t2, t0..t1, t2..t3, t3..t3', t3'..t4), then
// "working_set_before <bytes>" (after the runtime's start-up), "working_set_at_progress_window
// <bytes>" (before the first click) and "peak_working_set <bytes>" (after the first installation).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/runtime_host.h"
#include "wizard/wizard_test_support.h"

using namespace wizard_test;

namespace {

constexpr ULONGLONG kPayloadBytes = 38442807;
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ombrel";

struct Watch {
    std::string folder;
    HANDLE uiThread = nullptr;
    std::atomic<bool> stop{false};
    LARGE_INTEGER waitStart = {}, waitEnd = {}, archiveGone = {}, registered = {};
    ULONGLONG cpuAtStart = 0, cpuAtEnd = 0;  // the UI thread's kernel + user time, 100 ns units
};

ULONGLONG ThreadCpu(HANDLE thread)
{
    FILETIME created, ended, kernel, user;
    GetThreadTimes(thread, &created, &ended, &kernel, &user);
    return (static_cast<ULONGLONG>(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
           (static_cast<ULONGLONG>(user.dwHighDateTime) << 32 | user.dwLowDateTime);
}

bool HoldsAnEntry(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool entry = false;
    do {
        std::string name = found.cFileName;
        entry = name != "." && name != ".." && name != "ombrel.zip";
    } while (!entry && FindNextFileA(search, &found));
    FindClose(search);
    return entry;
}

DWORD WINAPI WatchFolder(void* parameter)
{
    Watch& watch = *static_cast<Watch*>(parameter);
    const std::string archive = watch.folder + "\\ombrel.zip";
    while (!watch.stop && watch.waitStart.QuadPart == 0) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(archive.c_str(), GetFileExInfoStandard, &data) &&
            (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) == kPayloadBytes) {
            QueryPerformanceCounter(&watch.waitStart);
            watch.cpuAtStart = ThreadCpu(watch.uiThread);
        }
        Sleep(1);
    }
    while (!watch.stop && watch.waitEnd.QuadPart == 0) {
        if (HoldsAnEntry(watch.folder)) {
            QueryPerformanceCounter(&watch.waitEnd);
            watch.cpuAtEnd = ThreadCpu(watch.uiThread);
        }
        Sleep(1);
    }
    while (!watch.stop && watch.archiveGone.QuadPart == 0) {
        if (GetFileAttributesA(archive.c_str()) == INVALID_FILE_ATTRIBUTES)
            QueryPerformanceCounter(&watch.archiveGone);
        Sleep(1);
    }
    while (!watch.stop && watch.registered.QuadPart == 0) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            QueryPerformanceCounter(&watch.registered);
            RegCloseKey(key);
        }
        Sleep(1);
    }
    return 0;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

size_t WorkingSet(bool peak)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: install_bench FOLDER REPEATS\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int repeats = std::max(1, std::atoi(argv[2]));

    SetRuntimeProgram(WizardProgram);
    RuntimeStartup();
    std::printf("working_set_before %zu\n", WorkingSet(false));

    for (int r = 0; r < repeats; ++r) {
        testzip::RemoveTree(folder);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
        Open(FolderWindow::Window);
        WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, folder.c_str());
        if (!ClickAndMove(FolderWindow::按钮EX1, FolderWindow::Window, ProgressWindow::Window)) {
            std::fprintf(stderr, "ProgressWindow was not reached\n");
            return 1;
        }

        Watch watch;
        watch.folder = folder;
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &watch.uiThread, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        HANDLE watcher = CreateThread(nullptr, 0, WatchFolder, &watch, 0, nullptr);

        if (r == 0)
            std::printf("working_set_at_progress_window %zu\n", WorkingSet(false));
        LARGE_INTEGER start, finished;
        QueryPerformanceCounter(&start);
        Click(ProgressWindow::按钮EX1);
        bool done = PumpUntil([] { return IsLoaded(FinishWindow::Window) && !IsLoaded(ProgressWindow::Window); },
                              180000);
        QueryPerformanceCounter(&finished);
        watch.stop = true;
        WaitForSingleObject(watcher, INFINITE);
        CloseHandle(watcher);
        CloseHandle(watch.uiThread);
        if (!done || watch.registered.QuadPart == 0) {
            std::fprintf(stderr, "the installation did not finish\n");
            return 1;
        }

        const double install = Milliseconds(start, finished);
        const double wait = Milliseconds(watch.waitStart, watch.waitEnd);
        std::printf("install %.1f wait %.1f minus_wait %.1f wait_cpu %.1f write_out %.1f extraction %.1f links %.1f "
                    "page_move %.1f\n",
                    install, wait, install - wait, static_cast<double>(watch.cpuAtEnd - watch.cpuAtStart) / 10000.0,
                    Milliseconds(start, watch.waitStart), Milliseconds(watch.waitEnd, watch.archiveGone),
                    Milliseconds(watch.archiveGone, watch.registered), Milliseconds(watch.registered, finished));
        if (r == 0)
            std::printf("peak_working_set %zu\n", WorkingSet(true));
        std::fflush(stdout);

        if (HWND finish = ProgramWindowHandle(FinishWindow::kId))
            DestroyWindow(finish);
        PumpFor(50);
    }
    testzip::RemoveTree(folder);
    return 0;
}
