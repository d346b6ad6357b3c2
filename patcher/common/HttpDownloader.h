#pragma once
// Fetches one file from the patch server into a local file, posting its progress to a dialog's
// window, and stops when another thread raises m_bAbort. The updater and the launcher differ in
// the agent they announce and in how much of the reply they test for an error page.
#include <kv/base/Win32Types.h>
#include <kv/wininet/WinInet.h>

#include <atomic>
#include <cstdint>
#include <mutex>

// The program a downloader belongs to.
enum class EPatchProgram {
    Updater,   // agent "KV_UPDATER"; error page test while the running total is below 1024
    Launcher,  // agent "KV_LAUNCHER"; error page test on the first piece
};

// The running byte count of a download: exact in 64 bits; the messages carry its low 32 bits.
class CDownloadCount {
public:
    explicit CDownloadCount(int64_t nStart = 0) : m_nTotal(nStart) {}
    void Add(DWORD nBytes) { m_nTotal += nBytes; }
    [[nodiscard]] int64_t Total() const { return m_nTotal; }
    [[nodiscard]] WPARAM MessageParam() const { return static_cast<WPARAM>(static_cast<uint32_t>(m_nTotal)); }

private:
    int64_t m_nTotal;
};

// A Content-Length text read as a 64-bit decimal number: digits only, at most 2^63 - 1. False for
// anything else (empty, a sign, blanks, trailing junk, too large).
[[nodiscard]] bool ParseContentLength(const char* szText, int64_t& nLength);

class CHttpDownloader {
public:
    explicit CHttpDownloader(EPatchProgram program);
    CHttpDownloader(const CHttpDownloader&) = delete;
    CHttpDownloader& operator=(const CHttpDownloader&) = delete;

    // Fetches szUrl into szLocalFile (relative to the calling thread's folder). True when the
    // reply (status 200) arrived whole and was stored. On false no local file remains, and
    // m_dwLastError / m_szLastError tell why. hNotify null posts nothing.
    bool Download(const char* szUrl, const char* szLocalFile, HWND hNotify);

    // Any thread (the dialog's): raises m_bAbort and ends the download under way at once, whatever
    // the server sends or withholds: its Internet session is closed here, which wakes the worker's
    // wait for the headers or the next bytes. The download then fails as stopped by the flag.
    void Abort();

    [[nodiscard]] const char* Agent() const;

    int64_t m_nTotalSize = 0;           // the reply's Content-Length
    int64_t m_nDoneSize = 0;            // bytes received and written so far
    std::atomic<bool> m_bAbort{false};  // raised by Abort (or set directly); nothing lowers it
    DWORD m_dwLastError = 0;
    char m_szLastError[1024] = {};

private:
    // The session of the download under way, for Abort; null between downloads.
    void SetLiveSession(HINTERNET hSession);
    void CloseLiveSession();

    void RecordLastResponse();
    void RecordInvalidUrl();
    void RecordStopped();
    [[nodiscard]] bool IsErrorPage(const char* pData, DWORD nRead, const CDownloadCount& count,
                                   bool bFirstPiece) const;

    EPatchProgram m_program;
    std::mutex m_sessionLock;
    HINTERNET m_hLiveSession = nullptr;  // guarded by m_sessionLock
};
