// The free-space queries of this program's own code, seen where the system receives them: the
// runtime looks GetDiskFreeSpaceExA up by name, so while a witness lives the lookup hands out a
// stand-in, and GetDiskFreeSpaceA (the query where kernel32 has no extended one) is replaced in the
// import table. Each query's root is recorded; the figures are the system's unless a test sets its
// own, which makes a verdict independent of what the drives here have free. One witness at a time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class FreeSpaceWitness {
public:
    FreeSpaceWitness();
    ~FreeSpaceWitness();
    FreeSpaceWitness(const FreeSpaceWitness&) = delete;
    FreeSpaceWitness& operator=(const FreeSpaceWitness&) = delete;

    // False unless the program imports both GetProcAddress and GetDiskFreeSpaceA.
    bool Installed() const;

    // The root of each query since the witness began or was last cleared, as handed to the system;
    // kCurrentDrive for a null root.
    static constexpr const char* kCurrentDrive = "(current drive)";
    const std::vector<std::string>& Roots() const;
    void ClearRoots();

    // From now on each extended query succeeds with this many bytes available to the caller.
    void AnswerAvailableBytes(uint64_t bytes);
    // From now on each cluster query succeeds with these counts.
    void AnswerClusters(DWORD freeClusters, DWORD sectorsPerCluster, DWORD bytesPerSector);
    // From now on every query fails, as for a drive that cannot be queried.
    void AnswerFailure();
    // Looking GetDiskFreeSpaceExA up finds nothing, as on a system that lacks it.
    void HideExtendedQuery();
};
