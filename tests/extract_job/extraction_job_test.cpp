#include "extraction_job.h"

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

    EXPECT_EQ(CreateFolderPath((temp / "one\\go").c_str(), 0), 1);
    EXPECT_TRUE(Exists(temp / "one\\go"));

    ASSERT_TRUE(testzip::WriteFileBytes(temp / "file", "x"));
    EXPECT_EQ(CreateFolderPath((temp / "file\\sub").c_str(), 1), 0);
}

}  // namespace
