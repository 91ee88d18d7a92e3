// The installation from ProgressWindow's next button: the whole road into a folder of the prefix
// with what the user reads on the way and when, the program group under a profile folder named with a
// dot, the failure roads (a drive that does not exist, an extraction that fails after the archive was
// written), and a cancel during the wait.
#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "runtime_commands/test_files.h"
#include "shell_folder_moved.h"
#include "wizard_test_support.h"

namespace wizard_test {
namespace {

constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ombrel";
constexpr char kFailureText[] = "程序安装失败！磁盘空间不足或无此磁盘，或联系技术员解决！";
constexpr DWORD kPayloadBytes = 38442807;
// The wait between the archive written and its extraction.
constexpr DWORD kInstallWaitMilliseconds = 5000;
// GetTickCount, which stamps the unit writes, advances in steps of the system clock's interval: 15.6 ms
// on Windows, from 5 to 21 ms measured under Wine. A stamp may lag the moment by up to one step.
constexpr DWORD kLargestTickStep = 50;

// One entry of the payload archive as its central directory lists it.
struct ArchiveEntry {
    std::string name;            // as stored: GBK, "/" between components
    DWORD localHeaderOffset;
    bool IsFolder() const { return !name.empty() && name.back() == '/'; }
};

// The entries of the build's payload archive, in archive order, read from the archive file itself.
std::vector<ArchiveEntry> PayloadEntries()
{
    const std::string archive = testzip::ReadFileBytes(HostPath(PAYLOAD_ARCHIVE));
    std::vector<ArchiveEntry> entries;
    if (archive.size() < 22)
        return entries;
    const auto* bytes = reinterpret_cast<const unsigned char*>(archive.data());
    const auto word = [&](size_t at) { return static_cast<DWORD>(bytes[at] | (bytes[at + 1] << 8)); };
    const auto dword = [&](size_t at) { return word(at) | (word(at + 2) << 16); };
    const size_t end = archive.size() - 22;   // no archive comment
    if (dword(end) != 0x06054B50)
        return entries;
    size_t at = dword(end + 16);
    for (DWORD i = 0; i < word(end + 10) && at + 46 <= end && dword(at) == 0x02014B50; ++i) {
        const DWORD nameLength = word(at + 28), extraLength = word(at + 30), commentLength = word(at + 32);
        entries.push_back({archive.substr(at + 46, nameLength), dword(at + 42)});
        at += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

// Where the extraction puts an entry: the folder, a backslash, the name with backslashes.
std::string EntryPath(const std::string& folder, const ArchiveEntry& entry)
{
    std::string path = folder + "\\" + entry.name;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// The share of entries done after entry `index` of `count`, as the progress bar gets it.
int64_t Percent(size_t index, size_t count)
{
    return static_cast<int64_t>(index * 100 / count);
}

// When `text` first reached the status label since the last ClearUnitWrites; 0 if it never did.
DWORD TickOfStatusText(const std::string& text)
{
    for (const UnitWrite& write : UnitWrites())
        if (write.unit.windowId == ProgressWindow::标签EX2.windowId &&
            write.unit.unitId == ProgressWindow::标签EX2.unitId && write.property == kLabelCaption &&
            write.text == text)
            return write.tick;
    ADD_FAILURE() << "the status label never showed " << text;
    return 0;
}

using InstallTest = WizardTest;

// From FolderWindow with `folder` typed in to ProgressWindow.
void ReachProgressWindow(const std::string& folder, const char* lowDiskAnswer = nullptr)
{
    Open(FolderWindow::Window);
    WriteUnitText(FolderWindow::编辑框EX2, kEditboxText, folder.c_str());
    if (lowDiskAnswer)
        AnswerNextBox("空间不足", BoxAnswer{lowDiskAnswer});
    ASSERT_TRUE(ClickAndMove(FolderWindow::按钮EX1, FolderWindow::Window, ProgressWindow::Window));
}

std::string RegistryText(const char* valueName)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char value[1024] = {};
    DWORD size = sizeof value - 1, type = 0;
    const LONG result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? value : "<no value>";
}

// The current user's profile folder in the test prefix, where Wine keeps it: "C:\\users\\<user>\\".
std::string ProfileFolder()
{
    char user[256] = "";
    DWORD size = sizeof user;
    EXPECT_TRUE(GetUserNameA(user, &size));
    return std::string("C:\\users\\") + user + "\\";
}

void EndProgramWithTitle(const char* title)
{
    HWND window = FindWindowA(nullptr, title);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

TEST_F(InstallTest, WholeInstallationIntoAFolderWithABlank)
{
    testzip::TempFolder root;
    const std::string folder = root / "Program Files\\ombrel";
    ReachProgressWindow(folder);
    const std::vector<ArchiveEntry> entries = PayloadEntries();
    ASSERT_EQ(entries.size(), 155u);

    ClearUnitWrites();
    Click(ProgressWindow::按钮EX1);
    ASSERT_TRUE(PumpUntilInstalled());

    // What the user read on the way, as the units received it: the caption, the status texts with
    // every entry's path in archive order (the last one stays for the closing report), and the bar
    // at 0, 0, 1, ... 99 and then 100.
    std::vector<std::string> statusTexts = {"正在开始安装程序......", "程序配置释放成功，正在进行解压...."};
    std::vector<int64_t> positions;
    for (size_t i = 0; i < entries.size(); ++i) {
        statusTexts.push_back(EntryPath(folder, entries[i]));
        positions.push_back(Percent(i, entries.size()));
    }
    statusTexts.push_back(statusTexts.back());
    positions.push_back(100);
    statusTexts.insert(statusTexts.end(), {"正在写入配置文件", "安装成功！"});
    EXPECT_EQ(TextsWritten(ProgressWindow::标签EX1, kLabelCaption), std::vector<std::string>{"安装信息："});
    EXPECT_EQ(TextsWritten(ProgressWindow::标签EX2, kLabelCaption), statusTexts);
    EXPECT_EQ(ValuesWritten(ProgressWindow::进度条EX1, kProgressPosition), positions);
    EXPECT_EQ(positions[1], 0);
    EXPECT_EQ(positions[154], 99);
    // The first entry comes no sooner than 5,000 ms after the archive was reported written, less one
    // step of the tick count that stamps the writes. No upper bound: a slow machine may take longer.
    const DWORD archiveWritten = TickOfStatusText(statusTexts[1]);
    const DWORD firstEntry = TickOfStatusText(statusTexts[2]);
    EXPECT_GE(firstEntry - archiveWritten, kInstallWaitMilliseconds - kLargestTickStep);
    // The buttons are disabled first, next then back; the support contact stays hidden.
    ASSERT_GE(UnitWrites().size(), 3u);
    EXPECT_EQ(UnitWrites()[0].unit.unitId, ProgressWindow::按钮EX1.unitId);
    EXPECT_EQ(UnitWrites()[1].unit.unitId, ProgressWindow::按钮EX2.unitId);
    EXPECT_EQ(ValuesWritten(ProgressWindow::按钮EX1, kButtonDisabled), std::vector<int64_t>{1});
    EXPECT_EQ(ValuesWritten(ProgressWindow::按钮EX2, kButtonDisabled), std::vector<int64_t>{1});
    EXPECT_TRUE(ValuesWritten(ProgressWindow::图片框EX2, kPictureVisible).empty());
    EXPECT_TRUE(ValuesWritten(ProgressWindow::标签EX3, kLabelVisible).empty());

    const test_files::TreeCount tree = test_files::CountTree(folder);
    EXPECT_EQ(tree.files, 146);
    EXPECT_EQ(tree.folders, 9);
    EXPECT_FALSE(testzip::Exists(folder + "\\ombrel.zip"));
    EXPECT_TRUE(testzip::Exists(folder + "\\ombrel.exe"));
    EXPECT_TRUE(testzip::Exists(folder + "\\Uninstall.exe"));

    const std::string mainProgram = folder + "\\ombrel.exe";
    const std::string uninstaller = folder + "\\Uninstall.exe";
    EXPECT_EQ(RegistryText("DisplayName"), "MorvaneTollavin");
    EXPECT_EQ(RegistryText("UninstallString"), "\"" + uninstaller + "\"");
    EXPECT_EQ(RegistryText("DisplayIcon"), mainProgram);
    EXPECT_EQ(RegistryText("DisplayVersion"), "v1.0");

    struct ExpectedLink {
        std::string path, target, description;
    };
    const std::string programs =
        ProfileFolder() + "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\MorvaneTollavin\\";
    const ExpectedLink links[] = {
        {ProfileFolder() + "Desktop\\Tollavin.lnk", mainProgram,
         "MorvaneTollavin是一款商场、会场入场、品牌店面购物抽奖软件，界面简洁、操作简单、可视化编辑界面，容易上手的抽奖软件。"},
        {programs + "MorvaneTollavin.lnk", mainProgram, "MorvaneTollavin"},
        {programs + "卸载Tollavin.lnk", uninstaller, "卸载Tollavin"},
    };
    for (const ExpectedLink& expected : links) {
        test_files::SavedShortcut saved;
        ASSERT_TRUE(test_files::LoadShortcut(expected.path, &saved)) << expected.path;
        EXPECT_EQ(saved.target, expected.target) << expected.path;
        EXPECT_EQ(saved.description, expected.description) << expected.path;
        EXPECT_EQ(saved.arguments, "") << expected.path;
        EXPECT_EQ(saved.workingDirectory, "") << expected.path;
        EXPECT_EQ(saved.showCommand, SW_SHOW) << expected.path;
    }

    // The run box is ticked: the finish button starts the installed program and closes the window.
    EXPECT_EQ(ReadInteger(FinishWindow::选择框EX1, kChoiceboxChecked), 1);
    Click(FinishWindow::按钮EX1);
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
    EXPECT_TRUE(PumpUntil([] { return FindWindowA(nullptr, "ombrel.exe") != nullptr; },
                          test_time::kPatienceMilliseconds));
    EndProgramWithTitle("ombrel.exe");
}

TEST_F(InstallTest, GroupShortcutsUnderAProfileNamedWithADotAreShortcuts)
{
    // A company machine's profile folder, named firstname.lastname.
    testzip::TempFolder root;
    const std::string programs = root / "zhang.san\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
    ASSERT_EQ(SHCreateDirectoryExA(nullptr, programs.c_str(), nullptr), ERROR_SUCCESS);
    ShellFolderMoved movedPrograms("Programs", programs);
    char shown[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, shown, CSIDL_PROGRAMS, FALSE);
    ASSERT_EQ(shown, programs) << "the shell does not follow the moved folder";

    const std::string folder = root / "ombrel";
    ReachProgressWindow(folder);
    Click(ProgressWindow::按钮EX1);
    ASSERT_TRUE(PumpUntilInstalled());

    // The group holds the two shortcuts, each named with the extension by which the shell opens it.
    const std::string group = programs + "\\MorvaneTollavin";
    const struct {
        std::string link, target;
    } links[] = {
        {group + "\\MorvaneTollavin.lnk", folder + "\\ombrel.exe"},
        {group + "\\卸载Tollavin.lnk", folder + "\\Uninstall.exe"},
    };
    for (const auto& expected : links) {
        test_files::SavedShortcut saved;
        EXPECT_TRUE(test_files::LoadShortcut(expected.link, &saved)) << expected.link;
        EXPECT_EQ(saved.target, expected.target) << expected.link;
    }
    EXPECT_EQ(test_files::CountTree(group).files, 2);
}

TEST_F(InstallTest, IntoADriveRootWhosePathsHoldTwoBackslashes)
{
    // The folder text "X:\\" is used as typed: every path gets a second backslash after the root,
    // and the extraction's target folder is "X:\\\\".
    testzip::TempFolder folder;
    test_files::WriteFileBytes(folder / "witness.txt", "x");
    test_files::MappedDrive drive(folder.Path(), "witness.txt");
    const std::string root = drive.Root();
    ASSERT_FALSE(root.empty());
    ReachProgressWindow(root);
    EXPECT_EQ(InstallFolderText(), root);
    const std::vector<ArchiveEntry> entries = PayloadEntries();
    ASSERT_EQ(entries.size(), 155u);

    ClearUnitWrites();
    Click(ProgressWindow::按钮EX1);
    ASSERT_TRUE(PumpUntilInstalled());
    // The user reads every entry's path with the two backslashes after the drive.
    const std::vector<std::string> texts = TextsWritten(ProgressWindow::标签EX2, kLabelCaption);
    ASSERT_EQ(texts.size(), 2 + entries.size() + 1 + 2);
    std::vector<std::string> paths;
    for (const ArchiveEntry& entry : entries)
        paths.push_back(EntryPath(root, entry));
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.begin() + 2 + entries.size()), paths);
    EXPECT_EQ(texts[2].substr(0, 4), root + "\\");
    const test_files::TreeCount tree = test_files::CountTree(folder.Path());
    EXPECT_EQ(tree.files, 146 + 1);
    EXPECT_EQ(tree.folders, 9);
    EXPECT_FALSE(testzip::Exists(root + "ombrel.zip"));
    EXPECT_EQ(RegistryText("DisplayIcon"), root + "\\ombrel.exe");
    EXPECT_EQ(RegistryText("UninstallString"), "\"" + root + "\\Uninstall.exe\"");
    ASSERT_TRUE(ClickAndAnswer(FinishWindow::图片框EX1, "安装提示!", BoxAnswer{"确定"}));
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(FinishWindow::Window); }));
}

TEST_F(InstallTest, FailureOnAMissingDriveOffersOnlyCancelAndTheContact)
{
    ReachProgressWindow("Q:\\ombrel", "继续安装");
    EXPECT_EQ(ReadInteger(ProgressWindow::图片框EX2, kPictureVisible), 0);

    Click(ProgressWindow::按钮EX1);
    ASSERT_TRUE(PumpUntil([] { return ReadInteger(ProgressWindow::图片框EX2, kPictureVisible) == 1; }));
    EXPECT_EQ(ReadText(ProgressWindow::标签EX1, kLabelCaption), "安装信息：");
    EXPECT_EQ(ReadText(ProgressWindow::标签EX2, kLabelCaption), "程序安装失败！磁盘空间不足或无此磁盘，或联系技术员解决！");
    EXPECT_EQ(ReadInteger(ProgressWindow::标签EX3, kLabelVisible), 1);
    EXPECT_EQ(ReadInteger(ProgressWindow::按钮EX1, kButtonDisabled), 1);
    EXPECT_EQ(ReadInteger(ProgressWindow::按钮EX2, kButtonDisabled), 1);
    EXPECT_EQ(ReadInteger(ProgressWindow::进度条EX1, kProgressPosition), 0);

    // Back is disabled; quitting still works.
    Click(ProgressWindow::按钮EX2);
    PumpFor(300);
    EXPECT_TRUE(IsLoaded(ProgressWindow::Window));
    ASSERT_TRUE(ClickAndAnswer(ProgressWindow::按钮EX3, "退出", BoxAnswer{"确定"}));
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(ProgressWindow::Window); }));
}

// An extraction that fails after the archive was written: at entry `failing`, a folder stands where
// its file should go, or its data in the written archive is damaged during the wait.
enum class Fault { kFolderInTheWay, kDamagedData };

struct ExtractionFailureCase {
    const char* name;
    Fault fault;
};

std::string g_archiveToDamage;
DWORD g_damageAt = 0;
bool g_damaged = false;

// Runs inside the installation's wait, once the archive has been written whole.
void CALLBACK DamageArchive(HWND, UINT, UINT_PTR timer, DWORD)
{
    WIN32_FILE_ATTRIBUTE_DATA facts;
    if (g_damaged || !GetFileAttributesExA(g_archiveToDamage.c_str(), GetFileExInfoStandard, &facts) ||
        facts.nFileSizeLow != kPayloadBytes)
        return;
    HANDLE file = CreateFileA(g_archiveToDamage.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // The local header's name and extra lengths lead to the entry's data; a first byte of 0xFF
    // starts a deflate block of the reserved type, which no inflater accepts.
    unsigned char header[30];
    DWORD done = 0;
    SetFilePointer(file, static_cast<LONG>(g_damageAt), nullptr, FILE_BEGIN);
    if (ReadFile(file, header, sizeof header, &done, nullptr) && done == sizeof header) {
        const DWORD data = g_damageAt + 30 + (header[26] | (header[27] << 8)) + (header[28] | (header[29] << 8));
        const unsigned char damage[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        SetFilePointer(file, static_cast<LONG>(data), nullptr, FILE_BEGIN);
        g_damaged = WriteFile(file, damage, sizeof damage, &done, nullptr) && done == sizeof damage;
    }
    CloseHandle(file);
    KillTimer(nullptr, timer);
}

class ExtractionFailureTest : public WizardTest, public ::testing::WithParamInterface<ExtractionFailureCase> {};

TEST_P(ExtractionFailureTest, ShowsTheFailureKeepsWhatWasWrittenAndOffersTheContact)
{
    const std::vector<ArchiveEntry> entries = PayloadEntries();
    ASSERT_EQ(entries.size(), 155u);
    // The first file entry past the archive's middle.
    size_t failing = entries.size() / 2;
    while (failing < entries.size() && entries[failing].IsFolder())
        ++failing;
    ASSERT_LT(failing, entries.size());

    testzip::TempFolder folder;
    ReachProgressWindow(folder.Path());
    const std::string archive = folder / "ombrel.zip";
    const std::string blocked = EntryPath(folder.Path(), entries[failing]);
    g_damaged = false;
    if (GetParam().fault == Fault::kFolderInTheWay) {
        ASSERT_EQ(SHCreateDirectoryExA(nullptr, blocked.c_str(), nullptr), ERROR_SUCCESS);
    } else {
        g_archiveToDamage = archive;
        g_damageAt = entries[failing].localHeaderOffset;
        SetTimer(nullptr, 0, 100, DamageArchive);
    }

    ClearUnitWrites();
    Click(ProgressWindow::按钮EX1);
    ASSERT_TRUE(PumpUntil([] { return ReadInteger(ProgressWindow::图片框EX2, kPictureVisible) == 1; },
                          kInstallationMilliseconds));
    PumpFor(200);
    if (GetParam().fault == Fault::kDamagedData) {
        ASSERT_TRUE(g_damaged);
    }

    // The failure text after the paths of the entries extracted before; the support contact shown;
    // next and back disabled; the bar at 100.
    const std::vector<std::string> texts = TextsWritten(ProgressWindow::标签EX2, kLabelCaption);
    ASSERT_GE(texts.size(), failing + 3);
    EXPECT_EQ(texts[0], "正在开始安装程序......");
    EXPECT_EQ(texts[1], "程序配置释放成功，正在进行解压....");
    for (size_t i = 0; i < failing; ++i)
        EXPECT_EQ(texts[2 + i], EntryPath(folder.Path(), entries[i]));
    EXPECT_EQ(texts.back(), kFailureText);
    EXPECT_EQ(ReadText(ProgressWindow::标签EX2, kLabelCaption), kFailureText);
    EXPECT_EQ(ReadText(ProgressWindow::标签EX1, kLabelCaption), "安装信息：");
    EXPECT_EQ(ReadInteger(ProgressWindow::图片框EX2, kPictureVisible), 1);
    EXPECT_EQ(ReadInteger(ProgressWindow::标签EX3, kLabelVisible), 1);
    EXPECT_EQ(ReadInteger(ProgressWindow::按钮EX1, kButtonDisabled), 1);
    EXPECT_EQ(ReadInteger(ProgressWindow::按钮EX2, kButtonDisabled), 1);
    EXPECT_EQ(ReadInteger(ProgressWindow::进度条EX1, kProgressPosition), 100);
    const std::vector<int64_t> positions = ValuesWritten(ProgressWindow::进度条EX1, kProgressPosition);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 100);

    // The archive and every entry extracted before the failure stay on disk.
    EXPECT_TRUE(testzip::Exists(archive));
    for (size_t i = 0; i < failing; ++i)
        EXPECT_TRUE(testzip::Exists(EntryPath(folder.Path(), entries[i]))) << entries[i].name;
    EXPECT_FALSE(testzip::Exists(EntryPath(folder.Path(), entries[failing + 1])));

    // The contact picture's press hands the contact link to the shell.
    ClearShellExecuteCalls();
    Click(ProgressWindow::图片框EX2, Press::kDownOnly);
    ASSERT_TRUE(PumpUntil([] { return !ShellExecuteCalls().empty(); }));
    Click(ProgressWindow::图片框EX2, Press::kUpOnly);
    const ShellExecuteCall& call = ShellExecuteCalls()[0];
    EXPECT_EQ(call.owner, nullptr);
    EXPECT_EQ(call.verb, "open");
    EXPECT_EQ(call.file, "tencent://message/?uin=" WIZARD_CONTACT_ACCOUNT "&Site=" WIZARD_CONTACT_SITE "&Menu=yes");
    EXPECT_FALSE(call.nullParameters);
    EXPECT_EQ(call.parameters, "");
    EXPECT_FALSE(call.nullDirectory);
    EXPECT_EQ(call.directory, "");
    EXPECT_EQ(call.show, SW_SHOWNORMAL);

    // Back stays disabled; quitting ends the window and undoes nothing.
    Click(ProgressWindow::按钮EX2);
    PumpFor(300);
    EXPECT_TRUE(IsLoaded(ProgressWindow::Window));
    ASSERT_TRUE(ClickAndAnswer(ProgressWindow::按钮EX3, "退出", BoxAnswer{"确定"}));
    EXPECT_TRUE(PumpUntil([] { return !IsLoaded(ProgressWindow::Window); }));
    EXPECT_TRUE(testzip::Exists(archive));
    EXPECT_TRUE(testzip::Exists(EntryPath(folder.Path(), entries[failing - 1])));
}

const ExtractionFailureCase kExtractionFailures[] = {
    {"FolderInTheWayOfAFile", Fault::kFolderInTheWay},
    {"DamagedEntryData", Fault::kDamagedData},
};

INSTANTIATE_TEST_SUITE_P(AfterTheArchiveWasWritten, ExtractionFailureTest, ::testing::ValuesIn(kExtractionFailures),
                         [](const ::testing::TestParamInfo<ExtractionFailureCase>& info) { return info.param.name; });

TEST_F(InstallTest, CancelDuringTheWaitStopsTheInstallationAndRemovesTheArchive)
{
    testzip::TempFolder folder;
    ReachProgressWindow(folder.Path());
    // The close-picture click waits in the queue until the installation's wait takes it.
    AnswerNextBox("安装提示!", BoxAnswer{"确定"});
    Click(ProgressWindow::按钮EX1);
    Click(ProgressWindow::图片框EX1);
    ASSERT_TRUE(PumpUntil([] { return BoxWasAnswered() && !IsLoaded(ProgressWindow::Window); }, 30000));
    PumpFor(200);
    EXPECT_FALSE(testzip::Exists(folder / "ombrel.zip"));
    EXPECT_FALSE(testzip::Exists(folder / "ombrel.exe"));
    EXPECT_FALSE(IsLoaded(FinishWindow::Window));
}

}  // namespace
}  // namespace wizard_test
