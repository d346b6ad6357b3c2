/*
 * Checks the Windows file calls against what really happens on disk. The tests act through Windows
 * paths, often in another case than the stored name, then look at the native file with stat and
 * compare the last error with the code Windows callers expect. Steps within a test build on each
 * other, because later calls work on the files and modes the earlier ones left. The module path is
 * checked twice, once with the fixture's tree in place and once without it.
 */
#include <kv/base/LastError.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Module.h>

#include "FsTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

using PlatformFileOps = FsTreeTest;

// Asks the system directly with the native spelling, past the calls being tested, so that a wrong
// result there cannot hide itself.
bool NativeExists(const std::string& native) {
    struct stat st;
    return ::stat(native.c_str(), &st) == 0;
}

TEST_F(PlatformFileOps, FolderCallsGiveTheWindowsErrors) {
    EXPECT_TRUE(CreateDirectoryA("Data\\NewFolder", nullptr));
    EXPECT_TRUE(NativeExists(m_tree.NativePath("Data/NewFolder")));
    SetLastError(0);
    EXPECT_FALSE(CreateDirectoryA("DATA\\newfolder", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Only the last component is ever created. A missing parent is an error, and no part of the
    // path may appear on disk.
    EXPECT_FALSE(CreateDirectoryA("Missing\\Child", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(NativeExists(m_tree.NativePath("Missing")));

    // Fills the folder so that removing it fails. It can go at the end only because DeleteFileA
    // has taken the file out again by then.
    Write("Data/NewFolder/file.txt", "x");
    EXPECT_FALSE(RemoveDirectoryA("data\\newfolder"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(DeleteFileA("Data\\NewFolder"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileA("Data\\NewFolder\\FILE.TXT"));
    // The folder exists and just the file is gone, which gives ERROR_FILE_NOT_FOUND. A missing
    // folder on the way gives ERROR_PATH_NOT_FOUND instead.
    EXPECT_FALSE(DeleteFileA("Data\\NewFolder\\FILE.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileA("Nowhere\\FILE.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryA("data\\newfolder"));
    EXPECT_FALSE(NativeExists(m_tree.NativePath("Data/NewFolder")));
}

TEST_F(PlatformFileOps, MoveNeverReplacesTheTarget) {
    Write("Data/old.txt", "old");
    Write("Data/other.txt", "other");
    SetLastError(0);
    // The target counts as existing although it is spelled in another case, and the source must
    // survive the refusal.
    EXPECT_FALSE(MoveFileA("data\\OLD.txt", "Data\\Other.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(NativeExists(m_tree.NativePath("Data/old.txt")));
    EXPECT_TRUE(MoveFileA("data\\OLD.txt", "Script\\Moved.txt"));
    EXPECT_FALSE(NativeExists(m_tree.NativePath("Data/old.txt")));
    EXPECT_TRUE(NativeExists(m_tree.NativePath("Script/Moved.txt")));
    EXPECT_FALSE(MoveFileA("Data\\gone.txt", "Data\\x.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(PlatformFileOps, AttributesTellFoldersFilesAndMissingApart) {
    Write("System/Engine.ini", "");
    EXPECT_EQ(GetFileAttributesA("system"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("SYSTEM\\engine.INI"), FILE_ATTRIBUTE_ARCHIVE);
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA("System\\none.ini"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("Q:\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Permission bits including the special ones, or 0xFFFFFFFF when stat fails. That value lies
// outside the 07777 mask, so it can never equal an expected mode.
unsigned int NativeMode(const std::string& native) {
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 ? static_cast<unsigned int>(st.st_mode & 07777) : 0xFFFFFFFFu;
}

// Read-only is "no write bit", whoever runs: root, which may write such a file, is told it too.
TEST_F(PlatformFileOps, SetAttributesMapsReadOnlyToTheWriteBits) {
    Write("Data/a.dat", "a");
    const std::string native = m_tree.NativePath("Data/a.dat");
    ASSERT_EQ(::chmod(native.c_str(), 0664), 0);
    // The rows run in order on one file, each starting from the mode the last one left. Read-only
    // clears every write bit, 0664 to 0444; clearing it gives back the owner's alone, 0444 to
    // 0644, so the group's write bit does not return. Hidden and system are accepted but not kept.
    const struct {
        DWORD dwSet;
        unsigned int nMode;
        DWORD dwGot;
    } kRows[] = {
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, 0444, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {FILE_ATTRIBUTE_ARCHIVE, 0644, FILE_ATTRIBUTE_ARCHIVE},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 0444,
         FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN, 0644, FILE_ATTRIBUTE_ARCHIVE},
        {0x81ED0020, 0644, FILE_ATTRIBUTE_ARCHIVE},  // a Unix mode in the high word is no attribute
    };
    for (const auto& row : kRows) {
        EXPECT_TRUE(SetFileAttributesA("data\\A.DAT", row.dwSet)) << std::hex << row.dwSet;
        EXPECT_EQ(NativeMode(native), row.nMode) << std::hex << row.dwSet;
        EXPECT_EQ(GetFileAttributesA("Data\\a.dat"), row.dwGot) << std::hex << row.dwSet;
    }
    SetLastError(0);
    // A file cannot be turned into a folder. The call fails as a whole, so the read-only bit asked
    // for with it is not applied and the mode stays 0644.
    EXPECT_FALSE(SetFileAttributesA("Data\\a.dat", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(NativeMode(native), 0644u);
    EXPECT_FALSE(SetFileAttributesA("Data\\a.dat", INVALID_FILE_ATTRIBUTES));
    EXPECT_FALSE(SetFileAttributesA("Data\\none.dat", FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // A folder keeps its bits whatever is asked, and stays a folder.
    EXPECT_TRUE(SetFileAttributesA("Data", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA("Data"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(PlatformFileOps, UnixPermissionsNeverSetSpecialBits) {
    Write("Data/run.sh", "#!/bin/sh\n");
    const std::string native = m_tree.NativePath("Data/run.sh");
    const struct {
        unsigned int nAsked, nGot;
    } kRows[] = {{0755, 0755}, {04755, 0755}, {02775, 0775}, {01777, 0777}, {0120777, 0777}, {0100444, 0444}};
    // Only the lowest nine bits get through: 04755 loses set-user-ID and becomes 0755, and 0120777
    // loses its file type and becomes 0777.
    for (const auto& row : kRows) {
        EXPECT_TRUE(platform::fs::SetUnixPermissions("Data\\RUN.sh", row.nAsked)) << std::oct << row.nAsked;
        EXPECT_EQ(NativeMode(native), row.nGot) << std::oct << row.nAsked;
    }
    EXPECT_FALSE(platform::fs::SetUnixPermissions("Data\\gone.sh", 0644));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(PlatformFileOps, ModulePathIsTheInstallationsExecutable) {
    // With the fixture's tree in place the answer is a path inside that tree, not the test program
    // that is running.
    const std::string expected = m_tree.WindowsRoot() + "\\System\\Korvane.exe";
    char buffer[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), expected.size());
    EXPECT_STREQ(buffer, expected.c_str());

    // Too small: cut at nSize - 1, terminated, nSize returned, ERROR_INSUFFICIENT_BUFFER.
    char small[8];
    // The fill shows where writing stops: size 6 gives five characters, a zero at index 5, and '#'
    // still at index 6.
    std::memset(small, '#', sizeof small);
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 6), 6u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), expected.substr(0, 5));
    EXPECT_EQ(small[6], '#');
}

TEST(PlatformModule, RealPathIsTheRunningProgramInDriveZForm) {
    char buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    ASSERT_GT(n, 3u);
    // A cut path returns the full buffer size, so a smaller result proves the path is complete.
    ASSERT_LT(n, sizeof buffer);
    const std::string path(buffer, n);
    EXPECT_EQ(path.substr(0, 3), "Z:\\");
    EXPECT_EQ(path.find('/'), std::string::npos);
    // Ties the test to the program's file name or folder: the running path has to contain this
    // text.
    EXPECT_NE(path.find("platform_tests"), std::string::npos);
}

}  // namespace
