// Timing program of the extraction benchmark (bench/run.sh drives it). It hosts the ZIP library the
// way the GUI runtime does, with a minimal notify routine of its own, and times one thing per mode:
//
//   extract_bench extract ARCHIVE TARGET REPEATS   ExtractZipCommand on a hidden ZIP unit
//   extract_bench describe ARCHIVE TARGET REPEATS  the reader alone: open, describe every entry, close
//                                                  (one pass of what the command does twice)
//   extract_bench decode ARCHIVE TARGET REPEATS    the reader alone: every file entry's data read
//                                                  into memory (reads, inflate, CRC; nothing written)
//   extract_bench floor MANIFEST TARGET REPEATS    the Wine write floor: the archive's folders and
//                                                  files, same names and sizes, written in 16 KB pieces;
//                                                  MANIFEST has one line per entry: "D name" for a
//                                                  folder, "F size name" for a file, in archive order
//
// TARGET must not exist at the start; between repetitions it is removed (not timed), after the last
// one it is left for the caller to remove. Output, one line per figure:
//   run <milliseconds>            each repetition
//   min <milliseconds> / median <milliseconds>
//   files <n> folders <n> bytes <n>   (floor and describe)
// The exit code is 0 when every repetition succeeded.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "sdk/support_library.h"
#include "zip_commands.h"
#include "zip_library.h"
#include "zip_unit.h"

#include "../tests/support/temp_folder.h"
#include "../tests/support/zip_command.h"

namespace {

constexpr int32_t kWindowId = 0x52010004;
constexpr int32_t kUnitId = 0x16020007;

ZipUnitWindow* g_unit = nullptr;

// What the installation needs of the runtime: the unit's object, events with no handler bound,
// runtime blocks for texts.
RuntimeWord Notify(int32_t code, RuntimeWord first, RuntimeWord second)
{
    switch (code) {
    case kRequestUnitObject:
        return reinterpret_cast<RuntimeWord>(g_unit);
    case kRequestAllocate:
        return reinterpret_cast<RuntimeWord>(HeapAlloc(GetProcessHeap(), 0, first));
    default:
        return 0;  // 2008: no handler bound; 2000: nothing kept
    }
}

bool HostUnit()
{
    OnLibraryNotify(kNotifyRuntimeCallback, reinterpret_cast<RuntimeWord>(&Notify), 0);
    HWND parent = CreateWindowExA(0, "STATIC", "ProgressWindow", WS_OVERLAPPEDWINDOW, 0, 0, 636, 387, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!parent)
        return false;
    auto create = reinterpret_cast<CreateUnitRoutine>(GetUnitInterface(kUnitCreate));
    g_unit = static_cast<ZipUnitWindow*>(create(nullptr, 0, 0, parent, 5, 0, 544, 80, 26, 26, kWindowId, kUnitId, 0, 0));
    return g_unit != nullptr;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Item {
    std::string name;  // "\" separators
    bool folder;
    DWORD size;
};

bool ReadManifest(const std::string& path, std::vector<Item>& items)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char line[1024];
    while (std::fgets(line, sizeof line, file)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        Item item = {};
        if (text.compare(0, 2, "D ") == 0) {
            item.folder = true;
            item.name = text.substr(2);
        } else if (text.compare(0, 2, "F ") == 0) {
            size_t space = text.find(' ', 2);
            if (space == std::string::npos)
                break;
            item.size = static_cast<DWORD>(std::strtoul(text.c_str() + 2, nullptr, 10));
            item.name = text.substr(space + 1);
        } else {
            continue;
        }
        std::replace(item.name.begin(), item.name.end(), '/', '\\');
        while (!item.name.empty() && item.name.back() == '\\')
            item.name.pop_back();
        items.push_back(item);
    }
    std::fclose(file);
    return !items.empty();
}

// The archive's entries as the reader describes them.
bool ListEntries(const std::string& archive, const std::string& root, std::vector<Item>& items)
{
    ArchiveHandle* handle = ArchiveOpen(archive.c_str(), 0, kArchiveFilePath, root.c_str());
    if (!handle)
        return false;
    ArchiveEntry entry;
    for (int index = 0; ArchiveEntryAt(handle, index, &entry) == kArchiveOk; ++index) {
        std::string name = entry.name;
        std::replace(name.begin(), name.end(), '/', '\\');
        items.push_back({name, (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, entry.uncompressedSize});
    }
    ArchiveClose(handle);
    return true;
}

bool RunCommand(const std::string& archive, const std::string& target)
{
    return testzip::RunExtractZipCommand(kWindowId, kUnitId, archive.c_str(), target.c_str()) == 1;
}

bool Describe(const std::string& archive, const std::string& target)
{
    std::vector<Item> items;
    return ListEntries(archive, target, items) && !items.empty();
}

bool Decode(const std::string& archive, const std::string& target)
{
    ArchiveHandle* handle = ArchiveOpen(archive.c_str(), 0, kArchiveFilePath, target.c_str());
    if (!handle)
        return false;
    static char buffer[16384];
    bool ok = true;
    ArchiveEntry entry;
    for (int index = 0; ok && ArchiveEntryAt(handle, index, &entry) == kArchiveOk; ++index) {
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        DWORD code;
        while ((code = ArchiveExtractEntry(handle, index, buffer, sizeof buffer, kArchiveMemory)) == kArchiveMoreData) {
        }
        ok = code == kArchiveOk;
    }
    ArchiveClose(handle);
    return ok;
}

bool EnsureParent(const std::string& path)
{
    size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos)
        return true;
    std::string parent = path.substr(0, cut);
    if (CreateDirectoryA(parent.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return true;
    return EnsureParent(parent) && (CreateDirectoryA(parent.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
}

// The least any extractor must do under Wine: the same folders, the same files, the same bytes.
bool WriteFloor(const std::string& target, const std::vector<Item>& items)
{
    static char block[16384];
    std::string root = target + "\\";
    if (!CreateDirectoryA(target.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    for (const Item& item : items) {
        std::string path = root + item.name;
        if (item.folder) {
            if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS &&
                !(EnsureParent(path) && CreateDirectoryA(path.c_str(), nullptr)))
                return false;
            continue;
        }
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PATH_NOT_FOUND && EnsureParent(path))
            file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        bool ok = true;
        for (DWORD left = item.size; left > 0 && ok;) {
            DWORD piece = std::min<DWORD>(left, sizeof block);
            DWORD written = 0;
            ok = WriteFile(file, block, piece, &written, nullptr) && written == piece;
            left -= piece;
        }
        CloseHandle(file);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: extract_bench extract|describe|decode ARCHIVE TARGET REPEATS | floor MANIFEST TARGET REPEATS\n");
        return 2;
    }
    std::string mode = argv[1];
    std::string archive = argv[2];
    std::string target = argv[3];
    int repeats = std::max(1, std::atoi(argv[4]));

    std::function<bool()> work;
    std::vector<Item> items;
    if (mode == "extract") {
        if (!HostUnit()) {
            std::fprintf(stderr, "the ZIP unit could not be created\n");
            return 1;
        }
        work = [&] { return RunCommand(archive, target); };
    } else if (mode == "describe" || mode == "decode" || mode == "floor") {
        if (!(mode == "floor" ? ReadManifest(archive, items) : ListEntries(archive, target, items))) {
            std::fprintf(stderr, "cannot read %s\n", archive.c_str());
            return 1;
        }
        unsigned long long bytes = 0;
        size_t folders = 0;
        for (const Item& item : items) {
            bytes += item.size;
            folders += item.folder;
        }
        std::printf("files %zu folders %zu bytes %llu\n", items.size() - folders, folders, bytes);
        if (mode == "describe")
            work = [&] { return Describe(archive, target); };
        else if (mode == "decode")
            work = [&] { return Decode(archive, target); };
        else
            work = [&] { return WriteFloor(target, items); };
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }

    std::vector<double> times;
    for (int r = 0; r < repeats; ++r) {
        if (r > 0)
            testzip::RemoveTree(target);
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        bool ok = work();
        QueryPerformanceCounter(&end);
        if (!ok) {
            std::fprintf(stderr, "%s failed in repetition %d\n", mode.c_str(), r + 1);
            return 1;
        }
        times.push_back(Milliseconds(start, end));
        std::printf("run %.2f\n", times.back());
    }
    std::sort(times.begin(), times.end());
    size_t middle = times.size() / 2;
    double median = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    std::printf("min %.2f\nmedian %.2f\n", times.front(), median);
    std::fflush(stdout);
    return 0;
}
