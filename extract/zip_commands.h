// The ZIP library's two commands (0 GetCurrentNameCommand, 1 ExtractZipCommand) and the progress
// event that links an extraction to its unit: event 1, one argument, the percent of entries done.
#pragma once

#include <cstdint>

#include "dbcs_text.h"
#include "sdk/support_library.h"

class ExtractionJob;

// The path carried by the latest progress report of any extraction, for the current-name command.
extern DbcsText LastEntryPath;

constexpr int32_t kProgressEventNumber = 1;

// Arguments: the unit, the archive path (text), the target folder (text). Result in the value low
// word, sign-extended: 1 finished, 0 failed, -1 refused.
void ExtractZipCommand(ArgumentRecord* result, int32_t argumentCount, ArgumentRecord* arguments);

// Result in the value low word: a copy of LastEntryPath in a runtime block the caller frees, or
// null when it is empty. Arguments are not read.
void GetCurrentNameCommand(ArgumentRecord* result, int32_t argumentCount, ArgumentRecord* arguments);

// The job's progress callback: keeps the reported path in LastEntryPath and raises the event on the
// job's unit while the unit's window exists; a handler result of 0 asks the job to stop.
void OnExtractProgress(int32_t currentIndex, int32_t total, const char* name, ExtractionJob* job);

// currentIndex ÷ total × 100, each step rounded in the 80-bit extended format, truncated toward
// zero; 0 when total is 0. Both are taken as unsigned.
int32_t ProgressPercent(int32_t currentIndex, int32_t total);

// A copy of text in a block of the runtime's heap (request 2024); null for a null or empty text.
char* CopyToRuntimeText(const char* text);
