// ArchiveStream, and minizip's custom file-function table over it.
#include "archive_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "folder_paths.h"

namespace {

void SetCode(DWORD* error, DWORD code)
{
    if (error) {
        *error = code;
    }
}

DWORD CurrentFilePosition(HANDLE handle)
{
    return SetFilePointer(handle, 0, nullptr, FILE_CURRENT);
}

// A stream with read-ahead moves its own position as SetFilePointer would move the handle's:
// a position before the start of the file is refused and the position stays.
void MoveReadAheadPosition(ArchiveStream* stream, LONGLONG position)
{
    if (position >= 0) {
        stream->filePosition = position;
    }
}

// Reads from the given file position; the handle is moved there first unless a read just ended
// there (the blocks of an entry's data follow one another).
bool ReadFileAt(ArchiveStream* stream, LONGLONG position, void* destination, DWORD count, DWORD* bytesRead)
{
    *bytesRead = 0;
    if (stream->handlePosition != position) {
        LARGE_INTEGER distance;
        distance.QuadPart = position;
        // Positions are never negative, and a disk file takes any other: this cannot fail.
        SetFilePointerEx(stream->handle, distance, nullptr, FILE_BEGIN);
    }
    if (!ReadFile(stream->handle, destination, count, bytesRead, nullptr)) {
        stream->handlePosition = -1;
        return false;
    }
    stream->handlePosition = position + *bytesRead;
    return true;
}

// The bytes of a read that a read-ahead block holds are copied from it; the rest comes from the
// file: a rest smaller than a block refills the block used less recently from the rest's first
// byte, a larger rest is read straight into the destination. Gives the bytes delivered. A ReadFile
// that fails sets the error flag, delivers nothing and leaves the position, as the failed ReadFile
// of an unbuffered read.
DWORD ReadThroughReadAhead(ArchiveStream* stream, BYTE* destination, DWORD byteCount)
{
    DWORD delivered = 0;
    for (int index = 0; index < 2; ++index) {
        const ReadAheadBlock& block = stream->ahead[index];
        const LONGLONG intoBlock = stream->filePosition - block.start;
        if (intoBlock >= 0 && intoBlock < block.length) {
            const DWORD offset = static_cast<DWORD>(intoBlock);
            delivered = std::min(byteCount, block.length - offset);
            memcpy(destination, block.bytes + offset, delivered);
            stream->aheadUsedLast = index;
            break;
        }
    }
    if (delivered < byteCount) {
        const LONGLONG restPosition = stream->filePosition + delivered;
        const DWORD rest = byteCount - delivered;
        DWORD bytesRead = 0;
        bool read = false;
        if (rest >= kStreamReadAheadSize) {
            read = ReadFileAt(stream, restPosition, destination + delivered, rest, &bytesRead);
        } else {
            const int refill = 1 - stream->aheadUsedLast;
            ReadAheadBlock& block = stream->ahead[refill];
            block.length = 0;
            read = ReadFileAt(stream, restPosition, block.bytes, kStreamReadAheadSize, &bytesRead);
            if (read) {
                block.start = restPosition;
                block.length = bytesRead;
                stream->aheadUsedLast = refill;
                bytesRead = std::min(rest, bytesRead);
                memcpy(destination + delivered, block.bytes, bytesRead);
            }
        }
        if (!read) {
            stream->failed = true;
            return 0;
        }
        delivered += bytesRead;
    }
    stream->filePosition += delivered;
    return delivered;
}

}  // namespace

ArchiveStream* StreamOpen(const void* source, DWORD length, int kind, DWORD* error)
{
    if (kind != kStreamFromHandle && kind != kStreamFromFileName && kind != kStreamFromMemory) {
        SetCode(error, kStreamBadKind);
        return nullptr;
    }
    SetCode(error, kStreamOpened);

    HANDLE handle = nullptr;
    bool canSeek = true;
    if (kind == kStreamFromHandle) {
        const HANDLE process = GetCurrentProcess();
        if (!DuplicateHandle(process, const_cast<HANDLE>(source), process, &handle, 0, FALSE,
                             DUPLICATE_SAME_ACCESS)) {
            SetCode(error, kStreamDuplicateFailed);
            return nullptr;
        }
        canSeek = GetFileType(handle) == FILE_TYPE_DISK;
    } else if (kind == kStreamFromFileName) {
        handle = CreateFileWithFolders(static_cast<const char*>(source), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            SetCode(error, kStreamFileNotOpened);
            return nullptr;
        }
        canSeek = GetFileType(handle) == FILE_TYPE_DISK;
    }

    ArchiveStream* stream = new (std::nothrow) ArchiveStream{};
    if (!stream) {
        if (kind != kStreamFromMemory) {
            CloseHandle(handle);  // the stream's own handle: the caller's stays open
        }
        SetCode(error, kStreamNoMemory);
        return nullptr;
    }

    if (kind == kStreamFromMemory) {
        stream->isHandle = false;
        stream->canSeek = true;
        stream->memory = static_cast<const BYTE*>(source);
        stream->memoryLength = length;
        stream->position = 0;
        stream->startOffset = 0;
    } else {
        stream->isHandle = true;
        stream->canSeek = canSeek;
        stream->handle = handle;
        stream->failed = false;
        stream->startOffset = canSeek ? CurrentFilePosition(handle) : 0;
        stream->readAhead = kind == kStreamFromFileName && canSeek;
        stream->filePosition = stream->startOffset;
        stream->handlePosition = stream->startOffset;
        stream->ahead[0].length = 0;
        stream->ahead[1].length = 0;
        stream->aheadUsedLast = 0;
    }
    SetCode(error, kStreamOpened);
    return stream;
}

int StreamClose(ArchiveStream* stream)
{
    if (!stream) {
        return -1;
    }
    if (stream->isHandle) {
        CloseHandle(stream->handle);  // nothing useful to do when closing fails
    }
    delete stream;
    return 0;
}

int StreamFailed(ArchiveStream* stream)
{
    return (stream && stream->isHandle && stream->failed) ? 1 : 0;
}

DWORD StreamTell(ArchiveStream* stream)
{
    if (!stream) {
        return 0;
    }
    if (!stream->isHandle) {
        return stream->position;
    }
    if (!stream->canSeek) {
        return 0;
    }
    if (stream->readAhead) {
        return static_cast<DWORD>(stream->filePosition) - stream->startOffset;
    }
    return CurrentFilePosition(stream->handle) - stream->startOffset;
}

long StreamSeek(ArchiveStream* stream, LONG offset, int origin)
{
    if (!stream) {
        return kStreamCannotSeek;
    }
    if (!stream->isHandle) {
        switch (origin) {
        case 0: stream->position = static_cast<DWORD>(offset); break;
        case 1: stream->position += static_cast<DWORD>(offset); break;
        case 2: stream->position = stream->memoryLength + static_cast<DWORD>(offset); break;
        default: break;  // memory seeks always succeed; an unknown origin leaves the position
        }
        return kStreamSeekDone;
    }
    if (!stream->canSeek) {
        return kStreamCannotSeek;
    }
    // Positions are 32-bit with no high part; SetFilePointer's outcome is not used.
    if (stream->readAhead) {
        switch (origin) {
        case 0:
            MoveReadAheadPosition(stream, static_cast<LONG>(stream->startOffset + static_cast<DWORD>(offset)));
            return kStreamSeekDone;
        case 1:
            MoveReadAheadPosition(stream, stream->filePosition + offset);
            return kStreamSeekDone;
        case 2: {
            LARGE_INTEGER distance;
            distance.QuadPart = offset;
            LARGE_INTEGER position;
            if (SetFilePointerEx(stream->handle, distance, &position, FILE_END)) {
                stream->filePosition = position.QuadPart;
                stream->handlePosition = position.QuadPart;
            }
            return kStreamSeekDone;
        }
        default:
            return kStreamSeekBadOrigin;
        }
    }
    switch (origin) {
    case 0:
        SetFilePointer(stream->handle, static_cast<LONG>(stream->startOffset + static_cast<DWORD>(offset)),
                       nullptr, FILE_BEGIN);
        return kStreamSeekDone;
    case 1:
        SetFilePointer(stream->handle, offset, nullptr, FILE_CURRENT);
        return kStreamSeekDone;
    case 2:
        SetFilePointer(stream->handle, offset, nullptr, FILE_END);
        return kStreamSeekDone;
    default:
        return kStreamSeekBadOrigin;
    }
}

DWORD StreamRead(void* buffer, DWORD itemSize, DWORD itemCount, ArchiveStream* stream)
{
    if (!stream || itemSize == 0) {
        return 0;
    }
    // The byte count is computed wide: a product past 32 bits is cut to what one ReadFile can take,
    // never wrapped to a small number.
    const uint64_t wanted = static_cast<uint64_t>(itemSize) * itemCount;
    DWORD byteCount = wanted > MAXDWORD ? MAXDWORD : static_cast<DWORD>(wanted);

    if (stream->readAhead) {
        return ReadThroughReadAhead(stream, static_cast<BYTE*>(buffer), byteCount) / itemSize;
    }
    if (stream->isHandle) {
        DWORD bytesRead = 0;
        if (!ReadFile(stream->handle, buffer, byteCount, &bytesRead, nullptr)) {
            stream->failed = true;
        }
        return bytesRead / itemSize;
    }

    // A position outside the block (after a seek past either end) reads nothing.
    if (stream->position >= stream->memoryLength) {
        return 0;
    }
    const DWORD available = stream->memoryLength - stream->position;
    if (byteCount > available) {
        byteCount = available;
    }
    memcpy(buffer, stream->memory + stream->position, byteCount);
    stream->position += byteCount;
    return byteCount / itemSize;
}

namespace {

voidpf ZCALLBACK TableOpen(voidpf /*opaque*/, const char* filename, int /*mode*/)
{
    // The "file name" is the stream already made by StreamOpen.
    return const_cast<char*>(filename);
}

uLong ZCALLBACK TableRead(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size)
{
    return StreamRead(buffer, 1, size, static_cast<ArchiveStream*>(stream));
}

uLong ZCALLBACK TableWrite(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/, uLong /*size*/)
{
    return 0;  // the unzip layer never writes
}

long ZCALLBACK TableTell(voidpf /*opaque*/, voidpf stream)
{
    return static_cast<long>(StreamTell(static_cast<ArchiveStream*>(stream)));
}

long ZCALLBACK TableSeek(voidpf /*opaque*/, voidpf stream, uLong offset, int origin)
{
    static_assert(ZLIB_FILEFUNC_SEEK_SET == 0 && ZLIB_FILEFUNC_SEEK_CUR == 1 && ZLIB_FILEFUNC_SEEK_END == 2,
                  "minizip's origins are passed through as the stream's origins");
    return StreamSeek(static_cast<ArchiveStream*>(stream), static_cast<LONG>(offset), origin);
}

int ZCALLBACK TableClose(voidpf /*opaque*/, voidpf stream)
{
    return StreamClose(static_cast<ArchiveStream*>(stream));
}

int ZCALLBACK TableTestError(voidpf /*opaque*/, voidpf stream)
{
    return StreamFailed(static_cast<ArchiveStream*>(stream));
}

}  // namespace

void FillStreamFileFunctions(zlib_filefunc_def* table)
{
    table->zopen_file = TableOpen;
    table->zread_file = TableRead;
    table->zwrite_file = TableWrite;
    table->ztell_file = TableTell;
    table->zseek_file = TableSeek;
    table->zclose_file = TableClose;
    table->zerror_file = TableTestError;
    table->opaque = nullptr;
}
