// The test program's global operator new and delete, with a quarantine: while a QuarantineScope is
// alive, every freed block is filled with a poison byte and kept instead of being released, so a
// write through a pointer to a deleted object changes poisoned bytes and shows when it is checked.
#pragma once

#include <cstddef>

class QuarantineScope {
public:
    QuarantineScope();
    // Releases every kept block.
    ~QuarantineScope();
    QuarantineScope(const QuarantineScope&) = delete;
    QuarantineScope& operator=(const QuarantineScope&) = delete;

    // Whether `block` (as operator new returned it) was freed inside this scope.
    bool Holds(const void* block) const;
    // Kept blocks of which some byte is no longer the poison.
    size_t WrittenAfterFree() const;
};
