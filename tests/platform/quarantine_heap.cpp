/*
 * Replaces the global operator new and delete with malloc-backed blocks, each behind a header that
 * records the requested size. While g_keeping is set, delete poisons a block and pushes it onto
 * the g_kept list instead of freeing it. The scope's destructor frees that list. Holds and
 * WrittenAfterFree search the list under the shared lock.
 */
#include "quarantine_heap.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr unsigned char kPoison = 0xDD;

// In front of every block; 16 bytes keep the block as aligned as malloc's.
struct alignas(16) BlockHeader {
    size_t size;
    BlockHeader* nextKept;
};

SRWLOCK g_lock = SRWLOCK_INIT;
bool g_keeping = false;
BlockHeader* g_kept = nullptr;

unsigned char* Bytes(BlockHeader* header)
{
    return reinterpret_cast<unsigned char*>(header + 1);
}

}  // namespace

void* operator new(size_t size)
{
    // A zero-byte request still gets one byte past the header, so each new returns a distinct
    // pointer. The header keeps size 0, so such a block is never poisoned or checked.
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (size ? size : 1)));
    if (!header)
        throw std::bad_alloc();
    header->size = size;
    header->nextKept = nullptr;
    return header + 1;
}

void operator delete(void* block) noexcept
{
    if (!block)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    AcquireSRWLockExclusive(&g_lock);
    if (g_keeping) {
        std::memset(block, kPoison, header->size);
        header->nextKept = g_kept;
        g_kept = header;
        // Cleared so that the free after the lock is released becomes free(nullptr), which does
        // nothing; the real free happens outside the lock.
        header = nullptr;
    }
    ReleaseSRWLockExclusive(&g_lock);
    std::free(header);
}

void operator delete(void* block, size_t) noexcept
{
    operator delete(block);
}

QuarantineScope::QuarantineScope()
{
    AcquireSRWLockExclusive(&g_lock);
    g_keeping = true;
    ReleaseSRWLockExclusive(&g_lock);
}

QuarantineScope::~QuarantineScope()
{
    AcquireSRWLockExclusive(&g_lock);
    g_keeping = false;
    BlockHeader* kept = g_kept;
    g_kept = nullptr;
    ReleaseSRWLockExclusive(&g_lock);
    while (kept) {
        BlockHeader* next = kept->nextKept;
        std::free(kept);
        kept = next;
    }
}

bool QuarantineScope::Holds(const void* block) const
{
    AcquireSRWLockShared(&g_lock);
    bool found = false;
    for (BlockHeader* kept = g_kept; kept && !found; kept = kept->nextKept)
        found = Bytes(kept) == block;
    ReleaseSRWLockShared(&g_lock);
    return found;
}

size_t QuarantineScope::WrittenAfterFree() const
{
    AcquireSRWLockShared(&g_lock);
    size_t written = 0;
    for (BlockHeader* kept = g_kept; kept; kept = kept->nextKept) {
        const unsigned char* bytes = Bytes(kept);
        for (size_t i = 0; i < kept->size; ++i)
            if (bytes[i] != kPoison) {
                ++written;
                break;
            }
    }
    ReleaseSRWLockShared(&g_lock);
    return written;
}
