// Folder utilities on real folders of the Wine prefix, code page 936.
#include "folder_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"
#include "support/zip_writer.h"

namespace {

char UnusedDriveLetter()
{
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Z'; ++letter) {
        if (!(drives & (1u << (letter - 'A')))) return letter;
    }
    return 0;
}

}  // namespace

TEST(NameHooks, ReturnTheSamePointerAndTouchNothing)
{
    char name[] = "D:\\安装\\\x81\x5C.txt";
    const std::string before(name, sizeof name);
    ByteBuffer buffer;
    EXPECT_EQ(ToInternalName(name, buffer), name);
    EXPECT_EQ(ToExternalName(name, buffer), name);
    EXPECT_EQ(std::string(name, sizeof name), before);
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Capacity(), 0);
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_EQ(ToInternalName(nullptr, buffer), nullptr);
    EXPECT_EQ(ToExternalName(nullptr, buffer), nullptr);
}

TEST(CheckPathAccess, ExistenceAndReadOnly)
{
    testzip::TempFolder root;
    const std::string file = root / "只读.txt";
    testzip::WriteFileBytes(file, "x");
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(CheckPathAccess(file.c_str(), 0), 0);
    EXPECT_EQ(CheckPathAccess(file.c_str(), 2), -1);
    EXPECT_EQ(CheckPathAccess((root / "missing").c_str(), 0), -1);
    EXPECT_EQ(CheckPathAccess((root.Path() + "\\").c_str(), 0), 0);
    EXPECT_EQ(CheckPathAccess((root.Path() + "\\").c_str(), 2), 0);
    EXPECT_EQ(CheckPathAccess(nullptr, 0), -1);
}

TEST(CreateDirectoryTree, EmptyAndBareDrive)
{
    EXPECT_EQ(CreateDirectoryTree(nullptr), 0);
    EXPECT_EQ(CreateDirectoryTree(""), 0);
    EXPECT_EQ(CreateDirectoryTree("C:"), 1);
    const char missing = UnusedDriveLetter();
    ASSERT_NE(missing, 0);
    const char bare[] = {missing, ':', '\0'};
    EXPECT_EQ(CreateDirectoryTree(bare), 1);  // no system call: even a missing drive counts
}

TEST(CreateDirectoryTree, MissingDriveReachesTheBareDriveThenFails)
{
    const char missing = UnusedDriveLetter();
    ASSERT_NE(missing, 0);
    const std::string path = std::string(1, missing) + ":\\a";
    EXPECT_EQ(CreateDirectoryTree(path.c_str()), 0);
}

TEST(CreateDirectoryTree, ExistingFolderOrFileCountsAsCreated)
{
    testzip::TempFolder root;
    EXPECT_EQ(CreateDirectoryTree(root.Path().c_str()), 1);
    const std::string file = root / "file.txt";
    testzip::WriteFileBytes(file, "x");
    EXPECT_EQ(CreateDirectoryTree(file.c_str()), 1);
    // A file in the way of a deeper folder: the second attempt fails.
    EXPECT_EQ(CreateDirectoryTree((file + "\\sub").c_str()), 0);
    EXPECT_FALSE(testzip::IsFolder(file));
}

TEST(CreateDirectoryTree, CreatesFromTheOutermostMissingFolder)
{
    testzip::TempFolder root;
    const std::string deepest = root / "a\\b\\c";
    ASSERT_EQ(CreateDirectoryTree(deepest.c_str()), 1);
    EXPECT_TRUE(testzip::IsFolder(root / "a"));
    EXPECT_TRUE(testzip::IsFolder(root / "a\\b"));
    EXPECT_TRUE(testzip::IsFolder(deepest));
    EXPECT_EQ(MakeDirectoryTree((root / "安装\\程序").c_str()), 1);
    EXPECT_TRUE(testzip::IsFolder(root / "安装\\程序"));
}

TEST(CreateDirectoryTree, TrailingSeparatorStepsBackOneFolder)
{
    testzip::TempFolder root;
    const std::string path = root / "a\\b\\";
    ASSERT_EQ(CreateDirectoryTree(path.c_str()), 1);
    EXPECT_TRUE(testzip::IsFolder(root / "a"));
    EXPECT_TRUE(testzip::IsFolder(root / "a\\b"));
}

TEST(CreateDirectoryTree, SecondByte5CIsNoSeparator)
{
    testzip::TempFolder root;
    // ...\p\<0x81 0x5C>\ with p missing: the parent is ...\p, never ...\p\<0x81>.
    const std::string path = root / "p\\\x81\x5C\\";
    ASSERT_EQ(CreateDirectoryTree(path.c_str()), 1);
    EXPECT_TRUE(testzip::IsFolder(root / "p"));
    EXPECT_TRUE(testzip::IsFolder(root / "p\\\x81\x5C"));
    EXPECT_EQ(testzip::CountEntries(root / "p"), 1);  // no folder named by a lone lead byte
    // A folder name ending in that character without a trailing separator, under missing folders.
    ASSERT_EQ(CreateDirectoryTree((root / "q\\\x81\x5C\\r\x81\x5C").c_str()), 1);
    EXPECT_TRUE(testzip::IsFolder(root / "q\\\x81\x5C\\r\x81\x5C"));
    EXPECT_EQ(testzip::CountEntries(root / "q"), 1);
    EXPECT_EQ(testzip::CountEntries(root / "q\\\x81\x5C"), 1);
    // The character inside a folder name: a byte-wise search would make a folder "ab" (or "ab" and a
    // lone lead byte) beside the one wanted.
    ASSERT_EQ(CreateDirectoryTree((root / "s\\ab\x81\x5C" "cd").c_str()), 1);
    EXPECT_TRUE(testzip::IsFolder(root / "s\\ab\x81\x5C" "cd"));
    EXPECT_EQ(testzip::CountEntries(root / "s"), 1);
}

TEST(CreateDirectoryTree, NoSeparatorToStepBackTo)
{
    testzip::TempFolder root;
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(root.Path().c_str()));
    // "/" is no separator here, but the file system takes it as one: the path is missing.
    SetLastError(0);
    EXPECT_FALSE(CreateDirectoryA("missing/x", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(CreateDirectoryTree("missing/x"), 0);
    EXPECT_FALSE(testzip::Exists(root / "missing"));
    EXPECT_EQ(CreateDirectoryTree("plain"), 1);
    EXPECT_TRUE(testzip::IsFolder(root / "plain"));
    SetCurrentDirectoryA(previous);
}

TEST(CreateDirectoryTree, OverlongParentFailsWithoutCreatingAnything)
{
    testzip::TempFolder root;
    // 150 double-byte characters: 300 bytes, but only 150 UTF-16 units, so the file system takes the
    // whole path and reports the missing folder "m"; the parent then does not fit the buffer.
    std::string longName;
    for (int i = 0; i < 150; ++i) longName += "安";
    SetLastError(0);
    EXPECT_FALSE(CreateDirectoryA((root / "m\\" + longName + "\\x").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    for (const std::string& path : {root / "m\\" + longName + "\\x", root / "m\\" + longName + "\\x\\"}) {
        EXPECT_EQ(CreateDirectoryTree(path.c_str()), 0);
    }
    EXPECT_FALSE(testzip::Exists(root / "m"));
    // The folder itself, whose parent fits, is made.
    EXPECT_EQ(CreateDirectoryTree((root / "m\\" + longName).c_str()), 1);
    EXPECT_TRUE(testzip::IsFolder(root / "m\\" + longName));
}

TEST(CreateFileWithFolders, CreateAlwaysMakesTheParentFolders)
{
    testzip::TempFolder root;
    const std::string name = root / "x\\y\\f.txt";
    HANDLE file = CreateFileWithFolders(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(testzip::IsFolder(root / "x"));
    EXPECT_TRUE(testzip::IsFolder(root / "x\\y"));
    EXPECT_TRUE(testzip::Exists(name));
    EXPECT_FALSE(testzip::IsFolder(name));
}

TEST(CreateFileWithFolders, FoldersStayWhenTheFileCannotBeCreated)
{
    testzip::TempFolder root;
    // A name no file may bear: the folders above it are made all the same, and the error is
    // CreateFileA's own.
    const std::string name = root / "x\\y\\bad?name";
    SetLastError(0);
    HANDLE file = CreateFileWithFolders(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_TRUE(testzip::IsFolder(root / "x\\y"));
}

TEST(CreateFileWithFolders, OtherDispositionsCreateNoFolder)
{
    testzip::TempFolder root;
    for (DWORD disposition : {OPEN_EXISTING, CREATE_NEW, OPEN_ALWAYS}) {
        const std::string name = root / "x\\y\\f.txt";
        SetLastError(0);
        HANDLE file = CreateFileWithFolders(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
        EXPECT_FALSE(testzip::Exists(root / "x"));
    }
}

TEST(CreateFileWithFolders, NameWithoutSeparatorCreatesNoFolder)
{
    testzip::TempFolder root;
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(root.Path().c_str()));
    HANDLE file = CreateFileWithFolders("sub/f.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(testzip::Exists(root / "sub"));
    file = CreateFileWithFolders("f.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(testzip::Exists(root / "f.txt"));
    SetCurrentDirectoryA(previous);
}

TEST(CreateFileWithFolders, OverlongParentFailsWithFilenameExceedsRange)
{
    testzip::TempFolder root;
    std::string longName;
    for (int i = 0; i < 150; ++i) longName += "安";  // 300 bytes, 150 UTF-16 units
    const std::string name = root / "m\\" + longName + "\\f.txt";
    SetLastError(0);
    HANDLE file = CreateFileWithFolders(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_FALSE(testzip::Exists(root / "m"));

    // A parent of exactly 259 bytes still fits the buffer (CreateFileA then judges the name).
    std::string parent = root / "m";
    parent += "\\" + std::string(259 - parent.size() - 1, 'p');
    ASSERT_EQ(parent.size(), 259u);
    file = CreateFileWithFolders((parent + "\\f").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    EXPECT_TRUE(testzip::IsFolder(root / "m"));  // the parent fitted, so the folders were made
}
