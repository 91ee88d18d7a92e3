// The shell-functions library: special folders, shortcuts read back through the shell, and the
// folder dialog driven from a second thread.
#include <windows.h>
#include <shlobj.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/support_functions.h"
#include "test_files.h"

using test_files::Exists;
using test_files::LoadShortcut;
using test_files::SavedShortcut;
using test_files::TakeText;
using test_files::TestFolder;

namespace {

class ComTest : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

using GetSpecialFolderTest = ComTest;

TEST_F(GetSpecialFolderTest, GivesTheUsersFoldersWithABackslash)
{
    struct Case {
        int32_t which;
        int systemFolder;
    } cases[] = {{kSpecialFolderDesktop, CSIDL_DESKTOPDIRECTORY}, {kSpecialFolderPrograms, CSIDL_PROGRAMS}};
    for (const Case& c : cases) {
        char expected[MAX_PATH];
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, expected, c.systemFolder, FALSE));
        const std::string folder = TakeText(GetSpecialFolder(c.which));
        EXPECT_EQ(folder, std::string(expected) + "\\") << c.which;
    }
    EXPECT_EQ(TakeText(GetSpecialFolder(4)), "");
}

using CreateShortcutTest = ComTest;

TEST_F(CreateShortcutTest, SavesTargetDescriptionAndShowCommandUnderTheLinkRule)
{
    TestFolder folder("links");
    const std::string target = folder / "ombrel.exe";
    test_files::WriteFileBytes(target, "MZ");

    struct Case {
        std::string passed;
        std::string saved;
        const char* description;
    } cases[] = {
        {folder / "Tollavin", folder / "Tollavin.lnk", "MorvaneTollavin"},
        {folder.Path() + "\\\\Tollavin.lnk", folder / "Tollavin.lnk", "MorvaneTollavin是一款抽奖软件。"},
        {folder / "卸载Tollavin", folder / "卸载Tollavin.lnk", "卸载Tollavin"},
    };
    for (const Case& c : cases) {
        DeleteFileA(c.saved.c_str());
        EXPECT_TRUE(CreateShortcut(c.passed.c_str(), target.c_str(), c.description)) << c.passed;
        SavedShortcut saved;
        ASSERT_TRUE(LoadShortcut(c.saved, &saved)) << c.saved;
        EXPECT_EQ(saved.target, target);
        EXPECT_EQ(saved.description, c.description);
        EXPECT_EQ(saved.arguments, "");
        EXPECT_EQ(saved.workingDirectory, "");
        EXPECT_EQ(saved.showCommand, SW_SHOW);
    }
}

// The shell opens a file as a shortcut by its extension: a link whose own name has none gets ".lnk",
// whatever dots its folders hold, and a name that has one is kept.
TEST_F(CreateShortcutTest, AppendsTheExtensionWhenTheLinksOwnNameHasNone)
{
    TestFolder folder("names");
    const std::string target = folder / "ombrel.exe";
    test_files::WriteFileBytes(target, "MZ");

    struct Case {
        const char* profile;   // the folder that holds the link
        const char* passed;    // the link's name as passed, with the separator before it
        const char* saved;     // the name it is saved under
    } cases[] = {
        // A profile folder named after its user.
        {"zhang.san", "\\MorvaneTollavin", "MorvaneTollavin.lnk"},
        {"zhang.san", "\\卸载Tollavin", "卸载Tollavin.lnk"},
        {"zhang.san", "/MorvaneTollavin", "MorvaneTollavin.lnk"},
        // Names and folders that end in 運 (DF 5C).
        {"zhang.san", "\\抽奖運", "抽奖運.lnk"},
        {"v1.0運", "\\MorvaneTollavin", "MorvaneTollavin.lnk"},
        // A blank after the last dot: "v1.0 beta" is no extension.
        {"zhang.san", "\\Tollavin v1.0 beta", "Tollavin v1.0 beta.lnk"},
        // The name's own extension is kept, also one that holds a trail byte of 0x5C.
        {"zhang.san", "\\Tollavin.lnk", "Tollavin.lnk"},
        {"zhang.san", "\\Tollavin.url", "Tollavin.url"},
        {"zhang.san", "\\Tollavin1.0運行", "Tollavin1.0運行"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string profile = folder / (std::to_string(++number) + "\\" + c.profile);
        ASSERT_EQ(SHCreateDirectoryExA(nullptr, profile.c_str(), nullptr), ERROR_SUCCESS) << profile;
        const std::string passed = profile + c.passed;
        EXPECT_TRUE(CreateShortcut(passed.c_str(), target.c_str(), "MorvaneTollavin")) << passed;
        SavedShortcut saved;
        EXPECT_TRUE(LoadShortcut(profile + "\\" + c.saved, &saved)) << passed << " not saved as " << c.saved;
        EXPECT_EQ(saved.target, target) << passed;
        EXPECT_EQ(test_files::CountTree(profile).files, 1) << passed;
    }
}

TEST_F(CreateShortcutTest, LinkPathThatGetsTheExtensionIsAtMost255Bytes)
{
    TestFolder folder("long");
    const std::string target = folder / "ombrel.exe";
    test_files::WriteFileBytes(target, "MZ");
    const std::string prefix = folder.Path() + "\\";
    const std::string longest = prefix + std::string(255 - prefix.size(), 'n');
    const std::string tooLong = longest + "n";

    EXPECT_TRUE(CreateShortcut(longest.c_str(), target.c_str(), "longest"));
    EXPECT_TRUE(Exists(longest + ".lnk"));
    EXPECT_FALSE(CreateShortcut(tooLong.c_str(), target.c_str(), "too long"));
    EXPECT_FALSE(Exists(tooLong + ".lnk"));
}

TEST_F(CreateShortcutTest, FailsWhereTheLinkCannotBeSaved)
{
    EXPECT_FALSE(CreateShortcut("C:\\no such folder here\\Tollavin", "C:\\x.exe", "x"));
    EXPECT_FALSE(CreateShortcut(nullptr, "C:\\x.exe", "x"));
}

// BrowseForFolder with three windows of the program: the active one (the dialog's owner), an enabled
// bystander and one that was disabled before.
class BrowseForFolderTest : public ComTest {
protected:
    void SetUp() override
    {
        ComTest::SetUp();
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "BrowseForFolderTest";
        RegisterClassA(&windowClass);
        for (HWND* window : {&active_, &bystander_, &disabledBefore_}) {
            *window = CreateWindowA("BrowseForFolderTest", "browse test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                    300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            ASSERT_NE(*window, nullptr);
        }
        EnableWindow(disabledBefore_, FALSE);
        SetForegroundWindow(active_);
        SetActiveWindow(active_);
    }
    void TearDown() override
    {
        for (HWND window : {active_, bystander_, disabledBefore_})
            DestroyWindow(window);
        ComTest::TearDown();
    }

    struct DialogSeen {
        bool found = false;
        HWND owner = nullptr;
        bool titleShown = false;
        bool bystanderEnabled = true;
    };

    // Runs BrowseForFolder while a second thread answers the dialog with `answer`, after selecting
    // `selection` when it is not null.
    std::string Browse(const char* title, const char* selection, WPARAM answer, DialogSeen* seen)
    {
        std::thread driver([&] {
            HWND dialog = nullptr;
            for (int tries = 0; tries < 1500 && !(dialog && FindChildText(dialog, title)); ++tries) {
                Sleep(20);
                dialog = FindProgramDialog();
            }
            if (!dialog)
                return;
            Sleep(200);   // let the dialog finish its start-up before it is driven
            seen->found = true;
            seen->owner = GetWindow(dialog, GW_OWNER);
            seen->titleShown = FindChildText(dialog, title);
            seen->bystanderEnabled = IsWindowEnabled(bystander_);
            if (selection)
                Select(dialog, selection);
            PostMessageA(dialog, WM_COMMAND, answer, 0);
        });
        const std::string chosen = TakeText(BrowseForFolder(title));
        driver.join();
        return chosen;
    }

    // Selects `folder` in the dialog, again until its tree shows it selected: while the dialog is
    // still filling its tree, a selection can be lost (on an emulated CPU for many seconds).
    static void Select(HWND dialog, const char* folder)
    {
        HWND tree = FindWindowExA(dialog, nullptr, "SysTreeView32", nullptr);
        const char* leaf = std::strrchr(folder, '\\') + 1;
        for (int tries = 0; tries < 300; ++tries) {
            SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder));
            char text[MAX_PATH] = "";
            TVITEMA item = {};
            item.mask = TVIF_TEXT;
            item.hItem = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
            item.pszText = text;
            item.cchTextMax = sizeof text;
            if (item.hItem && SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) &&
                lstrcmpiA(text, leaf) == 0)
                return;
            Sleep(100);
        }
    }

    static HWND FindProgramDialog()
    {
        HWND found = nullptr;
        EnumWindows(&TakeProgramDialog, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    static BOOL CALLBACK TakeProgramDialog(HWND window, LPARAM found)
    {
        char className[32];
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        if (processId != GetCurrentProcessId() || !GetClassNameA(window, className, sizeof className) ||
            lstrcmpA(className, "#32770") != 0)
            return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    struct TextSearch {
        const char* text;
        bool found;
    };

    static bool FindChildText(HWND dialog, const char* text)
    {
        TextSearch search = {text, false};
        EnumChildWindows(dialog, &MatchChildText, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    static BOOL CALLBACK MatchChildText(HWND child, LPARAM state)
    {
        TextSearch* search = reinterpret_cast<TextSearch*>(state);
        char childText[256];
        GetWindowTextA(child, childText, sizeof childText);
        search->found = lstrcmpA(childText, search->text) == 0;
        return !search->found;
    }

    void ExpectWindowsGivenBack()
    {
        EXPECT_TRUE(IsWindowEnabled(active_));
        EXPECT_TRUE(IsWindowEnabled(bystander_));
        EXPECT_FALSE(IsWindowEnabled(disabledBefore_));
        EXPECT_EQ(GetActiveWindow(), active_);
    }

    HWND active_ = nullptr;
    HWND bystander_ = nullptr;
    HWND disabledBefore_ = nullptr;
};

TEST_F(BrowseForFolderTest, GivesTheChosenFolder)
{
    TestFolder folder("browse");
    const std::string picked = folder / "picked";
    CreateDirectoryA(picked.c_str(), nullptr);
    DialogSeen seen;
    const std::string chosen = Browse("浏览安装目录", picked.c_str(), IDOK, &seen);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.owner, active_);
    EXPECT_TRUE(seen.titleShown);
    EXPECT_FALSE(seen.bystanderEnabled);
    EXPECT_EQ(lstrcmpiA(chosen.c_str(), picked.c_str()), 0) << chosen;
    ExpectWindowsGivenBack();
}

TEST_F(BrowseForFolderTest, CancelGivesTheEmptyText)
{
    DialogSeen seen;
    EXPECT_EQ(Browse("浏览安装目录", "C:\\windows", IDCANCEL, &seen), "");
    EXPECT_TRUE(seen.found);
    ExpectWindowsGivenBack();
}

}  // namespace
