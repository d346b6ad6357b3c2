// One launcher at a time, and the command line it hands on.
#include "patcher/common/ExeDirectory.h"
#include "patcher/launcher/LauncherApp.h"

#include <kv/win32/Mutex.h>
#include <kv/win32/RuntimeFolder.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

// A runtime folder of the test's own, so no running launcher of the machine takes part.
class LauncherLockTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, so the template has to be a writable array. If
    // it fails, the assertion leaves before the runtime folder is redirected.
    void SetUp() override {
        char szTemplate[] = "/tmp/kv-launcher-lock-XXXXXX";
        ASSERT_NE(::mkdtemp(szTemplate), nullptr);
        m_strFolder = szTemplate;
        platform::SetRuntimeFolderForTests(m_strFolder.c_str());
    }
    // The redirection ends before the folder is removed, so it never points at a deleted one. The
    // error_code overload reports a failed removal without throwing.
    void TearDown() override {
        platform::SetRuntimeFolderForTests(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_strFolder, ec);
    }
    std::string m_strFolder;
};

TEST_F(LauncherLockTest, ASecondLauncherIsRefusedUntilTheFirstLetsGo) {
    HANDLE hFirst = nullptr;
    ASSERT_TRUE(TakeLauncherLock(hFirst));
    ASSERT_NE(hFirst, nullptr);
    HANDLE hSecond = nullptr;
    EXPECT_FALSE(TakeLauncherLock(hSecond));
    EXPECT_EQ(hSecond, nullptr);
    // OpenMutexA finds an existing mutex and never creates one. A named mutex lives until its last
    // handle is closed, so this handle is closed before the first launcher's lock is given up.
    HANDLE hOther = OpenMutexA(SYNCHRONIZE, FALSE, "KV_LAUNCHER");
    EXPECT_NE(hOther, nullptr) << "the lock is held under the launcher's name";
    if (hOther) {
        EXPECT_TRUE(CloseHandle(hOther));
    }

    EXPECT_TRUE(CloseHandle(hFirst));
    HANDLE hNext = nullptr;
    EXPECT_TRUE(TakeLauncherLock(hNext)) << "a new launcher runs once the first has ended";
    EXPECT_NE(hNext, nullptr);
    if (hNext) {
        EXPECT_TRUE(CloseHandle(hNext));
    }
}

TEST(LauncherCommandLine, AnEmptyLineBecomesZeroZeroAndAnyOtherIsKept) {
    // Declared before the cases because one of them keeps a pointer into it. Its 3000 characters
    // overrun the buffer, so kExeDirBytes - 1 of them remain, followed by the NUL.
    const std::string longLine(3000, 'a');
    struct Case {
        const char* szGiven;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, "0 0"},
        {"", "0 0"},
        {" ", " "},
        {"1 2", "1 2"},
        {"\"C:\\Program Files\\x\" \"two words\"  3", "\"C:\\Program Files\\x\" \"two words\"  3"},
        {longLine.c_str(), std::string(kExeDirBytes - 1, 'a')},
    };
    // The global keeps its text between cases, so a shorter line also has to replace a longer one:
    // " " follows "0 0".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SetLauncherCommandLine(c.szGiven);
        EXPECT_EQ(std::string(g_szCmdLine), c.expected);
    }
}

}  // namespace
