// The byte source under minizip's unzip layer: a duplicated file handle (kind 1), a file
// opened by name (kind 2) or a memory block owned by the caller (kind 3).
#pragma once

#include <windows.h>

#include <ioapi.h>

enum ArchiveStreamKind : int {
    kStreamFromHandle = 1,
    kStreamFromFileName = 2,
    kStreamFromMemory = 3,
};

// Codes of StreamOpen.
constexpr DWORD kStreamOpened = 0;
constexpr DWORD kStreamDuplicateFailed = 0x100;   // kind 1: DuplicateHandle failed
constexpr DWORD kStreamFileNotOpened = 0x200;     // kind 2: CreateFileWithFolders failed
constexpr DWORD kStreamBadKind = 0x10000;         // kind not 1, 2 or 3
// The stream record could not be allocated: a code of its own, apart from every code of the stream
// and the archive reader. Nothing stays open after it.
constexpr DWORD kStreamNoMemory = 0x20000;

// Codes of StreamSeek.
constexpr long kStreamSeekDone = 0;
constexpr long kStreamSeekBadOrigin = 19;   // handle that can seek, origin not 0, 1 or 2
constexpr long kStreamCannotSeek = 29;      // handle that is not a disk file

// Size of each read-ahead block of a disk file opened by name. The unzip layer reads header fields
// one byte at a time; with the read-ahead a record and its neighbours cost one ReadFile. Reads of
// this size or more (entry data) go straight to the file.
constexpr DWORD kStreamReadAheadSize = 4096;

struct ReadAheadBlock {
    LONGLONG start;   // file position of bytes[0]
    DWORD length;     // bytes that hold the file's bytes; 0: none
    BYTE bytes[kStreamReadAheadSize];
};

struct ArchiveStream {
    bool isHandle;        // kinds 1 and 2
    bool canSeek;         // handle: FILE_TYPE_DISK at open; memory: true
    HANDLE handle;        // owned by the stream
    bool failed;          // a ReadFile of the stream failed; never cleared
    DWORD startOffset;    // handle that can seek: its position at open; else 0
    const BYTE* memory;   // kind 3: the caller's block (not owned)
    DWORD memoryLength;   // kind 3: its length
    DWORD position;       // kind 3: next byte to read; may lie outside the block after a seek

    // Read-ahead, for a disk file opened by name only: nothing else holds that handle, and the
    // file, opened with read sharing alone, cannot change while the stream is open, so bytes read
    // ahead stay valid. A duplicated handle (kind 1) shares its file position with the caller's
    // handle, who may read or move it between two calls of the stream; it stays unbuffered, as
    // does every handle that cannot seek (a read ahead on a pipe or console would take bytes
    // nobody asked for, or wait for them).
    bool readAhead;
    // With read-ahead the stream keeps its position itself: the handle's own file position is
    // only where the last ReadFile left it.
    LONGLONG filePosition;   // where the next read starts
    LONGLONG handlePosition; // where the handle's file pointer stands; -1 when not known
    // Two blocks, because the unzip layer goes back and forth between the central directory and
    // the local headers: each keeps its place, and a block runs out only every few dozen
    // records. A read that neither holds refills the block used less recently.
    ReadAheadBlock ahead[2];
    int aheadUsedLast;       // the block that delivered bytes last
};

// source: a HANDLE (kind 1), a file name (kind 2) or a block's address (kind 3); length: the block's
// length (kind 3 only). *error (when error is not null) receives 0 or one of the codes above.
ArchiveStream* StreamOpen(const void* source, DWORD length, int kind, DWORD* error);
// 0; -1 for a null stream. Closes the stream's own handle and frees the record.
int StreamClose(ArchiveStream* stream);
// 1 when a handle stream's ReadFile has failed, else 0.
int StreamFailed(ArchiveStream* stream);
// Position relative to the start offset (handle), 0 (handle that cannot seek), the position (memory).
DWORD StreamTell(ArchiveStream* stream);
// origin 0 from the start (plus the start offset), 1 from the current position, 2 from the end.
long StreamSeek(ArchiveStream* stream, LONG offset, int origin);
// Whole items read; a last incomplete item is consumed but not counted.
DWORD StreamRead(void* buffer, DWORD itemSize, DWORD itemCount, ArchiveStream* stream);

// The custom file-function table of minizip's unzOpen2 over an ArchiveStream: pass the stream made
// by StreamOpen as unzOpen2's "path"; the table's open returns it, and from then on the unzip layer
// owns it (it closes it when the open fails and at unzClose). Read is StreamRead with item size 1;
// tell, seek (ZLIB_FILEFUNC_SEEK_SET/CUR/END = 0/1/2), close and testerror are StreamTell,
// StreamSeek, StreamClose and StreamFailed. The unzip layer never writes: write gives 0.
void FillStreamFileFunctions(zlib_filefunc_def* table);
