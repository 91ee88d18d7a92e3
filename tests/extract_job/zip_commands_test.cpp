// The extract and current-name commands as the runtime calls them, with the progress event raised
// on a real unit window and delivered by the test runtime.
#include "zip_commands.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/temp_folder.h"
#include "../support/zip_command.h"
#include "../support/zip_writer.h"
#include "test_runtime.h"
#include "zip_library.h"
#include "zip_unit.h"

using testzip::Entry;
using testzip::Exists;

namespace {

// The unit is created and registered under this window and unit id pair, and the bound handler and
// every raised event are keyed by the same pair.
constexpr int32_t kWindowId = 0x52010004;
constexpr int32_t kUnitId = 0x16020007;

// The current-name command's text, freed as the caller must; nullopt for null.
std::optional<std::string> CurrentName()
{
    ArgumentRecord result = {};
    // The command gets no argument records, and the result's low word receives either a text
    // pointer or 0.
    GetCurrentNameCommand(&result, 0, nullptr);
    if (!result.valueLow)
        return std::nullopt;
    char* text = reinterpret_cast<char*>(result.valueLow);
    std::string copy = text;
    // The text was allocated through the runtime's allocate request, which the test runtime serves
    // from the process heap, so it is freed on that heap.
    HeapFree(GetProcessHeap(), 0, text);
    return copy;
}

TEST(ProgressPercent, RoundsEachStepInExtendedPrecision)
{
    // The payload's 155 entries: every report of the run and the closing one.
    std::vector<int32_t> percents;
    std::vector<int32_t> expected;
    // Index i stands for the report after entry i, and index 155 for the closing report, 156
    // values in all.
    for (int32_t index = 0; index <= 155; ++index) {
        percents.push_back(ProgressPercent(index, 155));
        // Integer division truncates, so index 2 gives 200 / 155, which is 1.
        expected.push_back(index * 100 / 155);
    }
    EXPECT_EQ(percents, expected);
    // Worked by hand: 100, 300 and 600 divided by 155 truncate to 0, 1 and 3, while 700 / 155
    // gives 4.
    EXPECT_EQ(std::vector<int32_t>(percents.begin(), percents.begin() + 8),
              (std::vector<int32_t>{0, 0, 1, 1, 2, 3, 3, 4}));

    // A zero total gives 0 for any index instead of dividing by zero. An index equal to its total
    // gives exactly 100, even at 65535. One of three truncates 33.33 to 33.
    struct Case {
        int32_t index;
        int32_t total;
        int32_t percent;
    } cases[] = {
        {29, 100, 29},  // 28 in double arithmetic
        {53, 100, 52},  // 53 in double arithmetic
        {59, 100, 58},
        {0, 0, 0},
        {7, 0, 0},
        {1, 1, 100},
        {3, 3, 100},
        {65535, 65535, 100},
        {1, 3, 33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.index, c.total), c.percent) << c.index << "/" << c.total;
}

TEST(CopyToRuntimeText, CopiesIntoARuntimeBlock)
{
    TestRuntime& runtime = TestRuntime::Start();
    // Null and empty text both yield null without asking the runtime for memory, which the zero
    // allocate count confirms.
    EXPECT_EQ(CopyToRuntimeText(nullptr), nullptr);
    EXPECT_EQ(CopyToRuntimeText(""), nullptr);
    EXPECT_EQ(runtime.CountRequests(kRequestAllocate), 0);

    // The path has non-ASCII characters, so the copy must match byte for byte. sizeof of the
    // literal counts its bytes plus the terminator, which is the size the allocate request must
    // carry.
    char* copy = CopyToRuntimeText("D:\\安装\\a.txt");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "D:\\安装\\a.txt");
    EXPECT_EQ(runtime.requests.back().first, sizeof "D:\\安装\\a.txt");
    HeapFree(GetProcessHeap(), 0, copy);
}

TEST(GetCurrentNameCommand, GivesNullBeforeAnyReport)
{
    TestRuntime::Start();
    // LastEntryPath is process-wide and survives between tests, so it is cleared to stand for a
    // run that has reported nothing.
    LastEntryPath.Clear();
    EXPECT_EQ(CurrentName(), std::nullopt);
    // Passing a unit record as an argument makes no difference: the command still reports null.
    ArgumentRecord unit = {1, 2, kZipUnitTypeCode};
    ArgumentRecord result = {};
    GetCurrentNameCommand(&result, 1, &unit);
    EXPECT_EQ(result.valueLow, 0u);
}

class ExtractCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start runs before CreateZipUnit, so the unit-ended request sent by a failed or destroyed
        // window lands in this runtime.
        runtime = &TestRuntime::Start();
        parent = CreateWindowExA(0, "STATIC", "ProgressWindow", WS_OVERLAPPEDWINDOW, 0, 0, 636, 387, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        // The unit is a child at (544, 80), 26 by 26. Registering it afterwards lets unit-object
        // requests for these ids resolve to this object.
        unit = CreateZipUnit(nullptr, 0, 0, parent, 5, 0, 544, 80, 26, 26, kWindowId, kUnitId, 0, 0);
        ASSERT_NE(unit, nullptr);
        runtime->AddUnit(kWindowId, kUnitId, unit);
        // The installation's handler: fetch the current name, note the percent.
        runtime->Bind(kWindowId, kUnitId, kProgressEventNumber, [this](RuntimeWord percent) {
            percents.push_back(static_cast<int32_t>(percent));
            names.push_back(CurrentName().value_or("<null>"));
            // The push above already counted this event, so percents.size() - 1 is its 0-based
            // number.
            return reply ? reply(percents.size() - 1) : std::nullopt;
        });
        LastEntryPath.Clear();
    }
    void TearDown() override
    {
        // Destroying the parent also destroys the unit window, which makes the unit report its end
        // to the runtime.
        if (IsWindow(parent))
            DestroyWindow(parent);
    }

    void WriteArchive(const std::vector<Entry>& entries)
    {
        ASSERT_TRUE(testzip::WriteFileBytes(archive, testzip::BuildZip(entries)));
    }

    int32_t Extract(const char* archivePath, const char* folder)
    {
        // The run goes through the test helper with the fixture's ids, so the job reaches this
        // unit and its bound handler.
        return testzip::RunExtractZipCommand(kWindowId, kUnitId, archivePath, folder);
    }
    int32_t Extract() { return Extract(archive.c_str(), target.c_str()); }

    std::string Target(const char* name) const { return target + "\\" + name; }

    TestRuntime* runtime = nullptr;
    HWND parent = nullptr;
    CWnd* unit = nullptr;
    testzip::TempFolder temp;
    // Both paths lie under the temporary folder. target is not created in advance, so a refused
    // run must leave it missing.
    std::string archive = temp / "ombrel.zip";
    std::string target = temp / "install";
    std::vector<int32_t> percents;
    std::vector<std::string> names;
    // The handler's answer to the event with this 0-based number; nullopt: no result.
    std::function<std::optional<int32_t>(size_t)> reply;
};

std::vector<Entry> ThreeFiles()
{
    return {testzip::File("a.txt", "a"), testzip::File("b.txt", "b"), testzip::File("c.txt", "c")};
}

TEST_F(ExtractCommandTest, RaisesEventOneWithThePercentAfterEveryEntry)
{
    WriteArchive(ThreeFiles());
    // With three entries the reports after a, b and c are 0, 100/3 = 33 and 200/3 = 66. A closing
    // 100 follows, which repeats c's name.
    EXPECT_EQ(Extract(), 1);
    EXPECT_EQ(percents, (std::vector<int32_t>{0, 33, 66, 100}));
    EXPECT_EQ(names, (std::vector<std::string>{Target("a.txt"), Target("b.txt"), Target("c.txt"), Target("c.txt")}));
    ASSERT_FALSE(runtime->events.empty());
    EXPECT_EQ(runtime->events[0].windowId, kWindowId);
    EXPECT_EQ(runtime->events[0].unitId, kUnitId);
    // The event number is 1 and it has a single argument, the percent.
    EXPECT_EQ(runtime->events[0].eventNumber, 1);
    EXPECT_EQ(runtime->events[0].argumentCount, 1);
    EXPECT_EQ(runtime->fatalErrors, 0);
}

TEST_F(ExtractCommandTest, NullPathsAreRefusedWithoutAnEvent)
{
    LastEntryPath.Assign("C:\\previous.txt");
    std::string folder = target;
    // Null paths fail with -1 before any event, and the earlier name survives because nothing was
    // reported.
    EXPECT_EQ(Extract(nullptr, folder.c_str()), -1);
    EXPECT_EQ(Extract(archive.c_str(), nullptr), -1);
    EXPECT_TRUE(percents.empty());
    EXPECT_EQ(CurrentName(), "C:\\previous.txt");
    // The unit is asked for before any check.
    EXPECT_EQ(runtime->CountRequests(kRequestUnitObject), 2);
}

TEST_F(ExtractCommandTest, EmptyOrMissingPathsAreRefusedAfterOneZeroEvent)
{
    WriteArchive(ThreeFiles());
    std::string missing = temp / "missing.zip";
    struct Case {
        const char* what;
        const char* archivePath;
        const char* folder;
    } cases[] = {
        {"empty archive path", "", target.c_str()},
        {"missing archive", missing.c_str(), target.c_str()},
        {"empty target folder", archive.c_str(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LastEntryPath.Assign("C:\\previous.txt");
        percents.clear();
        EXPECT_EQ(Extract(c.archivePath, c.folder), -1);
        // Unlike null paths, these reach the job: one event with 0 is raised and the name is
        // cleared before the refusal.
        EXPECT_EQ(percents, std::vector<int32_t>{0});
        EXPECT_EQ(CurrentName(), std::nullopt);
    }
    // No case created the target folder, not even the one whose archive exists.
    EXPECT_FALSE(Exists(target));
}

TEST_F(ExtractCommandTest, FailuresEndWithOneClosingEvent)
{
    // Counted entries: the closing event carries 100, after the entries before the failure.
    std::vector<Entry> entries = ThreeFiles();
    // b's CRC is wrong. a is extracted and reported with 0, b fails without a report, and the
    // closing event carries 100 while the name stays at a.
    entries[1].wrongCrc = true;
    WriteArchive(entries);
    EXPECT_EQ(Extract(), 0);
    EXPECT_EQ(percents, (std::vector<int32_t>{0, 100}));
    EXPECT_EQ(CurrentName(), Target("a.txt"));

    // An archive whose entries cannot be counted: one event with 0.
    percents.clear();
    std::string sound = testzip::BuildZip(ThreeFiles());
    // Dropping the last 22 bytes removes the end-of-central-directory record, which is exactly 22
    // bytes when there is no archive comment, so the entries cannot be counted.
    ASSERT_TRUE(testzip::WriteFileBytes(archive, sound.substr(0, sound.size() - 22)));
    EXPECT_EQ(Extract(), 0);
    EXPECT_EQ(percents, std::vector<int32_t>{0});
    EXPECT_EQ(CurrentName(), std::nullopt);
}

TEST_F(ExtractCommandTest, HandlerAnsweringZeroStopsAfterTheCurrentEntry)
{
    WriteArchive(ThreeFiles());
    // Event 1 is the report after b. Answering 0 keeps b, skips c and the closing event, and the
    // run still returns 1.
    reply = [](size_t event) { return event == 1 ? std::optional<int32_t>(0) : std::nullopt; };
    EXPECT_EQ(Extract(), 1);
    EXPECT_EQ(percents, (std::vector<int32_t>{0, 33}));
    EXPECT_EQ(CurrentName(), Target("b.txt"));
    EXPECT_FALSE(Exists(Target("c.txt")));
}

TEST_F(ExtractCommandTest, OtherAnswersLetTheRunGoOn)
{
    // No result, 1 and -1 all let the run continue, giving four events for three entries each
    // time.
    for (std::optional<int32_t> answer : {std::optional<int32_t>(), std::optional<int32_t>(1),
                                          std::optional<int32_t>(-1)}) {
        SCOPED_TRACE(answer ? std::to_string(*answer) : "no result");
        percents.clear();
        reply = [answer](size_t) { return answer; };
        WriteArchive(ThreeFiles());
        EXPECT_EQ(Extract(), 1);
        EXPECT_EQ(percents.size(), 4u);
    }
    // A zero on the closing event has nothing left to stop.
    percents.clear();
    // Event 3 is the closing report, after all three entries are done.
    reply = [](size_t event) { return event == 3 ? std::optional<int32_t>(0) : std::nullopt; };
    EXPECT_EQ(Extract(), 1);
    EXPECT_EQ(percents.size(), 4u);
}

TEST_F(ExtractCommandTest, WithoutAHandlerTheNameStillFollowsTheReports)
{
    // With no handler, the test runtime answers raise-event with 0 and records no event, yet
    // LastEntryPath still follows each entry.
    runtime->handlers.clear();
    WriteArchive(ThreeFiles());
    EXPECT_EQ(Extract(), 1);
    EXPECT_TRUE(runtime->events.empty());
    EXPECT_EQ(CurrentName(), Target("c.txt"));
}

// A handler that destroys the unit deletes the object the job refers to: no event may follow and
// the run must not touch the object again, even when the handler answered 0.
TEST_F(ExtractCommandTest, HandlerThatDestroysTheUnitEndsTheEvents)
{
    // Destroying the unit during the first event sends unit-ended, which removes it from the
    // runtime's table. All three files are still written, no later event is raised, and no lookup
    // fails.
    for (std::optional<int32_t> answer : {std::optional<int32_t>(), std::optional<int32_t>(0)}) {
        SCOPED_TRACE(answer ? "answering 0" : "no result");
        WriteArchive(ThreeFiles());
        reply = [this, answer](size_t) {
            DestroyWindow(unit->GetSafeHwnd());
            return answer;
        };
        EXPECT_EQ(Extract(), 1);
        EXPECT_EQ(percents, std::vector<int32_t>{0});
        EXPECT_EQ(runtime->CountRequests(kRequestUnitEnded), 1);
        EXPECT_EQ(runtime->fatalErrors, 0);
        EXPECT_EQ(CurrentName(), Target("c.txt"));
        EXPECT_EQ(testzip::ReadFileBytes(Target("c.txt")), "c");
        // SetUp recreates the parent, unit and handler for the next answer, and its Start clears
        // the recorded requests and counts.
        TearDown();
        SetUp();
        percents.clear();
    }
}

TEST_F(ExtractCommandTest, LastEntryPathKeepsTheLatestReportAcrossRuns)
{
    WriteArchive(ThreeFiles());
    EXPECT_EQ(Extract(), 1);
    EXPECT_EQ(CurrentName(), Target("c.txt"));

    // A run refused for a null archive leaves the previous name in place.
    EXPECT_EQ(Extract(nullptr, target.c_str()), -1);
    EXPECT_EQ(CurrentName(), Target("c.txt"));

    std::vector<Entry> unreadableFirst = ThreeFiles();
    // Local method 99 makes the first local header disagree with the directory. The run fails
    // before any entry is reported, and the name ends up null.
    unreadableFirst[0].localMethod = 99;
    WriteArchive(unreadableFirst);
    EXPECT_EQ(Extract(), 0);
    EXPECT_EQ(CurrentName(), std::nullopt);
}

// An archive shaped like the payload: 9 folders and 146 files, 155 entries.
TEST_F(ExtractCommandTest, PayloadShapedArchiveGives156Events)
{
    std::vector<Entry> entries;
    // Nine folders, with 17 files in each of the first two and 16 in the rest: 9 + 34 + 112 = 155
    // entries. Odd-numbered files are deflated.
    for (int folder = 0; folder < 9; ++folder) {
        std::string name = "qelvara/part" + std::to_string(folder) + "/";
        entries.push_back(testzip::Folder(name));
        for (int file = 0; file < (folder < 2 ? 17 : 16); ++file)
            entries.push_back(testzip::File(name + "f" + std::to_string(file) + ".dat", name, file % 2 ? 8 : 0));
    }
    ASSERT_EQ(entries.size(), 155u);
    WriteArchive(entries);

    EXPECT_EQ(Extract(), 1);
    std::vector<int32_t> expected;
    for (int32_t index = 0; index <= 155; ++index)
        expected.push_back(index * 100 / 155);
    EXPECT_EQ(percents, expected);
    ASSERT_EQ(names.size(), 156u);
    // Names come out with backslashes under the target, and a folder entry keeps its trailing
    // separator.
    EXPECT_EQ(names.front(), Target("qelvara\\part0\\"));
    EXPECT_EQ(names.back(), Target("qelvara\\part8\\f15.dat"));
    EXPECT_EQ(CurrentName(), names.back());
}

// A few hundred entries with GBK names, nested folders without folder entries, stored and
// deflated data, read-only files: everything arrives byte for byte with normal attributes.
TEST_F(ExtractCommandTest, ExtractsARealArchiveEndToEnd)
{
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, std::string>> files;
    // One name in three goes to the deeper folder pair, every fifth gets .bin, odd ones are
    // deflated and every eleventh carries 0x21.
    for (int i = 0; i < 320; ++i) {
        std::string name = (i % 3 ? std::string("数据/") : std::string("资源/图片/")) + "文件" + std::to_string(i) +
                           (i % 5 ? ".txt" : ".bin");
        std::string data;
        // Sizes are (i * 37) % 5000, so entry 0 is empty and the rest vary up to 4999 bytes.
        for (int k = 0; k < (i * 37) % 5000; ++k)
            data += static_cast<char>((k * 7 + i) % 251);
        Entry entry = testzip::File(name, data, i % 2 ? 8 : 0);
        // 0x21 sets the DOS read-only and archive bits and leaves the Unix mode word at zero.
        if (i % 11 == 0)
            entry.externalAttributes = 0x00000021;
        entries.push_back(entry);
        std::string path = name;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        files.emplace_back(path, data);
    }
    // An empty folder entry at the front checks that a folder with nothing in it is still created.
    entries.insert(entries.begin(), testzip::Folder("空文件夹/"));
    WriteArchive(entries);

    EXPECT_EQ(Extract(), 1);
    // One event per entry plus the closing one.
    EXPECT_EQ(percents.size(), entries.size() + 1);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_TRUE(Exists(Target("空文件夹")));
    for (const auto& file : files) {
        std::string path = Target(file.first.c_str());
        ASSERT_EQ(testzip::ReadFileBytes(path), file.second) << file.first;
        // Wine reports every regular file with the archive bit, so "normal" shows as no other bit.
        EXPECT_EQ(GetFileAttributesA(path.c_str()) & ~FILE_ATTRIBUTE_ARCHIVE, 0u) << file.first;
    }
}

}  // namespace
