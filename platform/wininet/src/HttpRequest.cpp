/*
 * Runs one HTTP request on libcurl's multi interface, with the calling thread doing the work. Send
 * starts a transfer with Begin and calls PumpOnce until the final headers are in, beginning again
 * for each redirect it follows; Read then empties the body buffer and pumps for more. The libcurl
 * callbacks run inside that pumping and fill the header collector and the buffer, pausing the
 * transfer when a piece does not fit. Finish records how a transfer ended and frees its easy
 * handle, while bytes already buffered stay readable. OnClose just sets a flag and wakes the pump.
 */
#include "HttpRequest.h"

#include "CurlSetup.h"
#include "LastResponse.h"
#include "TransportRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::wininet {
namespace {

bool IsRedirectStatus(int nStatus) {
    return nStatus == 301 || nStatus == 302 || nStatus == 303 || nStatus == 307 || nStatus == 308;
}

// The piece size libcurl hands the body over in; the buffer takes four of them.
constexpr long kCurlPieceBytes = 16 * 1024;
// OnBodyBytes stores a piece whole or not at all, so a ring smaller than one piece could never
// take it.
static_assert(CHttpBodyBuffer::kCapacity >= 2 * static_cast<size_t>(kCurlPieceBytes));

}  // namespace

// A callback that refuses data reaches libcurl's result as a write error, which falls to the
// default here. PumpOnce therefore looks at the request's own failure marks before it asks this
// function.
DWORD InternetErrorOf(CURLcode eCode) {
    switch (eCode) {
        case CURLE_OK:
            return 0;
        case CURLE_URL_MALFORMAT:
            return ERROR_INTERNET_INVALID_URL;
        case CURLE_UNSUPPORTED_PROTOCOL:  // the scheme was judged before: an HTTP/0.9 answer
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_GOT_NOTHING:
            return ERROR_HTTP_INVALID_SERVER_RESPONSE;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
            return ERROR_INTERNET_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT:
            return ERROR_INTERNET_CANNOT_CONNECT;
        case CURLE_OPERATION_TIMEDOUT:
            return ERROR_INTERNET_TIMEOUT;
        case CURLE_PARTIAL_FILE:
            return ERROR_INTERNET_CONNECTION_ABORTED;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            return ERROR_INTERNET_CONNECTION_RESET;
        case CURLE_TOO_MANY_REDIRECTS:
            return ERROR_HTTP_REDIRECT_FAILED;
        case CURLE_ABORTED_BY_CALLBACK:
            return ERROR_INTERNET_OPERATION_CANCELLED;
        case CURLE_OUT_OF_MEMORY:
            return ERROR_NOT_ENOUGH_MEMORY;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return ERROR_INTERNET_SECURE_FAILURE;
        default:
            return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// The multi handle lasts as long as the request and serves all its sends; the easy handle belongs
// to one transfer. A failed curl_multi_init shows up later as an error from Begin.
CHttpRequest::CHttpRequest(std::shared_ptr<const CInternetSession> pSession, bool bSessionTransfer)
    : CInternetHandle(EKind::Request),
      m_pSession(std::move(pSession)),
      m_pMulti(curl_multi_init()),
      m_bSessionTransfer(bSessionTransfer) {
    if (m_pMulti) m_pSession->AddWaiter(m_pMulti);
}

CHttpRequest::~CHttpRequest() {
    End();
    if (m_pMulti) {
        // Taken off the session's list before it is freed, so the session is not left holding a
        // dead handle.
        m_pSession->RemoveWaiter(m_pMulti);
        curl_multi_cleanup(m_pMulti);
    }
}

void CHttpRequest::OnClose() {
    // The flag is set before the wake-up. The other way round, the pump could wake, find no flag
    // and go back to waiting for up to a second.
    m_bCancelled.store(true);
    if (m_pMulti) (void)curl_multi_wakeup(m_pMulti);
}

size_t CHttpRequest::OnHeaderLine(char* p, size_t nSize, size_t nCount, void* pUser) {
    auto* self = static_cast<CHttpRequest*>(pUser);
    const size_t n = nSize * nCount;
    // PumpOnce compares this count before and after driving libcurl to learn whether something
    // arrived.
    ++self->m_nEvents;
    self->m_lastProgress = std::chrono::steady_clock::now();
    return self->m_headers.AddLine(p, n) ? n : 0;  // 0 makes libcurl end the transfer
}

size_t CHttpRequest::OnBodyBytes(char* p, size_t nSize, size_t nCount, void* pUser) {
    auto* self = static_cast<CHttpRequest*>(pUser);
    const size_t n = nSize * nCount;
    // A piece larger than the whole ring would not fit even when the ring is empty, so pausing for
    // it would never end; the transfer is ended instead.
    if (n > CHttpBodyBuffer::kCapacity) {
        self->m_bPieceTooLarge = true;
        return 0;
    }
    if (!self->m_body.Put(p, n)) {
        // libcurl offers the same piece again once the transfer is unpaused.
        self->m_bPaused = true;
        // Read resumes once this many bytes are free; resuming earlier would just pause on the
        // same piece again.
        self->m_nPausedNeed = n;
        return CURL_WRITEFUNC_PAUSE;
    }
    ++self->m_nEvents;
    self->m_lastProgress = std::chrono::steady_clock::now();
    return n;
}

DWORD CHttpRequest::Begin(const char* szUrl) {
    // Sending again, or following a redirect, drops the transfer before it, with whatever body it
    // still had.
    End();
    m_strUrl = szUrl;
    m_headers.Reset();
    m_body.Clear();
    m_szCurlError[0] = '\0';
    m_szFailure[0] = '\0';
    m_dwFailure = 0;
    m_bDone = false;
    m_bPaused = false;
    m_bPieceTooLarge = false;
    // Remembered so that a request sent after its session was closed is not cancelled for that old
    // closing; PumpOnce reacts only if the session was open here or the transfer belongs to the
    // session.
    m_bSessionOpenAtBegin = !m_pSession->IsClosed();
    if (!m_pMulti || !EnsureCurl()) return ERROR_INTERNET_INTERNAL_ERROR;
    m_pEasy = curl_easy_init();
    if (!m_pEasy) return ERROR_INTERNET_INTERNAL_ERROR;
    CURL* h = m_pEasy;
    // No libcurl stall abort: it would also count the time the caller spends between reads; the
    // pump measures the stall itself, and a paused transfer never stalls.
    bool bSet =
        ConfigureEasy(h, m_strUrl.c_str(), {.bDirect = m_pSession->IsDirect(), .bLowSpeedAbort = false});
    bSet = bSet &&
           curl_easy_setopt(h, CURLOPT_HTTP_VERSION,
                            static_cast<long>(m_bHttp10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1)) ==
               CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kCurlPieceBytes) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_USERAGENT, m_pSession->Agent().c_str()) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_szCurlError) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CHttpRequest::OnHeaderLine) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_HEADERDATA, this) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CHttpRequest::OnBodyBytes) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_WRITEDATA, this) == CURLE_OK;
    // On failure the easy handle is freed here and cleared, so End does not try to remove a handle
    // that was never added.
    if (!bSet || curl_multi_add_handle(m_pMulti, h) != CURLM_OK) {
        curl_easy_cleanup(m_pEasy);
        m_pEasy = nullptr;
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
    m_lastProgress = std::chrono::steady_clock::now();
    return 0;
}

// Harmless when repeated, since the pointer is cleared. The handle leaves the multi handle before
// it is freed, the order libcurl asks for.
void CHttpRequest::End() {
    if (!m_pEasy) return;
    (void)curl_multi_remove_handle(m_pMulti, m_pEasy);
    curl_easy_cleanup(m_pEasy);
    m_pEasy = nullptr;
}

// The body buffer is left alone, so Read can still hand over what came before the end. An error of
// 0 means the transfer completed, and its text is then empty.
void CHttpRequest::Finish(DWORD dwError, const char* szText) {
    m_bDone = true;
    m_bPaused = false;  // nothing is held back any more
    m_dwFailure = dwError;
    std::snprintf(m_szFailure, sizeof m_szFailure, "%s", dwError ? szText : "");
    End();
}

void CHttpRequest::RecordFailure() const {
    SetLastFailure(m_dwFailure, m_szFailure);
}

// One round: look for a cancellation, drive libcurl, collect a result if there is one, and wait
// only when nothing happened. Callers loop on it and check their own condition in between.
void CHttpRequest::PumpOnce() {
    if (m_bDone) return;
    if (m_bCancelled.load()) return Finish(ERROR_INTERNET_OPERATION_CANCELLED, "the handle was closed");
    if (m_pSession->IsClosed() && (m_bSessionTransfer || m_bSessionOpenAtBegin))
        return Finish(ERROR_INTERNET_OPERATION_CANCELLED, "the session was closed");
    const uint64_t nEventsBefore = m_nEvents;
    int nRunning = 0;
    if (curl_multi_perform(m_pMulti, &nRunning) != CURLM_OK)
        return Finish(ERROR_INTERNET_INTERNAL_ERROR, "the transfer could not be driven");
    int nQueued = 0;
    while (CURLMsg* pMsg = curl_multi_info_read(m_pMulti, &nQueued)) {
        if (pMsg->msg != CURLMSG_DONE || pMsg->easy_handle != m_pEasy) continue;
        // Copied out because Finish removes the easy handle, after which pMsg must not be read.
        const CURLcode eResult = pMsg->data.result;
        if (eResult == CURLE_OK) return Finish(0, "");
        if (m_headers.HasFailed()) {
            char szText[CURL_ERROR_SIZE];
            std::snprintf(szText, sizeof szText, "invalid response from the server: %s",
                          m_headers.FailureText());
            return Finish(ERROR_HTTP_INVALID_SERVER_RESPONSE, szText);
        }
        if (m_bPieceTooLarge)
            return Finish(ERROR_INTERNET_INTERNAL_ERROR, "a body piece larger than the buffer");
        // libcurl refuses a header line of 100 KiB or more (one that never ends) as out of memory.
        if (eResult == CURLE_OUT_OF_MEMORY && !m_headers.IsComplete())
            return Finish(ERROR_HTTP_INVALID_SERVER_RESPONSE,
                          "invalid response from the server: header line too long");
        return Finish(InternetErrorOf(eResult),
                      m_szCurlError[0] ? m_szCurlError : curl_easy_strerror(eResult));
    }
    // Waiting here would delay data that has already arrived, and a paused transfer waits for
    // Read, not for the server.
    if (m_nEvents != nEventsBefore || m_bPaused) return;  // the caller has something to take
    const auto stall = std::chrono::milliseconds(StallLimitMs());
    const auto waited = std::chrono::steady_clock::now() - m_lastProgress;
    if (waited >= stall) {
        char szText[CURL_ERROR_SIZE];
        std::snprintf(szText, sizeof szText, "no data from the server for %u ms", StallLimitMs());
        return Finish(ERROR_INTERNET_TIMEOUT, szText);
    }
    // The cast drops fractions, so 0.4 ms left would become a wait of 0 and a busy loop; the added
    // 1 prevents that. The wait is also cut to 1000 ms, so with 50 s left the flags are still
    // looked at about once a second.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(stall - waited).count() + 1;
    (void)curl_multi_poll(m_pMulti, nullptr, 0, static_cast<int>(std::min<long long>(left, 1000)), nullptr);
}

void CHttpRequest::Prepare(std::string url, bool bHttp10) {
    m_strPrepared = std::move(url);
    m_bHttp10 = bHttp10;
}

DWORD CHttpRequest::SendPrepared() {
    // The prepared URL itself stays unchanged by redirects, so sending again starts from the
    // original address.
    const std::string url = m_strPrepared;
    return Send(url.c_str());
}

DWORD CHttpRequest::Send(const char* szUrl) {
    KV_ASSERT_THREAD(m_role);
    m_bSent = false;
    std::string url = szUrl;
    for (int nRedirects = 0;; ++nRedirects) {
        if (const DWORD dwError = Begin(url.c_str())) {
            Finish(dwError, "the transfer could not be set up");
            RecordFailure();
            return dwError;
        }
        // An informational block (1xx) is complete too; the answer's own block follows it.
        auto hasFinalHeaders = [this] { return m_headers.IsComplete() && m_headers.Status() >= 200; };
        while (!m_bDone && !hasFinalHeaders()) PumpOnce();
        if (!hasFinalHeaders()) {
            // The transfer can end without an error and still lack a final header block, for
            // example after a 1xx answer alone.
            if (!m_dwFailure)
                Finish(ERROR_HTTP_INVALID_SERVER_RESPONSE, "the answer ended inside its headers");
            RecordFailure();
            return m_dwFailure;
        }
        std::string_view location;
        // A redirect status without a Location header is handed to the caller as an ordinary
        // answer.
        if (!IsRedirectStatus(m_headers.Status()) || !m_headers.Find("Location", location)) break;
        std::string target;
        // nRedirects counts those already followed, so with a limit of 5 the sixth redirect fails.
        // The target is built in its own string because location points into the collector, which
        // the next Begin resets.
        if (nRedirects == kMaxRedirects) {
            Finish(ERROR_HTTP_REDIRECT_FAILED, "too many redirects");
        } else if (!ResolveRedirect(m_strUrl.c_str(), location, target)) {
            Finish(ERROR_HTTP_REDIRECT_FAILED, "the redirect's address is no URL");
        } else if (CheckTransportUrl(target.c_str()) != 0) {
            Finish(ERROR_HTTP_REDIRECT_FAILED, "redirect refused: only https, or http to this machine");
        }
        // Also set when the connection failed in the same round that completed the headers; the
        // redirect is then not followed.
        if (m_dwFailure) {
            RecordFailure();
            return m_dwFailure;
        }
        url = std::move(target);
    }
    const std::string_view status = m_headers.StatusLine();
    SetLastResponse(static_cast<DWORD>(m_headers.Status()), status);
    // An answer whose transfer has already failed behind its headers still counts as sent. Read
    // reports that failure once the buffered bytes are used up.
    m_bSent = true;
    return 0;
}

DWORD CHttpRequest::Read(char* p, size_t n, size_t& nRead) {
    nRead = 0;
    if (!CheckThreadRole(m_role, "the request's thread", __FILE__, __LINE__)) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    }
    // A caller away between reads is no stall of the server: the wait counts from this call.
    m_lastProgress = std::chrono::steady_clock::now();
    while (nRead < n) {
        nRead += m_body.Take(p + nRead, n - nRead);
        // If n is not reached yet, Take has emptied the ring, so a held piece fits and the
        // transfer is resumed before the next pump. If n is reached, a held 16384-byte piece waits
        // until that much is free.
        if (m_bPaused && m_body.Free() >= m_nPausedNeed) {
            m_bPaused = false;
            // May hand over the held piece at once (and pause again).
            if (curl_easy_pause(m_pEasy, CURLPAUSE_CONT) != CURLE_OK)
                Finish(ERROR_INTERNET_INTERNAL_ERROR, "the transfer could not be resumed");
            // Back to Take first, because resuming may have filled the buffer again.
            continue;
        }
        if (nRead == n || m_bDone) break;
        PumpOnce();
    }
    // If 4096 bytes are asked for and the connection is cut after 100, this call succeeds with 100
    // and the next one returns the error. No bytes and no failure mean the end of the body.
    if (nRead == 0 && m_dwFailure) {
        RecordFailure();
        return m_dwFailure;
    }
    return 0;
}

}  // namespace platform::wininet
