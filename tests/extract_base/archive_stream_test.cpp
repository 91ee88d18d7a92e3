// The three kinds of stream, and minizip's unzip layer reading through the table.
#include "archive_stream.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <cstring>
#include <string>

#include "../support/zip_writer.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"

namespace {

constexpr DWORD kUntouched = 0xDEADBEEF;

DWORD FilePosition(HANDLE handle)
{
    return SetFilePointer(handle, 0, nullptr, FILE_CURRENT);
}

std::string Bytes(size_t count)
{
    std::string bytes;
    for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(i);
    return bytes;
}

}  // namespace

TEST(StreamOpen, KindOtherThan1To3OpensNothing)
{
    testzip::TempFolder root;
    const std::string file = root / "a.bin";
    testzip::WriteFileBytes(file, "data");
    for (int kind : {0, 4, -1}) {
        DWORD code = kUntouched;
        EXPECT_EQ(StreamOpen(file.c_str(), 4, kind, &code), nullptr);
        EXPECT_EQ(code, kStreamBadKind);
    }
    // Nothing holds the file open: it can be opened without sharing.
    HANDLE exclusive = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
    CloseHandle(exclusive);
}

TEST(StreamOpen, MissingFileGives0x200AndCreatesNoFolder)
{
    testzip::TempFolder root;
    DWORD code = kUntouched;
    EXPECT_EQ(StreamOpen((root / "nodir\\a.zip").c_str(), 0, kStreamFromFileName, &code), nullptr);
    EXPECT_EQ(code, kStreamFileNotOpened);
    EXPECT_FALSE(testzip::Exists(root / "nodir"));
}

TEST(StreamOpen, BadHandleGives0x100)
{
    DWORD code = kUntouched;
    EXPECT_EQ(StreamOpen(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7FFFFFF0)), 0, kStreamFromHandle, &code),
              nullptr);
    EXPECT_EQ(code, kStreamDuplicateFailed);
}

TEST(StreamFileByName, ReadTellSeekAtTheEnd)
{
    testzip::TempFolder root;
    const std::string file = root / "安装.bin";
    testzip::WriteFileBytes(file, "0123456789");
    DWORD code = kUntouched;
    ArchiveStream* stream = StreamOpen(file.c_str(), 0, kStreamFromFileName, &code);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(code, kStreamOpened);
    EXPECT_TRUE(stream->isHandle);
    EXPECT_TRUE(stream->canSeek);
    EXPECT_EQ(stream->startOffset, 0u);

    char buffer[16] = {};
    EXPECT_EQ(StreamRead(buffer, 4, 3, stream), 2u);  // 10 bytes: two whole items, the rest consumed
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(StreamTell(stream), 10u);
    EXPECT_EQ(StreamRead(buffer, 1, 1, stream), 0u);  // the end is no failure
    EXPECT_EQ(StreamFailed(stream), 0);

    EXPECT_EQ(StreamSeek(stream, 2, 0), 0);
    EXPECT_EQ(StreamTell(stream), 2u);
    EXPECT_EQ(StreamSeek(stream, 3, 1), 0);
    EXPECT_EQ(StreamTell(stream), 5u);
    EXPECT_EQ(StreamSeek(stream, -4, 2), 0);
    EXPECT_EQ(StreamTell(stream), 6u);
    EXPECT_EQ(StreamSeek(stream, 1, 5), kStreamSeekBadOrigin);
    EXPECT_EQ(StreamTell(stream), 6u);
    EXPECT_EQ(StreamRead(buffer, 1, 1, stream), 1u);
    EXPECT_EQ(buffer[0], '6');

    // Opened for reading with read sharing only: a writer is refused while the stream is open.
    HANDLE writer = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(StreamClose(stream), 0);
}

TEST(StreamDuplicate, StartOffsetInsideALargerFile)
{
    testzip::TempFolder root;
    const std::string file = root / "big.bin";
    testzip::WriteFileBytes(file, Bytes(100));
    HANDLE caller = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(caller, INVALID_HANDLE_VALUE);
    SetFilePointer(caller, 30, nullptr, FILE_BEGIN);

    DWORD code = kUntouched;
    ArchiveStream* stream = StreamOpen(caller, 0, kStreamFromHandle, &code);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(code, kStreamOpened);
    EXPECT_NE(stream->handle, caller);
    EXPECT_EQ(stream->startOffset, 30u);
    EXPECT_EQ(StreamTell(stream), 0u);

    unsigned char buffer[8] = {};
    EXPECT_EQ(StreamRead(buffer, 1, 5, stream), 5u);
    EXPECT_EQ(buffer[0], 30);
    EXPECT_EQ(buffer[4], 34);
    EXPECT_EQ(FilePosition(caller), 35u);  // one open file, one position
    EXPECT_EQ(StreamTell(stream), 5u);

    EXPECT_EQ(StreamSeek(stream, 10, 0), 0);
    EXPECT_EQ(FilePosition(caller), 40u);
    EXPECT_EQ(StreamSeek(stream, 0, 0), 0);
    EXPECT_EQ(FilePosition(caller), 30u);
    EXPECT_EQ(StreamSeek(stream, 0, 2), 0);  // the start offset plays no part from the end
    EXPECT_EQ(StreamTell(stream), 70u);
    EXPECT_EQ(StreamSeek(stream, -10, 1), 0);
    EXPECT_EQ(StreamTell(stream), 60u);

    EXPECT_EQ(StreamClose(stream), 0);
    // The caller's handle stays open and the caller's.
    EXPECT_EQ(SetFilePointer(caller, 99, nullptr, FILE_BEGIN), 99u);
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(caller, buffer, 1, &read, nullptr));
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(buffer[0], 99);
    CloseHandle(caller);
}

TEST(StreamDuplicate, PipeCannotSeekButReads)
{
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(writeEnd, "abcdef", 6, &written, nullptr));

    DWORD code = kUntouched;
    ArchiveStream* stream = StreamOpen(readEnd, 0, kStreamFromHandle, &code);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->canSeek);
    EXPECT_EQ(stream->startOffset, 0u);
    for (int origin : {0, 1, 2, 5}) {
        EXPECT_EQ(StreamSeek(stream, 0, origin), kStreamCannotSeek) << origin;
    }
    EXPECT_EQ(StreamTell(stream), 0u);
    char buffer[8] = {};
    EXPECT_EQ(StreamRead(buffer, 2, 3, stream), 3u);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    EXPECT_EQ(StreamFailed(stream), 0);

    // Over a pipe the unzip layer's search for the end record finds nothing (its header reads that
    // follow get no bytes once the writer is gone).
    CloseHandle(writeEnd);
    zlib_filefunc_def table;
    FillStreamFileFunctions(&table);
    EXPECT_EQ(unzOpen2(reinterpret_cast<const char*>(stream), &table), nullptr);  // closes the stream
    CloseHandle(readEnd);
}

TEST(StreamDuplicate, FailedReadSetsTheErrorFlagForGood)
{
    testzip::TempFolder root;
    const std::string file = root / "w.bin";
    testzip::WriteFileBytes(file, "0123456789");
    HANDLE writeOnly = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
    DWORD code = kUntouched;
    ArchiveStream* stream = StreamOpen(writeOnly, 0, kStreamFromHandle, &code);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(StreamFailed(stream), 0);
    char buffer[4];
    EXPECT_EQ(StreamRead(buffer, 1, 4, stream), 0u);
    EXPECT_EQ(StreamFailed(stream), 1);
    EXPECT_EQ(StreamSeek(stream, 0, 0), 0);
    EXPECT_EQ(StreamFailed(stream), 1);  // never cleared
    EXPECT_EQ(StreamClose(stream), 0);
    CloseHandle(writeOnly);
}

namespace {

// A file whose byte at position p is p % 251: any run of bytes tells where it was read from, and
// the pattern does not repeat at the read-ahead's power-of-two edges.
constexpr DWORD kAhead = kStreamReadAheadSize;
constexpr DWORD kPatternSize = 2 * kAhead + 1000;

std::string PatternBytes()
{
    std::string bytes(kPatternSize, '\0');
    for (DWORD p = 0; p < kPatternSize; ++p) bytes[p] = static_cast<char>(p % 251);
    return bytes;
}

// The pattern file in root; its path.
std::string WritePatternFile(const testzip::TempFolder& root)
{
    const std::string file = root / "pattern.bin";
    testzip::WriteFileBytes(file, PatternBytes());
    return file;
}

struct StreamStep {
    const char* what;
    bool read;            // a read of itemSize x itemCount bytes, else a seek
    LONG sizeOrOffset;    // read: item size; seek: offset
    DWORD countOrOrigin;  // read: item count; seek: origin
    DWORD result;         // read: whole items; seek: code
    DWORD tell;           // StreamTell afterwards
};

// One walk over the pattern file; positions around the read-ahead blocks of a stream opened by
// name at position 0, whose first block first holds bytes 0 to kAhead - 1.
const StreamStep kAcrossTheReadAhead[] = {
    {"first byte", true, 1, 1, 1, 1},
    {"to a header two bytes before the edge", false, kAhead - 2, 0, 0, kAhead - 2},
    {"header across the edge", true, 4, 1, 1, kAhead + 2},
    {"forward inside", false, 98, 1, 0, kAhead + 100},
    {"two bytes inside", true, 2, 1, 1, kAhead + 102},
    {"back inside", false, -50, 1, 0, kAhead + 52},
    {"four items of two", true, 2, 4, 4, kAhead + 60},
    {"back before the read-ahead", false, -100, 1, 0, kAhead - 40},
    {"across the edge again", true, 1, 60, 60, kAhead + 20},
    {"past the read-ahead", false, 2 * kAhead + 10, 0, 0, 2 * kAhead + 10},
    {"three bytes there", true, 3, 1, 1, 2 * kAhead + 13},
    {"to the start", false, 5, 0, 0, 5},
    {"one byte there", true, 1, 1, 1, 6},
    {"larger than the read-ahead, beginning inside it", true, 1, 2 * kAhead + 100, 2 * kAhead + 100,
     2 * kAhead + 106},
    {"outside every read-ahead", false, kAhead + 500, 0, 0, kAhead + 500},
    {"larger than the read-ahead, outside it", true, kAhead + 100, 1, 1, 2 * kAhead + 600},
    {"back to its start", false, -static_cast<LONG>(kAhead + 100), 1, 0, kAhead + 500},
    {"two bytes there again", true, 2, 1, 1, kAhead + 502},
    {"to the end", false, 0, 2, 0, kPatternSize},
    {"back to the read-ahead's end", false, 2 * kAhead + 500, 0, 0, 2 * kAhead + 500},
    {"two bytes there", true, 2, 1, 1, 2 * kAhead + 502},
    {"near the end", false, -3, 2, 0, kPatternSize - 3},
    {"last item incomplete", true, 2, 4, 1, kPatternSize},
    {"at the end", true, 1, 1, 0, kPatternSize},
    {"beyond the end", false, kPatternSize + 100, 0, 0, kPatternSize + 100},
    {"nothing there", true, 1, 1, 0, kPatternSize + 100},
    {"before the start: refused, no move", false, -1, 0, 0, kPatternSize + 100},
    {"before the start from here: no move", false, -static_cast<LONG>(kPatternSize + 200), 1, 0,
     kPatternSize + 100},
    {"unknown origin: no move", false, 0, 5, kStreamSeekBadOrigin, kPatternSize + 100},
    {"from the end", false, -900, 2, 0, kPatternSize - 900},
    {"whole rest", true, 1, 1000, 900, kPatternSize},
    // Back and forth between two places, as between a directory record and a local header.
    {"to a record", false, 100, 0, 0, 100},
    {"record field", true, 4, 1, 1, 104},
    {"to a header elsewhere", false, 2 * kAhead + 10, 0, 0, 2 * kAhead + 10},
    {"header field", true, 4, 1, 1, 2 * kAhead + 14},
    {"back to the record", false, 104, 0, 0, 104},
    {"next record field", true, 2, 1, 1, 106},
    {"back to the header", false, 2 * kAhead + 14, 0, 0, 2 * kAhead + 14},
    {"next header field", true, 2, 1, 1, 2 * kAhead + 16},
    {"to a third place", false, kAhead + 200, 0, 0, kAhead + 200},
    {"field there", true, 4, 1, 1, kAhead + 204},
    {"back to the record again", false, 106, 0, 0, 106},
    {"record field after", true, 2, 1, 1, 108},
};

// sharedWith: a handle whose file position is the stream's own (a duplicated handle's original),
// checked after every step; null for none.
void WalkAcrossTheReadAhead(ArchiveStream* stream, HANDLE sharedWith)
{
    const std::string pattern = PatternBytes();
    std::string buffer(3 * kAhead, '\0');
    for (const StreamStep& step : kAcrossTheReadAhead) {
        SCOPED_TRACE(step.what);
        const DWORD before = StreamTell(stream);
        if (step.read) {
            EXPECT_EQ(StreamRead(&buffer[0], static_cast<DWORD>(step.sizeOrOffset), step.countOrOrigin, stream),
                      step.result);
        } else {
            EXPECT_EQ(static_cast<DWORD>(StreamSeek(stream, step.sizeOrOffset, static_cast<int>(step.countOrOrigin))),
                      step.result);
        }
        EXPECT_EQ(StreamTell(stream), step.tell);
        if (sharedWith) {
            EXPECT_EQ(FilePosition(sharedWith), step.tell);
        }
        if (step.read && step.tell > before) {
            // Every byte consumed was delivered, from where it lies in the file.
            EXPECT_EQ(buffer.substr(0, step.tell - before), pattern.substr(before, step.tell - before));
        }
    }
    EXPECT_EQ(StreamFailed(stream), 0);
}

}  // namespace

TEST(StreamHandle, ReadsAndSeeksAcrossTheReadAheadsEdges)
{
    testzip::TempFolder root;
    const std::string file = WritePatternFile(root);

    ArchiveStream* byName = StreamOpen(file.c_str(), 0, kStreamFromFileName, nullptr);
    ASSERT_NE(byName, nullptr);
    WalkAcrossTheReadAhead(byName, nullptr);
    EXPECT_EQ(StreamClose(byName), 0);

    // A duplicated handle gives the same results, and the caller's handle follows every step.
    HANDLE caller = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(caller, INVALID_HANDLE_VALUE);
    ArchiveStream* duplicate = StreamOpen(caller, 0, kStreamFromHandle, nullptr);
    ASSERT_NE(duplicate, nullptr);
    WalkAcrossTheReadAhead(duplicate, caller);
    EXPECT_EQ(StreamClose(duplicate), 0);
    CloseHandle(caller);
}

TEST(StreamFileByName, FailedReadSetsTheFlagAndLeavesThePosition)
{
    testzip::TempFolder root;
    const std::string file = WritePatternFile(root);
    ArchiveStream* stream = StreamOpen(file.c_str(), 0, kStreamFromFileName, nullptr);
    ASSERT_NE(stream, nullptr);
    char buffer[8];
    ASSERT_EQ(StreamRead(buffer, 1, 8, stream), 8u);

    // A destination that cannot be written: a read of the read-ahead's size or more, outside the
    // bytes read ahead, goes to the file alone and fails.
    void* readOnly = VirtualAlloc(nullptr, 2 * kAhead, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(StreamSeek(stream, kAhead + 100, 0), 0);
    EXPECT_EQ(StreamRead(readOnly, 1, kAhead + 1, stream), 0u);
    EXPECT_EQ(StreamFailed(stream), 1);
    EXPECT_EQ(StreamTell(stream), kAhead + 100);
    VirtualFree(readOnly, 0, MEM_RELEASE);
    // Later reads still come from their own position.
    EXPECT_EQ(StreamSeek(stream, kAhead, 0), 0);
    EXPECT_EQ(StreamRead(buffer, 2, 1, stream), 1u);
    EXPECT_EQ(std::string(buffer, 2), PatternBytes().substr(kAhead, 2));

    // A file whose reads fail from now on, as a failing disk's would: a header across the
    // read-ahead's edge gives nothing and stays where it was.
    CloseHandle(stream->handle);
    stream->handle = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(stream->handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(StreamSeek(stream, kAhead - 2, 0), 0);
    EXPECT_EQ(StreamRead(buffer, 4, 1, stream), 0u);
    EXPECT_EQ(StreamTell(stream), kAhead - 2);
    EXPECT_EQ(StreamFailed(stream), 1);
    EXPECT_EQ(StreamClose(stream), 0);
}

TEST(StreamFileByName, PipeIsReadNoFurtherThanAsked)
{
    const std::string name = "\\\\.\\pipe\\archive-stream-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                     nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    ArchiveStream* stream = StreamOpen(name.c_str(), 0, kStreamFromFileName, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->canSeek);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(server, "abcdef", 6, &written, nullptr));

    char buffer[8] = {};
    EXPECT_EQ(StreamRead(buffer, 1, 2, stream), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    DWORD waiting = 0;
    ASSERT_TRUE(PeekNamedPipe(stream->handle, nullptr, 0, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, 4u);  // the bytes not asked for stay in the pipe
    EXPECT_EQ(StreamTell(stream), 0u);
    EXPECT_EQ(StreamSeek(stream, 0, 0), kStreamCannotSeek);
    EXPECT_EQ(StreamRead(buffer, 4, 1, stream), 1u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(StreamClose(stream), 0);
    CloseHandle(server);
}

TEST(StreamMemory, ReadsInWholeItemsAndStopsAtTheEnd)
{
    const std::string block = "0123456789";
    DWORD code = kUntouched;
    ArchiveStream* stream = StreamOpen(block.data(), 10, kStreamFromMemory, &code);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(code, kStreamOpened);
    EXPECT_FALSE(stream->isHandle);

    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(StreamRead(buffer, 4, 3, stream), 2u);
    EXPECT_EQ(std::string(buffer, 11), "0123456789#");
    EXPECT_EQ(StreamTell(stream), 10u);
    EXPECT_EQ(StreamRead(buffer, 1, 1, stream), 0u);

    EXPECT_EQ(StreamSeek(stream, -3, 2), 0);
    EXPECT_EQ(StreamTell(stream), 7u);
    EXPECT_EQ(StreamSeek(stream, 5, 7), 0);  // unknown origin: success, no move
    EXPECT_EQ(StreamTell(stream), 7u);
    EXPECT_EQ(StreamSeek(stream, -2, 1), 0);
    EXPECT_EQ(StreamTell(stream), 5u);
    EXPECT_EQ(StreamRead(buffer, 1, 100, stream), 5u);
    EXPECT_EQ(std::string(buffer, 5), "56789");
    EXPECT_EQ(StreamFailed(stream), 0);
    EXPECT_EQ(StreamClose(stream), 0);
    EXPECT_EQ(block, "0123456789");
}

TEST(StreamMemory, PositionOutsideTheBlockReadsNothing)
{
    const std::string block = "0123456789";
    ArchiveStream* stream = StreamOpen(block.data(), 10, kStreamFromMemory, nullptr);
    ASSERT_NE(stream, nullptr);
    char buffer[16];
    memset(buffer, '#', sizeof buffer);

    EXPECT_EQ(StreamSeek(stream, 20, 0), 0);
    EXPECT_EQ(StreamTell(stream), 20u);
    EXPECT_EQ(StreamRead(buffer, 1, 4, stream), 0u);
    EXPECT_EQ(StreamTell(stream), 20u);
    EXPECT_EQ(StreamSeek(stream, -1, 0), 0);  // before the start: a huge unsigned position
    EXPECT_EQ(StreamRead(buffer, 1, 4, stream), 0u);
    EXPECT_EQ(StreamSeek(stream, -11, 2), 0);
    EXPECT_EQ(StreamRead(buffer, 1, 4, stream), 0u);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));

    // An item size times count past 32 bits is not wrapped to a small count.
    EXPECT_EQ(StreamSeek(stream, 8, 0), 0);
    EXPECT_EQ(StreamRead(buffer, 0x10000, 0x10001, stream), 0u);
    EXPECT_EQ(std::string(buffer, 3), "89#");
    EXPECT_EQ(StreamFailed(stream), 0);
    EXPECT_EQ(StreamClose(stream), 0);
    EXPECT_EQ(StreamClose(nullptr), -1);
}

namespace {

// Opens archive bytes through the table, checks the entry count and reads every entry back.
void ExpectUnzipReads(ArchiveStream* stream, const std::vector<testzip::Entry>& entries)
{
    ASSERT_NE(stream, nullptr);
    zlib_filefunc_def table;
    FillStreamFileFunctions(&table);
    unzFile archive = unzOpen2(reinterpret_cast<const char*>(stream), &table);
    ASSERT_NE(archive, nullptr);
    unz_global_info info{};
    ASSERT_EQ(unzGetGlobalInfo(archive, &info), UNZ_OK);
    EXPECT_EQ(info.number_entry, entries.size());
    int index = 0;
    for (int rc = unzGoToFirstFile(archive); rc == UNZ_OK; rc = unzGoToNextFile(archive), ++index) {
        char name[260] = {};
        unz_file_info fileInfo{};
        ASSERT_EQ(unzGetCurrentFileInfo(archive, &fileInfo, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_EQ(std::string(name), entries[index].name);
        ASSERT_EQ(unzOpenCurrentFile(archive), UNZ_OK);
        std::string data(fileInfo.uncompressed_size + 1, '\0');
        const int got = unzReadCurrentFile(archive, &data[0], static_cast<unsigned>(data.size()));
        EXPECT_EQ(got, static_cast<int>(entries[index].data.size()));
        data.resize(got > 0 ? got : 0);
        EXPECT_EQ(data, entries[index].data);
        EXPECT_EQ(unzCloseCurrentFile(archive), UNZ_OK);  // CRC checked
    }
    EXPECT_EQ(index, static_cast<int>(entries.size()));
    EXPECT_EQ(unzClose(archive), UNZ_OK);  // closes the stream
}

std::vector<testzip::Entry> SampleEntries()
{
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "安装程序 line " + std::to_string(i) + "\r\n";
    return {testzip::File("stored.txt", "stored bytes"), testzip::File("程序\\deflated.txt", text, 8)};
}

}  // namespace

TEST(StreamFileFunctions, UnzipReadsFromMemory)
{
    const auto entries = SampleEntries();
    const std::string zip = testzip::BuildZip(entries);
    ExpectUnzipReads(StreamOpen(zip.data(), static_cast<DWORD>(zip.size()), kStreamFromMemory, nullptr), entries);
}

TEST(StreamFileFunctions, UnzipReadsAFileByName)
{
    testzip::TempFolder root;
    const auto entries = SampleEntries();
    const std::string file = root / "a.zip";
    testzip::WriteFileBytes(file, testzip::BuildZip(entries));
    ExpectUnzipReads(StreamOpen(file.c_str(), 0, kStreamFromFileName, nullptr), entries);
}

TEST(StreamFileFunctions, UnzipReadsAnArchiveAtAStartOffset)
{
    testzip::TempFolder root;
    const auto entries = SampleEntries();
    const std::string file = root / "embedded.bin";
    testzip::WriteFileBytes(file, std::string(1000, 'x') + testzip::BuildZip(entries) + std::string(10, 'y'));
    HANDLE caller = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(caller, INVALID_HANDLE_VALUE);
    SetFilePointer(caller, 1000, nullptr, FILE_BEGIN);
    // Trailing bytes after the end record are within the unzip layer's backwards search.
    ExpectUnzipReads(StreamOpen(caller, 0, kStreamFromHandle, nullptr), entries);
    CloseHandle(caller);
}

TEST(StreamFileFunctions, NotAnArchive)
{
    const std::string block(300, 'z');
    zlib_filefunc_def table;
    FillStreamFileFunctions(&table);
    ArchiveStream* stream = StreamOpen(block.data(), static_cast<DWORD>(block.size()), kStreamFromMemory, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(unzOpen2(reinterpret_cast<const char*>(stream), &table), nullptr);  // the layer closed it
    EXPECT_EQ(unzOpen2(nullptr, &table), nullptr);
}
