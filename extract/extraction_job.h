// One extraction run: unpacks a ZIP archive file into a folder entry by entry, reporting after each
// entry through a progress callback that can ask the run to stop.
#pragma once

#include <windows.h>

#include <cstdint>

#include "archive_reader.h"
#include "dbcs_text.h"

class ExtractionJob;
class ZipUnitWindow;

// (current index, total, current name or null while it is empty, the job). May call SetCancel(1).
typedef void (*ProgressCallback)(int32_t currentIndex, int32_t total, const char* currentName, ExtractionJob* job);

class ExtractionJob {
public:
    ExtractionJob();
    ~ExtractionJob() = default;

    ExtractionJob(const ExtractionJob&) = delete;
    ExtractionJob& operator=(const ExtractionJob&) = delete;

    // Cancel flag, total and current index 0, no callback; unit and current name stay.
    void Reset();
    // Arms the job for a run: Reset, then the callback.
    void SetProgressCallback(ProgressCallback callback);
    void SetCancel(int32_t value) { cancel_ = value; }
    // Calls the callback, when one is set, with the current index, total and name.
    void FireProgress();

    // The unit whose events report this job's progress, and its system window. The window is kept
    // apart because a handler may destroy the unit during the run, which deletes the object: the
    // object is touched only while the window still exists.
    void SetUnit(ZipUnitWindow* unit, HWND window);
    ZipUnitWindow* UnitObject() const { return unitObject_; }
    HWND UnitWindow() const { return unitWindow_; }

    // The number of entries readable in a row from the first; 0 for a null handle, -1 when reading
    // raised an exception.
    int32_t CountEntries(ArchiveHandle* handle);
    // 1 when the file begins like a ZIP archive (local header signature, bytes 24..27 at least 1).
    static int32_t IsZipFile(const char* path);

    // 1 finished or stopped by the callback, 0 failed, -1 refused (null paths, empty folder text,
    // no such archive).
    int32_t ExtractAll(const char* archivePath, const char* targetFolder);

private:
    // Closing report, reset and close, shared by every end of a run but the stop on request.
    int32_t Finish(ArchiveHandle* handle, int32_t result);
    // 1 when every entry of the walk was handled, 0 when the walk failed.
    int32_t ExtractEntries(ArchiveHandle* handle, const char* targetFolder);

    ZipUnitWindow* unitObject_ = nullptr;  // not owned
    HWND unitWindow_ = nullptr;
    int32_t cancel_ = 0;
    ProgressCallback callback_ = nullptr;
    DbcsText currentName_;
    int32_t total_ = 0;
    int32_t currentIndex_ = 0;
};

// Appends "\" unless the last character already is one (a double-byte character never is). 1.
int AppendBackslash(DbcsText& text);
// Every byte "/" up to the terminator becomes "\". 1.
int SlashesToBackslashes(char* buffer);
// Creates path and its missing parents: stepwise, one "\"-ended prefix after another, passing over
// prefixes that exist; otherwise in one MakeDirectoryTree call. 1 on success, 0 on failure.
int CreateFolderPath(const char* path, int32_t stepwise);
