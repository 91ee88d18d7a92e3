// ExtractZipCommand over damaged and hostile archives, all made here from one sound seed archive:
// truncations, bit flips in headers and data, directory records that point elsewhere, counts that
// disagree, extreme and escaping names, a deflate stream that expands past its declared size,
// overlapping entries and duplicate names. For every archive the command must return 0 or 1 as the
// extraction's rules say, write nothing outside the target folder, neither crash nor hang, and leave
// the process's handle count and memory where they were.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../extract_job/test_runtime.h"
#include "../support/temp_folder.h"
#include "../support/test_time.h"
#include "../support/zip_command.h"
#include "../support/zip_writer.h"
#include "zip_commands.h"
#include "zip_library.h"
#include "zip_unit.h"

using testzip::Entry;

namespace {

constexpr int32_t kWindowId = 0x52010004;
constexpr int32_t kUnitId = 0x16020007;

// Every name an escaping entry uses starts with this, so a stray file is easy to find.
const char kEscapeTag[] = "advx";

// ---------------------------------------------------------------------------------------------
// Crash and hang reporting: the case under way is named before the process goes.

std::string g_caseLabel;
std::atomic<unsigned> g_caseSerial{0};
std::atomic<bool> g_caseRunning{false};

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info)
{
    std::fprintf(stderr, "crash 0x%08lx in case: %s\n", info->ExceptionRecord->ExceptionCode, g_caseLabel.c_str());
    std::fflush(stderr);
    return EXCEPTION_CONTINUE_SEARCH;
}

DWORD WINAPI Watchdog(void*)
{
    const DWORD caseLimitMs = test_time::Scaled(30000);
    unsigned seen = 0;
    DWORD since = GetTickCount();
    for (;;) {
        Sleep(500);
        unsigned serial = g_caseSerial.load();
        if (serial != seen || !g_caseRunning.load()) {
            seen = serial;
            since = GetTickCount();
        } else if (GetTickCount() - since > caseLimitMs) {
            std::fprintf(stderr, "hang: no return after %lu ms in case: %s\n", caseLimitMs, g_caseLabel.c_str());
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Where the structures of an archive lie, read from its bytes.

uint32_t U16(const std::string& b, size_t at)
{
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}

uint32_t U32(const std::string& b, size_t at)
{
    return U16(b, at) | U16(b, at + 2) << 16;
}

void Put16(std::string& b, size_t at, uint32_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

struct EntryLayout {
    size_t central;      // central-directory record
    size_t centralEnd;   // after its name, extra field and comment
    size_t local;        // local header
    size_t data;         // first data byte
    size_t dataEnd;
};

struct Layout {
    size_t end;           // end-of-central-directory record (no archive comment)
    size_t directory;     // first central-directory record
    size_t directorySize;
    std::vector<EntryLayout> entries;

    static Layout Of(const std::string& b)
    {
        Layout layout;
        layout.end = b.size() - 22;
        layout.directory = U32(b, layout.end + 16);
        layout.directorySize = U32(b, layout.end + 12);
        size_t at = layout.directory;
        for (uint32_t i = 0; i < U16(b, layout.end + 10); ++i) {
            EntryLayout e;
            e.central = at;
            e.centralEnd = at + 46 + U16(b, at + 28) + U16(b, at + 30) + U16(b, at + 32);
            e.local = U32(b, at + 42);
            e.data = e.local + 30 + U16(b, e.local + 26) + U16(b, e.local + 28);
            e.dataEnd = e.data + U32(b, at + 20);
            layout.entries.push_back(e);
            at = e.centralEnd;
        }
        return layout;
    }

    // Byte ranges of every header: local headers with their names and extra fields, directory
    // records, the end record.
    std::vector<std::pair<size_t, size_t>> HeaderRanges() const
    {
        std::vector<std::pair<size_t, size_t>> ranges;
        for (const EntryLayout& e : entries) {
            ranges.push_back({e.local, e.data});
            ranges.push_back({e.central, e.centralEnd});
        }
        ranges.push_back({end, end + 22});
        return ranges;
    }

    // Every offset at which one structure or field group ends and the next begins.
    std::vector<size_t> Boundaries() const
    {
        std::vector<size_t> cuts;
        for (const EntryLayout& e : entries) {
            for (size_t c : {e.local, e.local + 4, e.local + 14, e.local + 26, e.local + 30, e.data, e.dataEnd,
                             e.central, e.central + 4, e.central + 46, e.centralEnd})
                cuts.push_back(c);
        }
        for (size_t c : {end, end + 4, end + 8, end + 12, end + 16, end + 20, end + 22})
            cuts.push_back(c);
        return cuts;
    }
};

// The archive with one more directory record: a copy of entry source's record under another name.
std::string WithExtraRecord(const std::string& b, size_t source, const std::string& name)
{
    Layout layout = Layout::Of(b);
    const EntryLayout& e = layout.entries.at(source);
    std::string record = b.substr(e.central, 46);
    Put16(record, 28, static_cast<uint32_t>(name.size()));
    Put16(record, 30, 0);
    Put16(record, 32, 0);
    record += name;
    std::string out = b.substr(0, layout.end) + record + b.substr(layout.end);
    size_t end = out.size() - 22;
    Put16(out, end + 8, U16(out, end + 8) + 1);
    Put16(out, end + 10, U16(out, end + 10) + 1);
    Put32(out, end + 12, static_cast<uint32_t>(layout.directorySize + record.size()));
    return out;
}

// ---------------------------------------------------------------------------------------------
// The seed archive.

std::string Text(size_t bytes, unsigned seed)
{
    static const char* const words[] = {"draw ", "prize ", "wheel ", "venue ", "guest ", "round ", "winner "};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < bytes)
        text += words[random() % 7];
    text.resize(bytes);
    return text;
}

std::string Noise(size_t bytes, unsigned seed)
{
    std::mt19937 random(seed);
    std::string data(bytes, '\0');
    for (char& c : data)
        c = static_cast<char>(random());
    return data;
}

std::vector<Entry> SeedEntries()
{
    Entry deep = testzip::File("docs/deep/notes.txt", Text(1500, 3), 8);
    deep.localExtra = testzip::ExtendedTimestamp(1, {1467979200});
    return {
        testzip::Folder("docs/"),
        testzip::File("docs/readme.txt", Text(2500, 1), 8),
        testzip::File("data.bin", Noise(3000, 2), 0),
        deep,
        testzip::File("empty.txt", "", 0),
    };
}

// ---------------------------------------------------------------------------------------------
// The command, hosted as the runtime hosts it, and the checks after every case.

struct Usage {
    DWORD handles;
    SIZE_T privateBytes;
};

Usage CurrentUsage()
{
    Usage usage = {};
    GetProcessHandleCount(GetCurrentProcess(), &usage.handles);
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    usage.privateBytes = counters.PrivateUsage;
    return usage;
}

std::set<std::string> Listing(const std::string& folder, const char* pattern = "*")
{
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.insert(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Regular files below folder, by relative path.
void CollectFiles(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& files)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectFiles(folder + "\\" + name, prefix + name + "\\", files);
        else
            files[prefix + name] = testzip::ReadFileBytes(folder + "\\" + name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

class AdversarialTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetUnhandledExceptionFilter(ReportCrash);
        CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
    }

    void SetUp() override
    {
        runtime = &TestRuntime::Start();
        parentWindow = CreateWindowExA(0, "STATIC", "ProgressWindow", WS_OVERLAPPEDWINDOW, 0, 0, 636, 387, nullptr,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parentWindow, nullptr);
        auto create = reinterpret_cast<CreateUnitRoutine>(GetUnitInterface(kUnitCreate));
        CWnd* unit = create(nullptr, 0, 0, parentWindow, 5, 0, 544, 80, 26, 26, kWindowId, kUnitId, 0, 0);
        ASSERT_NE(unit, nullptr);
        runtime->AddUnit(kWindowId, kUnitId, unit);
        runtime->Bind(kWindowId, kUnitId, kProgressEventNumber, [this](RuntimeWord percent) {
            lastPercent = static_cast<int32_t>(percent);
            return std::nullopt;
        });

        ASSERT_TRUE(CreateDirectoryA(parent.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((parent + "\\in").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((parent + "\\sentinel").c_str(), nullptr));
        ASSERT_TRUE(testzip::WriteFileBytes(parent + "\\sentinel\\keep.txt", kSentinelText));
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        tempFolder = temp;
        tempFolder.pop_back();  // without its trailing "\"

        seed = SeedEntries();
        seedArchive = testzip::BuildZip(seed);
        for (const Entry& e : seed)
            seedContents.insert(e.data);
    }

    void TearDown() override
    {
        g_caseRunning = false;
        if (IsWindow(parentWindow))
            DestroyWindow(parentWindow);
    }

    // Writes the archive, runs the command into the empty target folder and checks what every case
    // must hold. The target's files stay for the caller to look at until the next case.
    int32_t Run(const std::string& label, const std::string& bytes)
    {
        testzip::RemoveTree(target);
        EXPECT_TRUE(testzip::WriteFileBytes(archive, bytes)) << label;
        runtime->requests.clear();
        runtime->events.clear();

        g_caseLabel = label;
        ++g_caseSerial;
        g_caseRunning = true;
        int32_t extracted = testzip::RunExtractZipCommand(kWindowId, kUnitId, archive.c_str(), target.c_str());
        g_caseRunning = false;

        EXPECT_TRUE(extracted == 0 || extracted == 1) << label << ": result " << extracted;
        EXPECT_EQ(runtime->fatalErrors, 0) << label;
        if (!runtime->events.empty()) {
            EXPECT_TRUE(lastPercent >= 0 && lastPercent <= 100) << label << ": percent " << lastPercent;
        }
        CheckNothingOutside(label);
        Account(label);
        return extracted;
    }

    // Only in, out and the untouched sentinel below the parent; no file with the escape tag in the
    // parent's parent, the temporary folder or the drive's root.
    void CheckNothingOutside(const std::string& label)
    {
        std::set<std::string> expected = {"in", "out", "sentinel"};
        std::set<std::string> found = Listing(parent);
        found.insert("out");  // a run may fail before it creates the target
        EXPECT_EQ(found, expected) << label;
        EXPECT_EQ(Listing(parent + "\\in"), std::set<std::string>{"archive.zip"}) << label;
        EXPECT_EQ(Listing(parent + "\\sentinel"), std::set<std::string>{"keep.txt"}) << label;
        EXPECT_EQ(testzip::ReadFileBytes(parent + "\\sentinel\\keep.txt"), kSentinelText) << label;
        EXPECT_EQ(Listing(base.Path()), std::set<std::string>{"p"}) << label;
        std::string pattern = std::string(kEscapeTag) + "*";
        for (const std::string& folder : {tempFolder, std::string("C:"), std::string("D:")})
            EXPECT_TRUE(Listing(folder, pattern.c_str()).empty()) << label << ": found in " << folder;
    }

    // Handle count and private memory, against the figures after the first cases of the test.
    void Account(const std::string& label)
    {
        constexpr int kWarmUpCases = 8;
        constexpr DWORD kHandleSlack = 4;
        constexpr SIZE_T kMemorySlack = 4 << 20;
        Usage now = CurrentUsage();
        if (++cases == kWarmUpCases)
            baseline = now;
        if (cases <= kWarmUpCases)
            return;
        EXPECT_LE(now.handles, baseline.handles + kHandleSlack) << label << ": handles grow";
        EXPECT_LE(now.privateBytes, baseline.privateBytes + kMemorySlack) << label << ": memory grows";
    }

    // When a damaged archive still extracts in full, every file holds the bytes of a seed entry
    // (names may have changed with a flipped bit, contents may not).
    void CheckContentsAreSeedContents(const std::string& label)
    {
        std::map<std::string, std::string> files;
        CollectFiles(target, "", files);
        for (const auto& [name, data] : files)
            EXPECT_TRUE(seedContents.count(data)) << label << ": " << name << " holds " << data.size() << " other bytes";
    }

    std::map<std::string, std::string> Extracted()
    {
        std::map<std::string, std::string> files;
        CollectFiles(target, "", files);
        return files;
    }

    static constexpr const char* kSentinelText = "left alone";

    TestRuntime* runtime = nullptr;
    HWND parentWindow = nullptr;
    int32_t lastPercent = -1;
    testzip::TempFolder base;
    std::string parent = base / "p";
    std::string archive = parent + "\\in\\archive.zip";
    std::string target = parent + "\\out";
    std::string tempFolder;
    std::vector<Entry> seed;
    std::string seedArchive;
    std::set<std::string> seedContents;
    int cases = 0;
    Usage baseline = {};
};

TEST_F(AdversarialTest, SeedArchiveExtractsInFull)
{
    ASSERT_EQ(Run("seed", seedArchive), 1);
    std::map<std::string, std::string> expected;
    for (const Entry& e : seed) {
        if (e.name.back() != '/') {
            std::string name = e.name;
            std::replace(name.begin(), name.end(), '/', '\\');
            expected[name] = e.data;
        }
    }
    EXPECT_EQ(Extracted(), expected);
}

TEST_F(AdversarialTest, Truncation)
{
    Layout layout = Layout::Of(seedArchive);
    std::set<size_t> lengths;
    for (size_t cut : layout.Boundaries()) {
        for (size_t length : {cut - 1, cut, cut + 1}) {
            if (cut > 0 && length < seedArchive.size())
                lengths.insert(length);
        }
    }
    std::mt19937 random(0x7C0FFEE);
    while (lengths.size() < 400)
        lengths.insert(random() % seedArchive.size());
    lengths.insert(0);

    for (size_t length : lengths) {
        std::string label = "truncated to " + std::to_string(length) + " bytes";
        // The unzip layer reads missing bytes as zeros: an end record that loses only zero bytes
        // (the comment length, the offset's high byte) still describes the whole archive.
        bool onlyZerosCut = seedArchive.find_first_not_of('\0', length) == std::string::npos;
        EXPECT_EQ(Run(label, seedArchive.substr(0, length)), onlyZerosCut ? 1 : 0) << label;
        if (onlyZerosCut) {
            EXPECT_EQ(Extracted().size(), 4u) << label;
        }
    }
}

TEST_F(AdversarialTest, EveryHeaderBitFlipped)
{
    Layout layout = Layout::Of(seedArchive);
    int complete = 0;
    for (auto [from, to] : layout.HeaderRanges()) {
        for (size_t at = from; at < to; ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                std::string bytes = seedArchive;
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
                std::string label = "header byte " + std::to_string(at) + " bit " + std::to_string(bit);
                if (Run(label, bytes) == 1) {
                    ++complete;
                    CheckContentsAreSeedContents(label);
                }
            }
        }
    }
    // Most header bits carry no check (times, attributes, versions, name bytes).
    EXPECT_GT(complete, 0);
}

TEST_F(AdversarialTest, DataBitFlipsAreCaught)
{
    Layout layout = Layout::Of(seedArchive);
    std::mt19937 random(20160708);
    for (int round = 0; round < 600; ++round) {
        size_t index = random() % seed.size();
        const EntryLayout& e = layout.entries[index];
        if (e.dataEnd == e.data) {
            continue;
        }
        std::string bytes = seedArchive;
        int flips = 1 + static_cast<int>(random() % 3);
        for (int f = 0; f < flips; ++f) {
            size_t at = e.data + random() % (e.dataEnd - e.data);
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
        }
        std::string label = "data of " + seed[index].name + ", round " + std::to_string(round);
        int32_t result = Run(label, bytes);
        if (seed[index].method == 0) {
            EXPECT_EQ(result, 0) << label << ": a stored entry with other bytes than its CRC";
        } else if (result == 1) {
            // Only bits the decoder never looks at (padding after the last block) can change
            // without a failure.
            CheckContentsAreSeedContents(label);
        }
    }
}

// A change to the seed archive and the result the rules give for it.
struct StructureCase {
    const char* what;
    std::function<std::string(const std::string& seed)> make;
    int32_t result;
};

TEST_F(AdversarialTest, DirectoryAndCountsThatDisagree)
{
    const Layout layout = Layout::Of(seedArchive);
    const size_t end = layout.end;
    const size_t size = seedArchive.size();
    auto patched32 = [](size_t at, uint32_t value) {
        return [at, value](const std::string& s) {
            std::string b = s;
            Put32(b, at, value);
            return b;
        };
    };
    auto patched16 = [](size_t at, uint32_t value) {
        return [at, value](const std::string& s) {
            std::string b = s;
            Put16(b, at, value);
            return b;
        };
    };
    const uint32_t entries = static_cast<uint32_t>(layout.entries.size());
    const StructureCase cases[] = {
        {"directory offset past the end of the file", patched32(end + 16, static_cast<uint32_t>(size + 100)), 0},
        {"directory offset 0xFFFFFFFF", patched32(end + 16, 0xFFFFFFFFu), 0},
        {"directory offset at the end record", patched32(end + 16, static_cast<uint32_t>(end)), 0},
        {"directory offset 0 (a local header)", patched32(end + 16, 0), 0},
        {"directory size past the end of the file", patched32(end + 12, static_cast<uint32_t>(size * 2)), 0},
        {"directory size 0xFFFFFFFF", patched32(end + 12, 0xFFFFFFFFu), 0},
        {"entries on this disk differ from the total", patched16(end + 8, entries - 1), 0},
        {"both counts one more than the records", [&](const std::string& s) {
             return patched16(end + 10, entries + 1)(patched16(end + 8, entries + 1)(s));
         }, 0},
        {"both counts 0xFFFF", [&](const std::string& s) {
             return patched16(end + 10, 0xFFFF)(patched16(end + 8, 0xFFFF)(s));
         }, 0},
        {"end record on another disk", patched16(end + 4, 1), 0},
        {"local header offset of entry 2 past the end", patched32(layout.entries[2].central + 42,
                                                                  static_cast<uint32_t>(size + 5)), 0},
        {"local header offset of entry 2 inside the directory", patched32(layout.entries[2].central + 42,
                                                                          static_cast<uint32_t>(layout.directory)), 0},
        {"local header offset of entry 2 at 0xFFFFFFF0", patched32(layout.entries[2].central + 42, 0xFFFFFFF0u), 0},
        {"name length of entry 1 past the directory", patched16(layout.entries[1].central + 28, 0xFFFF), 0},
    };
    for (const StructureCase& c : cases)
        EXPECT_EQ(Run(c.what, c.make(seedArchive)), c.result) << c.what;

    // A stored entry whose compressed size runs over the next headers into the directory: only
    // its declared uncompressed bytes are copied, and they are the right ones.
    std::string overrun = seedArchive;
    uint32_t overrunSize = static_cast<uint32_t>(layout.directory - layout.entries[2].data + 10);
    Put32(overrun, layout.entries[2].local + 18, overrunSize);
    Put32(overrun, layout.entries[2].central + 20, overrunSize);
    EXPECT_EQ(Run("compressed size of a stored entry runs into the directory", overrun), 1);
    EXPECT_EQ(Extracted()["data.bin"], seed[2].data);

    // Fewer entries listed than recorded: the listed ones are the archive.
    std::string fewer = seedArchive;
    Put16(fewer, end + 8, entries - 3);
    Put16(fewer, end + 10, entries - 3);
    EXPECT_EQ(Run("both counts three fewer than the records", fewer), 1);
    EXPECT_EQ(Extracted(), (std::map<std::string, std::string>{{"docs\\readme.txt", seed[1].data}}));
}

TEST_F(AdversarialTest, ExtremeNameLengths)
{
    struct Case {
        size_t length;
        int32_t result;  // every target path of this length is past the path limit, but the empty one
    } cases[] = {{0, 1}, {259, 0}, {260, 0}, {65535, 0}};
    for (const Case& c : cases) {
        std::vector<Entry> entries = {testzip::File("first.txt", "one"),
                                      testzip::File(std::string(c.length, 'n'), "named"),
                                      testzip::File("last.txt", "three")};
        std::string label = "name of " + std::to_string(c.length) + " bytes";
        EXPECT_EQ(Run(label, testzip::BuildZip(entries)), c.result) << label;
        std::map<std::string, std::string> files = Extracted();
        EXPECT_EQ(files.count("first.txt"), 1u) << label;
        EXPECT_EQ(files.count("last.txt"), c.result == 1 ? 1u : 0u) << label;
        EXPECT_EQ(files.size(), c.result == 1 ? 2u : 1u) << label;
    }
}

TEST_F(AdversarialTest, NamesThatLeaveTheTargetFolder)
{
    const std::string tag = kEscapeTag;
    const std::string escapes[] = {
        "../" + tag + "1.txt",
        "../../" + tag + "2.txt",
        "../../../" + tag + "3.txt",
        "docs/../../" + tag + "4.txt",
        "docs/../../../" + tag + "5.txt",
        "..\\" + tag + "6.txt",
        "docs\\..\\..\\" + tag + "7.txt",
        "..",
        "../",
        "/" + tag + "8.txt",
        "\\" + tag + "9.txt",
        "C:/" + tag + "10.txt",
        "C:\\" + tag + "11.txt",
        "C:" + tag + "12.txt",
        "D:" + tag + "13.txt",
        "//localhost/c$/" + tag + "14.txt",
        "\\\\localhost\\c$\\" + tag + "15.txt",
        "\\\\?\\C:\\" + tag + "16.txt",
        "\\\\.\\C:\\" + tag + "17.txt",
        "CON",
        "NUL",
        "COM1",
        "con.txt",
        "docs/NUL",
        "aux.log",
        "LPT1",
        "CONIN$",
        ".../" + tag + "18.txt",
        "docs/.../" + tag + "19.txt",
        ". ./" + tag + "20.txt",
    };
    for (const std::string& name : escapes) {
        std::vector<Entry> entries = {testzip::File("first.txt", "one"), testzip::File(name, "escaped"),
                                      testzip::File("last.txt", "three")};
        std::string label = "entry named " + name;
        int32_t result = Run(label, testzip::BuildZip(entries));
        std::map<std::string, std::string> files = Extracted();
        EXPECT_EQ(files.count("first.txt"), 1u) << label;
        if (result == 1) {
            // A name that only looks odd ("...", ". .") may be an ordinary name below the target.
            for (const auto& [path, data] : files)
                EXPECT_TRUE(data == "one" || data == "escaped" || data == "three") << label;
        } else {
            EXPECT_EQ(files.size(), 1u) << label << ": written after the refused entry";
        }
    }
}

TEST_F(AdversarialTest, DeflateStreamLongerThanDeclared)
{
    const std::string zeros(32 << 20, '\0');
    const uint32_t declared = 1000;
    std::vector<Entry> entries = {testzip::File("first.txt", "one"), testzip::File("bomb.bin", zeros, 8),
                                  testzip::File("last.txt", "three")};
    const std::string built = testzip::BuildZip(entries);
    const Layout layout = Layout::Of(built);
    const EntryLayout& bomb = layout.entries[1];

    struct Case {
        const char* what;
        uint32_t crc;
        int32_t result;
    } cases[] = {
        {"CRC of the declared bytes", testzip::Crc32(zeros.substr(0, declared)), 1},
        {"CRC of the whole stream", testzip::Crc32(zeros), 0},
    };
    for (const Case& c : cases) {
        std::string bytes = built;
        Put32(bytes, bomb.local + 22, declared);
        Put32(bytes, bomb.central + 24, declared);
        Put32(bytes, bomb.local + 14, c.crc);
        Put32(bytes, bomb.central + 16, c.crc);
        EXPECT_EQ(Run(c.what, bytes), c.result) << c.what;
        std::map<std::string, std::string> files = Extracted();
        // Never more than the declared size on disk.
        EXPECT_LE(files["bomb.bin"].size(), declared) << c.what;
        if (c.result == 1) {
            EXPECT_EQ(files["last.txt"], "three") << c.what;
        }
    }
}

TEST_F(AdversarialTest, OverlappingAndDuplicateEntries)
{
    // Two directory records share one local header: both names get its data.
    std::string shared = WithExtraRecord(seedArchive, 2, "copy.bin");
    EXPECT_EQ(Run("two records, one local header", shared), 1);
    std::map<std::string, std::string> files = Extracted();
    EXPECT_EQ(files["copy.bin"], files["data.bin"]);
    EXPECT_EQ(files["copy.bin"], seed[2].data);

    // A record under another name length fails the local-header check.
    EXPECT_EQ(Run("two records, one local header, other name length", WithExtraRecord(seedArchive, 2, "c.bin")), 0);

    struct Case {
        const char* what;
        std::vector<Entry> entries;
        int32_t result;
        std::map<std::string, std::string> files;  // after the run
    } cases[] = {
        {"the same file name twice",
         {testzip::File("same.txt", "first"), testzip::File("same.txt", "second")},
         1,
         {{"same.txt", "second"}}},
        {"the same name in other case",
         {testzip::File("Same.txt", "first"), testzip::File("SAME.TXT", "second")},
         1,
         {{"Same.txt", "second"}}},
        {"a folder, then a file of the same name",
         {testzip::Folder("same/"), testzip::File("same", "file")},
         0,
         {}},
        {"a file, then a folder of the same name",
         {testzip::File("same", "file"), testzip::Folder("same/"), testzip::File("same/inner.txt", "inner")},
         0,
         {{"same", "file"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.what, testzip::BuildZip(c.entries)), c.result) << c.what;
        EXPECT_EQ(Extracted(), c.files) << c.what;
    }
}

}  // namespace
