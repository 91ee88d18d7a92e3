// The embedded application archive: the byte set around it, its ZIP structure as the extraction
// and the wizard rely on it, its contents, and its programs starting under Windows.
#include <windows.h>

#include <gtest/gtest.h>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "payload_archive.h"
#include "support/test_time.h"

namespace {

// The central directory's offset and size add up, with the 22-byte end record, to the archive
// size: 38430524 + 12261 + 22 = 38442807.
constexpr uint32_t kArchiveSize = 38442807;
constexpr uint32_t kCentralOffset = 38430524;
constexpr uint32_t kCentralSize = 12261;
constexpr uint32_t kEntryCount = 155;

// The bytes are read one at a time as little-endian, so no alignment is needed at any offset.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Builds the 32-bit value from two 16-bit halves, the low half first.
uint32_t U32(const unsigned char* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }

// The byte set opens with two 32-bit words, its dimension count and its length, and the ZIP data
// follows at offset 8.
const unsigned char* Archive() { return PayloadArchive + 8; }

// One entry as its central-directory record and its local header describe it.
struct Entry {
  // Start of this entry's record in the central directory.
  const unsigned char* central;
  // Start of this entry's local header, found from the offset that the central record stores.
  const unsigned char* local;

  std::string Name() const {
    return std::string(reinterpret_cast<const char*>(central + 46), U16(central + 28));
  }
  // Folders are exactly the entries whose name ends in a slash.
  bool IsFolder() const { return Name().back() == '/'; }
  uint16_t Flags() const { return U16(central + 8); }
  uint16_t Method() const { return U16(central + 10); }
  uint32_t Crc() const { return U32(central + 16); }
  uint32_t PackedSize() const { return U32(central + 20); }
  uint32_t Size() const { return U32(central + 24); }
  uint32_t Attributes() const { return U32(central + 38); }
  const unsigned char* CentralExtra() const { return central + 46 + U16(central + 28); }
  // The local header is 30 fixed bytes followed by the name, so its extra field starts right after
  // them.
  const unsigned char* LocalExtra() const { return local + 30 + U16(local + 26); }
  // The file data is located using the local extra length, which differs from the central extra
  // length in this archive.
  const unsigned char* Data() const { return LocalExtra() + U16(local + 28); }
  // The record size is its 46 fixed bytes plus its name, extra field and comment, which gives
  // where the next record starts.
  size_t CentralLength() const { return 46 + U16(central + 28) + U16(central + 30) + U16(central + 32); }
  std::string Parent() const {
    std::string name = Name();
    // The search starts before the last character so that a folder's own slash is skipped: "a/b/"
    // and "a/b.txt" both give "a/", and "x.txt" gives "".
    size_t slash = name.find_last_of('/', name.size() - 2);
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
  }
  int Depth() const {
    std::string name = Name();
    // The last character is not counted, so "a/b/" and "a/b.txt" both have depth 1 and a top-level
    // name has depth 0.
    return static_cast<int>(std::count(name.begin(), name.end() - 1, '/'));
  }
};

// The central directory's records, up to the first that is not one.
std::vector<Entry> Entries() {
  std::vector<Entry> entries;
  const unsigned char* p = Archive() + kCentralOffset;
  // The walk stops at the end of the directory or at the first record whose signature does not
  // match, whichever comes first.
  while (p < Archive() + kCentralOffset + kCentralSize && U32(p) == 0x02014B50) {
    // The local header's offset is read from byte 42 of the central record.
    Entry entry{p, Archive() + U32(p + 42)};
    entries.push_back(entry);
    p += entry.CentralLength();
  }
  return entries;
}

std::string Inflate(const Entry& entry) {
  // The output is sized to the declared size, and the single Z_FINISH call must fit everything
  // into it.
  std::string out(entry.Size(), '\0');
  z_stream zs{};
  zs.next_in = const_cast<Bytef*>(entry.Data());
  zs.avail_in = entry.PackedSize();
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = entry.Size();
  // A negative window-bits value makes zlib read raw deflate data without a zlib header, which is
  // how method 8 entries are stored.
  EXPECT_EQ(inflateInit2(&zs, -MAX_WBITS), Z_OK);
  int result = inflate(&zs, Z_FINISH);
  inflateEnd(&zs);
  EXPECT_EQ(result, Z_STREAM_END) << entry.Name();
  // avail_in of 0 means the stream used every packed byte; trailing data would show up here.
  EXPECT_EQ(zs.avail_in, 0u) << entry.Name();
  // Trimming to total_out lets a stream that ends early show up as a size mismatch in the caller.
  out.resize(zs.total_out);
  return out;
}

int64_t FileTimeToUnix(const FILETIME& ft) {
  uint64_t ticks = static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
  // FILETIME counts 100 ns ticks, so dividing by 10^7 gives seconds; the constant is the number of
  // seconds between the FILETIME epoch and the Unix epoch.
  return static_cast<int64_t>(ticks / 10000000) - 11644473600LL;
}

// The Unix time that a DOS date and time stand for, read as UTC.
int64_t DosToUnix(uint16_t date, uint16_t time) {
  FILETIME ft;
  // DosDateTimeToFileTime applies no time zone, so the result is the DOS fields taken as UTC.
  EXPECT_TRUE(DosDateTimeToFileTime(date, time, &ft));
  return FileTimeToUnix(ft);
}

class TempFolder {
 public:
  TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    // The process id in the name keeps test processes that run at the same time from sharing a
    // folder.
    path_ = std::string(base) + "payload_test_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    // Every file written is deleted first, because RemoveDirectoryA only removes an empty folder.
    for (const std::string& file : files_) DeleteFileA(file.c_str());
    RemoveDirectoryA(path_.c_str());
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string file = path_ + "\\" + name;
    // CREATE_ALWAYS replaces any earlier file of that name, and share mode 0 keeps others out
    // while it is being written.
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << file;
    EXPECT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(h);
    files_.push_back(file);
    return file;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// The pointer returned points into the caller's vector and is valid only while that vector is
// alive and unchanged.
const Entry* Find(const std::vector<Entry>& entries, const std::string& name) {
  for (const Entry& entry : entries)
    if (entry.Name() == name) return &entry;
  return nullptr;
}

TEST(PayloadArchive, ByteSetHeadsTheArchiveInReadOnlyData) {
  int32_t dimensions, count;
  std::memcpy(&dimensions, PayloadArchive, 4);
  std::memcpy(&count, PayloadArchive + 4, 4);
  EXPECT_EQ(dimensions, 1);
  EXPECT_EQ(count, static_cast<int32_t>(kArchiveSize));
  // The archive's first bytes are a local header signature, so the first record starts at offset
  // 0.
  EXPECT_EQ(U32(Archive()), 0x04034B50u);

  MEMORY_BASIC_INFORMATION info;
  // This address is 8 bytes before the end of the byte set, so the page queried holds the
  // archive's last bytes.
  ASSERT_NE(VirtualQuery(PayloadArchive + kArchiveSize, &info, sizeof info), 0u);
  EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_READONLY));
}

TEST(PayloadArchive, EndRecordLocatesTheCentralDirectory) {
  // With no archive comment the end record is the last 22 bytes.
  const unsigned char* end = Archive() + kArchiveSize - 22;
  EXPECT_EQ(U32(end), 0x06054B50u);
  EXPECT_EQ(U16(end + 4), 0);   // this disk
  EXPECT_EQ(U16(end + 6), 0);   // disk of the central directory
  EXPECT_EQ(U16(end + 8), kEntryCount);
  EXPECT_EQ(U16(end + 10), kEntryCount);
  EXPECT_EQ(U32(end + 12), kCentralSize);
  EXPECT_EQ(U32(end + 16), kCentralOffset);
  EXPECT_EQ(U16(end + 20), 0);  // no archive comment
  EXPECT_EQ(kCentralOffset + kCentralSize + 22, kArchiveSize);
}

TEST(PayloadArchive, LocalRecordsAreContiguousAndAgreeWithTheCentralDirectory) {
  std::vector<Entry> entries = Entries();
  ASSERT_EQ(entries.size(), kEntryCount);
  EXPECT_EQ(entries.back().central + entries.back().CentralLength(),
            Archive() + kCentralOffset + kCentralSize);

  const unsigned char* next = Archive();
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.Name());
    // Each local record must start exactly where the previous entry's data ended, with the first
    // one at offset 0.
    ASSERT_EQ(e.local, next);
    ASSERT_EQ(U32(e.local), 0x04034B50u);
    EXPECT_EQ(U16(e.central + 4), 0x0B17);         // version made by
    EXPECT_EQ(U16(e.central + 6), 20);             // version needed
    EXPECT_EQ(U16(e.central + 32), 0);             // comment length
    EXPECT_EQ(U16(e.central + 34), 0);             // disk number start
    EXPECT_EQ(U16(e.central + 36), 0);             // internal attributes
    EXPECT_EQ(e.Flags() & 0x0809, 0);              // encrypted, data descriptor, UTF-8
    // Version needed, flags, method, time, date, CRC, both sizes: the same 22 bytes in both.
    EXPECT_EQ(std::memcmp(e.local + 4, e.central + 6, 22), 0);
    EXPECT_EQ(U16(e.local + 26), U16(e.central + 28));
    // The local name must match the central name byte for byte, over the length the central record
    // gives.
    EXPECT_EQ(std::memcmp(e.local + 30, e.central + 46, U16(e.central + 28)), 0);
    next = e.Data() + e.PackedSize();
  }
  // The last entry's data must end exactly where the central directory begins.
  EXPECT_EQ(next, Archive() + kCentralOffset);
}

TEST(PayloadArchive, FilesAreDeflatedAndFoldersStored) {
  struct Kind {
    uint16_t flags, method;
    uint32_t attributes;
    int count;
  };
  // The map is keyed by IsFolder; the 146 files and 9 folders together make the 155 entries.
  std::map<bool, Kind> expected = {{false, {0x0002, 8, 0x81800020, 146}},
                                   {true, {0, 0, 0x41C00010, 9}}};
  std::map<bool, int> counted;
  for (const Entry& e : Entries()) {
    SCOPED_TRACE(e.Name());
    const Kind& kind = expected[e.IsFolder()];
    ++counted[e.IsFolder()];
    EXPECT_EQ(e.Flags(), kind.flags);
    EXPECT_EQ(e.Method(), kind.method);
    EXPECT_EQ(e.Attributes(), kind.attributes);
    if (e.IsFolder()) {
      EXPECT_EQ(e.Crc(), 0u);
      EXPECT_EQ(e.PackedSize(), 0u);
      EXPECT_EQ(e.Size(), 0u);
    } else {
      EXPECT_GT(e.Size(), 0u);
    }
  }
  EXPECT_EQ(counted[false], expected[false].count);
  EXPECT_EQ(counted[true], expected[true].count);
}

TEST(PayloadArchive, TimestampBlocksAndDosTimesAgree) {
  const int64_t earliest = 1442966400;   // 2015-09-23 00:00 UTC
  const int64_t latest = 1637884800;     // 2021-11-26 00:00 UTC
  const int64_t utc_offset = 8 * 3600;
  for (const Entry& e : Entries()) {
    SCOPED_TRACE(e.Name());
    const unsigned char* local = e.LocalExtra();
    // The local extra field is 17 bytes: a 4-byte block header, a flag byte and three 4-byte
    // times.
    ASSERT_EQ(U16(e.local + 28), 17);
    EXPECT_EQ(U16(local), 0x5455);
    EXPECT_EQ(U16(local + 2), 13);
    EXPECT_EQ(local[4], 7);
    const unsigned char* central = e.CentralExtra();
    // The central extra field is 9 bytes: the same header and flag followed by only the first
    // time.
    ASSERT_EQ(U16(e.central + 30), 9);
    EXPECT_EQ(U16(central), 0x5455);
    EXPECT_EQ(U16(central + 2), 5);
    EXPECT_EQ(central[4], 7);
    EXPECT_EQ(U32(central + 5), U32(local + 5));   // modification time

    for (int i = 0; i < 3; ++i) {
      // Cast through int32_t so each time is read as signed before the range check.
      int64_t t = static_cast<int32_t>(U32(local + 5 + 4 * i));
      EXPECT_GE(t, earliest);
      EXPECT_LT(t, latest);
    }
    // The central record keeps the DOS time at byte 12 and the date at byte 14.
    int64_t dos = DosToUnix(U16(e.central + 14), U16(e.central + 12));
    // The DOS fields run 8 hours ahead of the Unix time: a Unix time of 0 would be stored as
    // 08:00.
    EXPECT_EQ(dos, static_cast<int64_t>(U32(local + 5)) + utc_offset);
    EXPECT_GE(dos, earliest);
    EXPECT_LT(dos, latest);
  }
}

// A name's double-byte characters, counted as code page 936 forms them; -1 for a stray byte.
int DoubleByteCharacters(const std::string& name) {
  int count = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    // Bytes below 0x80 stand alone; any other byte must start a pair with the next byte.
    unsigned char lead = static_cast<unsigned char>(name[i]);
    if (lead < 0x80) continue;
    // A lead byte in the last position gets a trail of 0, which fails the check below, so a
    // cut-off pair counts as stray.
    unsigned char trail = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
    if (lead == 0x80 || lead == 0xFF || trail < 0x40 || trail == 0x7F || trail == 0xFF) return -1;
    ++count;
    ++i;
  }
  return count;
}

TEST(PayloadArchive, NamesAreSafeRelativePaths) {
  std::set<std::string> folders;
  int double_byte_names = 0;
  for (const Entry& e : Entries()) {
    std::string name = e.Name();
    SCOPED_TRACE(name);
    // No name is longer than 34 bytes, which the 64-byte name buffer in the minizip test relies
    // on.
    EXPECT_LE(name.size(), 34u);
    EXPECT_LE(e.Depth() + 1, 4);
    EXPECT_EQ(name.find('\\'), std::string::npos);
    EXPECT_EQ(name.find(':'), std::string::npos);
    EXPECT_NE(name[0], '/');
    std::string rest = name;
    while (!rest.empty()) {
      size_t slash = rest.find('/');
      std::string component = rest.substr(0, slash);
      // This rejects empty components such as "a//b" as well as "." and ".."; a folder's trailing
      // slash leaves rest empty, so it never produces an empty component.
      EXPECT_FALSE(component.empty() || component[0] == '.') << component;
      rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    }
    int characters = DoubleByteCharacters(name);
    EXPECT_GE(characters, 0);
    if (characters > 0) ++double_byte_names;
    // A parent counts only if its folder entry came earlier in the directory.
    EXPECT_TRUE(e.Parent().empty() || folders.count(e.Parent())) << "comes before its folder";
    if (e.IsFolder()) folders.insert(name);
  }
  EXPECT_EQ(double_byte_names, 93);
}

TEST(PayloadArchive, HoldsTheProgramsAndTheDataFolder) {
  std::vector<Entry> entries = Entries();
  ASSERT_EQ(entries.size(), kEntryCount);

  // The extraction's archive test reads this word of the first local header.
  const Entry& first = entries.front();
  EXPECT_FALSE(first.IsFolder());
  EXPECT_EQ(first.Name().size(), 9u);
  // This word spans the upper half of the first file's uncompressed size and its name length,
  // which is 9 as the line above checks.
  EXPECT_EQ(U32(Archive() + 24), 0x00090034u);

  std::vector<std::string> top_files;
  int data_folders = 0, data_files = 0;
  for (const Entry& e : entries) {
    std::string name = e.Name();
    if (e.Depth() == 0 && !e.IsFolder()) top_files.push_back(name);
    // Entries under "qelvara/" are counted without the folder itself: 8 folders, 143 files and 3
    // top-level files give the 146 files and 9 folders counted earlier.
    if (name.rfind("qelvara/", 0) == 0 && name != "qelvara/") {
      ++(e.IsFolder() ? data_folders : data_files);
      if (e.IsFolder()) {
        EXPECT_LE(e.Depth(), 2) << name;
      }
    }
    std::string lower = name;
    // Names are lower-cased first, so the excluded file name is absent in any letter case.
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("qrcodewin32.dll"), std::string::npos);
  }
  EXPECT_EQ(top_files.size(), 3u);
  EXPECT_EQ(data_folders, 8);
  EXPECT_EQ(data_files, 143);

  const Entry* main_program = Find(entries, "ombrel.exe");
  ASSERT_NE(main_program, nullptr);
  EXPECT_EQ(main_program->Size(), 6139904u);
  for (const Entry& e : entries)
    if (&e != main_program) {
      // The main program must be strictly larger than every other entry.
      EXPECT_LT(e.Size(), main_program->Size()) << e.Name();
    }
  ASSERT_NE(Find(entries, "Uninstall.exe"), nullptr);
  ASSERT_NE(Find(entries, "qelvara/"), nullptr);
  EXPECT_TRUE(Find(entries, "qelvara/")->IsFolder());
}

std::string Extension(const std::string& name) {
  // Only the text after the last dot counts, so "a.tar.gz" gives "gz" and a name with no dot gives
  // "".
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// Whether a file's leading bytes are those of its kind; kinds without a signature pass.
bool HasSignatureOfItsKind(const std::string& extension, const std::string& data) {
  auto starts = [&](const std::string& prefix) { return data.compare(0, prefix.size(), prefix) == 0; };
  if (extension == "png") return starts("\x89PNG\r\n\x1a\n");
  // A JPEG must also end with its end marker, not only start with its start marker.
  if (extension == "jpg") return starts("\xFF\xD8\xFF") && data.compare(data.size() - 2, 2, "\xFF\xD9") == 0;
  if (extension == "exe" || extension == "dll") return starts("MZ");
  // The explicit length of 16 keeps the header's final NUL, which the literal alone would drop.
  if (extension == "db") return starts(std::string("SQLite format 3\0", 16));
  if (extension == "mp3") {
    if (!starts("ID3")) return false;
    // The ID3 size is four 7-bit bytes, and audio starts after the 10-byte header plus that size:
    // size bytes 00 00 02 01 give 257, so a frame sync must sit at byte 267.
    size_t tag = 10 + (data[6] << 21 | data[7] << 14 | data[8] << 7 | data[9]);
    return tag + 2 < data.size() && static_cast<unsigned char>(data[tag]) == 0xFF &&
           (static_cast<unsigned char>(data[tag + 1]) & 0xE0) == 0xE0;
  }
  return true;
}

TEST(PayloadArchive, ContentsInflateToTheirCrcAndKind) {
  std::map<std::string, int> kinds;
  uint64_t unpacked = 0;
  for (const Entry& e : Entries()) {
    if (e.IsFolder()) continue;
    SCOPED_TRACE(e.Name());
    std::string data = Inflate(e);
    ASSERT_EQ(data.size(), e.Size());
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())), e.Crc());
    std::string extension = Extension(e.Name());
    EXPECT_TRUE(HasSignatureOfItsKind(extension, data));
    ++kinds[extension];
    unpacked += data.size();
  }
  // The 127 files with a checked kind leave 19 of the 146 files that pass without a signature
  // check.
  EXPECT_EQ(kinds["png"], 48);
  EXPECT_EQ(kinds["jpg"], 33);
  EXPECT_EQ(kinds["mp3"], 42);
  EXPECT_EQ(kinds["exe"], 3);
  EXPECT_EQ(kinds["dll"], 1);
  // About 47.6 million bytes unpacked, against a 38.4 million byte archive.
  EXPECT_NEAR(static_cast<double>(unpacked), 47.6e6, 0.1e6);
}

TEST(PayloadArchive, MinizipListsTheSameEntries) {
  TempFolder folder;
  // minizip opens archives by path, so the archive is first written out as a file.
  std::string path = folder.Write("ombrel.zip", std::string(reinterpret_cast<const char*>(Archive()), kArchiveSize));
  unzFile zip = unzOpen(path.c_str());
  ASSERT_NE(zip, nullptr);
  unz_global_info global;
  ASSERT_EQ(unzGetGlobalInfo(zip, &global), UNZ_OK);
  EXPECT_EQ(global.number_entry, kEntryCount);
  std::vector<Entry> entries = Entries();
  // minizip walks the entries in central directory order, so it must keep pace with Entries() one
  // entry at a time.
  int result = unzGoToFirstFile(zip);
  for (const Entry& e : entries) {
    ASSERT_EQ(result, UNZ_OK) << e.Name();
    char name[64];
    unz_file_info info;
    ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
    EXPECT_EQ(name, e.Name());
    EXPECT_EQ(info.uncompressed_size, e.Size());
    result = unzGoToNextFile(zip);
  }
  // After the last entry there must be no further file to move to.
  EXPECT_EQ(result, UNZ_END_OF_LIST_OF_FILE);
  unzClose(zip);
}

struct WindowSearch {
  DWORD process;
  std::string title;
  bool found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char title[64] = "";
  GetWindowTextA(window, title, sizeof title);
  // A match needs the started process, a visible window and a title equal to the program's file
  // name, such as "Tools.exe".
  if (process == search->process && IsWindowVisible(window) && search->title == title) {
    search->found = true;
    PostMessageA(window, WM_CLOSE, 0, 0);
    // Returning FALSE stops the enumeration at the first match; the WM_CLOSE posted above is what
    // makes the program end.
    return FALSE;
  }
  return TRUE;
}

TEST(PayloadArchive, ProgramsStartShowTheirTitledWindowAndEndWhenClosed) {
  std::vector<Entry> entries = Entries();
  // The folder is declared outside the loop, so its files are deleted only after every process has
  // ended and the library has been freed.
  TempFolder folder;
  for (const char* program : {"ombrel.exe", "Uninstall.exe", "Tools.exe"}) {
    SCOPED_TRACE(program);
    const Entry* entry = Find(entries, program);
    ASSERT_NE(entry, nullptr);
    std::string path = folder.Write(program, Inflate(*entry));

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The path is quoted because it may contain spaces, and a mutable buffer is passed because
    // CreateProcessA may write into the command line.
    std::string command = "\"" + path + "\"";
    ASSERT_TRUE(CreateProcessA(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    WindowSearch search{process.dwProcessId, program, false};
    const DWORD start = GetTickCount();
    // Windows are searched every 50 ms until one matches or the patience time runs out.
    while (!search.found && GetTickCount() - start < test_time::Patience()) {
      EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
      if (!search.found) Sleep(50);
    }
    EXPECT_TRUE(search.found);
    // A program whose window never showed is terminated with code 1, so the wait returns and the
    // exit-code check also fails.
    if (!search.found) TerminateProcess(process.hProcess, 1);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, test_time::Patience()), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }

  const Entry* library = Find(entries, "qelvara/render.dll");
  ASSERT_NE(library, nullptr);
  // The library is freed before the folder's destructor runs, so its file can be deleted.
  HMODULE module = LoadLibraryA(folder.Write("render.dll", Inflate(*library)).c_str());
  EXPECT_NE(module, nullptr);
  if (module) FreeLibrary(module);
}

}  // namespace
