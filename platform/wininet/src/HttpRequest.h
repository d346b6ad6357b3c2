#pragma once
// One HTTP request of the Internet calls: a libcurl easy handle on the request's own multi handle,
// pumped by the caller's thread. The header collector keeps the status line and headers; body bytes
// wait in a 64 KiB buffer, and the transfer pauses while it is full, so memory stays fixed. A body
// that stops arriving for the stall limit ends the transfer. Belongs to the thread that created it;
// only OnClose may come from another thread.
#include "HttpBodyBuffer.h"
#include "InternetHandle.h"

#include <kv/base/ThreadRole.h>
#include <kv/wininet/HttpHeaderCollector.h>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace platform::wininet {

// The WinINet number of a libcurl failure.
[[nodiscard]] DWORD InternetErrorOf(CURLcode eCode);

class CHttpRequest final : public CInternetHandle {
public:
    static constexpr int kMaxRedirects = 5;

    // bSessionTransfer: the request is a transfer of its session (InternetOpenUrlA), which closing
    // the session ends at any time; otherwise (HttpOpenRequestA) the request outlives its session,
    // and closing the session ends only a transfer under way.
    CHttpRequest(std::shared_ptr<const CInternetSession> pSession, bool bSessionTransfer);
    ~CHttpRequest() override;

    // HttpOpenRequestA: the URL (already judged by CheckTransportUrl) and protocol version that
    // SendPrepared will use. Nothing is sent yet.
    void Prepare(std::string url, bool bHttp10);
    // HttpSendRequestA: Send of the prepared URL (again, when it was sent before).
    [[nodiscard]] DWORD SendPrepared();
    // False until a Send has completed the headers: queries and reads are refused before that.
    [[nodiscard]] bool IsSent() const { return m_bSent; }

    // GETs szUrl (already judged by CheckTransportUrl) and pumps until the status line and headers
    // are complete, following redirects. 0, or the error number; the calling thread's last
    // response is recorded either way.
    [[nodiscard]] DWORD Send(const char* szUrl);
    // Fills p with n bytes unless the body ends first (nRead then less, 0 at the end). 0, or the
    // error number (last response recorded); bytes that arrived before a failure are handed over
    // first, the failure on the next call.
    [[nodiscard]] DWORD Read(char* p, size_t n, size_t& nRead);
    [[nodiscard]] const CHttpHeaderCollector& Headers() const { return m_headers; }
    [[nodiscard]] const ThreadRole& Role() const { return m_role; }

    // Any thread: a read under way ends with ERROR_INTERNET_OPERATION_CANCELLED.
    void OnClose() override;

private:
    static size_t OnHeaderLine(char* p, size_t nSize, size_t nCount, void* pUser);
    static size_t OnBodyBytes(char* p, size_t nSize, size_t nCount, void* pUser);

    DWORD Begin(const char* szUrl);
    void End();
    // One round of libcurl's work, waiting for the socket when nothing happened. Sets m_bDone and
    // the failure when the transfer ends, stalls or is cancelled.
    void PumpOnce();
    void Finish(DWORD dwError, const char* szText);
    void RecordFailure() const;

    std::shared_ptr<const CInternetSession> m_pSession;
    ThreadRole m_role;
    CURLM* m_pMulti = nullptr;
    CURL* m_pEasy = nullptr;
    std::string m_strUrl;  // the URL of the current transfer (the last redirect's target)
    std::string m_strPrepared;  // the URL HttpOpenRequestA named
    bool m_bHttp10 = false;
    std::atomic<bool> m_bSent{false};
    CHttpHeaderCollector m_headers;
    CHttpBodyBuffer m_body;
    char m_szCurlError[CURL_ERROR_SIZE] = {};
    char m_szFailure[CURL_ERROR_SIZE] = {};
    DWORD m_dwFailure = 0;
    bool m_bDone = false;
    bool m_bPaused = false;
    size_t m_nPausedNeed = 0;  // the piece libcurl offered when the buffer had no room for it
    bool m_bPieceTooLarge = false;
    uint64_t m_nEvents = 0;  // header lines and body pieces taken, to tell progress
    std::chrono::steady_clock::time_point m_lastProgress;
    std::atomic<bool> m_bCancelled{false};
    bool m_bSessionTransfer = false;
    bool m_bSessionOpenAtBegin = false;  // the session was open when the current transfer began
};

}  // namespace platform::wininet
