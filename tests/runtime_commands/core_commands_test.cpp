// The core library's commands against the real file system, registry and processes.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/command_parts.h"
#include "runtime/runtime.h"
#include "support/free_space_witness.h"
#include "test_files.h"

using test_files::Exists;
using test_files::ReadFileBytes;
using test_files::TakeText;
using test_files::TestFolder;
using test_files::WriteFileBytes;

namespace {

// Lays out a byte set as the runtime takes it: a ByteSetHeader of {1, byte count}, followed
// directly by the bytes with no terminator. For "abc" this gives a header with count 3 and then
// three bytes.
std::vector<unsigned char> MakeByteSet(const std::string& bytes)
{
    std::vector<unsigned char> byteSet(sizeof(ByteSetHeader) + bytes.size());
    const ByteSetHeader header = {1, static_cast<int32_t>(bytes.size())};
    std::memcpy(byteSet.data(), &header, sizeof header);
    std::memcpy(byteSet.data() + sizeof header, bytes.data(), bytes.size());
    return byteSet;
}

TEST(TextLeft, TakesBytesNotCharacters)
{
    struct Case {
        const char* text;
        int32_t count;
        const char* expected;
    } cases[] = {
        {"D:\\Program Files", 1, "D"},
        {"安装", 1, "\xB0"},   // the lead byte of "安" alone
        {"abc", 5, "abc"},
        {"abc", 0, ""},
        {"abc", -3, ""},
        {"", 1, ""},
        {nullptr, 1, ""},
    };
    // TakeText turns the returned block into a std::string. Counts are in bytes, so a count of 1
    // on a two-byte character yields only its lead byte, and a count above the length yields the
    // whole text. A count of zero or below, or an empty or null text, yields an empty text.
    for (const Case& c : cases)
        EXPECT_EQ(TakeText(TextLeft(c.text, c.count)), c.expected) << (c.text ? c.text : "(null)") << " " << c.count;
}

TEST(DiskFreeSpace, DriveLetterRule)
{
    struct Case {
        const char* drive;
        char expected;   // 0: the current drive
    } cases[] = {
        {"d:\\Tools", 'D'},   {"D", 'D'},      {"Programs\\Tools", 'P'}, {"z", 'Z'},
        {"\\x", 0},           {"\\\\server\\share", 0}, {"7x", 0},       {"\xB0\xB2装", 0},
        {"", 0},              {nullptr, 0},    {"[", 0},                  {"`", 0},
    };
    // A leading ASCII letter is upper-cased whether or not a colon follows, so "Programs\\Tools"
    // gives 'P'. A leading backslash, a digit or a byte above 0x7F gives 0. '[' follows 'Z' and
    // '`' precedes 'a' in ASCII, so those two cases check that the letter range ends exactly where
    // it should.
    for (const Case& c : cases)
        EXPECT_EQ(FreeSpaceDriveLetter(c.drive), c.expected) << (c.drive ? c.drive : "(null)");
}

// Which root the system is asked about; the figure it gives comes back.
TEST(DiskFreeSpace, AsksAboutTheRootOfTheTextsDriveOrShare)
{
    // kCurrentDrive is the root the witness records when the text names no drive.
    const char* const current = FreeSpaceWitness::kCurrentDrive;
    struct Case {
        const char* text;
        const char* root;
    } cases[] = {
        {"c:\\Tools", "C:\\"},
        {"D", "D:\\"},
        {"Programs\\Tools", "P:\\"},
        {"", current},
        {nullptr, current},
        {"7x", current},
        {"\\x", current},
        {"\xB0\xB2装", current},
        // A network path on its share, also a folder of it that does not exist yet (an install
        // folder before the installation).
        {"\\\\fileserver\\setup", "\\\\fileserver\\setup\\"},
        {"\\\\fileserver\\setup\\", "\\\\fileserver\\setup\\"},
        {"\\\\fileserver\\setup\\ombrel\\new", "\\\\fileserver\\setup\\"},
    };
    FreeSpaceWitness witness;
    ASSERT_TRUE(witness.Installed());
    // The witness answers 300 MiB, which is 314,572,800 bytes. The figure is in whole KB, so
    // 314,572,800 / 1024 = 307,200 = 300 * 1024.
    witness.AnswerAvailableBytes(300ull << 20);
    for (const Case& c : cases) {
        const char* shown = c.text ? c.text : "(null)";
        witness.ClearRoots();
        EXPECT_EQ(DiskFreeSpace(c.text), 300 * 1024) << shown;
        // Each call makes exactly one query, on the root alone. A share path keeps only its server
        // and share parts, so a folder below the share that does not exist yet can still be
        // measured.
        EXPECT_EQ(witness.Roots(), std::vector<std::string>{c.root}) << shown;
    }
}

TEST(DiskFreeSpace, FigureIsWholeKilobytesInThirtyTwoBits)
{
    // Bytes are divided by 1024 and kept to their low 32 bits. (2^41 - 1024) / 1024 = 2^31 - 1 is
    // the largest positive figure, and (2^42 + 5 * 1024) / 1024 = 2^32 + 5 leaves 5.
    struct Case {
        uint64_t bytes;
        int32_t figure;
    } cases[] = {
        {0, 0},
        {51200ull * 1024, 51200},
        {51200ull * 1024 - 1, 51199},        // a part of a KB is dropped
        {(1ull << 41) - 1024, INT32_MAX},
        {1ull << 41, INT32_MIN},             // 2 TiB: the 32-bit figure wraps negative
        {(1ull << 42) + 5 * 1024, 5},
    };
    FreeSpaceWitness witness;
    ASSERT_TRUE(witness.Installed());
    for (const Case& c : cases) {
        witness.AnswerAvailableBytes(c.bytes);
        EXPECT_EQ(DiskFreeSpace("C:\\"), c.figure) << c.bytes << " bytes";
    }
    // A failed query reads as -1.
    witness.AnswerFailure();
    EXPECT_EQ(DiskFreeSpace("C:\\"), -1);
}

// Where kernel32 has no GetDiskFreeSpaceExA: the cluster counts of the same root, to the nearest KB.
TEST(DiskFreeSpace, WithoutTheExtendedQueryCountsClusters)
{
    // The figure is free clusters * sectors per cluster * bytes per sector / 1024, rounded to the
    // nearest KB. 1000 * 8 * 512 = 4,096,000 bytes is exactly 4000 KB; 3 * 512 = 1536 bytes is 1.5
    // KB and rounds up to 2; 511 bytes rounds down to 0.
    struct Case {
        DWORD freeClusters, sectorsPerCluster, bytesPerSector;
        int32_t figure;
    } cases[] = {
        {1000, 8, 512, 4000},
        {3, 1, 512, 2},     // 1.5 KB
        {1, 1, 511, 0},     // 0.499 KB
        {0, 8, 512, 0},
    };
    FreeSpaceWitness witness;
    ASSERT_TRUE(witness.Installed());
    witness.HideExtendedQuery();
    for (const Case& c : cases) {
        witness.AnswerClusters(c.freeClusters, c.sectorsPerCluster, c.bytesPerSector);
        witness.ClearRoots();
        EXPECT_EQ(DiskFreeSpace("d:\\Tools"), c.figure) << c.freeClusters << " x " << c.sectorsPerCluster << " x "
                                                       << c.bytesPerSector;
        // On this path too, the text's lower-case letter is asked about as the upper-case root
        // "D:\\".
        EXPECT_EQ(witness.Roots(), std::vector<std::string>{"D:\\"});
    }
    witness.AnswerFailure();
    EXPECT_EQ(DiskFreeSpace("d:\\Tools"), -1);
}

// The system's own answers: what exists can be measured, a drive letter that names no drive and a
// share that nothing answers for cannot.
TEST(DiskFreeSpace, SystemAnswersForDrivesAndShares)
{
    TestFolder folder("share");
    WriteFileBytes(folder / "witness.txt", "x");
    test_files::MappedShare share("fileserver", "setup", folder.Path(), "witness.txt");
    // The share must have the same root that the witness test above expects for a share path.
    ASSERT_EQ(share.Root(), "\\\\fileserver\\setup\\");
    const char missing = test_files::UnmappedDriveLetter();
    ASSERT_NE(missing, 0);
    // Adding 'a' - 'A' (32) turns an upper-case letter such as 'Q' into 'q', so the failure comes
    // from the missing drive and not from letter case or the folder part. missingRoot keeps the
    // bare upper-case root for the cluster path.
    const std::string missingFolder = std::string(1, static_cast<char>(missing + ('a' - 'A'))) + ":\\x";
    const std::string missingRoot = std::string(1, missing) + ":\\";

    EXPECT_NE(DiskFreeSpace("c:\\Tools"), -1);
    EXPECT_NE(DiskFreeSpace("\\\\fileserver\\setup\\ombrel\\new"), -1);
    EXPECT_EQ(DiskFreeSpace(missingFolder.c_str()), -1);
    EXPECT_EQ(DiskFreeSpace("\\\\nosuchserver\\setup\\ombrel"), -1);
    // Calling the cluster path directly checks its own failure on a missing root without hiding
    // the extended query.
    EXPECT_EQ(FreeSpaceByClusters(missingRoot.c_str()), -1);
}

TEST(FileExists, FindsFilesAndFoldersAlike)
{
    TestFolder folder("exists");
    WriteFileBytes(folder / "file.txt", "x");
    CreateDirectoryA((folder / "sub").c_str(), nullptr);
    EXPECT_TRUE(FileExists((folder / "file.txt").c_str()));
    EXPECT_TRUE(FileExists((folder / "sub").c_str()));
    EXPECT_FALSE(FileExists((folder / "missing.txt").c_str()));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(nullptr));
}

TEST(DeleteDirectory, KeepsDotNamesReadOnlyFilesAndTheirFolders)
{
    TestFolder folder("tree");
    const std::string data = folder / "qelvara";
    for (const char* sub : {"", "\\sub", "\\sub\\deeper", "\\.hidden", "\\keep", "\\keep\\inner"})
        CreateDirectoryA((data + sub).c_str(), nullptr);
    for (const char* file : {"\\a.txt", "\\sub\\b.txt", "\\sub\\deeper\\c.txt", "\\.hidden\\x.txt", "\\.dotfile",
                             "\\keep\\inner\\gone.txt", "\\keep\\locked.txt"})
        WriteFileBytes(data + file, "data");
    // A read-only file cannot be deleted, so it holds "keep" in place. "keep\\inner", holding only
    // a writable file, can still go.
    SetFileAttributesA((data + "\\keep\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_FALSE(DeleteDirectory(data.c_str()));   // the folder itself stays: it holds what stayed

    // Names that begin with a dot are left alone whether they are files or folders, along with
    // everything inside such a folder. Plain folders whose contents all went are removed with
    // them.
    for (const char* gone : {"\\a.txt", "\\sub", "\\keep\\inner"})
        EXPECT_FALSE(Exists(data + gone)) << gone;
    for (const char* kept : {"\\.hidden\\x.txt", "\\.dotfile", "\\keep\\locked.txt"})
        EXPECT_TRUE(Exists(data + kept)) << kept;
}

TEST(DeleteDirectory, RemovesAWholeTreeAfterLeadingBlanks)
{
    TestFolder folder("blanks");
    CreateDirectoryA((folder / "tree").c_str(), nullptr);
    CreateDirectoryA((folder / "tree\\sub").c_str(), nullptr);
    WriteFileBytes(folder / "tree\\sub\\f.txt", "x");
    // The three leading blanks are skipped before the path is used, and true means the folder
    // itself is gone.
    EXPECT_TRUE(DeleteDirectory(("   " + (folder / "tree")).c_str()));
    EXPECT_FALSE(Exists(folder / "tree"));
}

TEST(DeleteDirectory, NeverEntersALinkedFolder)
{
    TestFolder folder("links");
    const std::string outside = folder / "outside";
    CreateDirectoryA(outside.c_str(), nullptr);
    WriteFileBytes(outside + "\\precious.txt", "keep me");
    const std::string data = folder / "qelvara";
    CreateDirectoryA(data.c_str(), nullptr);
    WriteFileBytes(data + "\\a.txt", "x");
    // One link sits inside the tree being deleted, and another is itself the folder passed in.
    // Neither deletion may reach through a link into outside, whose file must keep its contents.
    // The deletions' results are not checked; only the files count.
    ASSERT_TRUE(test_files::MakeFolderLink(data + "\\link", outside));
    ASSERT_TRUE(test_files::MakeFolderLink(folder / "linked-root", outside));

    DeleteDirectory(data.c_str());
    DeleteDirectory((folder / "linked-root").c_str());

    EXPECT_FALSE(Exists(data + "\\a.txt"));
    EXPECT_EQ(ReadFileBytes(outside + "\\precious.txt"), "keep me");
}

TEST(DeleteDirectory, RefusesEmptyPathsAndDriveRootsHoweverSpelled)
{
    // A drive of its own, so that a refusal that fails could only empty this folder.
    TestFolder folder("drive");
    WriteFileBytes(folder / "canary.txt", "x");
    test_files::MappedDrive drive(folder.Path(), "canary.txt");
    const std::string root = drive.Root();
    ASSERT_FALSE(root.empty());
    // bare is the root without its trailing separator, for example "Q:" from "Q:\\".
    const std::string bare = root.substr(0, 2);
    // Other spellings of the same root as well: doubled or forward separators, "." and ".." steps, the
    // device-path forms.
    for (const std::string& path : {std::string(), std::string("   "), bare, root, "  " + root, bare + "\\\\",
                                    bare + "\\.", bare + "/", bare + "\\sub\\..", bare + "\\sub\\..\\",
                                    "  " + bare + "/.", "\\\\?\\" + root, "\\\\.\\" + root}) {
        // The canary and sub are made again before each spelling, so every case starts from a full
        // drive and an earlier spelling that emptied it cannot hide a later one.
        WriteFileBytes(folder / "canary.txt", "x");
        CreateDirectoryA((folder / "sub").c_str(), nullptr);
        EXPECT_FALSE(DeleteDirectory(path.c_str())) << "[" << path << "]";
        EXPECT_TRUE(Exists(root + "canary.txt") && Exists(root + "sub")) << "[" << path << "] emptied the drive";
    }
    EXPECT_FALSE(DeleteDirectory(nullptr));
}

TEST(RemoveFile, DeletesOneWritableFile)
{
    TestFolder folder("remove");
    WriteFileBytes(folder / "plain.dll", "x");
    WriteFileBytes(folder / "locked.dll", "x");
    SetFileAttributesA((folder / "locked.dll").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(RemoveFile((folder / "plain.dll").c_str()));
    EXPECT_FALSE(Exists(folder / "plain.dll"));
    // A read-only file is refused rather than having its attribute cleared; a missing file also
    // gives false.
    EXPECT_FALSE(RemoveFile((folder / "locked.dll").c_str()));
    EXPECT_TRUE(Exists(folder / "locked.dll"));
    EXPECT_FALSE(RemoveFile((folder / "missing.dll").c_str()));
}

TEST(WriteBytesToFile, WritesTheBytesExactlyAndReplacesAnOldFile)
{
    TestFolder folder("bytes");
    std::string bytes;
    // These are 300,001 bytes made by i * 7 + i / 256 cut to char. Each run of 256 covers every
    // byte value, zero included, and the i / 256 term shifts each run by one, so the pattern does
    // not repeat every 256 bytes.
    for (int i = 0; i < 300001; ++i)
        bytes += static_cast<char>(i * 7 + i / 256);
    const std::string path = folder / "ombrel.zip";
    WriteFileBytes(path, std::string(400000, 'o'));   // longer than the new contents

    // The old 400,000-byte file must be cut to the new length for the read-back to match.
    EXPECT_TRUE(WriteBytesToFile(path.c_str(), MakeByteSet(bytes).data()));
    // EXPECT_TRUE on the comparison keeps a failure from printing both 300,001-byte strings.
    EXPECT_TRUE(ReadFileBytes(path) == bytes);
    // An empty byte set, with count 0, leaves an empty file rather than failing.
    EXPECT_TRUE(WriteBytesToFile(path.c_str(), MakeByteSet("").data()));
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST(WriteBytesToFile, FailsWithoutAFile)
{
    const std::vector<unsigned char> byteSet = MakeByteSet("abc");
    const std::string onMissingDrive = std::string(1, test_files::UnmappedDriveLetter()) + ":\\ombrel\\ombrel.zip";
    // No drive answers for this letter, so the file cannot be opened.
    EXPECT_FALSE(WriteBytesToFile(onMissingDrive.c_str(), byteSet.data()));
    EXPECT_FALSE(WriteBytesToFile("", byteSet.data()));
    EXPECT_FALSE(WriteBytesToFile(nullptr, byteSet.data()));
}

class WriteRegistryValueTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Each test writes only under one RuntimeCommandsTest key per root, and the whole tree is
        // removed after every test so the next one starts without those keys.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\RuntimeCommandsTest");
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\RuntimeCommandsTest");
    }

    // The REG_SZ value's bytes with its terminator, or "<missing>".
    static std::string ReadValue(HKEY root, const char* keyPath, const char* valueName)
    {
        HKEY key;
        if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<missing>";
        char data[512];
        // size goes in as the buffer's capacity and comes back as the byte count actually stored.
        DWORD type = 0, size = sizeof data;
        const LONG status = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS || type != REG_SZ)
            return "<missing>";
        // The stored count includes the terminator written with the value, which is why the
        // expected strings below are built with strlen + 1.
        return std::string(data, size);
    }
};

TEST_F(WriteRegistryValueTest, SplitsAtTheLastRealBackslashAndWritesText)
{
    struct Case {
        int32_t root;
        HKEY rootKey;
        const char* keyPathAndValueName;
        const char* keyPath;
        const char* valueName;
        const char* text;
    } cases[] = {
        {kRegistryLocalMachine, HKEY_LOCAL_MACHINE, "SOFTWARE\\RuntimeCommandsTest\\Uninstall\\ombrel\\DisplayName",
         "SOFTWARE\\RuntimeCommandsTest\\Uninstall\\ombrel", "DisplayName", "MorvaneTollavin"},
        {kRegistryLocalMachine, HKEY_LOCAL_MACHINE, "SOFTWARE\\RuntimeCommandsTest\\Uninstall\\ombrel\\DisplayVersion",
         "SOFTWARE\\RuntimeCommandsTest\\Uninstall\\ombrel", "DisplayVersion", "v1.0"},
        {kRegistryCurrentUser, HKEY_CURRENT_USER, "Software\\RuntimeCommandsTest\\Plain\\Path",
         "Software\\RuntimeCommandsTest\\Plain", "Path", "D:\\Program Files\\ombrel\\Uninstall.exe"},
        // "乗" is 0x81 0x5C: its second byte looks like a backslash.
        {kRegistryCurrentUser, HKEY_CURRENT_USER, "Software\\RuntimeCommandsTest\\键\\名乗", "Software\\RuntimeCommandsTest\\键",
         "名乗", "值"},
        {kRegistryCurrentUser, HKEY_CURRENT_USER, "Software\\RuntimeCommandsTest\\乗\\Name",
         "Software\\RuntimeCommandsTest\\乗", "Name", ""},
    };
    // Each path is split at its last backslash that is not the second byte of a two-byte
    // character. The part before it is the key, made when it is not there, and the part after it
    // is the value name. The last case puts that byte in the key path instead and writes an empty
    // text.
    for (const Case& c : cases) {
        EXPECT_TRUE(WriteRegistryValue(c.root, c.keyPathAndValueName, c.text)) << c.keyPathAndValueName;
        EXPECT_EQ(ReadValue(c.rootKey, c.keyPath, c.valueName), std::string(c.text, std::strlen(c.text) + 1))
            << c.keyPathAndValueName;
    }
}

TEST_F(WriteRegistryValueTest, ReplacesAValueAndRefusesUnknownRoots)
{
    const char* path = "Software\\RuntimeCommandsTest\\Again\\Value";
    EXPECT_TRUE(WriteRegistryValue(kRegistryCurrentUser, path, "first, longer text"));
    EXPECT_TRUE(WriteRegistryValue(kRegistryCurrentUser, path, "second"));
    // Seven bytes, "second" and its terminator, show that the longer first text left nothing
    // behind.
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, "Software\\RuntimeCommandsTest\\Again", "Value"), std::string("second", 7));
    // Neither 0 nor 6 is a root code that WriteRegistryValue accepts, so both are refused.
    EXPECT_FALSE(WriteRegistryValue(0, path, "x"));
    EXPECT_FALSE(WriteRegistryValue(6, path, "x"));
}

// RunProgram: a program in a folder whose path has a blank, beside a decoy that CreateProcessA's own
// parsing of the unquoted line would start first.
class RunProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryA((folder_ / "Program Files").c_str(), nullptr);
        CreateDirectoryA((folder_ / "Program Files\\app").c_str(), nullptr);
        const std::string child = test_files::ProgramFolder() + "probe_child.exe";
        ASSERT_TRUE(CopyFileA(child.c_str(), program_.c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(child.c_str(), decoy_.c_str(), FALSE));
        // The test folder's own path must hold no blank, so the only blank in program_ is the one
        // in "Program Files". An unquoted line cut at that blank names the decoy.
        ASSERT_EQ(folder_.Path().find(' '), std::string::npos);
    }

    // A decoy that was started is running still, or has ended after recording its start: the running
    // processes are looked at first, then the record, so that a start shows however slow it is.
    void ExpectDecoyNotStarted() const
    {
        for (const auto& [id, name] : test_files::RunningChildProcesses())
            EXPECT_NE(lstrcmpiA(name.c_str(), "Program.exe"), 0) << "the decoy runs as process " << id;
        EXPECT_FALSE(Exists(decoy_ + ".ran")) << "the decoy ran";
    }

    // Members are initialised in declaration order, so folder_ must stay declared before the two
    // paths built from it.
    TestFolder folder_{"run"};
    const std::string program_ = folder_ / "Program Files\\app\\probe.exe";
    const std::string decoy_ = folder_ / "Program.exe";
};

TEST_F(RunProgramTest, StartsTheNamedProgramWithTheLineAsPassed)
{
    ASSERT_TRUE(RunProgram(program_.c_str()));
    // Without waiting, RunProgram can return before the child writes its record, hence the wait.
    ASSERT_TRUE(test_files::WaitUntilExists(program_ + ".ran"));
    char currentDirectory[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, currentDirectory);
    // The record must hold program_ exactly as passed and then this process's current folder, each
    // followed by a newline. So the line reaches the child unaltered, and the child starts in the
    // same folder.
    EXPECT_EQ(ReadFileBytes(program_ + ".ran"), program_ + "\n" + currentDirectory + "\n");
    ExpectDecoyNotStarted();
}

TEST_F(RunProgramTest, QuotedLineRunsAndWaitingWaitsForTheEnd)
{
    const std::string line = "\"" + program_ + "\"";
    ASSERT_TRUE(RunProgram(line.c_str(), true));
    // With waiting, the record is there as soon as RunProgram returns; only its first line, the
    // quoted line, is compared.
    EXPECT_EQ(ReadFileBytes(program_ + ".ran").substr(0, line.size() + 1), line + "\n");
    EXPECT_FALSE(Exists(decoy_ + ".ran"));
}

TEST_F(RunProgramTest, AmbiguousLineOfAMissingProgramStartsNothing)
{
    const std::string missing = folder_ / "Program Files\\app\\missing.exe";
    // When the line names a missing program or a folder, no shorter reading of it may start the
    // decoy instead.
    EXPECT_FALSE(RunProgram(missing.c_str()));
    EXPECT_FALSE(RunProgram((folder_ / "Program Files\\app").c_str()));   // a folder is no program
    EXPECT_FALSE(RunProgram(""));
    ExpectDecoyNotStarted();
}

}  // namespace
