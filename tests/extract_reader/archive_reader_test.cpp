// The archive reader over archives that the tests build themselves.
#include "archive_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "zip_writer.h"

using namespace testzip;

namespace {

// ft starts at zero, so a date that SystemTimeToFileTime rejects gives the zero FILETIME.
FILETIME Utc(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    FILETIME ft = {0, 0};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

// Joins the halves into one 64-bit count of 100-nanosecond intervals so that times compare with
// EXPECT_EQ.
uint64_t Ticks(FILETIME ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// GBK characters whose second byte is 0x5C, the code of "\\": 運 and 錦.
const std::string kYun = "\xDF\x5C";
const std::string kJin = "\xE5\x5C";

// Every entry the writer makes carries this DOS time unless a test says otherwise.
const FILETIME kDosTime = Utc(2016, 7, 8, 12, 0, 0);
// UnixTimeToFileTime returns this for a negative Unix time.
const FILETIME kNoTime = {0, 0};

// Unix times of the extended-timestamp blocks and the UTC moments they stand for.
constexpr int32_t kUnix1 = 1000000000;
constexpr int32_t kUnix2 = 1100000000;
constexpr int32_t kUnix3 = 1200000000;
// kTime1 to kTime3 are the same instants as kUnix1 to kUnix3, written as UTC calendar times.
const FILETIME kTime1 = Utc(2001, 9, 9, 1, 46, 40);
const FILETIME kTime2 = Utc(2004, 11, 9, 11, 33, 20);
const FILETIME kTime3 = Utc(2008, 1, 10, 21, 20, 0);

// A reader open over an archive in memory; the bytes live as long as the reader.
struct MemoryArchive {
    // bytes is declared before reader, so it is built first. The reader then opens over it in
    // memory mode, and openCode keeps Open's result for the tests.
    explicit MemoryArchive(const std::vector<Entry>& entries, const char* root = "C:\\out")
        : bytes(BuildZip(entries)) {
        openCode = reader.Open(bytes.data(), static_cast<DWORD>(bytes.size()), kArchiveMemory, root);
    }
    std::string bytes;
    ArchiveReader reader;
    DWORD openCode = 0;
};

ArchiveEntry FilledRecord() {
    ArchiveEntry record;
    // Every byte is set to 0xAB so that SameBytes can show a failed call wrote nothing into the
    // record.
    memset(&record, 0xAB, sizeof record);
    return record;
}

bool SameBytes(const ArchiveEntry& a, const ArchiveEntry& b) {
    // Compares the raw bytes of the whole record.
    return memcmp(&a, &b, sizeof a) == 0;
}

// A fixed linear congruential sequence mapped to the letters a to g. The same size gives the same
// text, and the small alphabet lets deflate shrink it.
std::string Pattern(size_t size) {
    std::string data(size, '\0');
    uint32_t x = 12345;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>('a' + (x >> 16) % 7);
    }
    return data;
}

// Gives zero when the file cannot be opened, so a missing file fails the time checks.
FILETIME WriteTimeOf(const std::string& path) {
    FILETIME write = {0, 0};
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        GetFileTime(file, nullptr, nullptr, &write);
        CloseHandle(file);
    }
    return write;
}

}  // namespace

// ---- Entry descriptions ----

TEST(ArchiveEntryInfo, DescribesEachEntryFromTheCentralDirectory) {
    // 40000 patterned bytes deflated with method 8, so the compressed and uncompressed sizes
    // differ.
    const std::string big = Pattern(40000);
    MemoryArchive archive({File("a.txt", "hello"), File("dir/big.bin", big, 8), Folder("dir/")});
    ASSERT_EQ(kArchiveOk, archive.openCode);

    ArchiveEntry record;
    ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(0, &record));
    EXPECT_EQ(0, record.index);
    EXPECT_STREQ("a.txt", record.name);
    EXPECT_EQ(5u, record.compressedSize);
    EXPECT_EQ(5u, record.uncompressedSize);

    ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(1, &record));
    EXPECT_EQ(1, record.index);
    EXPECT_STREQ("dir/big.bin", record.name);
    EXPECT_EQ(RawDeflate(big).size(), record.compressedSize);
    EXPECT_EQ(40000u, record.uncompressedSize);

    ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(2, &record));
    EXPECT_STREQ("dir/", record.name);
    // 0x90 is FILE_ATTRIBUTE_DIRECTORY with FILE_ATTRIBUTE_NORMAL (0x80). Every mapped value in
    // the attribute cases below carries 0x80.
    EXPECT_EQ(0x90u, record.attributes);
}

TEST(ArchiveEntryInfo, CountQueryAndIndexesOutOfRange) {
    MemoryArchive archive({File("a", "1"), File("b", "2"), File("c", "3")});
    ArchiveEntry cached;
    // Reading entry 1 fills the reader's cache. The final check proves the queries in between left
    // it alone.
    ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(1, &cached));

    ArchiveEntry count = FilledRecord();
    // Index -1 asks for the count: the record comes back zeroed apart from index, which holds the
    // number of entries, 3.
    ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(-1, &count));
    ArchiveEntry expected = {};
    expected.index = 3;
    EXPECT_TRUE(SameBytes(expected, count));

    // -2, one past the last index, and a far index all fail with kArchiveBadArgument and leave the
    // record's bytes unchanged.
    for (int index : {-2, 3, 1000}) {
        ArchiveEntry record = FilledRecord();
        EXPECT_EQ(kArchiveBadArgument, archive.reader.GetEntryInfo(index, &record)) << index;
        EXPECT_TRUE(SameBytes(FilledRecord(), record)) << index;
    }

    // The count query and the failures left the cached record alone.
    ArchiveEntry again;
    ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(1, &again));
    EXPECT_TRUE(SameBytes(cached, again));
}

TEST(ArchiveEntryInfo, MapsExternalAttributes) {
    const struct {
        uint32_t external;
        uint32_t attributes;
    } cases[] = {
        {0x81800020, 0xA0},  // Unix regular, owner-writable, DOS archive
        {0x41C00010, 0x90},  // Unix directory
        {0x00000020, 0xA1},  // no Unix mode: read-only
        {0x00000010, 0x91},  // DOS directory without Unix mode
        {0x81240000, 0x81},  // Unix mode without owner write
        {0x00000026, 0xA7},  // DOS archive, hidden, system
        {0x81800001, 0x81},  // DOS read-only bit
        {0x81800002, 0x82},  // DOS hidden
        {0x81800004, 0x84},  // DOS system
    };
    // Entries are named f0, f1 and so on, so entry i carries case i's external attributes.
    std::vector<Entry> entries;
    for (const auto& c : cases) {
        Entry e = File("f" + std::to_string(entries.size()), "x");
        e.externalAttributes = c.external;
        entries.push_back(e);
    }
    MemoryArchive archive(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        ArchiveEntry record;
        ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(static_cast<int>(i), &record));
        EXPECT_EQ(cases[i].attributes, record.attributes)
            << std::hex << "external 0x" << cases[i].external;
    }
}

TEST(ArchiveEntryInfo, TimesFromDosTimeAndExtendedTimestamp) {
    // The DOS time is taken as UTC. Only where local time differs from UTC can the test tell that
    // from a conversion out of local time.
    FILETIME dosTimeAsLocal = {0, 0};
    // Reads kDosTime as local time. The result differs from kDosTime only where the zone has an
    // offset.
    LocalFileTimeToFileTime(&kDosTime, &dosTimeAsLocal);
    ASSERT_NE(Ticks(kDosTime), Ticks(dosTimeAsLocal))
        << "the machine's zone is UTC: run the tests with TZ=Asia/Shanghai";

    // The first timestamp block in the local extra field wins. Flag bits 1, 2 and 4 pick the
    // write, access and creation times. A time that is absent, cut off, beyond the block's
    // declared size (5 covers only flags and write time) or before 1970 falls back to the DOS
    // time.
    const struct {
        const char* what;
        std::string localExtra;
        std::string centralExtra;
        FILETIME write, access, creation;
    } cases[] = {
        {"no extra field", "", "", kDosTime, kDosTime, kDosTime},
        {"flags 7", ExtendedTimestamp(7, {kUnix1, kUnix2, kUnix3}), "", kTime1, kTime2, kTime3},
        {"flags 1", ExtendedTimestamp(1, {kUnix1}), "", kTime1, kDosTime, kDosTime},
        {"flags 4", ExtendedTimestamp(4, {kUnix3}), "", kDosTime, kDosTime, kTime3},
        {"flags 3, data size 5", ExtendedTimestamp(3, {kUnix1, kUnix2}, 5), "", kTime1, kDosTime,
         kDosTime},
        {"foreign block of 200 bytes in front",
         ExtraBlock(0x7875, std::string(200, 'U')) + ExtendedTimestamp(1, {kUnix1}), "", kTime1,
         kDosTime, kDosTime},
        {"two timestamp blocks", ExtendedTimestamp(1, {kUnix1}) + ExtendedTimestamp(1, {kUnix2}),
         "", kTime1, kDosTime, kDosTime},
        {"four-byte field", ExtraBlock(0x5455, ""), "", kDosTime, kDosTime, kDosTime},
        {"time before 1970", ExtendedTimestamp(3, {-1, kUnix2}), "", kDosTime, kTime2, kDosTime},
        {"block cut by the end of the field",
         ExtendedTimestamp(7, {kUnix1, kUnix2, kUnix3}).substr(0, 4 + 1 + 4 + 2), "", kTime1,
         kDosTime, kDosTime},
        {"timestamp only in the central directory", "", ExtendedTimestamp(1, {kUnix1}), kDosTime,
         kDosTime, kDosTime},
    };
    std::vector<Entry> entries;
    for (const auto& c : cases) {
        // The case's text doubles as the entry name, so entry i lines up with case i.
        Entry e = File(c.what, "data");
        e.localExtra = c.localExtra;
        e.centralExtra = c.centralExtra;
        entries.push_back(e);
    }
    MemoryArchive archive(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        ArchiveEntry record;
        ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(static_cast<int>(i), &record))
            << cases[i].what;
        EXPECT_EQ(Ticks(cases[i].write), Ticks(record.writeTime)) << cases[i].what;
        EXPECT_EQ(Ticks(cases[i].access), Ticks(record.accessTime)) << cases[i].what;
        EXPECT_EQ(Ticks(cases[i].creation), Ticks(record.creationTime)) << cases[i].what;
    }
}

TEST(ArchiveEntryInfo, UnixTimeToFileTime) {
    const struct {
        int32_t seconds;
        FILETIME expected;
    } cases[] = {
        {0, Utc(1970, 1, 1, 0, 0, 0)},
        {2147483647, Utc(2038, 1, 19, 3, 14, 7)},
        {kUnix1, kTime1},
        {-1, kNoTime},
    };
    // The largest 32-bit time converts exactly, and -1 gives the zero FILETIME.
    for (const auto& c : cases) {
        EXPECT_EQ(Ticks(c.expected), Ticks(UnixTimeToFileTime(c.seconds))) << c.seconds;
    }
}

TEST(ArchiveEntryInfo, SameIndexTwiceComesFromTheCache) {
    MemoryArchive archive({File("first", "1111"), File("second", "2222")});
    ArchiveEntry record;
    ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(1, &record));

    // Spoil the second entry's local header: only a fresh read would notice.
    const size_t secondHeader = 30 + strlen("first") + 4;
    archive.bytes[secondHeader] ^= 0xFF;
    // This is the same index as the last read, so the cached record answers without the spoiled
    // header being read.
    EXPECT_EQ(kArchiveOk, archive.reader.GetEntryInfo(1, &record));
    EXPECT_STREQ("second", record.name);

    ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(0, &record));
    // After entry 0 is read, the cache holds another entry, so entry 1 is read afresh and the
    // broken signature shows.
    EXPECT_EQ(kArchiveBadLocalHeader, archive.reader.GetEntryInfo(1, &record));
}

TEST(ArchiveEntryInfo, MovesForwardAndBackToAnyEntry) {
    std::vector<Entry> entries;
    for (int i = 0; i < 8; ++i) entries.push_back(File("entry" + std::to_string(i), "x"));
    MemoryArchive archive(entries);
    // Indexes visited forward and backward each read correctly, so a lookup does not depend on the
    // previous position.
    for (int index : {7, 5, 6, 0, 3}) {
        ArchiveEntry record;
        ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(index, &record));
        EXPECT_EQ(index, record.index);
        EXPECT_EQ("entry" + std::to_string(index), record.name);
    }
}

TEST(ArchiveEntryInfo, LongNames) {
    // A 259-byte name fits. A 260-byte name is refused as a bad local header and leaves the record
    // untouched.
    MemoryArchive archive({File(std::string(259, 'n'), "x"), File(std::string(260, 'n'), "x")});
    ArchiveEntry record;
    ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(0, &record));
    EXPECT_EQ(std::string(259, 'n'), record.name);
    record = FilledRecord();
    EXPECT_EQ(kArchiveBadLocalHeader, archive.reader.GetEntryInfo(1, &record));
    EXPECT_TRUE(SameBytes(FilledRecord(), record));
}

// An entry whose local header cannot be trusted is refused; the entries after it stay readable.
TEST(ArchiveEntryInfo, RefusesBadLocalHeadersAndUnknownMethods) {
    Entry base = File("bad.txt", "some data");
    const struct {
        const char* what;
        Entry entry;
    } cases[] = {
        {"local method differs", [&] { Entry e = base; e.localMethod = 8; return e; }()},
        {"local CRC differs", [&] { Entry e = base; e.localCrc = 1; return e; }()},
        {"local name length differs", [&] { Entry e = base; e.localName = "bad"; return e; }()},
        {"local signature wrong", [&] { Entry e = base; e.badLocalSignature = true; return e; }()},
        {"method 99", [&] { Entry e = base; e.method = 99; return e; }()},
        {"method 12 (bzip2)", [&] { Entry e = base; e.method = 12; return e; }()},
    };
    // Each bad entry is followed by a sound one. The bad one must fail in info, path and memory
    // modes without creating its file, and the next entry must still read.
    for (const auto& c : cases) {
        TempFolder folder;
        // A fresh folder for each case, so any created file would be noticed.
        MemoryArchive archive({c.entry, File("good.txt", "fine")}, folder.Path().c_str());
        ArchiveEntry record = FilledRecord();
        EXPECT_EQ(kArchiveBadLocalHeader, archive.reader.GetEntryInfo(0, &record)) << c.what;
        EXPECT_TRUE(SameBytes(FilledRecord(), record)) << c.what;

        const std::string target = folder / "bad.txt";
        EXPECT_EQ(kArchiveBadLocalHeader,
                  archive.reader.ExtractEntry(0, const_cast<char*>(target.c_str()), 0,
                                              kArchiveFilePath))
            << c.what;
        EXPECT_FALSE(Exists(target)) << c.what;

        char buffer[64];
        // Memory mode reports the same fault as kArchiveReadFailed rather than
        // kArchiveBadLocalHeader.
        EXPECT_EQ(kArchiveReadFailed, archive.reader.ExtractEntry(0, buffer, sizeof buffer,
                                                                  kArchiveMemory))
            << c.what;

        // The entry after the refused one stays readable.
        ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(1, &record)) << c.what;
        EXPECT_STREQ("good.txt", record.name);
    }
}

// ---- Entries whose CRC and sizes follow the data ----

// The local header of such an entry carries zeros for CRC and sizes; the central directory has
// them. Each entry is followed by a plain one, which must still be found after the descriptor.
TEST(ArchiveDataDescriptor, EntriesDescribeAndExtractInEveryMode) {
    const std::string big = Pattern(40000);
    const struct {
        const char* what;
        uint16_t method;
        Descriptor descriptor;
    } cases[] = {
        {"stored, descriptor with signature", 0, Descriptor::kWithSignature},
        {"stored, descriptor without signature", 0, Descriptor::kWithoutSignature},
        {"deflated, descriptor with signature", 8, Descriptor::kWithSignature},
        {"deflated, descriptor without signature", 8, Descriptor::kWithoutSignature},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        Entry described = File("described.bin", big, c.method);
        described.descriptor = c.descriptor;
        // The local timestamp checks that the extra field is still read from a header whose sizes
        // are zero.
        described.localExtra = ExtendedTimestamp(1, {kUnix1});
        MemoryArchive archive({described, File("after.txt", "after")}, folder.Path().c_str());
        ASSERT_EQ(kArchiveOk, archive.openCode) << c.what;

        ArchiveEntry record;
        ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(0, &record)) << c.what;
        EXPECT_STREQ("described.bin", record.name) << c.what;
        EXPECT_EQ(40000u, record.uncompressedSize) << c.what;
        // A stored entry's compressed size equals its data size.
        EXPECT_EQ(c.method == 8 ? RawDeflate(big).size() : 40000u, record.compressedSize) << c.what;
        EXPECT_EQ(Ticks(kTime1), Ticks(record.writeTime)) << c.what;

        const std::string target = folder / "described.bin";
        EXPECT_EQ(kArchiveOk, archive.reader.ExtractEntry(0, const_cast<char*>(target.c_str()), 0,
                                                          kArchiveFilePath))
            << c.what;
        EXPECT_EQ(big, ReadFileBytes(target)) << c.what;
        EXPECT_EQ(Ticks(kTime1), Ticks(WriteTimeOf(target))) << c.what;

        std::string delivered;
        char buffer[4096];
        DWORD code;
        // Memory mode hands out 4096-byte pieces, each answered with kArchiveMoreData, until a
        // call ends the entry with its verdict.
        while ((code = archive.reader.ExtractEntry(0, buffer, sizeof buffer, kArchiveMemory)) ==
               kArchiveMoreData) {
            // The last piece is partial, so only the bytes still missing from the 40000 are taken
            // from it.
            delivered.append(buffer, std::min(sizeof buffer, big.size() - delivered.size()));
        }
        EXPECT_EQ(kArchiveOk, code) << c.what;
        EXPECT_EQ(big, delivered) << c.what;

        ASSERT_EQ(kArchiveOk, archive.reader.GetEntryInfo(1, &record)) << c.what;
        EXPECT_STREQ("after.txt", record.name) << c.what;
        const std::string after = folder / "after.txt";
        EXPECT_EQ(kArchiveOk, archive.reader.ExtractEntry(1, const_cast<char*>(after.c_str()), 0,
                                                          kArchiveFilePath))
            << c.what;
        EXPECT_EQ("after", ReadFileBytes(after)) << c.what;
    }
}

// ---- Extraction into files by path ----

class ArchiveExtractToPath : public ::testing::Test {
protected:
    // Path mode takes the target as a char pointer, so the const is cast away. The size is passed
    // as 0.
    DWORD Extract(ArchiveReader& reader, int index, const std::string& target) {
        return reader.ExtractEntry(index, const_cast<char*>(target.c_str()), 0, kArchiveFilePath);
    }
    TempFolder folder;
};

TEST_F(ArchiveExtractToPath, WritesDataTimesAndParentFolders) {
    const std::string big = Pattern(50000);  // several copy-buffer loads
    Entry stamped = File("big.bin", big, 8);
    stamped.localExtra = ExtendedTimestamp(7, {kUnix1, kUnix2, kUnix3});
    MemoryArchive archive({stamped}, folder.Path().c_str());

    // Neither a nor a\b exists yet, and extraction creates both.
    const std::string target = folder / "a\\b\\big.bin";
    ASSERT_EQ(kArchiveOk, Extract(archive.reader, 0, target));
    // The times before the data: reading the file may move its access time. Wine keeps no creation
    // time (it reports the write time in its place), so only the write and access times can show
    // which of the entry's times went where.
    const WIN32_FILE_ATTRIBUTE_DATA written = FileData(target);
    EXPECT_EQ(Ticks(kTime1), Ticks(written.ftLastWriteTime));
    EXPECT_EQ(Ticks(kTime2), Ticks(written.ftLastAccessTime));
    EXPECT_EQ(big, ReadFileBytes(target));
    // The file was closed: it can be opened without sharing.
    HANDLE exclusive = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, exclusive);
    CloseHandle(exclusive);
}

TEST_F(ArchiveExtractToPath, ReadOnlyEntryIsWrittenInFullWithItsTimes) {
    Entry readOnly = File("ro.txt", "read-only contents");
    readOnly.externalAttributes = 0x81240000;  // Unix 0444
    MemoryArchive archive({readOnly}, folder.Path().c_str());

    const std::string target = folder / "ro.txt";
    ASSERT_EQ(kArchiveOk, Extract(archive.reader, 0, target));
    EXPECT_EQ("read-only contents", ReadFileBytes(target));
    EXPECT_TRUE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY);
    // The entry has no timestamp block, so its write time is the DOS time, set even though the
    // file is read-only.
    EXPECT_EQ(Ticks(kDosTime), Ticks(WriteTimeOf(target)));
}

// A target path whose last character is a double-byte one ending in the byte 0x5C names a file.
TEST_F(ArchiveExtractToPath, FileNameEndingInATrailByte5CIsWrittenAsAFile) {
    // One name is that character alone in the folder; the other ends a file name in a subfolder.
    for (const std::string& name : {kYun, "sub\\a" + kJin}) {
        MemoryArchive archive({File("entry", "file contents")}, folder.Path().c_str());
        const std::string target = folder / name;
        EXPECT_EQ(kArchiveOk, Extract(archive.reader, 0, target)) << name;
        // If the trailing 0x5C byte were taken as a separator, the target would name a folder
        // instead of a file.
        EXPECT_FALSE(IsFolder(target)) << name;
        EXPECT_EQ("file contents", ReadFileBytes(target)) << name;
    }
}

// Data that does not come out as the archive stored it fails the entry; what was written stays.
TEST_F(ArchiveExtractToPath, CorruptDataFailsTheEntryAndKeepsTheFile) {
    // Five ways for data to go wrong, each with a sound entry after it.
    const struct {
        const char* what;
        Entry entry;
    } cases[] = {
        {"CRC mismatch, stored", [] { Entry e = File("x", "payload"); e.wrongCrc = true; return e; }()},
        {"CRC mismatch, deflated",
         [] { Entry e = File("x", Pattern(30000), 8); e.wrongCrc = true; return e; }()},
        {"stored data cut short",
         [] { Entry e = File("x", "payload"); e.truncateDataBy = 3; return e; }()},
        {"invalid deflate data",
         [] { Entry e = File("x", Pattern(1000), 8); e.corruptData = true; return e; }()},
        {"deflate stream ends before the declared size",
         [] { Entry e = File("x", Pattern(1000), 8); e.declaredSize = 2000; return e; }()},
    };
    for (const auto& c : cases) {
        MemoryArchive archive({c.entry, File("next", "n")}, folder.Path().c_str());
        const std::string target = folder / "x";
        EXPECT_EQ(kArchiveDataFailed, Extract(archive.reader, 0, target)) << c.what;
        EXPECT_TRUE(Exists(target)) << c.what;
        // The write time is not the entry's DOS time, so the entry's times are not set when
        // extraction fails.
        EXPECT_NE(Ticks(kDosTime), Ticks(WriteTimeOf(target))) << c.what << ": the entry's times";
        // Deleting succeeds only if the reader closed its handle after the failure.
        EXPECT_TRUE(DeleteFileA(target.c_str())) << c.what << ": file left open";
    }
    // A CRC mismatch keeps all the data that was read.
    Entry wrong = File("x", "payload");
    wrong.wrongCrc = true;
    MemoryArchive archive({wrong}, folder.Path().c_str());
    ASSERT_EQ(kArchiveDataFailed, Extract(archive.reader, 0, folder / "x"));
    // A stored entry with a wrong CRC still leaves every payload byte in the file.
    EXPECT_EQ("payload", ReadFileBytes(folder / "x"));
}

TEST_F(ArchiveExtractToPath, BadTargetsKindsAndIndexes) {
    MemoryArchive archive({File("f", "data")}, folder.Path().c_str());
    // An empty or null path cannot be opened. Indexes 1 and -1 fall outside the single entry, and
    // kinds 0 and 4 are not extraction modes.
    EXPECT_EQ(kArchiveCannotOpenFile, Extract(archive.reader, 0, ""));
    EXPECT_EQ(kArchiveCannotOpenFile, archive.reader.ExtractEntry(0, nullptr, 0, kArchiveFilePath));
    EXPECT_EQ(kArchiveBadArgument, Extract(archive.reader, 1, folder / "f"));
    EXPECT_EQ(kArchiveBadArgument, Extract(archive.reader, -1, folder / "f"));
    const std::string target = folder / "f";
    for (int kind : {0, 4}) {
        EXPECT_EQ(kArchiveBadArgument,
                  archive.reader.ExtractEntry(0, const_cast<char*>(target.c_str()), 0, kind));
    }
    // None of the refused calls created the file.
    EXPECT_FALSE(Exists(target));
}

// Folder entries, and file targets ending in a separator, create the entry's folder under the root.
TEST_F(ArchiveExtractToPath, CreatesFoldersUnderTheRoot) {
    Entry docs = File("docs/", "");  // file attributes, but the target names a folder
    MemoryArchive archive({Folder("sub/deeper/"), docs}, folder.Path().c_str());

    // A folder entry ignores the given target and makes sub\deeper under the root instead.
    EXPECT_EQ(kArchiveOk, Extract(archive.reader, 0, folder / "ignored"));
    EXPECT_TRUE(GetFileAttributesA((folder / "sub\\deeper").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(Exists(folder / "ignored"));

    // A file entry whose target ends in a separator makes the entry's folder under the root.
    EXPECT_EQ(kArchiveOk, Extract(archive.reader, 1, folder / "docs\\"));
    EXPECT_TRUE(GetFileAttributesA((folder / "docs").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// The root gets a separator unless its last character is one; a double-byte character ending in
// the byte 0x5C is none. Folders land under the root and nowhere beside it.
TEST(ArchiveReaderRoot, FoldersLandUnderTheRootWhateverItEndsIn) {
    const struct {
        std::string root;  // below the test's folder
        std::string made;  // where the entry "made/" must land, below the test's folder
    } cases[] = {
        {"", "made"},
        {"/", "made"},
        {"\\", "made"},
        {"\\" + kYun, kYun + "\\made"},
        {"\\" + kYun + "\\", kYun + "\\made"},
    };
    // Roots are the test folder itself, the folder with a slash or backslash, and a subfolder
    // named by the character ending in 0x5C, with and without a trailing backslash.
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string root = folder.Path() + c.root;
        // A folder entry, and a file entry whose name alone says folder, extracted to a target
        // ending in a separator.
        MemoryArchive archive({Folder("made/"), File("also/", "")}, root.c_str());
        ASSERT_EQ(kArchiveOk, archive.openCode) << c.root;
        EXPECT_EQ(kArchiveOk, archive.reader.ExtractEntry(0, const_cast<char*>("unused"), 0,
                                                          kArchiveFilePath))
            << c.root;
        std::string folderTarget = root + "\\also\\";
        EXPECT_EQ(kArchiveOk,
                  archive.reader.ExtractEntry(1, &folderTarget[0], 0, kArchiveFilePath))
            << c.root;
        EXPECT_TRUE(IsFolder(folder / c.made)) << c.root;
        // made without its last four characters, plus also: also must land beside made under the
        // same root.
        const std::string also = c.made.substr(0, c.made.size() - 4) + "also";
        EXPECT_TRUE(IsFolder(folder / also)) << c.root;
        // Directly below the test folder there are made and also when the root is the folder
        // itself, and only the kYun folder otherwise.
        EXPECT_EQ(c.made == "made" ? 2 : 1, CountEntries(folder.Path())) << c.root << ": beside";
    }
}

// A name from the archive never creates a folder outside the root.
TEST_F(ArchiveExtractToPath, FolderNamesThatLeaveTheRootCreateNothing) {
    TempFolder outside;  // a sibling of the root, where "..\" names would land
    // up is ../ plus the sibling's own name, so relative to the root it points into the sibling.
    const std::string up = "../" + outside.Path().substr(outside.Path().rfind('\\') + 1);
    // The names cover relative climbs with either separator, a detour through sub, the sibling's
    // absolute path, and its path without the first three characters, rooted at the drive.
    const std::vector<std::string> names = {
        up + "/escaped/", "sub/../" + up + "/escaped/", "..\\" + up.substr(3) + "\\escaped\\",
        outside.Path() + "\\escaped\\", "/" + outside.Path().substr(3) + "/escaped/",
        "\\" + outside.Path().substr(3) + "\\escaped\\",
    };
    for (const std::string& name : names) {
        MemoryArchive archive({Folder(name)}, folder.Path().c_str());
        // Each call reports success although nothing is created outside the root.
        EXPECT_EQ(kArchiveOk, Extract(archive.reader, 0, "unused")) << name;
        EXPECT_FALSE(Exists(outside / "escaped")) << name;
    }
    EXPECT_FALSE(Exists(folder / "sub")) << "nothing created on the way";
}

TEST_F(ArchiveExtractToPath, DoubleByteCharacterEndingInBackslashIsNoSeparator) {
    // "\x81\x5C" is one GBK character; the ".." after it belongs to the same folder name.
    MemoryArchive archive({Folder("\x81\x5C../")}, folder.Path().c_str());
    EXPECT_EQ(kArchiveOk, Extract(archive.reader, 0, "unused"));
    // Windows drops trailing dots from a folder name (Wine only some of them): look for the
    // character itself.
    WIN32_FIND_DATAA found;
    // Searches for any name that starts with that character, whatever trailing dots remain.
    HANDLE search = FindFirstFileA((folder / "\x81\x5C*").c_str(), &found);
    EXPECT_NE(INVALID_HANDLE_VALUE, search);
    FindClose(search);
}

TEST_F(ArchiveExtractToPath, FolderPathTooLongForItsBuffer) {
    // name has 256 minus the root's length in characters, its slash included, so root, separator
    // and name add up to 257 bytes whatever the folder's length.
    const std::string name = std::string(255 - folder.Path().size(), 'd') + "/";
    MemoryArchive archive({Folder(name), Folder(name + "xxxxx/")}, folder.Path().c_str());
    EXPECT_EQ(kArchiveOk, Extract(archive.reader, 0, "unused"));  // root + name: 257 bytes
    // Five more characters and another slash make 263 bytes, which is refused with
    // kArchiveCannotOpenFile.
    EXPECT_EQ(kArchiveCannotOpenFile, Extract(archive.reader, 1, "unused"));
}

// ---- Extraction into a caller's handle ----

TEST_F(ArchiveExtractToPath, HandleTargetWritesAtItsPositionAndStaysOpen) {
    Entry stamped = File("f", "archived bytes");
    stamped.localExtra = ExtendedTimestamp(1, {kUnix1});
    MemoryArchive archive({stamped, Folder("dir/")}, folder.Path().c_str());
    const std::string path = folder / "target";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    // Five bytes are already written, so the entry's 14 bytes land after them: 5 + 14 = 19.
    WriteFile(file, "head:", 5, &written, nullptr);

    EXPECT_EQ(kArchiveOk, archive.reader.ExtractEntry(0, file, 0, kArchiveFileHandle));
    // The folder entry given a handle writes nothing, so the position stays at 19.
    EXPECT_EQ(kArchiveOk, archive.reader.ExtractEntry(1, file, 0, kArchiveFileHandle));  // folder
    EXPECT_EQ(19u, SetFilePointer(file, 0, nullptr, FILE_CURRENT));
    FILETIME write;
    GetFileTime(file, nullptr, nullptr, &write);
    // The handle's write time came from the entry's timestamp block.
    EXPECT_EQ(Ticks(kTime1), Ticks(write));
    // The reader did not close the caller's handle, so this close succeeds.
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ("head:archived bytes", ReadFileBytes(path));

    // INVALID_HANDLE_VALUE is refused in the same way as a path that cannot be opened.
    EXPECT_EQ(kArchiveCannotOpenFile,
              archive.reader.ExtractEntry(0, INVALID_HANDLE_VALUE, 0, kArchiveFileHandle));
}

TEST_F(ArchiveExtractToPath, PipeHandles) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 4096));

    // A pipe cannot be positioned, so it cannot hold an archive.
    ArchiveReader refused;
    EXPECT_EQ(kArchiveNotDiskFile, refused.Open(readEnd, 0, kArchiveFileHandle, "C:\\out"));

    // As a target it takes the data; it has no times to set.
    MemoryArchive archive({File("f", "through the pipe")});
    EXPECT_EQ(kArchiveOk, archive.reader.ExtractEntry(0, writeEnd, 0, kArchiveFileHandle));
    char buffer[64] = {};
    DWORD got = 0;
    // The 16 bytes fit in the pipe's 4096-byte buffer, so one read gets them all.
    ASSERT_TRUE(ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ("through the pipe", std::string(buffer, got));
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
}

// ---- Extraction into memory, piece by piece ----

TEST(ArchiveExtractToMemory, DeliversPiecesUntilTheDataEnds) {
    const std::string data = "ABCDEFGHIJKLMNOPQRST";
    // Stored and deflated data come out in the same pieces.
    for (uint16_t method : {0, 8}) {
        MemoryArchive archive({File("twenty", data, method), File("other", "zz")});
        char buffer[8];
        std::string delivered;
        // 20 bytes in 8-byte pieces give 8, 8 and 4, each answered with kArchiveMoreData. A fourth
        // call returns kArchiveOk.
        for (int piece = 0; piece < 3; ++piece) {
            memset(buffer, 0, sizeof buffer);
            ASSERT_EQ(kArchiveMoreData, archive.reader.ExtractEntry(0, buffer, 8, kArchiveMemory));
            // The third piece holds only 4 of its 8 bytes, and min takes just those.
            delivered.append(buffer, std::min<size_t>(8, data.size() - delivered.size()));
        }
        EXPECT_EQ(data, delivered) << "method " << method;
        EXPECT_EQ(kArchiveOk, archive.reader.ExtractEntry(0, buffer, 8, kArchiveMemory));
    }
}

// Every request that is not the next piece of the held entry starts that entry afresh.
TEST(ArchiveExtractToMemory, OtherRequestsReleaseTheHeldEntry) {
    MemoryArchive archive({File("first", "ABCDEFGHIJKLMNOPQRST"), File("second", "abcdefgh")});
    char buffer[8];
    ArchiveEntry record;
    // Each interruption comes after two pieces. Afterwards entry 0 starts over, so the next piece
    // is again the first eight bytes.
    const struct {
        const char* what;
        std::function<void()> interrupt;
    } interruptions[] = {
        {"entry information", [&] { archive.reader.GetEntryInfo(1, &record); }},
        {"cached entry information", [&] { archive.reader.GetEntryInfo(0, &record); }},
        {"another entry in memory",
         [&] { archive.reader.ExtractEntry(1, buffer, 8, kArchiveMemory); }},
        {"a zero-length read",
         [&] { EXPECT_EQ(kArchiveOk, archive.reader.ExtractEntry(0, buffer, 0, kArchiveMemory)); }},
    };
    for (const auto& i : interruptions) {
        ASSERT_EQ(kArchiveMoreData, archive.reader.ExtractEntry(0, buffer, 8, kArchiveMemory));
        ASSERT_EQ(kArchiveMoreData, archive.reader.ExtractEntry(0, buffer, 8, kArchiveMemory));
        i.interrupt();
        ASSERT_EQ(kArchiveMoreData, archive.reader.ExtractEntry(0, buffer, 8, kArchiveMemory));
        EXPECT_EQ("ABCDEFGH", std::string(buffer, 8)) << i.what;
        archive.reader.ExtractEntry(0, buffer, 0, kArchiveMemory);  // release it again
    }
}

TEST(ArchiveExtractToMemory, CorruptDataIsAReadFailure) {
    Entry wrongCrc = File("crc", "payload");
    wrongCrc.wrongCrc = true;
    Entry corrupt = File("corrupt", Pattern(1000), 8);
    corrupt.corruptData = true;
    Entry cutShort = File("short", "payload", 8);
    cutShort.declaredSize = 100;  // the deflate stream ends after 7 bytes
    MemoryArchive archive({wrongCrc, corrupt, cutShort});
    char buffer[64];
    // Entry 0's 7 bytes arrive in one piece, and the CRC is checked on the call after them.
    EXPECT_EQ(kArchiveMoreData, archive.reader.ExtractEntry(0, buffer, sizeof buffer, kArchiveMemory));
    EXPECT_EQ(kArchiveReadFailed, archive.reader.ExtractEntry(0, buffer, sizeof buffer, kArchiveMemory));
    // Invalid deflate data fails on the first call.
    EXPECT_EQ(kArchiveReadFailed, archive.reader.ExtractEntry(1, buffer, sizeof buffer, kArchiveMemory));
    EXPECT_EQ(kArchiveMoreData, archive.reader.ExtractEntry(2, buffer, sizeof buffer, kArchiveMemory));
    // The first call still returns kArchiveMoreData. The shortfall against the declared 100 bytes
    // shows on the second call.
    EXPECT_EQ(kArchiveReadFailed, archive.reader.ExtractEntry(2, buffer, sizeof buffer, kArchiveMemory));
    // The failed entry was closed: asking again starts it afresh.
    EXPECT_EQ(kArchiveMoreData, archive.reader.ExtractEntry(0, buffer, sizeof buffer, kArchiveMemory));
}

// A request for no bytes reads nothing and ends the entry with the verdict due by then: the CRC's
// once every declared byte has come, a failure for an entry whose data did not open, and none for
// an entry that the caller leaves before its end.
TEST(ArchiveExtractToMemory, ZeroLengthRequestGivesTheVerdictDueSoFar) {
    Entry wrongCrc = File("crc", "payload");
    wrongCrc.wrongCrc = true;
    Entry emptyWrongCrc = File("empty-crc", "");
    emptyWrongCrc.wrongCrc = true;
    Entry badLocal = File("bad", "payload");
    badLocal.badLocalSignature = true;
    Entry unknownMethod = File("m99", "payload");
    unknownMethod.method = 99;
    const struct {
        const char* what;
        Entry entry;
        DWORD readFirst;  // bytes asked for before the empty request; 0: none
        DWORD result;
    } cases[] = {
        {"every byte delivered, wrong CRC", wrongCrc, 64, kArchiveReadFailed},
        {"every byte delivered, sound", File("sound", "payload"), 64, kArchiveOk},
        {"zero-size entry, wrong CRC", emptyWrongCrc, 0, kArchiveReadFailed},
        {"zero-size entry, sound", File("empty", ""), 0, kArchiveOk},
        {"bad local header", badLocal, 0, kArchiveReadFailed},
        {"unknown method", unknownMethod, 0, kArchiveReadFailed},
        {"left part-way", File("long", Pattern(100)), 8, kArchiveOk},
        {"left before its first byte", File("long", Pattern(100)), 0, kArchiveOk},
    };
    for (const auto& c : cases) {
        MemoryArchive archive({c.entry});
        ASSERT_EQ(kArchiveOk, archive.openCode) << c.what;
        char buffer[64];
        // 64 bytes take all of a 7-byte payload, while 8 bytes leave a 100-byte entry part-way.
        if (c.readFirst > 0) {
            ASSERT_EQ(kArchiveMoreData,
                      archive.reader.ExtractEntry(0, buffer, c.readFirst, kArchiveMemory))
                << c.what;
        }
        EXPECT_EQ(c.result, archive.reader.ExtractEntry(0, buffer, 0, kArchiveMemory)) << c.what;
    }
}

// Bytes that memory-mode extractions of an entry of zeros deliver until the final result; the
// pieces themselves are dropped. The buffer is filled with 0xFF before each call: a piece fills it
// from its start, so where the zeros stop, the piece ended.
struct Delivery {
    uint64_t bytes = 0;
    DWORD result = 0;
};

Delivery DeliverZeros(ArchiveReader& reader, int index) {
    // 256 << 10 is 262144 bytes per call.
    std::vector<char> buffer(256 << 10);
    Delivery delivery;
    for (;;) {
        memset(buffer.data(), 0xFF, buffer.size());
        delivery.result = reader.ExtractEntry(index, buffer.data(),
                                              static_cast<DWORD>(buffer.size()), kArchiveMemory);
        if (delivery.result != kArchiveMoreData) return delivery;
        // A zero last byte means the piece filled the buffer. Otherwise the first 0xFF marks where
        // the piece stopped, since the entry holds only zeros.
        const size_t piece = buffer.back() == 0
                                 ? buffer.size()
                                 : std::find(buffer.begin(), buffer.end(), '\xFF') - buffer.begin();
        // kArchiveMoreData with no bytes would loop forever, so it fails the test and stops.
        if (piece == 0) {
            ADD_FAILURE() << "more data announced, none delivered, after " << delivery.bytes;
            return delivery;
        }
        delivery.bytes += piece;
    }
}

// Entries that inflate past 4 GiB (zip64 sizes): every byte up to the declared size arrives, checked
// against the directory's CRC, and never a byte past it. Zeros keep the archive to a few MB.
TEST(ArchiveExtractToMemory, EntriesPastFourGibibytes) {
    constexpr uint64_t k4GiB = 1ull << 32;
    const struct {
        const char* what;
        uint64_t data;      // what the deflate stream inflates to; the directory has its CRC
        uint64_t declared;  // the uncompressed size of both headers
        DWORD result;
    } cases[] = {
        {"sound entry", k4GiB + 100, k4GiB + 100, kArchiveOk},
        {"data longer than declared", k4GiB + (1 << 20), k4GiB + 100, kArchiveReadFailed},
    };
    for (const auto& c : cases) {
        // The deflate stream inflates to c.data zero bytes, while declaredSize sets both headers'
        // uncompressed size to c.declared.
        Entry big = DeflatedFile("big.bin", DeflatedZeros(c.data));
        big.declaredSize = c.declared;
        MemoryArchive archive({big});
        ASSERT_EQ(kArchiveOk, archive.openCode) << c.what;

        // At 256 KiB a call, more than 4 GiB takes over 16384 calls.
        const Delivery delivery = DeliverZeros(archive.reader, 0);
        EXPECT_EQ(c.result, delivery.result) << c.what;
        if (c.result == kArchiveOk) {
            EXPECT_EQ(c.declared, delivery.bytes) << c.what;
        } else {
            // On failure, no more than the declared size may have come out.
            EXPECT_LE(delivery.bytes, c.declared) << c.what;
        }
    }
}

TEST(ArchiveExtractToMemory, IndexOutOfRange) {
    MemoryArchive archive({File("f", "x")});
    char buffer[8];
    // Both -1 and 1 lie outside a one-entry archive in memory mode.
    for (int index : {-1, 1}) {
        EXPECT_EQ(kArchiveBadArgument, archive.reader.ExtractEntry(index, buffer, 8, kArchiveMemory));
    }
}

// ---- Opening ----

TEST(ArchiveOpenReader, RefusedSourcesAndRoots) {
    TempFolder folder;
    const std::string archivePath = folder / "a.zip";
    ASSERT_TRUE(WriteFileBytes(archivePath, BuildZip({File("f", "x")})));
    const std::string notZip = folder / "not.zip";
    ASSERT_TRUE(WriteFileBytes(notZip, std::string(100, 'z')));
    const std::string missing = folder / "missing.zip";

    // Null and empty roots are refused. A root and its separator must fit in 259 bytes, so 258
    // bytes plus an added separator pass, while 259 bytes that still need one fail.
    const struct {
        const char* what;
        const void* source;
        int kind;
        std::string root;
        bool nullRoot;
        DWORD code;
    } cases[] = {
        {"kind 4", archivePath.c_str(), 4, "C:\\out", false, kArchiveBadArgument},
        {"kind 0", archivePath.c_str(), 0, "C:\\out", false, kArchiveBadArgument},
        {"missing file", missing.c_str(), kArchiveFilePath, "C:\\out", false, kArchiveCannotOpenFile},
        {"not a ZIP archive", notZip.c_str(), kArchiveFilePath, "C:\\out", false,
         kArchiveCannotOpenFile},
        {"null root", archivePath.c_str(), kArchiveFilePath, "", true, kArchiveBadState},
        {"empty root", archivePath.c_str(), kArchiveFilePath, "", false, kArchiveBadState},
        {"root of 259 bytes needing a separator", archivePath.c_str(), kArchiveFilePath,
         std::string(259, 'r'), false, kArchiveBadState},
        {"root of 260 bytes", archivePath.c_str(), kArchiveFilePath, std::string(259, 'r') + "\\",
         false, kArchiveBadState},
        {"root of 258 bytes", archivePath.c_str(), kArchiveFilePath, std::string(258, 'r'), false,
         kArchiveOk},
        {"root of 259 bytes ending in a separator", archivePath.c_str(), kArchiveFilePath,
         std::string(258, 'r') + "/", false, kArchiveOk},
    };
    for (const auto& c : cases) {
        ArchiveReader reader;
        EXPECT_EQ(c.code, reader.Open(c.source, 0, c.kind, c.nullRoot ? nullptr : c.root.c_str()))
            << c.what;
        // ArchiveOpen must agree with Open: it gives a handle exactly when Open gives kArchiveOk.
        ArchiveHandle* handle =
            ArchiveOpen(c.source, 0, c.kind, c.nullRoot ? nullptr : c.root.c_str());
        EXPECT_EQ(c.code == kArchiveOk, handle != nullptr) << c.what;
        if (handle) ArchiveClose(handle);
    }
    // Opening a missing archive did not create it.
    EXPECT_FALSE(Exists(folder / "missing.zip"));
    // A refused archive was closed again.
    EXPECT_TRUE(DeleteFileA(notZip.c_str()));
}

TEST(ArchiveOpenReader, OpensOnlyOnce) {
    const std::string bytes = BuildZip({File("f", "x")});
    ArchiveReader reader;
    ASSERT_EQ(kArchiveOk, reader.Open(bytes.data(), static_cast<DWORD>(bytes.size()), kArchiveMemory, "C:\\"));
    // A second Open on an open reader is refused with kArchiveBadState.
    EXPECT_EQ(kArchiveBadState,
              reader.Open(bytes.data(), static_cast<DWORD>(bytes.size()), kArchiveMemory, "C:\\"));
    char buffer[1];
    // Leaves entry 0 held part-way, so Close must release a held entry as well as the archive.
    ASSERT_EQ(kArchiveMoreData, reader.ExtractEntry(0, buffer, 1, kArchiveMemory));
    EXPECT_EQ(kArchiveOk, reader.Close());
    // Held entry and archive are gone: a second open is allowed after Close.
    EXPECT_EQ(kArchiveOk, reader.Open(bytes.data(), static_cast<DWORD>(bytes.size()), kArchiveMemory, "C:\\"));
}

TEST(ArchiveOpenReader, FileHandlePositionedInsideALargerFile) {
    TempFolder folder;
    Entry stamped = File("inner.txt", "inside the larger file");
    stamped.localExtra = ExtendedTimestamp(1, {kUnix1});
    const std::string prefix(1000, 'j');
    const std::string path = folder / "larger.bin";
    ASSERT_TRUE(WriteFileBytes(path, prefix + BuildZip({stamped, File("b.bin", Pattern(3000), 8)})));

    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // The archive starts where the handle points, 1000 bytes in, and its entries must be found
    // relative to that position.
    SetFilePointer(file, static_cast<LONG>(prefix.size()), nullptr, FILE_BEGIN);
    ArchiveHandle* handle = ArchiveOpen(file, 0, kArchiveFileHandle, folder.Path().c_str());
    ASSERT_NE(nullptr, handle);

    ArchiveEntry record;
    ASSERT_EQ(kArchiveOk, ArchiveEntryAt(handle, 0, &record));
    EXPECT_STREQ("inner.txt", record.name);
    EXPECT_EQ(Ticks(kTime1), Ticks(record.writeTime)) << "local extra field read elsewhere";
    std::string target = folder / "out\\inner.txt";
    EXPECT_EQ(kArchiveOk, ArchiveExtractEntry(handle, 0, &target[0], 0, kArchiveFilePath));
    EXPECT_EQ("inside the larger file", ReadFileBytes(target));
    target = folder / "out\\b.bin";
    EXPECT_EQ(kArchiveOk, ArchiveExtractEntry(handle, 1, &target[0], 0, kArchiveFilePath));
    EXPECT_EQ(Pattern(3000), ReadFileBytes(target));
    EXPECT_EQ(kArchiveOk, ArchiveClose(handle));

    // The caller's handle is still the caller's.
    EXPECT_TRUE(CloseHandle(file));
}

// ---- Handle functions ----

TEST(ArchiveHandleFunctions, OpenByPathAndCloseReleasesTheFile) {
    TempFolder folder;
    const std::string path = folder / "a.zip";
    ASSERT_TRUE(WriteFileBytes(path, BuildZip({File("f", "x"), File("g", "y")})));
    ArchiveHandle* handle = ArchiveOpen(path.c_str(), 0, kArchiveFilePath, folder.Path().c_str());
    ASSERT_NE(nullptr, handle);
    // kind tags the handle's type, and each handle function checks it.
    EXPECT_EQ(kArchiveReaderHandle, handle->kind);

    ArchiveEntry record;
    // Index -1 gives the count, 2.
    ASSERT_EQ(kArchiveOk, ArchiveEntryAt(handle, -1, &record));
    EXPECT_EQ(2, record.index);
    ASSERT_EQ(kArchiveOk, ArchiveEntryAt(handle, 1, &record));
    EXPECT_STREQ("g", record.name);
    ArchiveEntry untouched = FilledRecord();
    EXPECT_EQ(kArchiveBadArgument, ArchiveEntryAt(handle, 2, &untouched));
    EXPECT_TRUE(SameBytes(FilledRecord(), untouched));

    // The file cannot be deleted while the handle is open.
    EXPECT_FALSE(DeleteFileA(path.c_str())) << "the archive is open";
    EXPECT_EQ(kArchiveOk, ArchiveClose(handle));
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(ArchiveHandleFunctions, BadHandles) {
    ArchiveEntry record = FilledRecord();
    char buffer[4];
    // A null handle gives kArchiveBadArgument from all three functions.
    EXPECT_EQ(kArchiveBadArgument, ArchiveEntryAt(nullptr, 0, &record));
    EXPECT_EQ(kArchiveBadArgument, ArchiveExtractEntry(nullptr, 0, buffer, 4, kArchiveMemory));
    EXPECT_EQ(kArchiveBadArgument, ArchiveClose(nullptr));

    const std::string bytes = BuildZip({File("f", "x")});
    ArchiveHandle* handle =
        ArchiveOpen(bytes.data(), static_cast<DWORD>(bytes.size()), kArchiveMemory, "C:\\out");
    ASSERT_NE(nullptr, handle);
    // With a wrong kind, every function refuses with kArchiveWrongHandleKind, writes nothing into
    // the record and frees nothing.
    handle->kind = 2;
    EXPECT_EQ(kArchiveWrongHandleKind, ArchiveEntryAt(handle, 0, &record));
    EXPECT_EQ(kArchiveWrongHandleKind, ArchiveExtractEntry(handle, 0, buffer, 4, kArchiveMemory));
    EXPECT_EQ(kArchiveWrongHandleKind, ArchiveClose(handle));
    EXPECT_TRUE(SameBytes(FilledRecord(), record));

    // Nothing was freed: the handle still works once its kind is right again.
    handle->kind = kArchiveReaderHandle;
    EXPECT_EQ(kArchiveOk, ArchiveEntryAt(handle, 0, &record));
    // Kind 4 is refused as a bad argument.
    EXPECT_EQ(kArchiveBadArgument, ArchiveExtractEntry(handle, 0, buffer, 4, 4));
    EXPECT_EQ(kArchiveOk, ArchiveClose(handle));
}
