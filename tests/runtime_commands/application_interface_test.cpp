// EndProcess against real child processes, found by window title and by program name.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/support_functions.h"
#include "support/test_time.h"
#include "test_files.h"

namespace {

// Starts `program` with a window titled `title` and waits until the window is there.
HANDLE StartTitledChild(const std::string& program, const std::string& title)
{
    HANDLE process = nullptr;
    // The title is passed as the command-line argument after the quoted program path.
    if (!test_files::StartProcess(program, "\"" + program + "\" " + title, &process))
        return nullptr;
    // Polls every 20 ms for up to test_time::Patience(); the unsigned subtraction keeps the
    // elapsed time right across a GetTickCount wrap. The handle is returned even when no window
    // appeared, so callers check for the window themselves.
    const DWORD start = GetTickCount();
    while (!FindWindowA(nullptr, title.c_str()) && GetTickCount() - start < test_time::Patience())
        Sleep(20);
    return process;
}

void ExpectEndedWithCodeZero(HANDLE process)
{
    const DWORD waited = WaitForSingleObject(process, test_time::Patience());
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(process, 1);   // its window is not left to the tests after it
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the process did not end";
    // Starting at 1 makes a failed GetExitCodeProcess fail the check for 0 as well.
    DWORD exitCode = 1;
    GetExitCodeProcess(process, &exitCode);
    // A child ended by the TerminateProcess above exits with 1, so it cannot pass this check.
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(process);
}

const std::string kChild = test_files::ProgramFolder() + "probe_child.exe";

TEST(EndProcess, EndsTheProcessOfAWindowTitle)
{
    // The process id in the title keeps the window of a parallel test run from being found
    // instead.
    const std::string title = "end-by-title-" + std::to_string(GetCurrentProcessId());
    HANDLE process = StartTitledChild(kChild, title);
    ASSERT_NE(process, nullptr);
    ASSERT_NE(FindWindowA(nullptr, title.c_str()), nullptr);
    EXPECT_TRUE(EndProcess(title.c_str()));
    ExpectEndedWithCodeZero(process);
}

TEST(EndProcess, EndsAProcessByProgramNameIgnoringCase)
{
    test_files::TestFolder folder("end");
    const std::string program = folder / "end_me_by_name.exe";
    ASSERT_TRUE(CopyFileA(kChild.c_str(), program.c_str(), FALSE));
    // The title shares nothing with the program name, so only a match by name can find this
    // process; the upper-case name checks that case is ignored.
    HANDLE process = StartTitledChild(program, "some-other-title-" + std::to_string(GetCurrentProcessId()));
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(EndProcess("END_ME_BY_NAME.EXE"));
    ExpectEndedWithCodeZero(process);
}

TEST(EndProcess, FindsNothingToEnd)
{
    EXPECT_FALSE(EndProcess("no-such-window-or-program.exe"));
    EXPECT_FALSE(EndProcess(""));
    EXPECT_FALSE(EndProcess(nullptr));
}

TEST(SmallLibraries, TakeOnlyTheRuntimeCallback)
{
    for (const LibraryInfoRecord* library :
         {&kSpecialFunctionsLibrary, &kShellFunctionsLibrary, &kApplicationInterfaceLibrary}) {
        EXPECT_EQ(library->formatNumber, 20000101);
        EXPECT_EQ(library->unitTypeCount, 0);
        ASSERT_NE(library->notify, nullptr);
        // The runtime-callback code is answered 0. Every other code tried, including 0 and 2, is
        // answered -1.
        EXPECT_EQ(library->notify(kNotifyRuntimeCallback, 0x1234, 0), 0);
        for (int32_t code : {int32_t{kNotifyProgramEnd}, int32_t{kNotifyUnitTypeQuery}, 0, 2})
            EXPECT_EQ(library->notify(code, 0, 0), -1) << library->name << " " << code;
    }
}

}  // namespace
