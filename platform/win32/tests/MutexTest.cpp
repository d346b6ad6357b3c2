// Named mutexes between processes: a child process holds the lock, the test looks from outside.
#include <kv/base/LastError.h>
#include <kv/win32/Mutex.h>
#include <kv/win32/RuntimeFolder.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// Gives each test its own runtime folder, so locks of other tests or of a running program cannot
// interfere.
class MutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, hence a writable array, and creates the folder with
        // mode 0700, which the runtime folder check accepts.
        char szTemplate[] = "/tmp/kv-runtime-XXXXXX";
        ASSERT_NE(::mkdtemp(szTemplate), nullptr);
        m_strFolder = szTemplate;
        platform::SetRuntimeFolderForTests(m_strFolder.c_str());
    }
    // The holder is stopped first, also after a failed assertion, so no child outlives the test
    // holding a lock in a folder about to be deleted.
    void TearDown() override {
        StopHolder();
        platform::SetRuntimeFolderForTests(nullptr);
        ASSERT_EQ(std::system(("rm -rf '" + m_strFolder + "'").c_str()), 0);
    }

    // A child process that creates and owns the mutex, then waits to be ended.
    void StartHolder(const char* szName) {
        // The pipe is a handshake: the parent blocks in read until the child has tried to create
        // the mutex, so a test can look at the lock as soon as this returns.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        m_child = ::fork();
        ASSERT_GE(m_child, 0);
        if (m_child == 0) {
            ::close(fds[0]);
            HANDLE h = CreateMutexA(nullptr, TRUE, szName);
            // A valid handle alone is not enough, because creating a mutex that is held elsewhere
            // also returns one, with ERROR_ALREADY_EXISTS.
            const char c = (h && GetLastError() == ERROR_SUCCESS) ? 'y' : 'n';
            (void)!::write(fds[1], &c, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(fds[1]);
        char c = 0;
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
        ::close(fds[0]);
        ASSERT_EQ(c, 'y');
    }
    void StopHolder() {
        // Makes the second call from TearDown harmless. It also matters for kill, where a pid of
        // -1 would address every process the user may signal.
        if (m_child <= 0) return;
        ::kill(m_child, SIGKILL);
        // Waiting for the child guarantees that it is gone, and its lock with it, before the test
        // goes on.
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = -1;
    }

    std::string m_strFolder;
    pid_t m_child = -1;
};

TEST_F(MutexTest, OpenFindsOnlyAHeldMutexAndSeesItLetGoWhenTheHolderEnds) {
    SetLastError(0);
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "KV_UPDATER"), nullptr);  // nobody made it
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    StartHolder("KV_UPDATER");
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, "KV_UPDATER");
    ASSERT_NE(h, nullptr);
    // Polling and a short timed wait are both tried, as each must give up while the child holds
    // the lock.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(h, 30), WAIT_TIMEOUT);
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    StopHolder();  // the kernel drops a dead holder's lock
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "KV_UPDATER"), nullptr);  // a stale file is no holder
}

TEST_F(MutexTest, CreateReportsAnExistingHolderAndOwnershipCounts) {
    StartHolder("KV_ONE");
    SetLastError(0);
    HANDLE hOther = CreateMutexA(nullptr, TRUE, "KV_ONE");
    ASSERT_NE(hOther, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(hOther, 0), WAIT_TIMEOUT);  // not owned despite bInitialOwner
    EXPECT_TRUE(CloseHandle(hOther));

    // Ownership is traced from here: creation counts 1 and the wait 2, the first release leaves 1
    // and still shuts hSecond out, the second leaves 0 and lets it in.
    HANDLE hMine = CreateMutexA(nullptr, TRUE, "KV_TWO");
    ASSERT_NE(hMine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(hMine, 0), WAIT_OBJECT_0);  // owner again: count 2
    HANDLE hSecond = CreateMutexA(nullptr, FALSE, "KV_TWO");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);  // a second handle is excluded too
    EXPECT_EQ(WaitForSingleObject(hSecond, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(hMine));
    EXPECT_EQ(WaitForSingleObject(hSecond, 0), WAIT_TIMEOUT);  // one ownership still held
    EXPECT_TRUE(ReleaseMutex(hMine));
    EXPECT_EQ(WaitForSingleObject(hSecond, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(hSecond));
    EXPECT_TRUE(CloseHandle(hSecond));
    EXPECT_TRUE(CloseHandle(hMine));
}

// Refused are an empty name, either path separator, the parent folder and a control character. A
// null name fails too, but its error code is left open.
TEST_F(MutexTest, UnusableNamesAreRefused) {
    for (const char* szName : {"", "a/b", "a\\b", "..", "line\nbreak"}) {
        SetLastError(0);
        EXPECT_EQ(CreateMutexA(nullptr, FALSE, szName), nullptr) << szName;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << szName;
    }
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, nullptr), nullptr);
}

// Restoring 0700 is enough to get the folder accepted again, so the permissions are examined on
// each request and a refusal is not remembered.
TEST_F(MutexTest, ARuntimeFolderOpenToOthersIsRefused) {
    ASSERT_EQ(::chmod(m_strFolder.c_str(), 0777), 0);
    EXPECT_TRUE(platform::GetRuntimeFolder().empty());
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "KV_X"), nullptr);
    ASSERT_EQ(::chmod(m_strFolder.c_str(), 0700), 0);
    EXPECT_EQ(platform::GetRuntimeFolder(), m_strFolder);
}

}  // namespace
