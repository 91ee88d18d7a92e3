// The program's whole life runs in a child process each: RunRuntimeProgram ends the process.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/runtime.h"
#include "runtime/runtime_host.h"
#include "test_program.h"

using namespace test_program;

namespace {

constexpr UnitRef kFirst = {kFirstWindow, kFirstWindowUnit};
constexpr UnitRef kSecond = {kSecondWindow, kSecondWindowUnit};

[[noreturn]] void RunProgramWith(int32_t (*start)())
{
    // Static storage keeps the copy valid for the whole run, since this frame never returns.
    static ProgramDefinition program;
    program = Definition();
    program.start = start;
    RunRuntimeProgram(program);
}

void First() { std::fprintf(stderr, "[first]"); }
void Second() { std::fprintf(stderr, "[second]"); }

// Start, move from the first window to the second, destroy the second: the program ends.
int32_t StartAndMoveOn()
{
    RuntimeStartup();
    RegisterExitCallback(First);
    RegisterExitCallback(Second);
    RegisterExitCallback(First);   // once only
    LoadStartWindow(kFirst);
    // The second window is loaded before the first is destroyed, so a program window always
    // remains and the loop keeps running. The posted click on the move unit then destroys the last
    // window, which ends the loop.
    onFirstUnitClick = [] {
        LoadWindow(kSecond);
        DestroyWindowUnit(kFirst);
        PostClick(kSecondWindow, kMoveUnit);
    };
    onMoveUnitClick = [] { DestroyWindowUnit(kSecond); };
    PostClick(kFirstWindow, kEventUnit);
    RunMessageLoop();
    // TestUnit logs, on WM_DESTROY, how many other program windows are alive. A count of 1 for the
    // first window's unit means the second window already existed when the first was destroyed.
    std::fprintf(stderr, "[loop returned, a window was left during the move: %d]",
                 Events().Has("destroyed 1.11 others 1"));
    return 0;
}

int32_t StartWithoutWindow()
{
    RuntimeStartup();
    RunMessageLoop();   // no window: returns at once
    std::fprintf(stderr, "[loop returned]");
    // ExitCodeIsTheStartRoutinesResult expects this 7 as the process exit code.
    return 7;
}

void CALLBACK ClickMoveUnitOnce(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Killed before posting, so this timer produces only one click.
    KillTimer(nullptr, timer);
    PostClick(kSecondWindow, kMoveUnit);
}

// The only window is rebuilt while its destroy is pending: the program goes on.
int32_t RebuildTheOnlyWindow()
{
    RuntimeStartup();
    LoadStartWindow(kSecond);
    // Static so the captureless lambda can reach it; it counts move-unit clicks across the
    // rebuild.
    static int clicks;
    onMoveUnitClick = [] {
        // The first click destroys the window and reloads it with the destroy still pending. The
        // timer's click lands on the rebuilt window and destroys it for good, so the loop ends and
        // "[clicks 2]" is printed.
        if (++clicks == 1) {
            DestroyWindowUnit(kSecond);
            LoadWindow(kSecond);
            // A timer comes after a quit message: a wrongly posted quit would end the loop first.
            SetTimer(nullptr, 0, 50, ClickMoveUnitOnce);
        } else {
            DestroyWindowUnit(kSecond);
        }
    };
    PostClick(kSecondWindow, kMoveUnit);
    RunMessageLoop();
    std::fprintf(stderr, "[clicks %d]", clicks);
    return 0;
}

void ExitWithSeven()
{
    std::fprintf(stderr, "[exit callback ran]");
    // Exiting with 7 makes any run of this callback visible: the tests that register it expect -1,
    // so a 7 means the callback ran.
    ExitProcess(7);
}

TEST(RuntimeProgramDeathTest, EndsWithTheLastWindowRunningExitCallbacksInOrder)
{
    // The expected stderr fixes the order. First the loop returns, then the callbacks run in
    // registration order with the repeated First run only once, then the units library is told the
    // program ended, and the exit code is 0.
    EXPECT_EXIT(RunProgramWith(StartAndMoveOn), testing::ExitedWithCode(0),
                "\\[loop returned, a window was left during the move: 1\\]\\[first\\]\\[second\\]"
                "\\[program end notified\\]$");
}

TEST(RuntimeProgramDeathTest, ExitCodeIsTheStartRoutinesResult)
{
    EXPECT_EXIT(RunProgramWith(StartWithoutWindow), testing::ExitedWithCode(7), "^\\[loop returned\\]\\[program end notified\\]$");
}

TEST(RuntimeProgramDeathTest, RebuildingTheOnlyWindowDoesNotEndTheProgram)
{
    EXPECT_EXIT(RunProgramWith(RebuildTheOnlyWindow), testing::ExitedWithCode(0), "\\[clicks 2\\]");
}

// Reports what start-up did: the current folder, COM, notify code 1 to every library.
[[noreturn]] void StartUpAndReport()
{
    SetRuntimeProgram(Definition());
    SetCurrentDirectoryA("C:\\");
    RuntimeStartup();

    char folder[MAX_PATH], module[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    *std::strrchr(module, '\\') = '\0';
    // CoInitialize returns S_FALSE when COM is already initialized on this thread, here by
    // RuntimeStartup.
    bool comReady = CoInitialize(nullptr) == S_FALSE;
    // Each library's notify routine logs its code, so this exact pair shows that both libraries
    // got code 1, core first.
    bool notified = Events().lines == std::vector<std::string>{"core notify 1", "units notify 1"};
    // A non-null block shows that the routine handed to the units library answers requests.
    void* block = reinterpret_cast<void*>(RuntimeCallback()(kRequestAllocate, 4, 0));
    std::fprintf(stderr, "[folder %d com %d notified %d callback %d]", lstrcmpiA(folder, module) == 0, comReady,
                 notified, block != nullptr);
    ExitProcess(0);
}

TEST(RuntimeProgramDeathTest, StartupPreparesTheProcessAndHandsEveryLibraryTheCallback)
{
    EXPECT_EXIT(StartUpAndReport(), testing::ExitedWithCode(0), "\\[folder 1 com 1 notified 1 callback 1\\]");
}

TEST(RuntimeProgramDeathTest, FatalErrorShowsTheBoxAndEndsWithoutExitCallbacks)
{
    // The registered callback would exit with 7, so exit code -1 shows that FatalRuntimeError
    // ended the process without running exit callbacks.
    EXPECT_EXIT(
        {
            SetRuntimeProgram(Definition());
            RuntimeStartup();
            RegisterExitCallback(ExitWithSeven);
            AnswerErrorBox("测试信息");
            FatalRuntimeError("测试信息");
        },
        testing::ExitedWithCode(-1), "^\\[error box ok\\]$");
}

// A fatal error inside a handler of the running loop while the program's end already waits in the
// queue: the box must not be taken down by it before the user has answered.
TEST(RuntimeProgramDeathTest, FatalErrorBoxStaysUntilAnsweredWhileTheProgramsEndIsPending)
{
    struct Case {
        const char* name;
        void (*beforeTheError)();
    } cases[] = {
        // The request's destruction of the only window would post the quit message.
        {"destroy request of the only window", [] { DestroyWindowUnit(kSecond); }},
        {"quit message posted", [] { PostQuitMessage(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Static because the captureless handler lambda cannot capture c; each child process sees
        // the value set just before its EXPECT_EXIT.
        static void (*beforeTheError)();
        beforeTheError = c.beforeTheError;
        EXPECT_EXIT(
            {
                SetRuntimeProgram(Definition());
                RuntimeStartup();
                RegisterExitCallback(ExitWithSeven);
                LoadStartWindow(kSecond);
                onMoveUnitClick = [] {
                    beforeTheError();
                    // The watcher keeps the box open for 1000 ms and prints "[error box stayed]"
                    // only if the box stayed visible throughout.
                    AnswerErrorBox("测试信息", 1000);
                    FatalRuntimeError("测试信息");
                };
                PostClick(kSecondWindow, kMoveUnit);
                RunMessageLoop();
                std::fprintf(stderr, "[loop returned]");
                ExitProcess(0);
            },
            testing::ExitedWithCode(-1), "^\\[error box ok\\]\\[error box stayed\\]$");
    }
}

TEST(RuntimeProgramDeathTest, SystemFunctionThatCannotBeBoundIsFatal)
{
    struct Case {
        const char* library;
        const char* function;
    } cases[] = {
        {"missing-library.dll", "MakeSureDirectoryPathExists"},
        {"kernel32.dll", "MissingFunction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        // AnswerErrorBox(nullptr) accepts any message text. Exit code -1 with no "[bound]" shows
        // that the failed bind was fatal.
        EXPECT_EXIT(
            {
                RegisterExitCallback(ExitWithSeven);
                AnswerErrorBox(nullptr);
                BindSystemFunctionAddress(c.library, c.function);
                std::fprintf(stderr, "[bound]");
                ExitProcess(0);
            },
            testing::ExitedWithCode(-1), "^\\[error box ok\\]$");
    }
}

TEST(RuntimeProgramDeathTest, DescriptionsThatCannotBeReadAreFatalAtStartup)
{
    static const WindowDescription* const noWindow[] = {nullptr};
    // kTwin reuses kFirstWindow's id, and kUnitsMissing counts 2 units but has a null unit list.
    static const WindowDescription kTwin = {"Twin", kFirstWindow, 500, "", 10, 10, 0, nullptr, 0, nullptr, 0};
    static const WindowDescription kUnitsMissing = {"Bad", 5, 500, "", 10, 10, 0, nullptr, 2, nullptr, 0};
    static const WindowDescription* const twins[] = {Definition().windows[0], &kTwin};
    static const WindowDescription* const unitsMissing[] = {&kUnitsMissing};
    struct Case {
        const char* name;
        const WindowDescription* const* windows;
        int32_t count;
    } cases[] = {
        {"no window list", nullptr, 0},
        {"a null description", noWindow, 1},
        {"two windows with one id", twins, 2},
        {"units counted but missing", unitsMissing, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each definition is broken in one way, and startup must show the template-loading error
        // and exit with -1.
        EXPECT_EXIT(
            {
                static ProgramDefinition program;
                program = Definition();
                program.windows = c.windows;
                program.windowCount = c.count;
                SetRuntimeProgram(program);
                AnswerErrorBox("载入窗口模板数据段出错!");
                RuntimeStartup();
            },
            testing::ExitedWithCode(-1), "\\[error box ok\\]");
    }
}

}  // namespace
