#include "extraction_job.h"

#include <cstdio>
#include <cstring>

#include "folder_paths.h"

namespace {

// Results of the walk besides 1 and 0: the callback asked for a stop.
constexpr int32_t kWalkStopped = 2;

// File attribute bit of a folder entry.
constexpr uint32_t kFolderAttribute = FILE_ATTRIBUTE_DIRECTORY;

// Local file header signature, bytes 50 4B 03 04.
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr size_t kZipTestBytes = 32;

uint32_t LittleEndian32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// True when path, resolved as the file system resolves it, is folder itself or lies below it.
// folder is already resolved and ends in "\".
bool LiesInsideFolder(const char* resolvedFolder, const char* path)
{
    char resolved[MAX_PATH];
    DWORD length = GetFullPathNameA(path, sizeof resolved, resolved, nullptr);
    if (length == 0 || length >= sizeof resolved)
        return false;
    size_t folderLength = std::strlen(resolvedFolder);
    if (std::strncmp(resolved, resolvedFolder, folderLength) == 0)
        return true;
    // The folder itself, named without its trailing "\".
    return length + 1 == folderLength && std::strncmp(resolved, resolvedFolder, length) == 0;
}

}  // namespace

ExtractionJob::ExtractionJob()
{
    Reset();
}

void ExtractionJob::Reset()
{
    cancel_ = 0;
    total_ = 0;
    currentIndex_ = 0;
    callback_ = nullptr;
}

void ExtractionJob::SetProgressCallback(ProgressCallback callback)
{
    Reset();
    callback_ = callback;
}

void ExtractionJob::FireProgress()
{
    if (callback_)
        callback_(currentIndex_, total_, currentName_.GetText(), this);
}

void ExtractionJob::SetUnit(ZipUnitWindow* unit, HWND window)
{
    unitObject_ = unit;
    unitWindow_ = window;
}

int32_t ExtractionJob::CountEntries(ArchiveHandle* handle)
{
    if (!handle)
        return 0;
    try {
        ArchiveEntry scratch;
        int32_t index = 0;
        while (ArchiveEntryAt(handle, index, &scratch) == kArchiveOk)
            ++index;
        return index;
    } catch (...) {
        return -1;
    }
}

int32_t ExtractionJob::IsZipFile(const char* path)
{
    ByteBuffer nameBuffer;
    FILE* file = std::fopen(ToExternalName(path, nameBuffer), "rb");
    if (!file)
        return 0;
    unsigned char head[kZipTestBytes];
    bool complete = std::fread(head, kZipTestBytes, 1, file) == 1;
    std::fclose(file);
    if (!complete)
        return 0;
    // Bytes 24..27 are the upper half of the uncompressed size and the name length: one signed test.
    int32_t sizeAndNameLength = static_cast<int32_t>(LittleEndian32(head + 24));
    return LittleEndian32(head) == kLocalHeaderSignature && sizeAndNameLength >= 1 ? 1 : 0;
}

int32_t ExtractionJob::ExtractAll(const char* archivePath, const char* targetFolder)
{
    ArchiveHandle* handle = nullptr;
    int32_t result = 0;
    try {
        if (!archivePath || !targetFolder || IsEmptyText(targetFolder) || CheckPathAccess(archivePath, 0) != 0)
            return Finish(nullptr, -1);
        // A folder that cannot take even the "\" after it can hold no entry within the path limit.
        if (lstrlenA(targetFolder) >= MAX_PATH - 1)
            return Finish(nullptr, 0);
        if (CheckPathAccess(targetFolder, 0) != 0 && !CreateFolderPath(targetFolder, 1))
            return Finish(nullptr, 0);
        if (!IsZipFile(archivePath))
            return Finish(nullptr, 0);
        handle = ArchiveOpen(archivePath, 0, kArchiveFilePath, targetFolder);
        if (!handle)
            return Finish(nullptr, 0);
        if (callback_) {
            int32_t count = CountEntries(handle);
            if (count == -1)
                return Finish(handle, 0);
            total_ = count;
        }
        result = ExtractEntries(handle, targetFolder);
    } catch (...) {
        result = 0;
    }
    if (result == kWalkStopped) {
        ArchiveClose(handle);
        return 1;
    }
    return Finish(handle, result);
}

int32_t ExtractionJob::Finish(ArchiveHandle* handle, int32_t result)
{
    currentIndex_ = total_;
    try {
        FireProgress();
    } catch (...) {
        // The run has ended either way; nothing may escape to the command's caller.
    }
    Reset();
    if (handle)
        ArchiveClose(handle);
    return result;
}

int32_t ExtractionJob::ExtractEntries(ArchiveHandle* handle, const char* targetFolder)
{
    DbcsText folder;
    if (!folder.Assign(targetFolder))
        return 0;
    AppendBackslash(folder);
    char resolvedFolder[MAX_PATH];
    DWORD resolvedLength = GetFullPathNameA(folder.GetText(), sizeof resolvedFolder, resolvedFolder, nullptr);
    if (resolvedLength == 0 || resolvedLength >= sizeof resolvedFolder)
        return 0;

    for (int32_t index = 0;; ++index) {
        ArchiveEntry entry;
        if (ArchiveEntryAt(handle, index, &entry) != kArchiveOk) {
            // An entry the reader cannot describe ends the walk; the run is complete only when the
            // archive's end record lists no more entries than were handled, and lists one at least:
            // the file begins with a local header, and the unzip layer reads the fields of a
            // truncated end record as zeros.
            ArchiveEntry count;
            return index > 0 && ArchiveEntryAt(handle, -1, &count) == kArchiveOk && count.index <= index ? 1 : 0;
        }

        entry.name[kArchiveNameSize - 1] = '\0';
        SlashesToBackslashes(entry.name);
        if (!IsNameBelowFolder(entry.name))
            return 0;
        DbcsText target;
        if (!target.CopyFrom(folder))
            return 0;
        target.Append(entry.name);  // an empty name appends nothing
        if (target.GetByteSize() > MAX_PATH || !LiesInsideFolder(resolvedFolder, target.GetText()))
            return 0;

        if (entry.attributes & kFolderAttribute) {
            if (CheckPathAccess(target.GetText(), 0) != 0 && !CreateFolderPath(target.GetText(), 1))
                return 0;
        } else {
            if (ArchiveExtractEntry(handle, index, target.GetData(), 0, kArchiveFilePath) != kArchiveOk)
                return 0;
            // Clears the read-only, hidden, system and archive bits the file was created with. A name
            // ending in "/" made a folder, not a file: that folder keeps its marks, the target folder
            // itself among them when the name is "./".
            if (!IsFolderTarget(target.GetText())) {
                ByteBuffer nameBuffer;
                SetFileAttributesA(ToExternalName(target.GetText(), nameBuffer), FILE_ATTRIBUTE_NORMAL);
            }
        }

        currentIndex_ = index;
        currentName_.CopyFrom(target);
        FireProgress();
        if (cancel_)
            return kWalkStopped;
    }
}

int AppendBackslash(DbcsText& text)
{
    DbcsText last;
    text.Right(last, 1);
    if (!last.Equals("\\", 1))
        text.Append("\\");
    return 1;
}

int SlashesToBackslashes(char* buffer)
{
    for (char* p = buffer; *p; ++p) {
        if (*p == '/')
            *p = '\\';
    }
    return 1;
}

int CreateFolderPath(const char* path, int32_t stepwise)
{
    if (!stepwise)
        return MakeDirectoryTree(path);
    DbcsText work;
    work.Assign(path);
    AppendBackslash(work);
    for (int position = 1; position <= work.GetCharacterCount(); ++position) {
        if (!work.MidEquals("\\", position, 1, 1))
            continue;
        DbcsText prefix;
        work.Mid(prefix, 1, static_cast<unsigned int>(position));
        if (CheckPathAccess(prefix.GetText(), 0) != 0 && !MakeDirectoryTree(prefix.GetText()))
            return 0;
    }
    return 1;
}
