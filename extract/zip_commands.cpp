#include "zip_commands.h"

#include <cstring>

#include "extraction_job.h"
#include "folder_paths.h"
#include "zip_library.h"
#include "zip_unit.h"

DbcsText LastEntryPath;

void ExtractZipCommand(ArgumentRecord* result, int32_t argumentCount, ArgumentRecord* arguments)
{
    ExtractionJob job;
    // Asked before any check: a unit that is not loaded is the runtime's fatal error.
    ZipUnitWindow* unit = GetUnitObject(arguments[0]);
    job.SetUnit(unit, unit ? unit->GetSafeHwnd() : nullptr);
    ByteBuffer folderBuffer;
    ByteBuffer pathBuffer;

    const char* archivePath = reinterpret_cast<const char*>(arguments[1].valueLow);
    const char* targetFolder = reinterpret_cast<const char*>(arguments[2].valueLow);
    int32_t extractResult = -1;
    if (archivePath && targetFolder) {
        job.SetProgressCallback(OnExtractProgress);
        const char* folder = ToInternalName(targetFolder, folderBuffer);
        const char* path = ToInternalName(archivePath, pathBuffer);
        extractResult = job.ExtractAll(path, folder);
    }
    result->valueLow = static_cast<RuntimeWord>(static_cast<intptr_t>(extractResult));
}

void GetCurrentNameCommand(ArgumentRecord* result, int32_t argumentCount, ArgumentRecord* arguments)
{
    result->valueLow = reinterpret_cast<RuntimeWord>(CopyToRuntimeText(LastEntryPath.GetData()));
}

int32_t ProgressPercent(int32_t currentIndex, int32_t total)
{
    if (total == 0)
        return 0;
    // Each step rounds to the 64-bit significand: with a total of 100 the index 53 gives 52 and the
    // index 29 gives 29, where double arithmetic would give 53 and 28.
    long double quotient =
        static_cast<long double>(static_cast<uint32_t>(currentIndex)) / static_cast<uint32_t>(total);
    long double percent = quotient * 100.0L;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(percent)));
}

void OnExtractProgress(int32_t currentIndex, int32_t total, const char* name, ExtractionJob* job)
{
    ZipUnitWindow* unit = job->UnitObject();
    if (!unit)
        return;

    ByteBuffer nameBuffer;
    LastEntryPath.Assign(ToExternalName(name, nameBuffer));

    // The object is alive exactly while its window is: its end deletes it.
    HWND window = job->UnitWindow();
    if (!IsWindow(window))
        return;
    EventRecord record = {};
    record.windowId = unit->windowId;
    record.unitId = unit->unitId;
    record.eventNumber = kProgressEventNumber;
    record.argumentCount = 1;
    record.arguments[0] = static_cast<RuntimeWord>(ProgressPercent(currentIndex, total));
    RuntimeWord answer = CallRuntime(kRequestRaiseEvent, reinterpret_cast<RuntimeWord>(&record), 0);
    if (answer != 0 && record.hasResult == 1 && static_cast<int32_t>(record.result) == 0 && IsWindow(window))
        job->SetCancel(1);
}

char* CopyToRuntimeText(const char* text)
{
    if (!text || text[0] == '\0')
        return nullptr;
    size_t length = std::strlen(text);
    char* block = reinterpret_cast<char*>(CallRuntime(kRequestAllocate, static_cast<RuntimeWord>(length + 1), 0));
    if (!block)
        return nullptr;  // no runtime has handed over its routine
    std::memcpy(block, text, length + 1);
    return block;
}
