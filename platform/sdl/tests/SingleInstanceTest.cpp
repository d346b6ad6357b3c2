// One running program per window class: a second process finds the first through the lock in the
// runtime folder and asks it to raise its window. The second process is a forked child that
// touches neither SDL nor the parent's windows.
#include "TestWindow.h"

#include <kv/win32/Message.h>
#include <kv/win32/RuntimeFolder.h>
#include <kv/win32/Window.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

int g_nRaised = 0;
void CountRaise(HWND) {
    ++g_nRaised;
}

// Runs fn in a forked child and returns its exit code (fn's result), or -1.
template <typename F>
int InChild(F fn) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Pumps the parent's queue until a raise was seen or a second passed.
void PumpForRaise(kvtest::TestWindow& window) {
    for (int i = 0; i < 100 && g_nRaised == 0; ++i) {
        window.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Pumps the parent's queue until the other end of fd has closed it (the request was answered),
// for at most five seconds; false when it stayed open.
bool PumpUntilClosed(kvtest::TestWindow& window, int fd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        window.Pump();
        char c = 0;
        const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szTemplate[] = "/tmp/kv-runtime-XXXXXX";
        ASSERT_NE(::mkdtemp(szTemplate), nullptr);
        m_strFolder = szTemplate;
        platform::SetRuntimeFolderForTests(m_strFolder.c_str());
        g_nRaised = 0;
        platform::SetRaiseObserver(&CountRaise);
    }
    void TearDown() override {
        platform::SetRaiseObserver(nullptr);
        platform::SetRuntimeFolderForTests(nullptr);
        ASSERT_EQ(std::system(("rm -rf '" + m_strFolder + "'").c_str()), 0);
    }
    std::string m_strFolder;
};

TEST_F(SingleInstanceTest, ASecondProcessFindsTheFirstAndRaisesIt) {
    // Nobody holds the class yet: the child finds nothing.
    EXPECT_EQ(InChild([] { return FindWindowA("KvSingle", "KvSingle") == nullptr ? 0 : 1; }), 0);

    // The second process starts before the first registers, so it shares none of its state.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1) ::_exit(4);
        HWND h = FindWindowA("KvSingle", "KvSingle");
        if (!h) ::_exit(2);
        ::_exit(ShowWindow(h, SW_RESTORE) && SetForegroundWindow(h) ? 0 : 3);
    }
    kvtest::TestWindow window(0, "KvSingle");
    ASSERT_NE(window.Handle(), nullptr);
    EXPECT_EQ(FindWindowA("KvSingle", nullptr), window.Handle());  // our own window
    EXPECT_EQ(FindWindowA("KvSingle", "another title"), nullptr);
    ASSERT_EQ(::write(fds[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    PumpForRaise(window);
    EXPECT_GE(g_nRaised, 1);
}

TEST_F(SingleInstanceTest, OnlyTheRaiseWordRaises) {
    kvtest::TestWindow window(0, "KvSingle");
    const std::string sock = platform::RuntimeFilePath("KvSingle", ".window.sock");
    for (const char* szWord : {"", "rais", "raise!", "RAISE", "hello world"}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << szWord;
        ASSERT_EQ(::send(fd, szWord, std::strlen(szWord), MSG_NOSIGNAL),
                  static_cast<ssize_t>(std::strlen(szWord)));
        ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);
        // The window judges the request when it has read it all, then closes the connection.
        EXPECT_TRUE(PumpUntilClosed(window, fd)) << szWord;
        ::close(fd);
        EXPECT_EQ(g_nRaised, 0) << szWord;
    }
}

TEST_F(SingleInstanceTest, ALookupFromAnotherThreadNeverTakesOurOwnClaimForAnotherProcess) {
    // Another thread looks the class up while this one registers and drops it, over and over:
    // every handle it finds must be a window of ours (there is none, so it finds nothing), and
    // every registration must hold the class's lock, never lose it to the lookup's probe.
    std::atomic<bool> bStop{false};
    std::atomic<int> nProxies{0};
    std::thread looker([&] {
        while (!bStop.load()) {
            if (HWND h = FindWindowA("KvRace", "KvRace"); h && !IsWindow(h)) ++nProxies;
        }
    });
    const std::string lockPath = platform::RuntimeFilePath("KvRace", ".window.lock");
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "KvRace";
    int nClaimsLost = 0;
    constexpr int kRounds = 2000;
    int nRounds = 0;
    const char* szFailed = "";
    for (; nRounds < kRounds && !*szFailed; ++nRounds) {
        if (RegisterClassA(&wc) == 0) {
            szFailed = "RegisterClassA";
            break;
        }
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) szFailed = "open of the lock file";
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ++nClaimsLost;  // nobody held it
        if (fd >= 0) ::close(fd);
        if (!UnregisterClassA("KvRace", nullptr)) szFailed = "UnregisterClassA";
    }
    bStop = true;
    looker.join();
    EXPECT_STREQ(szFailed, "") << "in round " << nRounds;
    EXPECT_EQ(nProxies.load(), 0) << "our own class was taken for another process's";
    EXPECT_EQ(nClaimsLost, 0) << "a registration went without its lock";
}

// A peer that has connected but not yet sent its word does not hold up the frame, which reads
// only what has arrived: its request is taken in pieces over later frames and then raises.
TEST_F(SingleInstanceTest, ARequestThatArrivesInPiecesOverSeveralFramesStillRaises) {
    kvtest::TestWindow window(0, "KvSingle");
    const std::string sock = platform::RuntimeFilePath("KvSingle", ".window.sock");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    for (int i = 0; i < 3; ++i) window.Pump();  // connected, nothing sent
    ASSERT_EQ(::send(fd, "rai", 3, MSG_NOSIGNAL), 3);
    for (int i = 0; i < 3; ++i) window.Pump();  // half the word
    EXPECT_EQ(g_nRaised, 0);
    ASSERT_EQ(::send(fd, "se", 2, MSG_NOSIGNAL), 2);
    for (int i = 0; i < 3; ++i) window.Pump();
    EXPECT_EQ(g_nRaised, 0) << "the word is whole only when the sender has closed";
    ::close(fd);
    PumpForRaise(window);
    EXPECT_EQ(g_nRaised, 1);
}

}  // namespace

namespace {

// A runtime folder others may enter gives no single-instance lock; the program says so once, with
// the folder and what to do, rather than letting two copies run side by side without a word.
TEST_F(SingleInstanceTest, AFolderOpenToOthersIsRefusedAndSaidOnce) {
    ASSERT_EQ(::chmod(m_strFolder.c_str(), 0755), 0);
    ::testing::internal::CaptureStderr();
    const std::string first = platform::RuntimeFilePath("Korvane", ".window.lock");
    const std::string second = platform::GetRuntimeFolder();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    const std::size_t at = said.find(m_strFolder);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_NE(said.find("KV_RUNTIME_DIR"), std::string::npos) << said;
    EXPECT_NE(said.find("0700"), std::string::npos) << said;
    EXPECT_EQ(said.find("runtime folder", said.find("runtime folder") + 1), std::string::npos)
        << "said once: " << said;
    // Made private, the folder serves again.
    ASSERT_EQ(::chmod(m_strFolder.c_str(), 0700), 0);
    EXPECT_EQ(platform::GetRuntimeFolder(), m_strFolder);
}

}  // namespace
