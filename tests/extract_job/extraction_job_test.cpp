#include "extraction_job.h"

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../support/import_hook.h"
#include "../support/temp_folder.h"
#include "../support/zip_writer.h"

using testzip::Entry;
using testzip::Exists;

namespace {

struct Report {
    int32_t index;
    int32_t total;
    std::string name;
};

// What the job's callback saw; it asks for a stop on the report whose index is stopAt.
struct Recorder {
    std::vector<Report> reports;
    int32_t stopAt = -1;
};
Recorder* g_recorder = nullptr;

void RecordProgress(int32_t index, int32_t total, const char* name, ExtractionJob* job)
{
    g_recorder->reports.push_back({index, total, name ? name : ""});
    if (index == g_recorder->stopAt)
        job->SetCancel(1);
}

typedef std::vector<std::pair<int32_t, int32_t>> ReportPairs;

ReportPairs PairsOf(const std::vector<Report>& reports)
{
    ReportPairs pairs;
    for (const Report& report : reports)
        pairs.emplace_back(report.index, report.total);
    return pairs;
}

// A folder, a file in it, a deflated file in a folder without its own entry, a file at the top.
std::vector<Entry> SampleEntries()
{
    return {testzip::Folder("docs/"), testzip::File("docs/a.txt", "alpha"),
            testzip::File("sub/b.txt", std::string(40000, 'b'), 8), testzip::File("c.txt", "gamma")};
}

// GBK characters whose second byte is 0x5C, the code of "\\": 運 and 誠.
const std::string kYun = "\xDF\x5C";
const std::string kCheng = "\xD5\x5C";

// Target paths of SampleEntries under the target folder, as the reports carry them.
const char* const kSamplePaths[] = {"docs\\", "docs\\a.txt", "sub\\b.txt", "c.txt"};

class ExtractAllTest : public ::testing::Test {
protected:
    void SetUp() override { g_recorder = &recorder; }

    void WriteArchive(const std::vector<Entry>& entries)
    {
        ASSERT_TRUE(testzip::WriteFileBytes(archive, testzip::BuildZip(entries)));
    }

    int32_t Run(const char* archivePath, const char* folder)
    {
        ExtractionJob job;
        job.SetProgressCallback(RecordProgress);
        return job.ExtractAll(archivePath, folder);
    }
    int32_t Run() { return Run(archive.c_str(), target.c_str()); }

    std::string LastName() const { return recorder.reports.empty() ? "<none>" : recorder.reports.back().name; }

    testzip::TempFolder temp;
    std::string archive = temp / "archive.zip";
    std::string target = temp / "out";
    Recorder recorder;
};

// Every way a run over SampleEntries can end: the result, the reports and the path the last
// report carries.
struct EndCase {
    const char* what;
    std::function<void(std::vector<Entry>&)> fault;
    const char* blockingFolder;  // created under the target before the run, or null
    int32_t stopAt;
    int32_t result;
    ReportPairs reports;
    int lastEntry;  // the entry whose path the last report carries; -1 for the empty text
};

TEST_F(ExtractAllTest, ReportsForEachWayARunEnds)
{
    auto none = [](std::vector<Entry>&) {};
    const EndCase cases[] = {
        {"every entry handled", none, nullptr, -1, 1, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}, 3},
        {"entry 2 unreadable, more listed", [](std::vector<Entry>& e) { e[2].localMethod = 99; }, nullptr, -1, 0,
         {{0, 2}, {1, 2}, {2, 2}}, 1},
        {"first entry unreadable", [](std::vector<Entry>& e) { e[0].localMethod = 99; }, nullptr, -1, 0,
         {{0, 0}}, -1},
        {"handler stops at entry 1", none, nullptr, 1, 1, {{0, 4}, {1, 4}}, 1},
        {"stop asked on the closing report", none, nullptr, 4, 1, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}, 3},
        {"CRC mismatch at entry 2", [](std::vector<Entry>& e) { e[2].wrongCrc = true; }, nullptr, -1, 0,
         {{0, 4}, {1, 4}, {4, 4}}, 1},
        {"corrupt data at entry 2", [](std::vector<Entry>& e) { e[2].corruptData = true; }, nullptr, -1, 0,
         {{0, 4}, {1, 4}, {4, 4}}, 1},
        {"file of entry 1 cannot be created", none, "docs\\a.txt", -1, 0, {{0, 4}, {4, 4}}, 0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        testzip::TempFolder folder;
        target = folder / "out";
        recorder = Recorder();
        recorder.stopAt = c.stopAt;
        std::vector<Entry> entries = SampleEntries();
        c.fault(entries);
        WriteArchive(entries);
        if (c.blockingFolder) {
            ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
            ASSERT_TRUE(CreateDirectoryA((target + "\\docs").c_str(), nullptr));
            ASSERT_TRUE(CreateDirectoryA((target + "\\" + c.blockingFolder).c_str(), nullptr));
        }

        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(PairsOf(recorder.reports), c.reports);
        EXPECT_EQ(LastName(), c.lastEntry < 0 ? std::string() : target + "\\" + kSamplePaths[c.lastEntry]);
    }
}

TEST_F(ExtractAllTest, StopLeavesLaterEntriesUnextracted)
{
    WriteArchive(SampleEntries());
    recorder.stopAt = 1;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(testzip::ReadFileBytes(target + "\\docs\\a.txt"), "alpha");
    EXPECT_FALSE(Exists(target + "\\sub"));
    EXPECT_FALSE(Exists(target + "\\c.txt"));
}

TEST_F(ExtractAllTest, EntriesBeforeAFailureStayAndAPartlyWrittenFileStays)
{
    std::vector<Entry> entries = SampleEntries();
    entries[2].corruptData = true;
    WriteArchive(entries);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(testzip::ReadFileBytes(target + "\\docs\\a.txt"), "alpha");
    EXPECT_TRUE(Exists(target + "\\sub\\b.txt"));
    EXPECT_FALSE(Exists(target + "\\c.txt"));
}

TEST_F(ExtractAllTest, UnreadableEntryWritesNothingAfterIt)
{
    std::vector<Entry> entries = SampleEntries();
    entries[0].localMethod = 99;
    WriteArchive(entries);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(Exists(target + "\\docs"));
    EXPECT_FALSE(Exists(target + "\\c.txt"));
}

// Runs that end before the walk: one report (0, 0) with the empty name.
TEST_F(ExtractAllTest, RefusalsAndEarlyFailuresReportOnce)
{
    std::string notZip = temp / "not.zip";
    ASSERT_TRUE(testzip::WriteFileBytes(notZip, std::string(100, 'x')));
    std::string endRecordOnly = temp / "empty.zip";
    ASSERT_TRUE(testzip::WriteFileBytes(endRecordOnly, testzip::BuildZip({})));
    // A local header that passes the first-bytes test, but no central directory behind it.
    std::string noDirectory = temp / "nodir.zip";
    std::string sound = testzip::BuildZip({testzip::File("a.txt", std::string(100, 'a'))});
    ASSERT_TRUE(testzip::WriteFileBytes(noDirectory, sound.substr(0, 140)));
    std::string aFile = temp / "file";
    ASSERT_TRUE(testzip::WriteFileBytes(aFile, "x"));
    std::string missing = temp / "missing.zip";
    std::string longFolder = temp.Path() + "\\" + std::string(260, 'f');
    std::string belowAFile = aFile + "\\out";

    struct Case {
        const char* what;
        const char* archivePath;
        const char* folder;
        int32_t result;
    } cases[] = {
        {"null archive path", nullptr, target.c_str(), -1},
        {"null target folder", notZip.c_str(), nullptr, -1},
        {"empty target folder", notZip.c_str(), "", -1},
        {"missing archive", missing.c_str(), target.c_str(), -1},
        {"empty archive path", "", target.c_str(), -1},
        {"not a ZIP archive", notZip.c_str(), target.c_str(), 0},
        {"end record alone", endRecordOnly.c_str(), target.c_str(), 0},
        {"no central directory", noDirectory.c_str(), target.c_str(), 0},
        {"target folder below a file", notZip.c_str(), belowAFile.c_str(), 0},
        {"target folder beyond the path limit", notZip.c_str(), longFolder.c_str(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder = Recorder();
        EXPECT_EQ(Run(c.archivePath, c.folder), c.result);
        EXPECT_EQ(PairsOf(recorder.reports), (ReportPairs{{0, 0}}));
        EXPECT_EQ(LastName(), "");
    }
}

TEST_F(ExtractAllTest, RefusedRunCreatesNoFolderButAFailedArchiveTestKeepsIt)
{
    EXPECT_EQ(Run((temp / "missing.zip").c_str(), target.c_str()), -1);
    EXPECT_FALSE(Exists(target));

    std::string notZip = temp / "not.zip";
    ASSERT_TRUE(testzip::WriteFileBytes(notZip, std::string(100, 'x')));
    std::string deep = target + "\\a\\b";
    EXPECT_EQ(Run(notZip.c_str(), deep.c_str()), 0);
    EXPECT_TRUE(Exists(deep));
}

// Entry names that would reach outside the target folder fail the run before anything is written
// for them; the entry before them is extracted and reported.
TEST_F(ExtractAllTest, NamesLeavingTheTargetFolderFailTheRun)
{
    // temp.Path() is "X:\...": the same outside file named absolutely in several ways.
    std::string outsideFromRoot = temp.Path().substr(2) + "\\outside.txt";
    std::string names[] = {
        "../outside.txt",
        "sub/../../outside.txt",
        "sub/../inside.txt",
        "..",
        outsideFromRoot,
        temp.Path() + "\\outside.txt",
        temp.Path().substr(0, 2) + "outside.txt",
        "//?/" + temp.Path() + "/outside.txt",
        "\\\\.\\" + temp.Path() + "\\outside.txt",
    };
    for (std::string name : names) {
        for (bool folder : {false, true}) {
            for (char& c : name)
                if (c == '\\')
                    c = '/';
            SCOPED_TRACE(name + (folder ? " as a folder" : " as a file"));
            recorder = Recorder();
            Entry entry = folder ? testzip::Folder(name + "/") : testzip::File(name, "evil");
            WriteArchive({testzip::File("first.txt", "first"), entry});

            EXPECT_EQ(Run(), 0);
            EXPECT_EQ(PairsOf(recorder.reports), (ReportPairs{{0, 2}, {2, 2}}));
            EXPECT_EQ(LastName(), target + "\\first.txt");
            EXPECT_FALSE(Exists(temp / "outside.txt"));
            EXPECT_FALSE(Exists(target + "\\inside.txt"));
        }
    }
}

// A device name (CON, NUL, COM1, also with an extension or in a subfolder) joined to the folder
// names the device, not a file inside the folder: a file entry of that name fails the run before
// anything is written for it. A folder entry's path ends in "\\", which names no device: that folder
// is made inside the target like any other (as Wine resolves such paths).
TEST_F(ExtractAllTest, DeviceNames)
{
    auto listed = [](const std::string& folder, const std::string& name) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        bool seen = false;
        if (search != INVALID_HANDLE_VALUE) {
            do
                seen = seen || name == found.cFileName;
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        return seen;
    };
    for (const char* name : {"CON", "NUL", "COM1", "NUL.txt", "con.txt", "aux.log", "docs/NUL", "docs/COM1.txt"}) {
        SCOPED_TRACE(name);
        std::string path = name;
        SlashesToBackslashes(&path[0]);

        recorder = Recorder();
        WriteArchive({testzip::File("first.txt", "first"), testzip::File(name, "device"),
                      testzip::File("last.txt", "last")});
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(PairsOf(recorder.reports), (ReportPairs{{0, 3}, {3, 3}}));
        EXPECT_EQ(testzip::CountEntries(target), 1) << "only first.txt";
        testzip::RemoveTree(target);

        recorder = Recorder();
        WriteArchive({testzip::File("first.txt", "first"), testzip::Folder(std::string(name) + "/"),
                      testzip::File("last.txt", "last")});
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(PairsOf(recorder.reports), (ReportPairs{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
        size_t cut = path.rfind('\\');
        std::string parent = cut == std::string::npos ? target : target + "\\" + path.substr(0, cut);
        EXPECT_TRUE(listed(parent, path.substr(cut + 1))) << "a folder inside the target";
        EXPECT_EQ(testzip::ReadFileBytes(target + "\\last.txt"), "last");
        // Only a path that bypasses name parsing reaches a folder of a device's name.
        RemoveDirectoryA(("\\\\?\\" + target + "\\" + path).c_str());
        testzip::RemoveTree(target);
    }
}

TEST_F(ExtractAllTest, TargetPathBeyondThePathLimitFailsTheRun)
{
    // Fits the reader's name buffer; together with the folder it exceeds the path limit.
    std::string longName(250, 'n');
    WriteArchive({testzip::File("first.txt", "first"), testzip::File(longName, "long")});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(PairsOf(recorder.reports), (ReportPairs{{0, 2}, {2, 2}}));
}

TEST_F(ExtractAllTest, TargetPathsJoinFolderAndNameWithOneBackslash)
{
    WriteArchive({testzip::File("x/y/z.txt", "z")});
    struct Case {
        std::string folder;
        std::string expected;  // the target path of x/y/z.txt
    } cases[] = {
        {target, target + "\\x\\y\\z.txt"},
        {target + "\\", target + "\\x\\y\\z.txt"},
        // The folder ends in a double-byte character whose second byte is 0x5C: a "\" follows it.
        {target + "\\\x81\x5C", target + "\\\x81\x5C\\x\\y\\z.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        recorder = Recorder();
        EXPECT_EQ(Run(archive.c_str(), c.folder.c_str()), 1);
        ASSERT_EQ(recorder.reports.size(), 2u);
        EXPECT_EQ(recorder.reports[0].name, c.expected);
        EXPECT_EQ(testzip::ReadFileBytes(c.expected), "z");
    }
}

// A target folder ending in a double-byte character whose second byte is 0x5C receives every
// entry, and an entry name ending in such a character is a file, which ends with normal attributes.
TEST_F(ExtractAllTest, TrailByte5CAtTheEndOfTheFolderOrOfANameIsNoSeparator)
{
    target = temp / ("out" + kYun);
    Entry yun = testzip::File(kYun, "yun");
    yun.externalAttributes = 0x81240002;  // Unix 0444 (read-only), MS-DOS hidden
    WriteArchive({testzip::Folder("docs/"), testzip::File("plain/", ""), yun, testzip::File("docs/" + kCheng, "cheng")});

    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(PairsOf(recorder.reports), (ReportPairs{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_TRUE(testzip::IsFolder(target + "\\docs"));
    EXPECT_TRUE(testzip::IsFolder(target + "\\plain"));
    EXPECT_FALSE(testzip::IsFolder(target + "\\" + kYun));
    // Wine reports every regular file with the archive bit, so "normal" shows as no other bit.
    EXPECT_EQ(GetFileAttributesA((target + "\\" + kYun).c_str()) & ~FILE_ATTRIBUTE_ARCHIVE, 0u);
    EXPECT_EQ(testzip::ReadFileBytes(target + "\\" + kYun), "yun");
    EXPECT_EQ(testzip::ReadFileBytes(target + "\\docs\\" + kCheng), "cheng");
    EXPECT_EQ(testzip::CountEntries(target), 3);
    EXPECT_EQ(testzip::CountEntries(temp.Path()), 2) << "beside the target folder";
}

// A file whose data fails ends like after any failure: the attributes it was created with and
// none of the entry's times.
TEST_F(ExtractAllTest, FailedFileKeepsItsCreationAttributesAndNoEntryTimes)
{
    std::function<void(Entry&)> faults[] = {
        [](Entry& e) { e.wrongCrc = true; },
        [](Entry& e) { e.corruptData = true; },
        [](Entry& e) { e.declaredSize = 80000; },
    };
    for (const auto& fault : faults) {
        testzip::TempFolder folder;
        target = folder / "out";
        recorder = Recorder();
        Entry entry = testzip::File("failed.bin", std::string(40000, 'f'), 8);
        entry.externalAttributes = 0x81240002;  // Unix 0444 (read-only), MS-DOS hidden
        entry.localExtra = testzip::ExtendedTimestamp(1, {1000000000});  // 2001-09-09
        fault(entry);
        WriteArchive({entry});

        EXPECT_EQ(Run(), 0);
        std::string path = target + "\\failed.bin";
        ASSERT_TRUE(Exists(path));
        const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
        EXPECT_EQ(GetFileAttributesA(path.c_str()) & kept, kept);
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
        SYSTEMTIME written;
        FileTimeToSystemTime(&data.ftLastWriteTime, &written);
        EXPECT_NE(written.wYear, 2001) << "the entry's write time";
    }
}

// Entries whose CRC and sizes follow their data (general-purpose flag bit 3), with and without the
// descriptor's signature, stored and deflated, the first of them opening the archive.
TEST_F(ExtractAllTest, EntriesWithADataDescriptor)
{
    std::vector<Entry> entries = {
        testzip::File("stored-signed.txt", "stored, signed"),
        testzip::File("sub/stored.txt", "stored, unsigned"),
        testzip::File("deflated-signed.bin", std::string(30000, 'd'), 8),
        testzip::File("sub/deflated.bin", std::string(20000, 'e'), 8),
        testzip::File("plain.txt", "plain"),
    };
    entries[0].descriptor = entries[2].descriptor = testzip::Descriptor::kWithSignature;
    entries[1].descriptor = entries[3].descriptor = testzip::Descriptor::kWithoutSignature;
    WriteArchive(entries);

    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(PairsOf(recorder.reports), (ReportPairs{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    for (const Entry& e : entries) {
        std::string name = e.name;
        SlashesToBackslashes(&name[0]);
        EXPECT_EQ(testzip::ReadFileBytes(target + "\\" + name), e.data) << e.name;
    }
}

TEST_F(ExtractAllTest, ExtractedFilesEndWithNormalAttributes)
{
    Entry readOnly = testzip::File("readonly.txt", "r");
    readOnly.externalAttributes = 0x00000021;  // MS-DOS read-only and archive
    Entry hidden = testzip::File("hidden.txt", "h");
    hidden.externalAttributes = 0x81A40026;   // hidden, system, archive
    WriteArchive({readOnly, hidden});

    EXPECT_EQ(Run(), 1);
    for (const char* name : {"readonly.txt", "hidden.txt"}) {
        SCOPED_TRACE(name);
        // Wine reports every regular file with the archive bit, so "normal" shows as no other bit.
        EXPECT_EQ(GetFileAttributesA((target + "\\" + name).c_str()) & ~FILE_ATTRIBUTE_ARCHIVE, 0u);
    }
    EXPECT_EQ(testzip::ReadFileBytes(target + "\\readonly.txt"), "r");
}

// A name ending in "/" names a folder whatever the entry's attributes say: tools that store folder
// entries with external attributes 0 make them file entries. Such an entry makes its folder and
// leaves one that exists as it was: "./" names the target folder itself, which a user may have
// marked hidden or system. (Wine keeps no read-only mark on folders.)
TEST_F(ExtractAllTest, FileEntryNamingAFolderLeavesTheFolderItsMarks)
{
    const DWORD kMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    struct Case {
        const char* name;
        const char* folder;  // the folder it names, below the target
        bool existing;       // made and marked before the run
    } cases[] = {
        {"./", "", true},
        {"sub/", "sub", true},
        {"sub/", "sub", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.existing ? " over a marked folder" : ""));
        testzip::TempFolder folder;
        target = folder / "out";
        recorder = Recorder();
        Entry named = testzip::File(c.name, "");
        named.externalAttributes = 0;
        WriteArchive({testzip::File("a.txt", "alpha"), named});
        const std::string path = target + (*c.folder ? "\\" : "") + c.folder;
        if (c.existing) {
            ASSERT_TRUE(CreateFolderPath(path.c_str(), 1));
            ASSERT_TRUE(SetFileAttributesA(path.c_str(), kMarks));
        }

        EXPECT_EQ(Run(), 1);
        EXPECT_TRUE(testzip::IsFolder(path));
        if (c.existing) {
            EXPECT_EQ(GetFileAttributesA(path.c_str()) & kMarks, kMarks);
        }
        EXPECT_EQ(testzip::ReadFileBytes(target + "\\a.txt"), "alpha");
    }
}

// The three times that the last SetFileTime call of the program handed to the system.
struct FileTimesSet {
    bool called = false;
    FILETIME creation = {}, access = {}, write = {};
};
FileTimesSet g_fileTimesSet;
ImportHook* g_setFileTimeHook = nullptr;

BOOL WINAPI RecordingSetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* access, const FILETIME* write)
{
    g_fileTimesSet = {true, creation ? *creation : FILETIME{}, access ? *access : FILETIME{},
                      write ? *write : FILETIME{}};
    return g_setFileTimeHook->Original<decltype(&SetFileTime)>()(file, creation, access, write);
}

// The entry's times reach the file through the walk: the write and access times as the file keeps
// them, the creation time where the program hands it to the system.
TEST_F(ExtractAllTest, ExtractedFileCarriesTheEntrysTimes)
{
    // FILETIME ticks of a Unix time: 100 ns steps since 1601-01-01, 11644473600 s before 1970.
    auto ticks = [](int32_t unixTime) { return (11644473600ull + unixTime) * 10000000ull; };
    auto ticksOf = [](FILETIME time) { return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; };
    Entry stamped = testzip::File("stamped.txt", "stamped");
    stamped.localExtra = testzip::ExtendedTimestamp(7, {1000000000, 1100000000, 1200000000});
    WriteArchive({stamped});

    ImportHook hook("KERNEL32.dll", "SetFileTime", reinterpret_cast<void*>(&RecordingSetFileTime));
    ASSERT_TRUE(hook.Installed());
    g_setFileTimeHook = &hook;
    g_fileTimesSet = {};
    EXPECT_EQ(Run(), 1);
    g_setFileTimeHook = nullptr;

    const WIN32_FILE_ATTRIBUTE_DATA data = testzip::FileData(target + "\\stamped.txt");
    EXPECT_EQ(ticksOf(data.ftLastWriteTime), ticks(1000000000));
    EXPECT_EQ(ticksOf(data.ftLastAccessTime), ticks(1100000000));
    // Wine keeps no creation time of its own (it reports the last-write time), so the creation time
    // is witnessed where the program hands it to the system.
    ASSERT_TRUE(g_fileTimesSet.called);
    EXPECT_EQ(ticksOf(g_fileTimesSet.creation), ticks(1200000000));
    EXPECT_EQ(ticksOf(g_fileTimesSet.access), ticks(1100000000));
    EXPECT_EQ(ticksOf(g_fileTimesSet.write), ticks(1000000000));
}

// Anything thrown during the walk ends the run like a failed entry, and nothing reaches the caller.
TEST_F(ExtractAllTest, ExceptionDuringTheWalkFailsTheRun)
{
    WriteArchive(SampleEntries());
    ExtractionJob job;
    job.SetProgressCallback([](int32_t index, int32_t total, const char* name, ExtractionJob*) {
        g_recorder->reports.push_back({index, total, name ? name : ""});
        if (index == 1 && total == 4)
            throw std::runtime_error("handler failed");
    });
    EXPECT_EQ(job.ExtractAll(archive.c_str(), target.c_str()), 0);
    EXPECT_EQ(PairsOf(recorder.reports), (ReportPairs{{0, 4}, {1, 4}, {4, 4}}));
    EXPECT_FALSE(Exists(target + "\\c.txt"));
}

TEST_F(ExtractAllTest, RunWithoutCallbackCountsNothingAndStillExtracts)
{
    WriteArchive(SampleEntries());
    ExtractionJob job;
    EXPECT_EQ(job.ExtractAll(archive.c_str(), target.c_str()), 1);
    EXPECT_EQ(testzip::ReadFileBytes(target + "\\c.txt"), "gamma");
}

TEST(IsZipFile, TestsTheSignatureAndBytes24To27)
{
    testzip::TempFolder temp;
    // A local header: signature, then the fields up to the name length at offset 26.
    auto header = [](uint32_t uncompressedSize, uint32_t nameLength) {
        std::string bytes;
        testzip::PutU32(bytes, 0x04034b50);
        bytes.append(18, '\0');
        testzip::PutU32(bytes, uncompressedSize);
        testzip::PutU16(bytes, nameLength);
        testzip::PutU16(bytes, 0);
        return bytes + std::string(2, 'n');
    };
    std::string sound = testzip::BuildZip({testzip::File("ombrel/x", "data")});
    struct Case {
        const char* what;
        std::string bytes;
        int32_t expected;
    } cases[] = {
        {"a sound archive", sound, 1},
        {"empty name, size 70000", header(70000, 0), 1},
        {"empty name, size 100", header(100, 0), 0},
        {"name length 40000", header(100, 40000), 0},
        {"31 bytes", sound.substr(0, 31), 0},
        {"another signature", "PK\x05\x06" + sound.substr(4), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = temp / "test.zip";
        ASSERT_TRUE(testzip::WriteFileBytes(path, c.bytes));
        EXPECT_EQ(ExtractionJob::IsZipFile(path.c_str()), c.expected);
    }
    EXPECT_EQ(ExtractionJob::IsZipFile((temp / "missing.zip").c_str()), 0);
}

TEST(AppendBackslash, AddsOneUnlessTheLastCharacterIsOne)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"C:\\out", "C:\\out\\"},
        {"C:\\out\\", "C:\\out\\"},
        {"C:\\\x81\x5C", "C:\\\x81\x5C\\"},
        {"C:\\\x81\x5C\\", "C:\\\x81\x5C\\"},
    };
    for (const Case& c : cases) {
        DbcsText text;
        text.Assign(c.text);
        EXPECT_EQ(AppendBackslash(text), 1);
        EXPECT_STREQ(text.GetText(), c.expected);
    }
}

TEST(CreateFolderPath, CreatesEveryLevelAndStopsBelowAFile)
{
    testzip::TempFolder temp;
    // The middle level ends in a double-byte character whose second byte is 0x5C.
    std::string deep = temp / "a\\b\x81\x5C\\c";
    EXPECT_EQ(CreateFolderPath(deep.c_str(), 1), 1);
    EXPECT_TRUE(Exists(deep));
    EXPECT_EQ(CreateFolderPath(deep.c_str(), 1), 1);

    // In the middle of a folder name the byte 0x5C ends no prefix: no folder x運 beside x運y.
    std::string middle = temp / ("x" + kYun + "y\\z");
    EXPECT_EQ(CreateFolderPath(middle.c_str(), 1), 1);
    EXPECT_TRUE(testzip::IsFolder(middle));
    EXPECT_FALSE(Exists(temp / ("x" + kYun)));

    EXPECT_EQ(CreateFolderPath((temp / "one\\go").c_str(), 0), 1);
    EXPECT_TRUE(Exists(temp / "one\\go"));

    ASSERT_TRUE(testzip::WriteFileBytes(temp / "file", "x"));
    EXPECT_EQ(CreateFolderPath((temp / "file\\sub").c_str(), 1), 0);
}

}  // namespace
