// Blocks of the process heap in which the runtime and its libraries hand texts and byte sets to the
// program. The runtime remembers the blocks it handed out, so that releasing a built-in literal (or
// any address it did not hand out) does nothing.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "runtime/runtime.h"

namespace {

std::unordered_set<const void*>& LiveBlocks()
{
    static std::unordered_set<const void*> blocks;
    return blocks;
}

}  // namespace

void* AllocateBlock(size_t bytes)
{
    void* block = HeapAlloc(GetProcessHeap(), 0, bytes);
    if (!block) {
        char message[64];
        std::snprintf(message, sizeof message, "分配 %d 字节内存失败!", static_cast<int>(bytes));
        FatalRuntimeError(message);
    }
    LiveBlocks().insert(block);
    return block;
}

void FreeBlock(const void* block)
{
    if (block && LiveBlocks().erase(block))
        HeapFree(GetProcessHeap(), 0, const_cast<void*>(block));
}

char* CopyTextBlock(const char* text)
{
    if (!text)
        text = "";
    size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(AllocateBlock(size));
    std::memcpy(copy, text, size);
    return copy;
}
