#include "patcher/common/HttpDownloader.h"

#include "patcher/common/PatchMessages.h"
#include "patcher/common/PatchText.h"
#include "patcher/common/PatchUrl.h"

#include <kv/crt/Stdio.h>
#include <kv/wininet/WinInet.h>

#include <cstring>
#include <limits>

bool ParseContentLength(const char* szText, int64_t& nLength) {
    if (!szText || szText[0] == '\0') return false;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t nValue = 0;
    for (const char* p = szText; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        const int nDigit = *p - '0';
        if (nValue > (kMax - nDigit) / 10) return false;
        nValue = nValue * 10 + nDigit;
    }
    nLength = nValue;
    return true;
}

CHttpDownloader::CHttpDownloader(EPatchProgram program) : m_program(program) {}

const char* CHttpDownloader::Agent() const {
    return m_program == EPatchProgram::Launcher ? "KV_LAUNCHER" : "KV_UPDATER";
}

void CHttpDownloader::RecordLastResponse() {
    DWORD dwLength = sizeof m_szLastError;
    DWORD dwError = 0;
    if (InternetGetLastResponseInfoA(&dwError, m_szLastError, &dwLength)) {
        m_dwLastError = dwError;
        m_szLastError[sizeof m_szLastError - 1] = '\0';
    } else {
        m_dwLastError = GetLastError();
        (void)patcher::CopyPatchText(m_szLastError, "");
    }
}

void CHttpDownloader::RecordStopped() {
    m_dwLastError = ERROR_INTERNET_OPERATION_CANCELLED;
    (void)patcher::CopyPatchText(m_szLastError, "The download was stopped.");
}

void CHttpDownloader::RecordInvalidUrl() {
    m_dwLastError = ERROR_INTERNET_INVALID_URL;
    (void)patcher::CopyPatchText(m_szLastError, "The URL is invalid.");
}

bool CHttpDownloader::IsErrorPage(const char* pData, DWORD nRead, const CDownloadCount& count,
                                  bool bFirstPiece) const {
    if (nRead < 2 || pData[0] != '<' || pData[1] != '?') return false;
    // The updater tests only while less than one full piece has arrived; the launcher tests the
    // first piece whatever its size, so a later piece that happens to begin with "<?" is data.
    if (m_program == EPatchProgram::Updater) return count.Total() < 1024;
    return bFirstPiece;
}

namespace {

void PostDownloadMessage(HWND hNotify, UINT nMessage, WPARAM wParam) {
    // The layer's PostMessageA(NULL, ...) would post to the calling thread's own queue.
    if (hNotify) (void)PostMessageA(hNotify, nMessage, wParam, 0);
}

}  // namespace

void CHttpDownloader::SetLiveSession(HINTERNET hSession) {
    std::lock_guard lock(m_sessionLock);
    m_hLiveSession = hSession;
}

void CHttpDownloader::CloseLiveSession() {
    std::lock_guard lock(m_sessionLock);
    if (m_hLiveSession) (void)InternetCloseHandle(m_hLiveSession);
    m_hLiveSession = nullptr;
}

void CHttpDownloader::Abort() {
    m_bAbort = true;
    CloseLiveSession();
}

bool CHttpDownloader::Download(const char* szUrl, const char* szLocalFile, HWND hNotify) {
    if (!szLocalFile || !patcher::IsPatchUrl(szUrl)) {
        RecordInvalidUrl();
        return false;
    }
    // Closes what the download opened, on every way out; the session may have been closed by
    // Abort already.
    struct CDownloadHandles {
        CHttpDownloader& owner;
        HINTERNET hRequest = nullptr;
        ~CDownloadHandles() {
            if (hRequest) (void)InternetCloseHandle(hRequest);
            owner.CloseLiveSession();
        }
    } handles{*this};
    const HINTERNET hSession = InternetOpenA(Agent(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!hSession) {
        RecordLastResponse();
        return false;
    }
    SetLiveSession(hSession);
    handles.hRequest = InternetOpenUrlA(hSession, szUrl, nullptr, 0, INTERNET_FLAG_DONT_CACHE, 0);
    if (!handles.hRequest) {
        if (m_bAbort.load())
            RecordStopped();
        else
            RecordLastResponse();
        return false;
    }
    // Anything but 200 is the server saying no: the status line is recorded, nothing is stored.
    DWORD dwStatus = 0;
    DWORD dwStatusLength = sizeof dwStatus;
    if (!HttpQueryInfoA(handles.hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatus,
                        &dwStatusLength, nullptr) ||
        dwStatus != 200) {
        RecordLastResponse();
        return false;
    }
    char szLength[64] = {};
    DWORD dwLength = sizeof szLength;
    DWORD dwIndex = 0;
    int64_t nTotal = 0;
    // Without a size the end of the reply cannot be told from a cut: refused, with a text that
    // says so (the last response would only be the server's status line).
    if (!HttpQueryInfoA(handles.hRequest, HTTP_QUERY_CONTENT_LENGTH, szLength, &dwLength, &dwIndex)) {
        m_dwLastError = ERROR_HTTP_HEADER_NOT_FOUND;
        (void)patcher::CopyPatchText(m_szLastError,
                                     "The server's reply did not give its length (no Content-Length).");
        return false;
    }
    if (!ParseContentLength(szLength, nTotal)) {
        m_dwLastError = ERROR_HTTP_INVALID_SERVER_RESPONSE;
        (void)patcher::CopyPatchText(m_szLastError, "The server's reply gave a length that is not a number.");
        return false;
    }
    m_nTotalSize = nTotal;
    m_nDoneSize = 0;

    FILE* pFile = kv_fopen(szLocalFile, "wb+");
    if (!pFile) return false;
    auto dropFile = [&] {
        std::fclose(pFile);
        (void)kv_remove(szLocalFile);
    };
    PostDownloadMessage(hNotify, WM_DOWNLOAD_BEGIN, static_cast<WPARAM>(static_cast<uint32_t>(m_nTotalSize)));

    CDownloadCount count;
    char buffer[1024];
    bool bFirstPiece = true;
    bool bFailed = false;  // a read that failed, or a write
    DWORD dwReadError = 0;
    while (!m_bAbort.load()) {
        DWORD dwRead = 0;
        if (!InternetReadFile(handles.hRequest, buffer, sizeof buffer, &dwRead)) {
            dwReadError = GetLastError();
            bFailed = true;
            break;
        }
        if (dwRead == 0) break;
        count.Add(dwRead);
        if (IsErrorPage(buffer, dwRead, count, bFirstPiece)) {
            RecordInvalidUrl();
            dropFile();
            return false;
        }
        bFirstPiece = false;
        if (std::fwrite(buffer, 1, dwRead, pFile) != dwRead) {
            bFailed = true;
            break;
        }
        m_nDoneSize = count.Total();
        PostDownloadMessage(hNotify, WM_DOWNLOAD_PROGRESS, count.MessageParam());
    }
    if (m_bAbort.load()) {
        PostDownloadMessage(hNotify, WM_DOWNLOAD_ABORT, 0);
        dropFile();
        RecordStopped();
        return false;
    }
    // A reply is whole only when it delivered exactly what its Content-Length announced.
    if (bFailed || count.Total() != m_nTotalSize) {
        RecordLastResponse();
        if (dwReadError != 0) m_dwLastError = dwReadError;
        if (!bFailed) {
            m_dwLastError = ERROR_INTERNET_CONNECTION_ABORTED;
            (void)patcher::CopyPatchText(m_szLastError, "The reply ended before its announced length.");
        }
        dropFile();
        return false;
    }
    if (std::fclose(pFile) != 0) {
        (void)kv_remove(szLocalFile);
        return false;
    }
    PostDownloadMessage(hNotify, WM_DOWNLOAD_DONE, 0);
    RecordLastResponse();
    return true;
}
