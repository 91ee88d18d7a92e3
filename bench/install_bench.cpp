// Timing program of the installation figures (bench/run.sh drives it): the wizard runs inside this
// process with its real runtime, kit and ZIP library, driven like the wizard's own tests drive it
// (clicks posted at controls).
//
// First the page moves: each move between two windows, from the click being posted until the next
// window is loaded ("shown") and until the current one is gone ("done").
//
// Then the installation: from FolderWindow with the install folder typed in, ProgressWindow's next
// button is pressed and the sequence is timed from outside it, by what it leaves on disk:
//
//   t0  the click is posted
//   t1  <folder>\ombrel.zip holds the whole payload: the 5 s wait begins
//   t2  the first extracted entry appears: the wait is over (the extraction's count pass, which comes
//       before the first entry, is counted with the wait)
//   t3  ombrel.zip is gone: the extraction is over
//   t3' the uninstall key exists: shortcuts and registration are done, the page move follows
//   t4  FinishWindow is loaded and ProgressWindow gone
//
// Memory is sampled about every millisecond, over the whole run and in each installation phase.
// Private bytes are the process's commit (PrivateUsage; Wine reports its resident anonymous memory
// there, and only as PagefileUsage, and keeps no peak of it: hence the sampling).
//
//   install_bench FOLDER REPEATS
//
// Output lines:
//   "move <from>-<to> shown <ms> done <ms>" per move and repetition;
//   "install <ms> wait <ms> minus_wait <ms> wait_cpu <ms> write_out <ms> extraction <ms> links <ms>
//    page_move <ms>" per repetition (t0..t4, t1..t2, the difference, the UI thread's processor time
//    in t1..t2, t0..t1, t2..t3, t3..t3', t3'..t4);
//   "private_<phase> <bytes>": the private bytes as the first installation starts (before_install)
//    and the highest in each of its phases (write_out, wait, extraction, finish);
//   "working_set_before <bytes>" (after the runtime's start-up), "working_set_at_progress_window
//    <bytes>" (before the first installation), "peak_working_set <bytes>" and "peak_private <bytes>"
//    (the whole run up to the end of the first installation).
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

PROCESS_MEMORY_COUNTERS_EX MemoryCounters()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    return counters;
}

size_t WorkingSet()
{
    return MemoryCounters().WorkingSetSize;
}

// The commit: PrivateUsage, or PagefileUsage (the same figure) where PrivateUsage is not filled in.
size_t PrivateBytes()
{
    const PROCESS_MEMORY_COUNTERS_EX counters = MemoryCounters();
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

// The highest private bytes of the whole run, sampled by a thread of its own.
std::atomic<size_t> g_peakPrivate{0};

DWORD WINAPI SamplePrivateBytes(void*)
{
    for (;;) {
        const size_t now = PrivateBytes();
        if (now > g_peakPrivate)
            g_peakPrivate = now;
        Sleep(1);
    }
}

struct Watch {
    std::string folder;
    HANDLE uiThread = nullptr;
    std::atomic<bool> stop{false};
    LARGE_INTEGER waitStart = {}, waitEnd = {}, archiveGone = {}, registered = {};
    ULONGLONG cpuAtStart = 0, cpuAtEnd = 0;  // the UI thread's kernel + user time, 100 ns units
    enum Phase { kWriteOut, kWait, kExtraction, kFinish, kPhases };
    size_t peakPrivate[kPhases] = {};

    // Waits (sampling memory) until `reached` holds or the watch is stopped.
    template <typename Reached>
    void SampleUntil(Phase phase, Reached reached)
    {
        while (!stop) {
            peakPrivate[phase] = std::max(peakPrivate[phase], PrivateBytes());
            if (reached())
                return;
            Sleep(1);
        }
    }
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
    watch.SampleUntil(Watch::kWriteOut, [&] {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(archive.c_str(), GetFileExInfoStandard, &data) ||
            (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) != kPayloadBytes)
            return false;
        QueryPerformanceCounter(&watch.waitStart);
        watch.cpuAtStart = ThreadCpu(watch.uiThread);
        return true;
    });
    watch.SampleUntil(Watch::kWait, [&] {
        if (!HoldsAnEntry(watch.folder))
            return false;
        QueryPerformanceCounter(&watch.waitEnd);
        watch.cpuAtEnd = ThreadCpu(watch.uiThread);
        return true;
    });
    watch.SampleUntil(Watch::kExtraction, [&] {
        if (GetFileAttributesA(archive.c_str()) != INVALID_FILE_ATTRIBUTES)
            return false;
        QueryPerformanceCounter(&watch.archiveGone);
        return true;
    });
    watch.SampleUntil(Watch::kFinish, [&] {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        QueryPerformanceCounter(&watch.registered);
        RegCloseKey(key);
        return true;
    });
    // Until the page move is over.
    watch.SampleUntil(Watch::kFinish, [] { return false; });
    return 0;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct PageMove {
    const char* name;
    UnitRef current, control, next;
};

// One round of the wizard's moves, forward and back, each starting where the one before ended.
const PageMove kPageMoves[] = {
    {"start-licence", StartWindow::Window, StartWindow::按钮EX1, LicenceWindow::Window},
    {"licence-folder", LicenceWindow::Window, LicenceWindow::按钮EX1, FolderWindow::Window},
    {"folder-progress", FolderWindow::Window, FolderWindow::按钮EX1, ProgressWindow::Window},
    {"progress-folder", ProgressWindow::Window, ProgressWindow::按钮EX2, FolderWindow::Window},
    {"folder-licence", FolderWindow::Window, FolderWindow::按钮EX2, LicenceWindow::Window},
    {"licence-start", LicenceWindow::Window, LicenceWindow::按钮EX2, StartWindow::Window},
};

// Clicks and dispatches message by message: `shown` when the next window is loaded (the click's
// handler has returned), `done` when the current one is gone as well. False after 10 s.
bool TimeMove(const PageMove& move, double& shown, double& done)
{
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    Click(move.control);
    shown = -1;
    const DWORD began = GetTickCount();
    while (GetTickCount() - began < 10000) {
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        QueryPerformanceCounter(&now);
        if (shown < 0 && IsLoaded(move.next))
            shown = Milliseconds(start, now);
        if (shown >= 0 && !IsLoaded(move.current)) {
            done = Milliseconds(start, now);
            return true;
        }
    }
    return false;
}

bool TimePageMoves(const std::string& folder, int repeats)
{
    Open(StartWindow::Window);
    for (int r = 0; r < repeats; ++r)
        for (const PageMove& move : kPageMoves) {
            if (move.current.windowId == LicenceWindow::kId && move.next.windowId == FolderWindow::kId) {
                Click(LicenceWindow::选择框EX1);
                PumpUntil([] { return ReadInteger(LicenceWindow::按钮EX1, kButtonDisabled) == 0; });
            }
            if (move.next.windowId == ProgressWindow::kId)
                WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, folder.c_str());
            PumpFor(100);   // the current window settled, as a user's click finds it
            double shown = 0, done = 0;
            if (!TimeMove(move, shown, done)) {
                std::fprintf(stderr, "the move %s did not end\n", move.name);
                return false;
            }
            std::printf("move %s shown %.1f done %.1f\n", move.name, shown, done);
        }
    std::fflush(stdout);
    return true;
}

// The windows left ended the way the wizard ends them.
void EndAllWindows()
{
    for (UnitRef window : {StartWindow::Window, LicenceWindow::Window, FolderWindow::Window, ProgressWindow::Window,
                           FinishWindow::Window})
        DestroyWindowUnit(window);
    PumpUntil([] {
        return !IsLoaded(StartWindow::Window) && !IsLoaded(LicenceWindow::Window) && !IsLoaded(FolderWindow::Window) &&
               !IsLoaded(ProgressWindow::Window) && !IsLoaded(FinishWindow::Window);
    });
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

    CloseHandle(CreateThread(nullptr, 0, SamplePrivateBytes, nullptr, 0, nullptr));
    SetRuntimeProgram(WizardProgram);
    RuntimeStartup();
    std::printf("working_set_before %zu\n", WorkingSet());

    testzip::RemoveTree(folder);
    if (!TimePageMoves(folder, repeats))
        return 1;
    EndAllWindows();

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
            std::printf("working_set_at_progress_window %zu\n", WorkingSet());
        const size_t privateBeforeInstall = PrivateBytes();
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
        if (r == 0) {
            const PROCESS_MEMORY_COUNTERS_EX counters = MemoryCounters();
            size_t peakPrivate = std::max<size_t>(g_peakPrivate, counters.PeakPagefileUsage);
            std::printf("private_before_install %zu\n", privateBeforeInstall);
            const char* phases[Watch::kPhases] = {"write_out", "wait", "extraction", "finish"};
            for (int phase = 0; phase < Watch::kPhases; ++phase) {
                std::printf("private_%s %zu\n", phases[phase], watch.peakPrivate[phase]);
                peakPrivate = std::max(peakPrivate, watch.peakPrivate[phase]);
            }
            std::printf("peak_working_set %zu\n", static_cast<size_t>(counters.PeakWorkingSetSize));
            std::printf("peak_private %zu\n", peakPrivate);
        }
        std::fflush(stdout);
        EndAllWindows();
    }
    testzip::RemoveTree(folder);
    return 0;
}
