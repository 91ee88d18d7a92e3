// A witness at the system boundary: while an ImportHook lives, every call that this program's own
// code makes to one imported system function goes to a replacement instead, so a test sees the
// exact arguments of that call (the wizard, the runtime and the kit are linked into the test program
// and call the system through its one import table). Calls made inside system libraries are not
// seen.
#pragma once

#include <windows.h>

class ImportHook {
public:
    // `library` as the import table names it, e.g. "KERNEL32.dll" (case ignored).
    ImportHook(const char* library, const char* function, void* replacement);
    ~ImportHook();
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    // False when the program imports no such function.
    bool Installed() const { return slot_ != nullptr; }

    // The function that the import table held before.
    template <typename Function>
    Function Original() const
    {
        return reinterpret_cast<Function>(original_);
    }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};
