// The downloader against a loopback HTTPS server: what each reply leaves on disk, what the
// dialog's window receives, and how a download is stopped from the dialog's thread.
#include "patcher/common/HttpDownloader.h"
#include "patcher/common/PatchMessages.h"
#include "patcher/common/PatchUrl.h"

#include <kv/testing/FileBytes.h>
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Handle.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>
#include <kv/wininet/WinInet.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using platform::testing::CHttpReply;
using platform::testing::LoopbackHttpServer;

// One message as the window received it.
struct CDownloadNote {
    UINT nMessage;
    WPARAM wParam;
    bool operator==(const CDownloadNote&) const = default;
};

// GoogleTest prints notes through this operator when a comparison fails, so Begin(300) shows as
// BEGIN(300) rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const CDownloadNote& n) {
    const char* szName = n.nMessage == WM_DOWNLOAD_BEGIN      ? "BEGIN"
                         : n.nMessage == WM_DOWNLOAD_PROGRESS ? "PROGRESS"
                         : n.nMessage == WM_DOWNLOAD_DONE     ? "DONE"
                         : n.nMessage == WM_DOWNLOAD_ABORT    ? "ABORT"
                                                              : "other";
    return os << szName << '(' << n.wParam << ')';
}

CDownloadNote Begin(WPARAM w) {
    return {WM_DOWNLOAD_BEGIN, w};
}
CDownloadNote Progress(WPARAM w) {
    return {WM_DOWNLOAD_PROGRESS, w};
}
const CDownloadNote kDone{WM_DOWNLOAD_DONE, 0};
const CDownloadNote kAbort{WM_DOWNLOAD_ABORT, 0};

// What the recording window's procedure saw, in order (the window lives on the test's main thread).
std::vector<CDownloadNote> s_downloadNotes;
// Both are set before a worker thread starts and reset in TearDown; DownloadNoteProc reads them on
// the thread that owns the window.
std::atomic<bool> s_abortOnProgress{false};
CHttpDownloader* s_pAbortTarget = nullptr;

// Windows runs this on the thread that created the window, whichever thread posted the message, so
// s_downloadNotes needs no lock. Messages outside the BEGIN to ABORT range go to the default
// procedure and are not recorded.
LRESULT DownloadNoteProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= WM_DOWNLOAD_BEGIN && m <= WM_DOWNLOAD_ABORT) {
        EXPECT_EQ(l, 0);
        s_downloadNotes.push_back({m, w});
        if (m == WM_DOWNLOAD_PROGRESS && s_abortOnProgress.load() && s_pAbortTarget)
            s_pAbortTarget->Abort();  // as the dialog's stop button does
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// A hidden window standing in for a patch dialog: it records every download message it receives.
class CDownloadNoteWindow {
public:
    // GoogleTest builds a new fixture for each test, so the class is registered again each time.
    // That succeeds only because the destructor unregisters it, after destroying the window that
    // uses it.
    CDownloadNoteWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DownloadNoteProc;
        wc.lpszClassName = "KvDownloadNotes";
        EXPECT_NE(RegisterClassA(&wc), 0);
        m_hWnd = CreateWindowExA(0, "KvDownloadNotes", "notes", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr,
                                 nullptr, nullptr);
        // The list is static and outlives the window, so notes left by an earlier test must go
        // before this one records.
        s_downloadNotes.clear();
    }
    ~CDownloadNoteWindow() {
        if (m_hWnd) DestroyWindow(m_hWnd);
        UnregisterClassA("KvDownloadNotes", nullptr);
    }
    CDownloadNoteWindow(const CDownloadNoteWindow&) = delete;
    CDownloadNoteWindow& operator=(const CDownloadNoteWindow&) = delete;
    HWND Handle() const { return m_hWnd; }

    // Runs what is queued for the window and hands over what it recorded since the last call.
    std::vector<CDownloadNote> Take() {
        // Posted messages stay in the queue until dispatched, so pumping comes first. The exchange
        // leaves an empty list, and the next Take returns only newer notes.
        Pump();
        return std::exchange(s_downloadNotes, {});
    }
    void Pump() {
        // The window filter leaves messages posted to the thread itself in the queue, where a test
        // can still find them with a null filter.
        MSG msg;
        while (PeekMessageA(&msg, m_hWnd, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }

private:
    HWND m_hWnd = nullptr;
};

// Fills n bytes with letters in an order that shifts by one every 97 bytes: index 0 gives A, 1
// gives N and 97 gives O. Bytes 1024 apart differ by 10 or 11 letters, so a repeated or swapped
// piece shows up in a comparison. No byte is '<', so a plain pattern cannot look like markup.
std::string DownloadPattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 13 + i / 97) % 26);
    return s;
}

class HttpDownloaderTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no download runs without the
    // server's certificate file or the window.
    void SetUp() override {
        ASSERT_FALSE(m_server.CaFile().empty()) << "TLS set-up failed";
        platform::SetHttpCaFileForTests(m_server.CaFile().c_str());
        ASSERT_NE(m_window.Handle(), nullptr);
    }
    // These settings are shared by the whole process and would reach the next test. TearDown runs
    // before the fixture's members are destroyed, so the CA file setting is dropped while m_server
    // still exists.
    void TearDown() override {
        platform::SetHttpCaFileForTests(nullptr);
        s_abortOnProgress = false;
        s_pAbortTarget = nullptr;
    }
    // The local file as the downloader is given it (a Windows path) and as the test reads it.
    std::string LocalWin() const { return m_tree.WindowsRoot() + "\\out.bin"; }
    bool LocalExists() const { return std::filesystem::exists(m_tree.NativePath("out.bin")); }
    // A read failure is reported here and the bytes read so far are returned, so the caller's own
    // comparison may fail as well.
    std::string LocalBytes() const {
        std::string bytes;
        EXPECT_TRUE(platform::testing::ReadBytes(LocalWin(), bytes));
        return bytes;
    }

    platform::testing::TempInstallTree m_tree;
    LoopbackHttpServer m_server{LoopbackHttpServer::Transport::Https};
    CDownloadNoteWindow m_window;
};

// Runs each reply through both programs and checks the return value, the messages, the file and
// the error or size fields together. The programs differ only on /first-full, where the markup
// opens a piece that is full.
TEST_F(HttpDownloaderTest, BothBuildsStoreWholeRepliesAndRefuseErrorPages) {
    const std::string body5000 = DownloadPattern(5000);
    std::string thirdPiece = body5000;
    // Offset 2048 is where the third 1024-byte piece begins, so the "<?" stands at the start of a
    // piece that is not the first.
    thirdPiece.replace(2048, 2, "<?");
    std::string firstFull = DownloadPattern(2000);
    // At 2000 bytes the reply's first piece is a full 1024 bytes and begins with "<?xml"; the
    // reply of 300 bytes below never fills a piece.
    firstFull.replace(0, 5, "<?xml");
    // The opening text has 28 characters, and 272 more make the 300 that BEGIN must report.
    const std::string xml300 = "<?xml version=\"1.0\"?><error>" + std::string(272, 'e');
    ASSERT_EQ(xml300.size(), 300u);
    m_server.Serve("/plain", {200, "", body5000});
    m_server.Serve("/third", {200, "", thirdPiece});
    m_server.Serve("/first-full", {200, "", firstFull});
    m_server.Serve("/xml300", {200, "", xml300});
    m_server.Serve("/empty", {200, "", ""});
    // PROGRESS carries the running total, not the size of the piece: four pieces of 1024 reach
    // 4096, and the last one of 904 brings it to 5000.
    const std::vector<CDownloadNote> kFiveThousand = {
        Begin(5000), Progress(1024), Progress(2048), Progress(3072), Progress(4096), Progress(5000), kDone};
    const std::vector<CDownloadNote> kTwoThousand = {Begin(2000), Progress(1024), Progress(2000), kDone};
    struct Case {
        const char* path;
        EPatchProgram program;
        bool result;
        std::string stored;  // the file's bytes when it remains
        std::vector<CDownloadNote> notes;
    };
    const Case cases[] = {
        {"/plain", EPatchProgram::Updater, true, body5000, kFiveThousand},
        {"/plain", EPatchProgram::Launcher, true, body5000, kFiveThousand},
        {"/xml300", EPatchProgram::Updater, false, "", {Begin(300)}},
        {"/xml300", EPatchProgram::Launcher, false, "", {Begin(300)}},
        // "<?" at the start of a later piece is data in both builds.
        {"/third", EPatchProgram::Updater, true, thirdPiece, kFiveThousand},
        {"/third", EPatchProgram::Launcher, true, thirdPiece, kFiveThousand},
        // A full first piece is never tested by the updater; the launcher tests the first piece.
        {"/first-full", EPatchProgram::Updater, true, firstFull, kTwoThousand},
        {"/first-full", EPatchProgram::Launcher, false, "", {Begin(2000)}},
        {"/empty", EPatchProgram::Updater, true, "", {Begin(0), kDone}},
        {"/empty", EPatchProgram::Launcher, true, "", {Begin(0), kDone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.program == EPatchProgram::Updater ? " updater" : " launcher"));
        CHttpDownloader downloader(c.program);
        const bool bResult =
            downloader.Download(m_server.Url(c.path).c_str(), LocalWin().c_str(), m_window.Handle());
        EXPECT_EQ(bResult, c.result);
        // Download ran on this thread, so its posted messages are still queued and Take dispatches
        // them now.
        EXPECT_EQ(m_window.Take(), c.notes);
        // The file must exist exactly when the download succeeded. An empty reply counts as
        // success and leaves a file of zero bytes.
        EXPECT_EQ(LocalExists(), c.result);
        if (c.result) {
            EXPECT_EQ(LocalBytes(), c.stored);
            EXPECT_EQ(downloader.m_nTotalSize, static_cast<int64_t>(c.stored.size()));
            EXPECT_EQ(downloader.m_nDoneSize, static_cast<int64_t>(c.stored.size()));
        } else {
            // A reply refused as an error page reports the same code and text as a URL that cannot
            // be used.
            EXPECT_EQ(downloader.m_dwLastError, ERROR_INTERNET_INVALID_URL);
            EXPECT_STREQ(downloader.m_szLastError, "The URL is invalid.");
        }
        (void)std::filesystem::remove(m_tree.NativePath("out.bin"));
    }
    // The agent each build announces.
    EXPECT_STREQ(CHttpDownloader(EPatchProgram::Updater).Agent(), "KV_UPDATER");
    EXPECT_STREQ(CHttpDownloader(EPatchProgram::Launcher).Agent(), "KV_LAUNCHER");
}

// Each of these replies must fail the same way in both programs, with no file left behind. Only
// the body that is cut short posts anything, because its headers were accepted before the transfer
// broke off.
TEST_F(HttpDownloaderTest, RefusedRepliesLeaveNoFileAndPostNothing) {
    const std::string body = DownloadPattern(5000);
    CHttpReply chunked{200, "", body};
    chunked.bChunked = true;
    CHttpReply cut{200, "", body};
    // The server stops after 3000 of the 5000 bytes it announced, so the pieces are 1024, 1024 and
    // 952 and the last PROGRESS is 3000.
    cut.nCutAfter = 3000;
    // The length is 2 to the 63rd, one more than a signed 64-bit count can hold.
    CHttpReply huge{200, "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\n", body};
    huge.bRawHead = true;
    // The digits are followed by a letter; the whole length must be refused, not read as 5000.
    CHttpReply junk{200, "HTTP/1.1 200 OK\r\nContent-Length: 5000x\r\n\r\n", body};
    junk.bRawHead = true;
    m_server.Serve("/404", {404, "", "<html>not found</html>"});
    m_server.Serve("/500", {500, "", "<html>broken</html>"});
    m_server.Serve("/chunked", chunked);
    m_server.Serve("/huge", huge);
    m_server.Serve("/junk", junk);
    m_server.Serve("/cut", cut);
    CHttpReply untilClose{200, "", body};
    untilClose.bNoLength = true;
    m_server.Serve("/until-close", untilClose);
    struct Case {
        const char* path;
        DWORD dwError;  // 0: any
        std::vector<CDownloadNote> notes;
        // The default matches every error text, since searching for an empty string succeeds at
        // position 0.
        const char* szText = "";  // a part of the error text the player is shown
    };
    // "/missing" is never given to Serve, so the server's own answer for an unknown path is tested
    // too.
    const Case cases[] = {
        {"/404", 404, {}, "404"},
        {"/500", 500, {}, "500"},
        // Without a length the reply is refused, and the text says why, not "200 OK".
        {"/chunked", ERROR_HTTP_HEADER_NOT_FOUND, {}, "no Content-Length"},
        {"/until-close", ERROR_HTTP_HEADER_NOT_FOUND, {}, "no Content-Length"},
        {"/huge", 0, {}},
        {"/junk", 0, {}},
        // A body cut short: what arrived is reported, then the file goes.
        {"/cut", 0, {Begin(5000), Progress(1024), Progress(2048), Progress(3000)}},
        {"/missing", 404, {}, "404"},
    };
    for (const Case& c : cases) {
        for (EPatchProgram program : {EPatchProgram::Updater, EPatchProgram::Launcher}) {
            SCOPED_TRACE(c.path);
            CHttpDownloader downloader(program);
            EXPECT_FALSE(
                downloader.Download(m_server.Url(c.path).c_str(), LocalWin().c_str(), m_window.Handle()));
            EXPECT_EQ(m_window.Take(), c.notes);
            EXPECT_FALSE(LocalExists());
            if (c.dwError != 0) {
                EXPECT_EQ(downloader.m_dwLastError, c.dwError);
            }
            // Cases that leave the code open must still set one, and a text with it, so that a
            // failure never looks like success.
            EXPECT_NE(downloader.m_dwLastError, 0u);
            EXPECT_NE(downloader.m_szLastError[0], '\0');
            EXPECT_NE(std::string(downloader.m_szLastError).find(c.szText), std::string::npos)
                << downloader.m_szLastError;
            EXPECT_EQ(std::string(downloader.m_szLastError).find("200 OK"), std::string::npos)
                << "a success line as the error";
        }
    }
}

// A URL that cannot be used must fail before a connection is made: no message, no file and, at the
// end, no request in the server's list.
TEST_F(HttpDownloaderTest, UnusableUrlsFailAsInvalidBeforeAnyTransfer) {
    m_server.Serve("/version.cfg", {200, "", "x"});
    // The starting text shows that a refused join empties the buffer instead of leaving what was
    // there. The emptied buffer is then the first URL tried below.
    char szUrl[patcher::kPatchUrlBytes] = "unchanged";
    // The project's builds have no default server and the tests set none.
    EXPECT_STREQ(patcher::GetPatchBaseUrl(), "");
    EXPECT_FALSE(patcher::JoinPatchUrl(szUrl, patcher::GetPatchBaseUrl(), "version.cfg"));
    EXPECT_STREQ(szUrl, "");
    const std::string plainHttpElsewhere = "http://192.0.2.1/version.cfg";
    for (const char* url : {static_cast<const char*>(szUrl), "ftp://127.0.0.1/version.cfg",
                            plainHttpElsewhere.c_str(), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(url ? url : "null");
        CHttpDownloader downloader(EPatchProgram::Updater);
        EXPECT_FALSE(downloader.Download(url, LocalWin().c_str(), m_window.Handle()));
        EXPECT_EQ(downloader.m_dwLastError, ERROR_INTERNET_INVALID_URL);
        EXPECT_STREQ(downloader.m_szLastError, "The URL is invalid.");
        EXPECT_TRUE(m_window.Take().empty());
        EXPECT_FALSE(LocalExists());
    }
    EXPECT_TRUE(m_server.Requests().empty());
}

// JoinPatchUrl must accept https for any host and plain http only for loopback, and the base must
// end in a slash. The refused cases include a host that merely begins like a loopback address, a
// base without a host and one with a user name.
TEST(PatchUrl, BasesAreHttpsOrLoopbackHttpEndingInASlash) {
    struct Case {
        const char* base;
        const char* joined;  // "" when refused
    };
    const Case cases[] = {
        {"https://patch.example/kv/", "https://patch.example/kv/vs.zip"},
        {"https://127.0.0.1:8443/", "https://127.0.0.1:8443/vs.zip"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/vs.zip"},
        {"http://localhost/", "http://localhost/vs.zip"},
        {"http://[::1]:80/", "http://[::1]:80/vs.zip"},
        {"https://patch.example/kv", ""},
        {"http://patch.example/", ""},
        {"http://127.0.0.1.example/", ""},
        {"http://128.0.0.1/", ""},
        {"https:///", ""},
        {"", ""},
        {"file:///tmp/", ""},
        {"https://user@patch.example/", ""},
    };
    for (const Case& c : cases) {
        char szUrl[patcher::kPatchUrlBytes];
        EXPECT_EQ(patcher::JoinPatchUrl(szUrl, c.base, "vs.zip"), c.joined[0] != '\0') << c.base;
        // On refusal the buffer, not initialised before the call, must hold an empty string.
        EXPECT_STREQ(szUrl, c.joined) << c.base;
    }
    char szUrl[patcher::kPatchUrlBytes];
    // The joined text is 22 + 1002 = 1024 characters and must be refused. Dropping one character
    // from the name gives 1023, which must fit.
    const std::string longName(1024 - 22, 'n');  // with the 22 characters of the base: 1024
    EXPECT_FALSE(patcher::JoinPatchUrl(szUrl, "https://patch.example/", longName.c_str()));
    EXPECT_STREQ(szUrl, "");
    EXPECT_TRUE(patcher::JoinPatchUrl(szUrl, "https://patch.example/", longName.substr(1).c_str()));
}

// PostMessage with a null window posts to the calling thread's own queue, so the downloader has to
// leave the call out when it has no window.
TEST_F(HttpDownloaderTest, ANullWindowPostsNothingAnywhere) {
    m_server.Serve("/vs.zip", {200, "", DownloadPattern(3000)});
    CHttpDownloader downloader(EPatchProgram::Launcher);
    ASSERT_TRUE(downloader.Download(m_server.Url("/vs.zip").c_str(), LocalWin().c_str(), nullptr));
    EXPECT_EQ(LocalBytes(), DownloadPattern(3000));
    MSG msg;
    // A null filter finds thread messages as well as those of this thread's windows, so a stray
    // note is caught wherever it went.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_DOWNLOAD_BEGIN, WM_DOWNLOAD_ABORT, PM_REMOVE))
        << "a message reached the calling thread's queue: " << msg.message;
    EXPECT_TRUE(m_window.Take().empty());
}

// With the flag already up the request is still made and BEGIN still reports the length. ABORT
// follows with no PROGRESS between, and the file is removed.
TEST_F(HttpDownloaderTest, AnAbortAlreadyRaisedStopsBeforeTheFirstRead) {
    m_server.Serve("/vs.zip", {200, "", DownloadPattern(3000)});
    CHttpDownloader downloader(EPatchProgram::Updater);
    downloader.m_bAbort = true;
    EXPECT_FALSE(downloader.Download(m_server.Url("/vs.zip").c_str(), LocalWin().c_str(), m_window.Handle()));
    EXPECT_EQ(m_window.Take(), (std::vector<CDownloadNote>{Begin(3000), kAbort}));
    EXPECT_FALSE(LocalExists());
    // Nothing lowers the flag: a later call stops as well.
    EXPECT_FALSE(downloader.Download(m_server.Url("/vs.zip").c_str(), LocalWin().c_str(), m_window.Handle()));
    EXPECT_EQ(m_window.Take(), (std::vector<CDownloadNote>{Begin(3000), kAbort}));
}

TEST_F(HttpDownloaderTest, TheDialogsThreadStopsAStalledDownload) {
    // The body comes in bursts of one piece with pauses between: the download is waiting for
    // the next burst when the window, on this thread, raises the flag at the first PROGRESS.
    CHttpReply slow{200, "", DownloadPattern(40 * 1024)};
    // Forty bursts of 1024 bytes with 100 ms between them take about four seconds, long enough for
    // the stop to land in a pause.
    slow.burstSizes = {1024};
    slow.nBurstPauseMs = 100;
    m_server.Serve("/slow", slow);
    CHttpDownloader downloader(EPatchProgram::Updater);
    // Set before the worker starts, because the first PROGRESS may be dispatched as soon as the
    // loop below pumps.
    s_pAbortTarget = &downloader;
    s_abortOnProgress = true;
    std::atomic<bool> bFinished{false};
    // Starts as true so that EXPECT_FALSE proves the worker stored its result. It needs no atomic,
    // since it is read only after join.
    bool bResult = true;
    const std::string url = m_server.Url("/slow");
    const std::string local = LocalWin();
    const HWND hWnd = m_window.Handle();
    std::thread worker([&] {
        bResult = downloader.Download(url.c_str(), local.c_str(), hWnd);
        bFinished = true;
    });
    // Runs the window's messages until the worker is done; bounded by the server's whole body.
    MSG msg;
    // The 50 ms limit lets the loop look at bFinished again even when no message arrives. With no
    // handles to wait for, WAIT_OBJECT_0 means that a message is queued.
    while (!bFinished.load()) {
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE) == WAIT_OBJECT_0)
            m_window.Pump();
    }
    worker.join();
    // ABORT may have been posted after the last pump, so the queue is emptied once more when the
    // worker has ended.
    const std::vector<CDownloadNote> notes = m_window.Take();
    EXPECT_FALSE(bResult);
    EXPECT_FALSE(LocalExists());
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes.front(), Begin(40 * 1024));
    EXPECT_EQ(notes.back(), kAbort);
    // Skips BEGIN at the front and ABORT at the back. Note i must then carry 1024 * i, which shows
    // that no piece was lost or reported twice.
    for (size_t i = 1; i + 1 < notes.size(); ++i) {
        EXPECT_EQ(notes[i].nMessage, WM_DOWNLOAD_PROGRESS);
        EXPECT_EQ(notes[i].wParam, 1024 * i);
    }
    // A full run would give BEGIN, 40 PROGRESS and DONE, 42 notes in all, so fewer means the stop
    // took effect before the end.
    EXPECT_LT(notes.size(), 40u + 2u) << "the download ran to its end";
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

// The dialog's stop ends a transfer at once whatever the server does: one that trickles a byte a
// second, one that announced a body and sends nothing, one that never answers the request. The
// stall limit is set far beyond the test's length, so only the abort can end these downloads.
TEST_F(HttpDownloaderTest, AnAbortEndsTheTransferWhateverTheServerDoes) {
    // One hour in milliseconds.
    platform::SetHttpStallLimitMsForTests(3600 * 1000);
    CHttpReply trickle{200, "", DownloadPattern(600)};
    // One byte a second makes 600 bytes last about ten minutes, so waiting for the body's end
    // would be noticed.
    trickle.burstSizes = {1};
    trickle.nBurstPauseMs = 1000;
    CHttpReply silent{200, "", ""};
    silent.bStall = true;
    m_server.Serve("/trickle", trickle);
    m_server.Serve("/silent", silent);
    m_server.Serve("/no-answer", {200, "", DownloadPattern(600)});
    struct Case {
        const char* path;
        WPARAM nBegin;  // 0: stopped while the server holds back its headers, nothing posted
    };
    const Case cases[] = {{"/trickle", 600}, {"/silent", 1000}, {"/no-answer", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CHttpDownloader downloader(EPatchProgram::Updater);
        std::atomic<bool> bFinished{false};
        // The headers of "/no-answer" wait until the download has ended: the server's hook stops it.
        m_server.SetRequestHook([&](const std::string& path) {
            // Other paths are answered without delay. For this one the abort is raised while the
            // request is being handled, before any header has reached the downloader.
            if (path != "/no-answer") return;
            downloader.Abort();
            // The wait ends after 3000 turns of 10 ms, about 30 seconds, so a download that
            // ignores the abort cannot hold the hook forever.
            for (int i = 0; i < 3000 && !bFinished.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        bool bResult = true;
        const std::string url = m_server.Url(c.path);
        const std::string local = LocalWin();
        const HWND hWnd = m_window.Handle();
        std::thread worker([&] {
            bResult = downloader.Download(url.c_str(), local.c_str(), hWnd);
            bFinished = true;
        });
        std::vector<CDownloadNote> notes;
        // For "/no-answer" the hook raises the abort, so the loop below must not do it again.
        bool bStopped = c.nBegin == 0;
        while (!bFinished.load()) {
            if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE) != WAIT_OBJECT_0) continue;
            // Take empties the recorded list, so each batch is added to this pass's own list.
            for (const CDownloadNote& n : m_window.Take()) notes.push_back(n);
            // The first note is enough to stop on; waiting for PROGRESS would never end with the
            // silent server.
            if (!bStopped && !notes.empty()) {
                downloader.Abort();  // the player's stop, once the download is under way
                bStopped = true;
            }
        }
        worker.join();
        for (const CDownloadNote& n : m_window.Take()) notes.push_back(n);
        // The hook refers to downloader and bFinished, which end with this pass, so it is removed
        // before they go.
        m_server.SetRequestHook({});
        EXPECT_FALSE(bResult);
        if (c.nBegin == 0) {
            EXPECT_TRUE(notes.empty());
        } else {
            // BEGIN, what trickled in before the stop (a few bytes at most), ABORT.
            ASSERT_GE(notes.size(), 2u);
            EXPECT_EQ(notes.front(), Begin(c.nBegin));
            EXPECT_EQ(notes.back(), kAbort);
            for (size_t i = 1; i + 1 < notes.size(); ++i) {
                EXPECT_EQ(notes[i].nMessage, WM_DOWNLOAD_PROGRESS);
                // The stop came before the whole body, so no total may reach the announced length.
                EXPECT_LT(notes[i].wParam, c.nBegin);
            }
        }
        EXPECT_FALSE(LocalExists());
        // A stop by the user has its own code and text, distinct from a server or network failure.
        EXPECT_EQ(downloader.m_dwLastError, ERROR_INTERNET_OPERATION_CANCELLED);
        EXPECT_NE(std::string(downloader.m_szLastError).find("stopped"), std::string::npos)
            << downloader.m_szLastError;
    }
    platform::SetHttpStallLimitMsForTests(0);
}

// The total is kept in 64 bits, but the message carries only its low 32. Thus 0xFFFFFC00 + 1024
// totals 0x100000000 and posts 0, and a total of 0x80000000 must be posted without sign extension.
TEST(DownloadCount, KeepsSixtyFourBitsAndPostsTheLowThirtyTwo) {
    struct Case {
        int64_t start;
        DWORD add;
        int64_t total;
        WPARAM param;
    };
    const Case cases[] = {
        {0, 1024, 1024, 1024},
        {0x7FFFFC00LL, 1023, 0x7FFFFFFFLL, 0x7FFFFFFFu},
        {0x7FFFFC00LL, 1024, 0x80000000LL, 0x80000000u},
        {0x7FFFFFFFLL, 1, 0x80000000LL, 0x80000000u},
        {0xFFFFFC00LL, 1023, 0xFFFFFFFFLL, 0xFFFFFFFFu},
        {0xFFFFFC00LL, 1024, 0x100000000LL, 0},
        {0xFFFFFFFFLL, 1025, 0x100000400LL, 0x400},
        {0x17FFFFFFFLL, 2, 0x180000001LL, 0x80000001u},
    };
    for (const Case& c : cases) {
        CDownloadCount count(c.start);
        count.Add(c.add);
        EXPECT_EQ(count.Total(), c.total) << c.start << " + " << c.add;
        EXPECT_EQ(count.MessageParam(), c.param) << c.start << " + " << c.add;
    }
}

// The text must be digits from end to end, with no sign or blank, and at most INT64_MAX. The
// 20-digit case is 2 to the 64th, which would wrap to 0 in 64-bit arithmetic and so has to be
// refused before it wraps.
TEST(DownloadCount, ContentLengthIsDigitsUpToTwoToTheSixtyThree) {
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"5000", true, 5000},
        {"9223372036854775807", true, INT64_MAX},
        {"9223372036854775808", false, 0},
        {"18446744073709551616", false, 0},
        {"5000x", false, 0},
        {" 5000", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // The value -7 cannot come from a valid length, so finding it afterwards shows that a
        // refused text leaves the output untouched.
        int64_t n = -7;
        EXPECT_EQ(ParseContentLength(c.text, n), c.ok) << c.text;
        EXPECT_EQ(n, c.ok ? c.value : -7) << c.text;
    }
    int64_t n = 0;
    EXPECT_FALSE(ParseContentLength(nullptr, n));
}

}  // namespace
