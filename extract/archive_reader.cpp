// The archive reader over minizip's public unzip interface.
#include "archive_reader.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "archive_stream.h"
#include "dbcs_text.h"
#include "folder_paths.h"

namespace {

constexpr DWORD kCopyBufferSize = 16384;

// The extended-timestamp extra block ("UT") and its flag bits.
constexpr BYTE kTimestampTag0 = 0x55;
constexpr BYTE kTimestampTag1 = 0x54;
constexpr BYTE kModificationPresent = 0x01;
constexpr BYTE kAccessPresent = 0x02;
constexpr BYTE kCreationPresent = 0x04;
constexpr DWORD kExtraBlockHeaderSize = 4;  // header ID and data size

constexpr int kStoredMethod = 0;
constexpr int kDeflatedMethod = 8;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

DWORD ReadU16(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8);
}

int32_t ReadI32(const BYTE* p)
{
    return static_cast<int32_t>(ReadU16(p) | (ReadU16(p + 2) << 16));
}

// The high half of the external attributes is read as a Unix mode whatever system made the archive,
// so an entry without one (high half zero) lacks the owner-write bit and comes out read-only.
DWORD MapExternalAttributes(uLong external)
{
    constexpr uLong kUnixDirectory = 1ul << 30;   // mode 040000
    constexpr uLong kUnixOwnerWrite = 1ul << 23;  // mode 0200
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if ((external & kUnixDirectory) || (external & FILE_ATTRIBUTE_DIRECTORY)) {
        attributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL;
    }
    if (external & FILE_ATTRIBUTE_ARCHIVE) {
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    }
    if (external & FILE_ATTRIBUTE_HIDDEN) {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    if ((external & FILE_ATTRIBUTE_READONLY) || !(external & kUnixOwnerWrite)) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (external & FILE_ATTRIBUTE_SYSTEM) {
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    }
    return attributes;
}

// Applies the first extended-timestamp block of a local extra field to the entry's times. Only
// bytes that both the block's data size and the field's length cover are read; a time not covered,
// or one before 1970, leaves that field at its DOS-derived value.
void ApplyExtendedTimestamp(const BYTE* field, DWORD fieldLength, ArchiveEntry* entry)
{
    if (fieldLength < kExtraBlockHeaderSize + 1) {
        return;
    }
    DWORD p = 0;
    for (;;) {
        if (field[p] == kTimestampTag0 && field[p + 1] == kTimestampTag1) {
            break;
        }
        p += kExtraBlockHeaderSize + ReadU16(field + p + 2);
        if (p + kExtraBlockHeaderSize >= fieldLength) {
            return;
        }
    }
    const DWORD dataSize = ReadU16(field + p + 2);
    const DWORD data = p + kExtraBlockHeaderSize;
    if (dataSize < 1 || data >= fieldLength) {
        return;
    }
    const BYTE flags = field[data];
    const struct {
        BYTE flag;
        FILETIME* time;
    } times[] = {
        {kModificationPresent, &entry->writeTime},
        {kAccessPresent, &entry->accessTime},
        {kCreationPresent, &entry->creationTime},
    };
    DWORD offset = 1;  // within the block's data, after the flag byte
    for (const auto& t : times) {
        if (!(flags & t.flag)) {
            continue;
        }
        if (offset + 4 <= dataSize && data + offset + 4 <= fieldLength) {
            const int32_t seconds = ReadI32(field + data + offset);
            if (seconds >= 0) {
                *t.time = UnixTimeToFileTime(seconds);
            }
        }
        offset += 4;
    }
}

}  // namespace

FILETIME UnixTimeToFileTime(int32_t seconds)
{
    FILETIME result = {0, 0};
    const time_t t = seconds;
    const struct tm* utc = gmtime(&t);
    if (utc == nullptr) {
        return result;
    }
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(utc->tm_year + 1900);
    st.wMonth = static_cast<WORD>(utc->tm_mon + 1);
    st.wDay = static_cast<WORD>(utc->tm_mday);
    st.wHour = static_cast<WORD>(utc->tm_hour);
    st.wMinute = static_cast<WORD>(utc->tm_min);
    st.wSecond = static_cast<WORD>(utc->tm_sec);
    if (!SystemTimeToFileTime(&st, &result)) {
        result = FILETIME{0, 0};
    }
    return result;
}

bool IsFolderTarget(const char* path)
{
    return IsSeparator(*LastCharacter(path));
}

bool EnsureFolderUnderRoot(const char* root, const char* name)
{
    if (IsEmptyText(name)) {
        return true;
    }
    // An absolute name, or one that climbs out with "..", would place the folder wherever the
    // archive says.
    if (!IsNameBelowFolder(name)) {
        return true;
    }
    const size_t rootLength = strlen(root);
    const size_t nameLength = strlen(name);
    if (rootLength + nameLength >= static_cast<size_t>(kArchiveNameSize)) {
        return false;
    }
    char path[kArchiveNameSize];
    memcpy(path, root, rootLength);
    memcpy(path + rootLength, name, nameLength + 1);
    MakeDirectoryTree(path);  // a folder that cannot be created is not reported
    return true;
}

ArchiveReader::~ArchiveReader()
{
    Close();
}

DWORD ArchiveReader::Open(const void* source, DWORD length, int kind, const char* root)
{
    if (archive_ != nullptr || heldEntry_ != -1 || IsEmptyText(root)) {
        return kArchiveBadState;
    }
    const size_t rootLength = strlen(root);
    // A root ending in a double-byte character whose second byte is 0x5C still needs its "\".
    const bool addSeparator = !IsSeparator(*LastCharacter(root));
    if (rootLength + (addSeparator ? 1 : 0) >= static_cast<size_t>(kArchiveNameSize)) {
        return kArchiveBadState;
    }
    memcpy(rootFolder_, root, rootLength + 1);
    if (addSeparator) {
        rootFolder_[rootLength] = '\\';
        rootFolder_[rootLength + 1] = '\0';
    }

    if (kind == kArchiveFileHandle &&
        GetFileType(const_cast<HANDLE>(source)) != FILE_TYPE_DISK) {
        return kArchiveNotDiskFile;
    }
    DWORD code = kStreamOpened;
    ArchiveStream* stream = StreamOpen(source, length, kind, &code);
    if (stream == nullptr) {
        return code;
    }
    // The table's open hands back the stream given as the "path"; from here on the unzip layer
    // owns the stream and closes it itself when it refuses the archive.
    zlib_filefunc_def functions;
    FillStreamFileFunctions(&functions);
    archive_ = unzOpen2(reinterpret_cast<const char*>(stream), &functions);
    if (archive_ == nullptr) {
        return kArchiveCannotOpenFile;
    }
    return kArchiveOk;
}

int ArchiveReader::EntryCount() const
{
    unz_global_info info;
    if (archive_ == nullptr || unzGetGlobalInfo(archive_, &info) != UNZ_OK) {
        return 0;
    }
    return static_cast<int>(info.number_entry);
}

// Forward moves step from the current entry; a move back restarts at entry 0. A current entry that
// the unzip layer lost (an unreadable directory record) also restarts.
bool ArchiveReader::MoveToEntry(int index)
{
    unz_file_pos position;
    if (unzGetFilePos(archive_, &position) != UNZ_OK ||
        static_cast<int>(position.num_of_file) > index) {
        if (unzGoToFirstFile(archive_) != UNZ_OK) {
            return false;
        }
    }
    for (;;) {
        if (unzGetFilePos(archive_, &position) != UNZ_OK) {
            return false;
        }
        if (static_cast<int>(position.num_of_file) >= index) {
            return static_cast<int>(position.num_of_file) == index;
        }
        if (unzGoToNextFile(archive_) != UNZ_OK) {
            return false;
        }
    }
}

// Opens the current entry's data. The unzip layer checks the local header against the directory
// but also lets method 12 through (read raw); only stored and deflated data count as readable.
bool ArchiveReader::OpenEntryData()
{
    int method = -1;
    if (unzOpenCurrentFile2(archive_, &method, nullptr, 0) != UNZ_OK) {
        return false;
    }
    if (method != kStoredMethod && method != kDeflatedMethod) {
        unzCloseCurrentFile(archive_);
        return false;
    }
    return true;
}

// Opens the current entry's data for ReadEntryData, with the 64-bit size and the CRC that the
// central directory gives for it. A failure to open shows as a failed first read.
void ArchiveReader::StartEntryData()
{
    data_ = EntryData{};
    unz_file_info64 info;
    if (!OpenEntryData()) {
        return;
    }
    if (unzGetCurrentFileInfo64(archive_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        unzCloseCurrentFile(archive_);
        return;
    }
    data_.open = true;
    data_.size = info.uncompressed_size;
    data_.expectedCrc = info.crc;
    data_.crc = crc32(0L, nullptr, 0);
}

// The next piece of the open entry's data into buffer, never reaching past the declared size: the
// number of bytes, 0 once the declared size has been delivered with the directory's CRC, or -1 when
// the data failed to open or to read, ended early or came with another CRC. A request for no bytes
// reads nothing: it gives that verdict once every declared byte has come, and 0 for a caller that
// stops before. The file and memory modes both read here.
int ArchiveReader::ReadEntryData(void* buffer, DWORD length)
{
    if (!data_.open) {
        return -1;
    }
    const uint64_t rest = data_.size - data_.delivered;
    if (rest == 0) {
        return data_.crc == data_.expectedCrc ? 0 : -1;
    }
    if (length == 0) {
        return 0;
    }
    const unsigned request = static_cast<unsigned>(rest < length ? rest : length);
    const int got = unzReadCurrentFile(archive_, buffer, request);
    if (got <= 0) {
        return -1;  // 0: the data ended before the declared size
    }
    data_.crc = crc32(data_.crc, static_cast<const Bytef*>(buffer), static_cast<uInt>(got));
    data_.delivered += static_cast<uint64_t>(got);
    return got;
}

// The CRC has been compared by ReadEntryData, or the data stopped early and has none to compare, so
// the unzip layer's verdict on closing is not needed.
void ArchiveReader::CloseEntryData()
{
    if (data_.open) {
        unzCloseCurrentFile(archive_);
        data_.open = false;
    }
}

void ArchiveReader::ReleaseHeldEntry()
{
    if (heldEntry_ != -1) {
        CloseEntryData();
        heldEntry_ = -1;
    }
}

DWORD ArchiveReader::GetEntryInfo(int index, ArchiveEntry* entry)
{
    if (archive_ == nullptr || index < -1 || index >= EntryCount()) {
        return kArchiveBadArgument;
    }
    ReleaseHeldEntry();
    if (index != -1 && index == cachedIndex_) {
        *entry = cachedEntry_;
        return kArchiveOk;
    }
    if (index == -1) {
        memset(entry, 0, sizeof(*entry));
        entry->index = EntryCount();
        return kArchiveOk;
    }

    ArchiveEntry record = {};
    unz_file_info info;
    if (!MoveToEntry(index) ||
        unzGetCurrentFileInfo(archive_, &info, record.name, sizeof(record.name), nullptr, 0,
                              nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof(record.name)) {
        return kArchiveBadLocalHeader;
    }
    // Opening the data is the unzip layer's local-header check; the opened entry also gives access
    // to the local extra field. Nothing of the data is read here.
    if (!OpenEntryData()) {
        return kArchiveBadLocalHeader;
    }
    const int extraLength = unzGetLocalExtrafield(archive_, nullptr, 0);
    BYTE* extra = nullptr;
    if (extraLength > 0) {
        extra = static_cast<BYTE*>(malloc(static_cast<size_t>(extraLength)));
        if (extra == nullptr ||
            unzGetLocalExtrafield(archive_, extra, static_cast<unsigned>(extraLength)) !=
                extraLength) {
            free(extra);
            unzCloseCurrentFile(archive_);
            return kArchiveBadExtraField;
        }
    }
    unzCloseCurrentFile(archive_);  // nothing was read, so there is no CRC to compare

    unz_file_pos position;
    unzGetFilePos(archive_, &position);  // succeeds: the entry was just read
    record.index = static_cast<int32_t>(position.num_of_file);
    record.attributes = MapExternalAttributes(info.external_fa);
    record.compressedSize = static_cast<uint32_t>(info.compressed_size);
    record.uncompressedSize = static_cast<uint32_t>(info.uncompressed_size);
    // The DOS time is taken as UTC. A date the system rejects leaves {0, 0}, which SetFileTime
    // reads as "keep the file's own time".
    FILETIME dosTime = {0, 0};
    DosDateTimeToFileTime(HIWORD(info.dosDate), LOWORD(info.dosDate), &dosTime);
    record.accessTime = dosTime;
    record.creationTime = dosTime;
    record.writeTime = dosTime;
    if (extra != nullptr) {
        ApplyExtendedTimestamp(extra, static_cast<DWORD>(extraLength), &record);
        free(extra);
    }

    cachedEntry_ = record;
    cachedIndex_ = index;
    *entry = record;
    return kArchiveOk;
}

DWORD ArchiveReader::ExtractEntry(int index, void* target, DWORD length, int kind)
{
    if (kind != kArchiveFileHandle && kind != kArchiveFilePath && kind != kArchiveMemory) {
        return kArchiveBadArgument;
    }
    if (archive_ == nullptr) {
        return kArchiveBadArgument;
    }
    if (kind == kArchiveMemory) {
        return ExtractToMemory(index, target, length);
    }
    return ExtractToFile(index, target, kind);
}

DWORD ArchiveReader::ExtractToFile(int index, void* target, int kind)
{
    ReleaseHeldEntry();
    if (index < 0 || index >= EntryCount()) {
        return kArchiveBadArgument;
    }
    ArchiveEntry record;
    if (!MoveToEntry(index)) {
        return kArchiveBadLocalHeader;
    }
    const DWORD infoCode = GetEntryInfo(index, &record);
    if (infoCode != kArchiveOk) {
        return infoCode;
    }

    const char* path = kind == kArchiveFilePath && target != nullptr
                           ? static_cast<const char*>(target)
                           : "";
    if (IsFolderTarget(path) || (record.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (kind == kArchiveFilePath && !EnsureFolderUnderRoot(rootFolder_, record.name)) {
            return kArchiveCannotOpenFile;
        }
        return kArchiveOk;
    }

    HANDLE file = kind == kArchiveFilePath
                      ? CreateFileWithFolders(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              record.attributes, nullptr)
                      : static_cast<HANDLE>(target);
    if (file == INVALID_HANDLE_VALUE) {
        return kArchiveCannotOpenFile;
    }

    // A CRC mismatch means the file holds other bytes than the archive stored: a failed entry,
    // though the file stays like after any other failure, and gets none of the entry's times.
    StartEntryData();
    bool failed = false;
    BYTE buffer[kCopyBufferSize];
    for (;;) {
        const int got = ReadEntryData(buffer, kCopyBufferSize);
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        DWORD written = 0;
        if (!WriteFile(file, buffer, static_cast<DWORD>(got), &written, nullptr)) {
            failed = true;
            break;
        }
    }
    CloseEntryData();
    if (!failed && GetFileType(file) == FILE_TYPE_DISK) {
        SetFileTime(file, &record.creationTime, &record.accessTime, &record.writeTime);
    }
    if (kind == kArchiveFilePath) {
        CloseHandle(file);
    }
    return failed ? kArchiveDataFailed : kArchiveOk;
}

DWORD ArchiveReader::ExtractToMemory(int index, void* buffer, DWORD length)
{
    if (index != heldEntry_ || index == -1) {
        ReleaseHeldEntry();
        if (index < 0 || index >= EntryCount()) {
            return kArchiveBadArgument;
        }
        if (!MoveToEntry(index)) {
            return kArchiveReadFailed;
        }
        StartEntryData();
        heldEntry_ = index;
    }
    const int got = ReadEntryData(buffer, length);
    if (got > 0) {
        return kArchiveMoreData;
    }
    heldEntry_ = -1;
    CloseEntryData();
    return got < 0 ? kArchiveReadFailed : kArchiveOk;
}

DWORD ArchiveReader::Close()
{
    if (archive_ != nullptr) {
        ReleaseHeldEntry();
        unzClose(archive_);  // closes the stream and with it the file handle
        archive_ = nullptr;
    }
    heldEntry_ = -1;
    return kArchiveOk;
}

ArchiveHandle* ArchiveOpen(const void* source, DWORD length, int kind, const char* root)
{
    ArchiveReader* reader = new (std::nothrow) ArchiveReader;
    if (reader == nullptr) {
        return nullptr;
    }
    if (reader->Open(source, length, kind, root) != kArchiveOk) {
        delete reader;
        return nullptr;
    }
    ArchiveHandle* handle = new (std::nothrow) ArchiveHandle{kArchiveReaderHandle, reader};
    if (handle == nullptr) {
        delete reader;  // closes the archive
    }
    return handle;
}

namespace {

DWORD CheckHandle(const ArchiveHandle* handle)
{
    if (handle == nullptr) {
        return kArchiveBadArgument;
    }
    if (handle->kind != kArchiveReaderHandle) {
        return kArchiveWrongHandleKind;
    }
    return kArchiveOk;
}

}  // namespace

DWORD ArchiveEntryAt(ArchiveHandle* handle, int index, ArchiveEntry* entry)
{
    const DWORD handleCode = CheckHandle(handle);
    if (handleCode != kArchiveOk) {
        return handleCode;
    }
    ArchiveEntry record;
    const DWORD code = handle->reader->GetEntryInfo(index, &record);
    if (code == kArchiveOk) {
        *entry = record;
    }
    return code;
}

DWORD ArchiveExtractEntry(ArchiveHandle* handle, int index, void* target, DWORD length, int kind)
{
    const DWORD handleCode = CheckHandle(handle);
    if (handleCode != kArchiveOk) {
        return handleCode;
    }
    return handle->reader->ExtractEntry(index, target, length, kind);
}

DWORD ArchiveClose(ArchiveHandle* handle)
{
    const DWORD handleCode = CheckHandle(handle);
    if (handleCode != kArchiveOk) {
        return handleCode;
    }
    handle->reader->Close();
    delete handle->reader;
    delete handle;
    return kArchiveOk;
}
