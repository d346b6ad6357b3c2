// An installation the player cannot write to (a system folder, a shared disk): a packed file is
// extracted into the installation's folder of the user's cache instead of beside its caller, opens,
// reads and closes like a loose one, and leaves nothing in the cache once closed. The installation
// is made read-only for a child process; as root that child gives up root's rights, under which
// write permissions would not count.
#include "engine/file/tests/DataFsTestSupport.h"

#include <kv/fs/Path.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/Unprivileged.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace stdfs = std::filesystem;
using datafs_test::ReadAll;
using datafs_test::ReadByName;
using DataReadOnly = datafs_test::InstallFixture;

// Every folder of the tree without write permission (or with it back), files read-only too.
void SetTreeWritable(const std::string& root, bool bWritable) {
    const auto folderPerms =
        bWritable ? stdfs::perms::owner_all | stdfs::perms::group_read | stdfs::perms::group_exec |
                        stdfs::perms::others_read | stdfs::perms::others_exec
                  : stdfs::perms::owner_read | stdfs::perms::owner_exec | stdfs::perms::group_read |
                        stdfs::perms::group_exec | stdfs::perms::others_read | stdfs::perms::others_exec;
    const auto filePerms =
        bWritable ? stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read |
                        stdfs::perms::others_read
                  : stdfs::perms::owner_read | stdfs::perms::group_read | stdfs::perms::others_read;
    std::error_code ec;
    for (const auto& entry : stdfs::recursive_directory_iterator(root, ec))
        stdfs::permissions(entry.path(), entry.is_directory() ? folderPerms : filePerms, ec);
    stdfs::permissions(root, folderPerms, ec);
}

bool IsEmptyFolder(const std::string& native) {
    std::error_code ec;
    return stdfs::is_directory(native, ec) && stdfs::is_empty(native, ec);
}

// What the child finds, as its exit code: 0 when every check held.
enum EStep {
    kPassed,
    kNoRights,
    kNoInstall,
    kNotOpened,
    kWrongBytes,
    kNotInTheCache,
    kWrongBytesByPath,
    kCopyBesideTheCaller,
    kNotShared,
    kLeftBehind
};

int CheckReadOnlyInstallation(const std::string& cacheHome, const std::string& content) {
    if (!platform::testing::GiveUpRootRights()) return kNoRights;
    if (SetupDataFolders() != 1) return kNoInstall;
    SetCurrentDataFolder(1);  // System
    CDataFile* pFile = OpenDataFile("Shader\\Water.vsh");
    if (pFile == nullptr) return kNotOpened;
    if (ReadAll(pFile) != content) return kWrongBytes;
    const std::string path = pFile->readablePath();
    std::string native, byPath;
    if (!platform::fs::Resolve(path, native) || native.rfind(cacheHome + "/korvane/", 0) != 0)
        return kNotInTheCache;
    if (!ReadByName(path, byPath) || byPath != content) return kWrongBytesByPath;
    std::string besideCaller;
    if (ReadByName("Shader\\Water.vsh", besideCaller)) return kCopyBesideTheCaller;
    // A second open of the same name shares the copy; it stays until the last close.
    CDataFile* pSecond = OpenDataFile("Shader\\Water.vsh");
    if (pSecond == nullptr || pSecond->readablePath() != path) return kNotShared;
    CloseDataFile(pFile);
    if (ReadAll(pSecond) != content) return kNotShared;
    CloseDataFile(pSecond);
    if (!IsEmptyFolder(cacheHome)) return kLeftBehind;
    return kPassed;
}

TEST_F(DataReadOnly, APackedFileOpensReadsAndClosesFromTheUserCacheAndLeavesNothing) {
    const std::string shader = "vs.1.1\nm4x4 oPos, v0, c0\n";
    WritePack("Shaders/shaders.fpk", {{"Shader\\Water.vsh", shader}});
    const std::string cacheHome = m_tree.NativeRoot() + "-cache";
    ASSERT_TRUE(stdfs::create_directory(cacheHome));
    stdfs::permissions(cacheHome, stdfs::perms::all);  // the child may have given up root's rights
    SetTreeWritable(m_tree.NativeRoot(), false);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        _exit(CheckReadOnlyInstallation(cacheHome, shader));
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    SetTreeWritable(m_tree.NativeRoot(), true);
    const bool bEmpty = IsEmptyFolder(cacheHome);
    std::error_code ec;
    stdfs::remove_all(cacheHome, ec);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), kPassed) << "failed at step " << WEXITSTATUS(status) << " of EStep";
    EXPECT_TRUE(bEmpty) << "the child left files in the cache";
    EXPECT_FALSE(stdfs::exists(m_tree.NativeRoot() + "/System/Shader"))
        << "nothing lands in the installation";
}

}  // namespace

namespace {

// The cache cannot be written either: the packed file does not open, and the player is told why
// and where in one box, whatever the caller's own "cannot find" says. The child's result: 0 when
// every check held, else the failed check.
int CheckNothingWritable(const std::string& cacheHome, const std::string& installRoot) {
    if (!platform::testing::GiveUpRootRights()) return 1;
    if (SetupDataFolders() != 1) return 2;
    platform::testing::MessageBoxRecorder boxes;
    SetCurrentDataFolder(1);  // System
    if (OpenDataFile("Shader\\Water.vsh") != nullptr) return 3;
    if (OpenDataFile("Shader\\Water.vsh") != nullptr) return 3;
    const auto entries = boxes.Entries();
    if (entries.size() != 1) return 4;  // said once
    const std::string& text = entries[0].text;
    if (text.find("Water.vsh") == std::string::npos) return 5;
    if (text.find(cacheHome + "/korvane") == std::string::npos) return 6;  // where the cache is
    if (text.find("can be written") == std::string::npos) return 7;
    if (text.find(installRoot + "/System") == std::string::npos) return 8;  // and the installation's folder
    return 0;
}

TEST_F(DataReadOnly, NeitherTheInstallationNorTheCacheWritableSaysSoAndWhere) {
    WritePack("Shaders/shaders.fpk", {{"Shader\\Water.vsh", "vs.1.1\n"}});
    const std::string cacheHome = m_tree.NativeRoot() + "-cache";
    ASSERT_TRUE(stdfs::create_directory(cacheHome));
    stdfs::permissions(cacheHome, stdfs::perms::owner_read | stdfs::perms::owner_exec |
                                      stdfs::perms::group_read | stdfs::perms::group_exec |
                                      stdfs::perms::others_read | stdfs::perms::others_exec);
    SetTreeWritable(m_tree.NativeRoot(), false);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        _exit(CheckNothingWritable(cacheHome, m_tree.NativeRoot()));
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    SetTreeWritable(m_tree.NativeRoot(), true);
    std::error_code ec;
    stdfs::permissions(cacheHome, stdfs::perms::all, ec);
    stdfs::remove_all(cacheHome, ec);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed at check " << WEXITSTATUS(status);
}

}  // namespace
