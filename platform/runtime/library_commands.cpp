// Calling a support library's command, and the argument records commands take.
#include "runtime/runtime.h"
#include "runtime/runtime_state.h"

// Library 1 is program.libraries[0]; a position of 0 or above libraryCount yields no record and so
// ends in the fatal error below. The checks guard the indexing: a missing routine table, a command
// outside 0..commandCount-1, or an empty slot each stop the program before any call.
void CallLibraryCommand(int32_t library, int32_t command, ArgumentRecord* result, int32_t argumentCount,
                        ArgumentRecord* arguments)
{
    const ProgramDefinition& program = Program();
    const LibraryInfoRecord* record =
        library >= 1 && library <= program.libraryCount ? program.libraries[library - 1] : nullptr;
    if (!record || !record->commandRoutines || command < 0 || command >= record->commandCount ||
        !record->commandRoutines[command])
        FatalRuntimeError("调用的支持库命令不存在");
    record->commandRoutines[command](result, argumentCount, arguments);
}

ArgumentRecord UnitArgument(UnitRef unit, uint32_t typeCode)
{
    ArgumentRecord record = {};
    // Cast through uint32_t so that a negative window id is zero-extended, not sign-extended, if
    // RuntimeWord is wider.
    record.valueLow = static_cast<RuntimeWord>(static_cast<uint32_t>(unit.windowId));
    record.valueHigh = static_cast<uint32_t>(unit.unitId);
    record.typeCode = typeCode;
    return record;
}

ArgumentRecord TextArgument(const char* text)
{
    ArgumentRecord record = {};
    // Only the text's address is stored, so the text must outlive the command call.
    record.valueLow = reinterpret_cast<RuntimeWord>(text);
    record.typeCode = kTypeText;
    return record;
}
