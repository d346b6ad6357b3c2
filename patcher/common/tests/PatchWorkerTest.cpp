// What the patch programs' worker stands on: the thread that runs one job and lets go of its
// object, the status queue both threads change, and the program's folder.
#include "patcher/common/ExeDirectory.h"
#include "patcher/common/StatusQueue.h"
#include "patcher/common/WorkerThread.h"

#include <kv/fs/CurrentDir.h>
#include <kv/fs/Module.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(PatchStatusQueue, CopiesTextsAndHandsThemOutOldestFirst) {
    EXPECT_EQ(StrDupNew(nullptr), nullptr);
    const char szSource[] = "Data\\PatchNotes\\client-1.txt";
    const auto copy = StrDupNew(szSource);
    ASSERT_NE(copy, nullptr);
    // A different address with equal contents shows a copy of its own, which the caller's later
    // changes cannot reach.
    EXPECT_NE(copy.get(), szSource);
    EXPECT_STREQ(copy.get(), szSource);
    EXPECT_STREQ(StrDupNew("").get(), "");

    CStatusQueue queue;
    EXPECT_EQ(queue.Take(), nullptr) << "an empty queue hands out nothing";
    std::string source = "first";
    queue.Push(source.c_str());
    source = "changed after the push";  // the queue holds its own copy
    queue.Push(nullptr);                // appends nothing
    queue.Push("");
    queue.PushFormatted("Cannot get a file [%s] !", "PF_1_2.zip");
    // Three of the four pushes count: the null one adds nothing, but the empty text is a real
    // entry. Take therefore returns a pointer to "" for that entry and a null pointer only when
    // the queue is empty.
    EXPECT_EQ(queue.Count(), 3u);
    EXPECT_STREQ(queue.Take().get(), "first");
    EXPECT_STREQ(queue.Take().get(), "");
    EXPECT_STREQ(queue.Take().get(), "Cannot get a file [PF_1_2.zip] !");
    EXPECT_EQ(queue.Take(), nullptr);

    // A name too long for the message's buffer is cut, the message's start kept.
    queue.PushFormatted("Cannot open a zip file [%s] !", std::string(2000, 'n').c_str());
    const auto cut = queue.Take();
    ASSERT_NE(cut, nullptr);
    // The limit is 1023 characters plus the terminator. The text before the name takes 24 of them,
    // bracket included, so 999 of the 2000 letters remain and the closing "] !" is lost.
    EXPECT_EQ(std::strlen(cut.get()), 1023u);
    EXPECT_EQ(std::string(cut.get(), 23), "Cannot open a zip file ");
    queue.Push("left");
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0u);
}

// One thread appends while another takes, as the worker and the dialog's redraw do: every text
// arrives once, in order.
TEST(PatchStatusQueue, AWriterAndATakerOnTwoThreadsLoseAndReorderNothing) {
    CStatusQueue queue;
    constexpr int kTexts = 2000;
    std::thread writer([&queue] {
        for (int i = 0; i < kTexts; ++i) queue.Push(std::to_string(i).c_str());
    });
    std::vector<int> taken;
    // The loop ends by count, since a null from Take only means that nothing is waiting at the
    // moment, not that the writer has finished.
    while (static_cast<int>(taken.size()) < kTexts) {
        if (auto text = queue.Take())
            taken.push_back(std::stoi(text.get()));
        else
            std::this_thread::yield();
    }
    writer.join();
    // Each text is its own push number, so comparing it with its index finds a lost, doubled or
    // swapped entry at once.
    for (int i = 0; i < kTexts; ++i) ASSERT_EQ(taken[static_cast<size_t>(i)], i);
    EXPECT_EQ(queue.Take(), nullptr);
}

TEST(PatchExeDirectory, CutsTheProgramPathBeforeItsLastBackslashOrFails) {
    platform::testing::TempInstallTree tree("KVUpdater.exe");
    char szDir[kExeDirBytes];
    ASSERT_TRUE(GetExeDirectory(szDir));
    EXPECT_EQ(std::string(szDir), tree.WindowsRoot());

    struct Case {
        const char* name;
        std::string module;
        bool bFound;
        std::string dir;
    };
    const std::string longFolder = "Z:\\" + std::string(1000, 'd');
    // The folder has 1003 characters. With a backslash and 19 letters the path is 1023 long and
    // fits; with 20 letters it is 1024 and fails. A program in the drive's root gives "Z:" without
    // a backslash, so whoever appends a name must add the separator.
    const Case cases[] = {
        {"a program in a folder", "Z:\\Games\\Korvane\\KVUpdater.exe", true, "Z:\\Games\\Korvane"},
        {"a program in the drive's root", "Z:\\KVUpdater.exe", true, "Z:"},
        {"a path that just fits", longFolder + "\\" + std::string(1023 - longFolder.size() - 1, 'p'), true,
         longFolder},
        {"a path one character too long", longFolder + "\\" + std::string(1024 - longFolder.size() - 1, 'p'),
         false, ""},
        {"no backslash", "KVUpdater.exe", false, ""},
    };
    for (const Case& c : cases) {
        platform::fs::SetModuleFileNameForTests(c.module.c_str());
        // The fill leaves no terminator in the buffer, so the empty string expected on failure
        // proves that the function wrote one itself.
        std::memset(szDir, 'x', sizeof szDir);
        EXPECT_EQ(GetExeDirectory(szDir), c.bFound) << c.name;
        EXPECT_EQ(std::string(szDir), c.dir) << c.name;
    }
}

// A worker whose Run waits until the test lets it go, and notes where and on which thread it ran.
class CHeldWorker : public CWorkerThread {
public:
    // The wait belongs in this destructor and not only in the base class: Run uses members
    // declared here, and they are destroyed before a base destructor starts.
    ~CHeldWorker() override { (void)WaitForEnd(INFINITE); }
    void Run() override {
        m_strFolder = platform::fs::GetThreadDirectory();
        m_nRunThreadId = GetCurrentThreadId();
        // The folder and thread id are stored before this signal, and the test reads them only
        // after waiting for it, so those plain fields need no lock.
        m_started.set_value();
        m_release.get_future().wait();
        ++m_nRuns;
    }
    // A promise can be set only once, so one object serves for a single run.
    std::promise<void> m_started;
    std::promise<void> m_release;
    std::string m_strFolder;
    DWORD m_nRunThreadId = 0;
    std::atomic<int> m_nRuns{0};
};

TEST(PatchWorkerThread, RunsOneThreadAtATimeAndLetsGoOfItsHandleWhenRunReturns) {
    platform::testing::TempInstallTree tree;
    // The current folder is changed on the test's thread before Start, so that the worker has
    // something to inherit, and it is put back at the end while the tree still exists.
    const std::string before = platform::fs::GetThreadDirectory();
    ASSERT_TRUE(SetCurrentDirectoryA(tree.WindowsRoot().c_str()));
    CHeldWorker worker;
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.ThreadId(), 0u);
    EXPECT_TRUE(worker.WaitForEnd(0)) << "nothing runs yet";

    ASSERT_TRUE(worker.Start());
    worker.m_started.get_future().wait();
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_EQ(worker.ThreadId(), worker.m_nRunThreadId);
    EXPECT_NE(worker.ThreadId(), GetCurrentThreadId());
    EXPECT_EQ(worker.m_strFolder, tree.WindowsRoot()) << "the thread starts in its creator's folder";
    EXPECT_FALSE(worker.Start()) << "a second thread while one runs";
    // The short timeout runs out while Run is blocked on m_release, so false here means "still
    // running" and not an error.
    EXPECT_FALSE(worker.WaitForEnd(20)) << "the worker is held";

    worker.m_release.set_value();
    EXPECT_TRUE(worker.WaitForEnd(INFINITE));
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.ThreadId(), 0u);
    // The count is read after the wait has ended. One run shows that the refused second Start was
    // not kept for later.
    EXPECT_EQ(worker.m_nRuns.load(), 1);
    ASSERT_TRUE(SetCurrentDirectoryA(before.c_str()));
}

}  // namespace
