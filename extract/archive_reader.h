// The archive reader: one ZIP archive (a file by path, an open file handle or a memory block) read
// through minizip's unzip interface over an ArchiveStream. It describes entries by index and
// extracts an entry's data into a file by path, into a caller's file handle, or piece by piece into
// a caller's buffer. Callers use the four handle functions at the end; every operation but
// ArchiveOpen gives a result code, 0 for success.
#pragma once

#include <windows.h>

#include <cstdint>

#include <unzip.h>

// Source kinds of Open and target kinds of ExtractEntry.
constexpr int kArchiveFileHandle = 1;
constexpr int kArchiveFilePath = 2;
constexpr int kArchiveMemory = 3;

// Result codes. Several conditions share a code.
constexpr DWORD kArchiveOk = 0;
constexpr DWORD kArchiveCannotDuplicate = 0x100;      // Open kind 1: DuplicateHandle failed
// Open: the archive file did not open (kind 2) or the unzip layer refused the archive.
// ExtractEntry: the target file was not created, or a folder path does not fit its buffer.
constexpr DWORD kArchiveCannotOpenFile = 0x200;
// ExtractEntry kinds 1, 2: read, write, CRC, or data that ends before the declared size
constexpr DWORD kArchiveDataFailed = 0x400;
constexpr DWORD kArchiveMoreData = 0x600;             // ExtractEntry kind 3: bytes delivered
constexpr DWORD kArchiveBadLocalHeader = 0x700;       // GetEntryInfo: local header, method, name
constexpr DWORD kArchiveBadExtraField = 0x800;        // GetEntryInfo: local extra field unreadable
constexpr DWORD kArchiveBadArgument = 0x10000;        // index out of range, bad kind, no handle
constexpr DWORD kArchiveWrongHandleKind = 0x80000;    // handle functions: not a reader handle
constexpr DWORD kArchiveBadState = 0x1000000;         // Open: root missing or too long; already open
constexpr DWORD kArchiveNotDiskFile = 0x2000000;      // Open kind 1: the handle cannot be positioned
// ExtractEntry kind 3: read, CRC, or data that ends before the declared size
constexpr DWORD kArchiveReadFailed = 0x5000000;

// Names and paths live in fixed buffers of this size, terminator included.
constexpr int kArchiveNameSize = MAX_PATH;

// The description of one entry; for the count query (index -1), index is the number of entries.
struct ArchiveEntry {
    int32_t index;
    char name[kArchiveNameSize];  // raw bytes of the central directory, separators as stored
    uint32_t attributes;          // Windows file attributes mapped from the external attributes
    FILETIME accessTime;          // all three UTC
    FILETIME creationTime;
    FILETIME writeTime;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
};

class ArchiveReader {
public:
    ArchiveReader() = default;
    ~ArchiveReader();

    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // source: a HANDLE (kind 1), a path text (kind 2) or a block's address (kind 3, length bytes).
    // root: the folder under which relative folder-entry names are created.
    DWORD Open(const void* source, DWORD length, int kind, const char* root);
    // index -1 gives the entry count in entry->index.
    DWORD GetEntryInfo(int index, ArchiveEntry* entry);
    // target: a HANDLE (kind 1), the full path of the file to write (kind 2) or a buffer of length
    // bytes (kind 3: each call delivers the next piece; 0x600 while bytes came, then 0). No mode
    // delivers more than the entry's declared uncompressed size, and each succeeds only when it
    // delivered all of it with the central directory's CRC.
    DWORD ExtractEntry(int index, void* target, DWORD length, int kind);
    DWORD Close();

private:
    // The current entry's data as delivered so far. The unzip layer counts inflated bytes in 32 bits
    // and compares its CRC only when its count of the bytes still to come reaches zero; past 4 GiB
    // that count is 2^32 too high, so it would neither stop at the declared size nor check the
    // data: the reader counts in 64 bits and checks for itself.
    struct EntryData {
        bool open;
        uint64_t size;       // uncompressed size from the central directory
        uint64_t delivered;
        uLong expectedCrc;   // from the central directory
        uLong crc;           // of the bytes delivered
    };

    int EntryCount() const;
    bool MoveToEntry(int index);
    bool OpenEntryData();
    void StartEntryData();
    int ReadEntryData(void* buffer, DWORD length);
    void CloseEntryData();
    void ReleaseHeldEntry();
    DWORD ExtractToFile(int index, void* target, int kind);
    DWORD ExtractToMemory(int index, void* buffer, DWORD length);

    unzFile archive_ = nullptr;
    EntryData data_ = {};
    int heldEntry_ = -1;                   // entry whose data stays open between kind-3 calls
    ArchiveEntry cachedEntry_ = {};
    int cachedIndex_ = -1;
    char rootFolder_[kArchiveNameSize] = {};  // always ends in "\" or "/" once open
};

// What ArchiveOpen gives; callers never look inside.
constexpr int32_t kArchiveReaderHandle = 1;

struct ArchiveHandle {
    int32_t kind;            // kArchiveReaderHandle
    ArchiveReader* reader;   // owned
};

// A new reader over the source; null when Open fails (nothing stays open then).
ArchiveHandle* ArchiveOpen(const void* source, DWORD length, int kind, const char* root);
// The entry's description into *entry; on any failure *entry is left untouched.
DWORD ArchiveEntryAt(ArchiveHandle* handle, int index, ArchiveEntry* entry);
DWORD ArchiveExtractEntry(ArchiveHandle* handle, int index, void* target, DWORD length, int kind);
// Closes the archive and frees the reader and the handle (0); a bad handle frees nothing.
DWORD ArchiveClose(ArchiveHandle* handle);

// True when a target path (kind 2) names a folder: its last character is "\" or "/". ExtractEntry
// then makes the entry's folder and writes no file. A last character that is a double-byte one
// ending in the byte 0x5C names a file.
bool IsFolderTarget(const char* path);

// Seconds since 1970-01-01 00:00:00 UTC as a UTC FILETIME; {0, 0} for a time gmtime cannot convert
// (before 1970).
FILETIME UnixTimeToFileTime(int32_t seconds);

// Creates the folder that an entry name denotes under root (which ends in a separator). Names from
// an archive never reach outside the root: an absolute name ("\x", "/x", "X:...") or one with a ".."
// component creates nothing. false only when root and name together do not fit a path buffer.
bool EnsureFolderUnderRoot(const char* root, const char* name);
