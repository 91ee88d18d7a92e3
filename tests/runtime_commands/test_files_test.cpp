// The tests' own file helpers where the system under them misleads them: a Unix program started
// through Wine.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "test_files.h"

namespace {

// Leaves `value` in the stack below the caller's frame, where routines that the caller calls next
// find it in their variables that they do not set.
__attribute__((noinline)) void LeaveOnTheStack(HANDLE value)
{
    volatile HANDLE filler[4096];
    for (volatile HANDLE& slot : filler)
        slot = value;
}

// Wine hands back whatever its stack held in place of a native program's process and thread handles;
// closing them closed a handle of the program, once its standard output, which silenced the rest of
// its report.
TEST(RunUnixProgram, LeavesTheProgramsOwnHandlesOpen)
{
    test_files::TestFolder folder("unix-program");
    const std::string made = folder / "made";
    const std::string command = "/bin/touch " + test_files::UnixPathOf(made);
    HANDLE own = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(own, nullptr);
    LeaveOnTheStack(own);
    ASSERT_TRUE(test_files::RunUnixProgram(command, made, true));
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(own, &flags)) << "starting " << command << " closed a handle of this program";
    CloseHandle(own);
}

}  // namespace
