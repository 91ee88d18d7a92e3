// The setup program started from a downloads folder that also holds libraries named like system
// libraries, in a process of its own.
#include <windows.h>

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "runtime_commands/test_files.h"
#include "support/temp_folder.h"
#include "support/test_time.h"

namespace {

// Makes Wine load same-named libraries from the program's folder before its own built-in ones, for
// the program file `programName` and the object's life, as Windows would load it. Read when a process
// starts: the registry setting Wine looks at for each program by its file name.
class LibraryFromProgramFolderFirst {
public:
    LibraryFromProgramFolderFirst(const std::string& programName, std::initializer_list<const char*> libraries)
        : key_("Software\\Wine\\AppDefaults\\" + programName)
    {
        for (const char* library : libraries)
            RegSetKeyValueA(HKEY_CURRENT_USER, (key_ + "\\DllOverrides").c_str(), library, REG_SZ,
                            "native,builtin", sizeof "native,builtin");
    }
    ~LibraryFromProgramFolderFirst() { RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str()); }
    LibraryFromProgramFolderFirst(const LibraryFromProgramFolderFirst&) = delete;
    LibraryFromProgramFolderFirst& operator=(const LibraryFromProgramFolderFirst&) = delete;

private:
    std::string key_;
};

// Runs `program` with `arguments` in `currentFolder` and waits for its end; its exit code, or -2
// when it could not be started or did not end within a minute (times the run's time scale).
long RunAndWait(const std::string& program, const std::string& arguments, const std::string& currentFolder)
{
    std::string line = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, currentFolder.c_str(),
                        &startup, &process))
        return -2;
    CloseHandle(process.hThread);
    DWORD code = static_cast<DWORD>(-2);
    if (WaitForSingleObject(process.hProcess, test_time::Scaled(60000)) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &code))
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    return static_cast<long>(code);
}

TEST(DownloadsFolder, LibrariesPlantedBesideTheProgramAreNotLoaded)
{
    testzip::TempFolder temp;
    const std::string downloads = temp / "下载";
    ASSERT_TRUE(CreateDirectoryA(downloads.c_str(), nullptr));
    // A program name with a character (誠) whose second byte is the byte of a backslash.
    const std::string programName = "抽奖誠信安装.exe";
    const std::string program = downloads + "\\" + programName;
    const std::string built = test_files::ProgramFolder();
    ASSERT_TRUE(CopyFileA((built + "setup_folder_probe.exe").c_str(), program.c_str(), FALSE));
    for (const char* name : {"dbghelp.dll", "gdiplus.dll", "planted.dll"})
        ASSERT_TRUE(CopyFileA((built + "planted_library.dll").c_str(), (downloads + "\\" + name).c_str(), FALSE));

    // Windows looks for a library in the program's folder before the system folder; Wine prefers its
    // own built-in library unless told otherwise.
    LibraryFromProgramFolderFirst planted(programName, {"dbghelp", "gdiplus"});
    const std::string target = temp / "ombrel";
    ASSERT_EQ(RunAndWait(program, "\"" + target + "\"", temp.Path()), 0);

    const std::string report = testzip::ReadFileBytes(program + ".report");
    EXPECT_NE(report.find("current folder: " + downloads + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("folder ensured: 1\n"), std::string::npos) << report;
    EXPECT_TRUE(testzip::IsFolder(target)) << "the system's MakeSureDirectoryPathExists did not run";
    // The contact badge: 80 x 23 pixels, decoded by the system's GDI+.
    EXPECT_NE(report.find("picture decoded: 80 x 23\n"), std::string::npos) << report;
    for (const char* mark : {"dbghelp.dll.loaded", "dbghelp.dll.called", "gdiplus.dll.loaded", "planted.dll.loaded"})
        EXPECT_FALSE(testzip::Exists(downloads + "\\" + mark)) << mark;
}

}  // namespace
