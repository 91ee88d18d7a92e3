/*
 * Stands in for the program's free-space queries while a FreeSpaceWitness lives. The import table
 * sends GetProcAddress to WitnessLookUp, which hands out WitnessExtendedQuery for
 * GetDiskFreeSpaceExA, and it sends GetDiskFreeSpaceA to WitnessClusterQuery. Each query records
 * its root, then fails, answers with the test's figures or passes on to the system. All state sits
 * in one object behind g_state, which the constructor makes and the destructor removes.
 */
#include "free_space_witness.h"

#include <cstring>
#include <optional>

#include "import_hook.h"

namespace {

struct Clusters {
    DWORD free, sectorsPerCluster, bytesPerSector;
};

struct WitnessState {
    ImportHook* lookUpHook = nullptr;
    ImportHook* clusterHook = nullptr;
    std::vector<std::string> roots;
    bool fail = false;
    bool hideExtended = false;
    std::optional<uint64_t> availableBytes;
    std::optional<Clusters> clusters;
};
WitnessState* g_state = nullptr;

void RecordRoot(LPCSTR root)
{
    // A null root is recorded under kCurrentDrive, since a std::string cannot be built from a null
    // pointer.
    g_state->roots.push_back(root ? root : FreeSpaceWitness::kCurrentDrive);
}

BOOL WINAPI WitnessExtendedQuery(LPCSTR root, PULARGE_INTEGER available, PULARGE_INTEGER total,
                                 PULARGE_INTEGER free)
{
    RecordRoot(root);
    if (g_state->fail) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!g_state->availableBytes)
        return GetDiskFreeSpaceExA(root, available, total, free);
    // All three figures get the same value, so total and free both equal the available bytes.
    for (PULARGE_INTEGER figure : {available, total, free})
        if (figure)
            figure->QuadPart = *g_state->availableBytes;
    return TRUE;
}

BOOL WINAPI WitnessClusterQuery(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                                LPDWORD freeClusters, LPDWORD totalClusters)
{
    RecordRoot(root);
    if (g_state->fail) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // With AnswerClusters(100, 8, 512) the query answers 100 free and 100 total clusters of 8 ×
    // 512 = 4096 bytes each; total is always set equal to free.
    if (!g_state->clusters)
        return g_state->clusterHook->Original<decltype(&GetDiskFreeSpaceA)>()(
            root, sectorsPerCluster, bytesPerSector, freeClusters, totalClusters);
    *sectorsPerCluster = g_state->clusters->sectorsPerCluster;
    *bytesPerSector = g_state->clusters->bytesPerSector;
    *freeClusters = g_state->clusters->free;
    *totalClusters = g_state->clusters->free;
    return TRUE;
}

FARPROC WINAPI WitnessLookUp(HMODULE module, LPCSTR name)
{
    FARPROC found = g_state->lookUpHook->Original<decltype(&GetProcAddress)>()(module, name);
    // A zero high word marks name as an ordinal rather than a string, so strcmp runs only on real
    // names; a name the system does not find stays null whether hidden or not.
    if (found && HIWORD(reinterpret_cast<ULONG_PTR>(name)) && std::strcmp(name, "GetDiskFreeSpaceExA") == 0)
        return g_state->hideExtended ? nullptr : reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&WitnessExtendedQuery));
    return found;
}

}  // namespace

FreeSpaceWitness::FreeSpaceWitness()
{
    g_state = new WitnessState;
    g_state->lookUpHook = new ImportHook("KERNEL32.dll", "GetProcAddress", reinterpret_cast<void*>(&WitnessLookUp));
    g_state->clusterHook =
        new ImportHook("KERNEL32.dll", "GetDiskFreeSpaceA", reinterpret_cast<void*>(&WitnessClusterQuery));
}

FreeSpaceWitness::~FreeSpaceWitness()
{
    // The hooks are restored before the state goes, so no replacement runs against a deleted
    // g_state.
    delete g_state->clusterHook;
    delete g_state->lookUpHook;
    delete g_state;
    g_state = nullptr;
}

bool FreeSpaceWitness::Installed() const
{
    return g_state->lookUpHook->Installed() && g_state->clusterHook->Installed();
}

const std::vector<std::string>& FreeSpaceWitness::Roots() const
{
    return g_state->roots;
}

void FreeSpaceWitness::ClearRoots()
{
    g_state->roots.clear();
}

void FreeSpaceWitness::AnswerAvailableBytes(uint64_t bytes)
{
    // Setting an answer also lifts an earlier AnswerFailure; answers and HideExtendedQuery
    // otherwise last until the witness ends.
    g_state->fail = false;
    g_state->availableBytes = bytes;
}

void FreeSpaceWitness::AnswerClusters(DWORD freeClusters, DWORD sectorsPerCluster, DWORD bytesPerSector)
{
    g_state->fail = false;
    g_state->clusters = Clusters{freeClusters, sectorsPerCluster, bytesPerSector};
}

void FreeSpaceWitness::AnswerFailure()
{
    g_state->fail = true;
}

void FreeSpaceWitness::HideExtendedQuery()
{
    g_state->hideExtended = true;
}
