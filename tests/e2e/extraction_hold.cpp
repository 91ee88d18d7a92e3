// Linked into the wizard that carries the archive of many small entries: holds its extraction at
// entries that a test names until the test releases it, so that the test sees the screen at known
// points of the extraction however fast or slow the machine is, and tells the test what the program
// presented to the screen.
//
//   EXTRACTION_HOLD_FOLDER  a folder for the signals
//   EXTRACTION_HOLD_AT      the paths of the entries to hold at, in extraction order, separated by "|"
//
// Before the file of the k-th of them (counted from 1) is created, the program writes the frame it
// presented last to "held-k.frame" and that frame's texts, one per line, to "held-k", and waits until
// the test makes "release-k" there. The first frame that each window presents goes to
// "window-n.frame", n counting the windows in the order of their first frames. A frame file holds the
// width and the height (32 bits each, little-endian), then the premultiplied pixels, 4 bytes each in
// the order blue, green, red, alpha, top row first. Every file appears whole, by a rename. Without
// both variables nothing is held or written.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "../support/import_hook.h"
#include "../support/presented_frames.h"

namespace {

// A test that went away without releasing the program holds it no longer than this.
constexpr DWORD kLongestHoldMilliseconds = 10 * 60 * 1000;

std::string g_signalFolder;
std::vector<std::string> g_holdPaths;
size_t g_holdsReached = 0;
ImportHook* g_createFileHook = nullptr;
HWND g_lastPresented = nullptr;
std::set<HWND> g_windowsSeen;

HANDLE CreateFileAsBuilt(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE templateFile)
{
    return g_createFileHook->Original<decltype(&CreateFileA)>()(name, access, share, security, disposition, flags,
                                                                templateFile);
}

// Writes the signal file `name` whole: under another name first, then renamed.
void WriteSignal(const std::string& name, const std::string& bytes)
{
    const std::string path = g_signalFolder + "\\" + name;
    const std::string part = path + ".part";
    HANDLE file = CreateFileAsBuilt(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    const bool whole = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                                   nullptr) && written == bytes.size());
    CloseHandle(file);
    if (whole)
        MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string FrameBytes(const PresentedFrame& frame)
{
    std::string bytes(8 + frame.pixels.size() * 4, '\0');
    const uint32_t size[2] = {static_cast<uint32_t>(frame.size.cx), static_cast<uint32_t>(frame.size.cy)};
    std::copy_n(reinterpret_cast<const char*>(size), 8, bytes.begin());
    std::copy_n(reinterpret_cast<const char*>(frame.pixels.data()), frame.pixels.size() * 4, bytes.begin() + 8);
    return bytes;
}

void NoteFrame(HWND window, const PresentedFrame& frame)
{
    g_lastPresented = window;
    if (g_windowsSeen.insert(window).second)
        WriteSignal("window-" + std::to_string(g_windowsSeen.size()) + ".frame", FrameBytes(frame));
}

void HoldUntilReleased(size_t number)
{
    const PresentedFrame shown = LastPresented(g_lastPresented);
    std::string texts;
    for (const std::string& text : shown.texts)
        texts += text + "\n";
    WriteSignal("held-" + std::to_string(number) + ".frame", FrameBytes(shown));
    WriteSignal("held-" + std::to_string(number), texts);
    const std::string release = g_signalFolder + "\\release-" + std::to_string(number);
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(release.c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetTickCount() - start < kLongestHoldMilliseconds)
        Sleep(20);
}

HANDLE WINAPI HoldingCreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE templateFile)
{
    if (name && (access & GENERIC_WRITE) && g_holdsReached < g_holdPaths.size() &&
        lstrcmpiA(name, g_holdPaths[g_holdsReached].c_str()) == 0)
        HoldUntilReleased(++g_holdsReached);
    return CreateFileAsBuilt(name, access, share, security, disposition, flags, templateFile);
}

std::string EnvironmentText(const char* name)
{
    char value[4096];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Set up before WinMain runs.
const bool g_holdsArmed = [] {
    g_signalFolder = EnvironmentText("EXTRACTION_HOLD_FOLDER");
    const std::string paths = EnvironmentText("EXTRACTION_HOLD_AT");
    if (g_signalFolder.empty() || paths.empty())
        return false;
    for (size_t start = 0; start <= paths.size();) {
        const size_t end = std::min(paths.find('|', start), paths.size());
        if (end > start)
            g_holdPaths.push_back(paths.substr(start, end - start));
        start = end + 1;
    }
    g_createFileHook = new ImportHook("KERNEL32.dll", "CreateFileA", reinterpret_cast<void*>(&HoldingCreateFile));
    return g_createFileHook->Installed() && RecordPresentedFrames(NoteFrame);
}();

}  // namespace
