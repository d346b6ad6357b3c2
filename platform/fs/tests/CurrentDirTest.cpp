/*
 * Checks that the current directory belongs to each thread and is kept apart from the process's
 * own. The fixture points the test thread at a fresh tree before each test and puts the old folder
 * back afterwards, so relative names resolve below the tree's root. The tests change the folder
 * through the Windows calls or SetThreadDirectory and read it back through GetCurrentDirectoryA or
 * GetThreadDirectory. New threads do not inherit the fixture's folder, so each worker sets its own
 * before it opens anything relative.
 */
#include <kv/base/LastError.h>
#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>

#include "FsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

using PlatformCurrentDir = FsTreeTest;

// Native form of the process-wide directory, or an empty string when getcwd fails.
std::string ProcessDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

TEST_F(PlatformCurrentDir, SetMatchesCaseAndGetReportsTheDisksSpelling) {
    ASSERT_TRUE(SetCurrentDirectoryA("SYSTEM"));
    char buffer[MAX_PATH];
    const std::string expected = m_tree.WindowsRoot() + "\\System";
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), expected.size());
    EXPECT_STREQ(buffer, expected.c_str());
    // The relative step starts from System, set just above. The trailing backslash is dropped and
    // the disk's spelling is reported.
    ASSERT_TRUE(SetCurrentDirectoryA("..\\data\\"));
    EXPECT_EQ(platform::fs::GetThreadDirectory(), m_tree.WindowsRoot() + "\\Data");
}

TEST_F(PlatformCurrentDir, GetReportsTheNeededSizeWhenTheBufferIsShort) {
    const std::string current = platform::fs::GetThreadDirectory();
    std::string buffer(current.size(), '#');  // one byte short of the terminating zero
    // On success the result leaves out the terminating zero, but a short buffer yields the length
    // with it, so a caller can allocate exactly that many bytes and ask again.
    EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data()), current.size() + 1);
    EXPECT_EQ(buffer, std::string(current.size(), '#'));
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), current.size() + 1);
}

TEST_F(PlatformCurrentDir, RefusesWhatIsNotAnExistingFolder) {
    Write("System/Engine.ini", "");
    const std::string before = platform::fs::GetThreadDirectory();
    struct Case {
        const char* szPath;
        DWORD dwError;
    };
    const Case cases[] = {
        {"Missing", ERROR_PATH_NOT_FOUND},
        {"System\\Engine.ini", ERROR_DIRECTORY},
        {"Q:\\", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that an error left by the previous row cannot pass for this
        // one.
        SetLastError(0);
        EXPECT_FALSE(SetCurrentDirectoryA(c.szPath)) << c.szPath;
        EXPECT_EQ(GetLastError(), c.dwError) << c.szPath;
        EXPECT_EQ(platform::fs::GetThreadDirectory(), before) << c.szPath;
    }
}

TEST_F(PlatformCurrentDir, ANewThreadStartsWhereTheProcessStarted) {
    ASSERT_TRUE(SetCurrentDirectoryA("Data"));
    std::string seen;
    std::thread([&] { seen = platform::fs::GetThreadDirectory(); }).join();
    // The new thread reports the process's directory in Windows form, not the creator's "Data".
    EXPECT_EQ(seen, platform::fs::NativeToWindows(ProcessDirectory()));
    EXPECT_EQ(platform::fs::GetThreadDirectory(), m_tree.WindowsRoot() + "\\Data");
}

// Two threads open the same relative name at the same time, each from its own folder.
TEST_F(PlatformCurrentDir, ThreadsOpenTheSameRelativeNameInTheirOwnFolders) {
    Write("A/Shader/Water.vsh", "vs.1.1 first");
    Write("B/shader/water.VSH", "vs.1.1 second");
    const std::string processBefore = ProcessDirectory();
    std::atomic<int> nReady{0};
    std::atomic<int> nWrong{0};
    auto worker = [&](const std::string& folder, const std::string& expected) {
        if (!SetCurrentDirectoryA(folder.c_str())) {
            // A failed folder change adds 1000, which stands out because two threads of 200 rounds
            // can add at most 400 for bad opens or reads.
            nWrong.fetch_add(1000);
            return;
        }
        // A thread counts itself in after its folder is set, and the loops start when both are in,
        // so that they overlap.
        nReady.fetch_add(1);
        while (nReady.load() < 2) std::this_thread::yield();
        for (int i = 0; i < 200; ++i) {
            // The spelling on disk differs between the two trees, so the match ignoring case has
            // to run in the calling thread's own folder too.
            FILE* f = kv_fopen("Shader\\Water.vsh", "rb");
            if (!f) {
                nWrong.fetch_add(1);
                continue;
            }
            char buffer[64] = {};
            const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
            std::fclose(f);
            if (std::string(buffer, n) != expected) nWrong.fetch_add(1);
        }
    };
    std::thread first(worker, m_tree.WindowsRoot() + "\\a", "vs.1.1 first");
    std::thread second(worker, m_tree.WindowsRoot() + "\\B", "vs.1.1 second");
    first.join();
    second.join();
    EXPECT_EQ(nWrong.load(), 0);
    // Fails if a thread's folder were set by changing the directory of the whole process.
    EXPECT_EQ(ProcessDirectory(), processBefore);
    EXPECT_EQ(platform::fs::GetThreadDirectory(), m_tree.WindowsRoot())
        << "the test thread's folder is its own";
}

// What _beginthreadex relies on: the creator's folder handed to the new thread.
TEST_F(PlatformCurrentDir, AThreadCanTakeOverItsCreatorsFolder) {
    ASSERT_TRUE(SetCurrentDirectoryA("Texture"));
    const std::string creator = platform::fs::GetThreadDirectory();
    std::string seen;
    std::thread([&, creator] {
        platform::fs::SetThreadDirectory(creator);
        char buffer[MAX_PATH];
        // A result below the buffer size means the text was written; a short buffer gives a larger
        // number.
        if (GetCurrentDirectoryA(sizeof buffer, buffer) < sizeof buffer) seen = buffer;
    }).join();
    EXPECT_EQ(seen, m_tree.WindowsRoot() + "\\Texture");
}

}  // namespace
