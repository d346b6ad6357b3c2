/*
 * Implements the handle-based Internet calls on top of the session, connection and request
 * objects. A request comes about in two ways: InternetOpenUrlA sends at once and gives out a
 * handle only when the headers are in, while InternetConnectA, HttpOpenRequestA and
 * HttpSendRequestA collect the parts of the URL and send last. HttpQueryInfoA and InternetReadFile
 * then serve both kinds and refuse a request that has not been sent. The calls hold a shared_ptr
 * to the object while they work, so a close on another thread cannot destroy it under them.
 */
#include "CurlSetup.h"
#include "HttpRequest.h"
#include "InternetHandle.h"
#include "LastResponse.h"
#include "TransportRules.h"

#include <kv/wininet/WinInet.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using platform::wininet::CHttpRequest;
using platform::wininet::CInternetConnection;
using platform::wininet::CInternetHandle;
using platform::wininet::CInternetSession;

constexpr size_t kMaxAgentBytes = 255;
constexpr size_t kMaxServerNameBytes = 255;

bool IsEmptyText(LPCSTR sz) {
    return !sz || !*sz;
}

// The object of kind eKind behind h, or null with the error set.
template <class T>
std::shared_ptr<T> InternetObjectOf(HINTERNET h, CInternetHandle::EKind eKind) {
    auto p = platform::wininet::ReferenceInternetHandle(h);
    if (!p) return nullptr;
    if (p->Kind() != eKind) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    // The cast is unchecked and relies on the kind compared above, so callers must pair T with the
    // matching eKind.
    return std::static_pointer_cast<T>(std::move(p));
}

std::shared_ptr<CHttpRequest> RequestOf(HINTERNET h) {
    return InternetObjectOf<CHttpRequest>(h, CInternetHandle::EKind::Request);
}

// A request whose headers are in, on its own thread; else null with the error set.
std::shared_ptr<CHttpRequest> SentRequestOf(HINTERNET h) {
    auto pRequest = RequestOf(h);
    if (!pRequest) return nullptr;
    // The role is checked first, so a call from another thread is refused before the request's
    // state is looked at. Both refusals give the same error.
    if (!platform::CheckThreadRole(pRequest->Role(), "the request's thread", __FILE__, __LINE__) ||
        !pRequest->IsSent()) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return nullptr;
    }
    return pRequest;
}

// A byte that may stand in a server name or a path of a request line.
bool IsUrlTextByte(char c) {
    const auto n = static_cast<unsigned char>(c);
    // Leaves out space, control bytes, DEL and everything from 0x80 up; a space or line break
    // would otherwise cut the request line short.
    return n > 0x20 && n < 0x7F;
}

// A server name InternetConnectA takes: printable, no separators of the URL's other parts.
bool IsServerName(std::string_view name) {
    if (name.empty() || name.size() > kMaxServerNameBytes) return false;
    // A colon passes, because IPv6 addresses contain it. Brackets do not, because InternetConnectA
    // adds them itself.
    for (const char c : name)
        if (!IsUrlTextByte(c) || c == '/' || c == '@' || c == '?' || c == '#' || c == '[' || c == ']' ||
            c == '\\')
            return false;
    return true;
}

// Copies text and its NUL into pBuffer when it fits (*pdwLength then the text's length); else
// ERROR_INSUFFICIENT_BUFFER with *pdwLength the bytes needed.
BOOL CopyInternetText(std::string_view text, void* pBuffer, LPDWORD pdwLength) {
    // For the text "200" 4 bytes are needed: a length of 3 fails and is set to 4, while a length
    // of 4 succeeds and is set to 3. A null buffer thus serves to ask for the size.
    const DWORD dwNeeded = static_cast<DWORD>(text.size() + 1);
    if (!pBuffer || *pdwLength < dwNeeded) {
        *pdwLength = dwNeeded;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* p = static_cast<char*>(pBuffer);
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    *pdwLength = static_cast<DWORD>(text.size());
    return TRUE;
}

}  // namespace

HINTERNET InternetOpenA(LPCSTR szAgent, DWORD dwAccessType, LPCSTR szProxy, LPCSTR szProxyBypass,
                        DWORD dwFlags) {
    // Proxies named by the caller are refused rather than ignored; a null or empty proxy text
    // counts as none.
    if ((dwAccessType != INTERNET_OPEN_TYPE_DIRECT && dwAccessType != INTERNET_OPEN_TYPE_PRECONFIG) ||
        !IsEmptyText(szProxy) || !IsEmptyText(szProxyBypass) || dwFlags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!platform::wininet::EnsureCurl()) {
        platform::wininet::SetLastFailure(ERROR_INTERNET_INTERNAL_ERROR, "libcurl could not be set up");
        return nullptr;
    }
    // A longer agent is cut to 255 bytes, not refused, and strnlen reads no further than that.
    // Null gives an empty agent.
    std::string agent = szAgent ? std::string(szAgent, strnlen(szAgent, kMaxAgentBytes)) : std::string();
    auto pSession =
        std::make_shared<CInternetSession>(std::move(agent), dwAccessType == INTERNET_OPEN_TYPE_DIRECT);
    return platform::wininet::RegisterInternetHandle(std::move(pSession));
}

HINTERNET InternetOpenUrlA(HINTERNET hInternet, LPCSTR szUrl, LPCSTR szHeaders, DWORD, DWORD, DWORD_PTR) {
    auto p = platform::wininet::ReferenceInternetHandle(hInternet);
    if (!p) return nullptr;
    if (p->Kind() != CInternetHandle::EKind::Session) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    if (!IsEmptyText(szHeaders)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (const DWORD dwRule = platform::wininet::CheckTransportUrl(szUrl)) {
        platform::wininet::SetLastFailure(dwRule, dwRule == ERROR_INTERNET_INVALID_URL
                                                      ? "the URL is not valid"
                                                      : "only https, or http to this machine, is allowed");
        return nullptr;
    }
    auto pRequest =
        std::make_shared<CHttpRequest>(std::static_pointer_cast<const CInternetSession>(std::move(p)), true);
    // The handle is registered only after a successful Send, so a failed request is destroyed on
    // return without ever having had a number.
    if (pRequest->Send(szUrl) != 0) return nullptr;  // error and last response set by Send
    return platform::wininet::RegisterInternetHandle(std::move(pRequest));
}

HINTERNET InternetConnectA(HINTERNET hInternet, LPCSTR szServerName, INTERNET_PORT nServerPort, LPCSTR szUserName,
                           LPCSTR szPassword, DWORD dwService, DWORD dwFlags, DWORD_PTR) {
    auto pSession = InternetObjectOf<const CInternetSession>(hInternet, CInternetHandle::EKind::Session);
    if (!pSession) return nullptr;
    if (dwService != INTERNET_SERVICE_HTTP || !IsEmptyText(szUserName) || !IsEmptyText(szPassword) ||
        dwFlags != 0 || IsEmptyText(szServerName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Looks one byte past the limit, so an overlong name arrives with length 256 and IsServerName
    // refuses it; stopping at 255 would quietly connect to a shortened name.
    const std::string_view name(szServerName, strnlen(szServerName, kMaxServerNameBytes + 1));
    if (!IsServerName(name)) {
        platform::wininet::SetLastFailure(ERROR_INTERNET_INVALID_URL, "the server name is not valid");
        return nullptr;
    }
    // An IPv6 address goes into the URL in brackets.
    std::string host = name.find(':') == std::string_view::npos ? std::string(name) : "[" + std::string(name) + "]";
    return platform::wininet::RegisterInternetHandle(
        std::make_shared<CInternetConnection>(std::move(pSession), std::move(host), nServerPort));
}

HINTERNET HttpOpenRequestA(HINTERNET hConnect, LPCSTR szVerb, LPCSTR szObjectName, LPCSTR szVersion,
                           LPCSTR szReferrer, LPCSTR* lplpszAcceptTypes, DWORD dwFlags, DWORD_PTR) {
    const auto pConnection = InternetObjectOf<CInternetConnection>(hConnect, CInternetHandle::EKind::Connection);
    if (!pConnection) return nullptr;
    // Null means GET, and the comparison is case-sensitive, so "get" is refused.
    const bool bGet = szVerb == nullptr || std::strcmp(szVerb, "GET") == 0;
    const bool bHttp10 = szVersion != nullptr && std::strcmp(szVersion, "HTTP/1.0") == 0;
    const bool bVersion = szVersion == nullptr || bHttp10 || std::strcmp(szVersion, "HTTP/1.1") == 0;
    // A list whose first entry is null is empty and counts as no list.
    const bool bNoAccept = lplpszAcceptTypes == nullptr || lplpszAcceptTypes[0] == nullptr;
    if (!bGet || !bVersion || !IsEmptyText(szReferrer) || !bNoAccept) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // One byte past the limit is kept here too: an overlong object name leaves at least 2049
    // bytes, so the finished URL fails the length check in CheckTransportUrl instead of being cut.
    // A null name means the root path.
    const std::string_view path =
        szObjectName ? std::string_view(szObjectName, strnlen(szObjectName, platform::wininet::kMaxUrlBytes + 1))
                     : std::string_view("/");
    for (const char c : path)
        if (!IsUrlTextByte(c)) {
            platform::wininet::SetLastFailure(ERROR_INTERNET_INVALID_URL, "the object name is not valid");
            return nullptr;
        }
    const bool bSecure = (dwFlags & INTERNET_FLAG_SECURE) != 0;
    std::string url = bSecure ? "https://" : "http://";
    url += pConnection->Host();
    // Port 0 is left out, which leaves the scheme's default. With port 8080 and the object name
    // "a/b", the host is followed by ":8080/a/b", the slash coming from the next step.
    if (pConnection->Port() != INTERNET_INVALID_PORT_NUMBER) url += ":" + std::to_string(pConnection->Port());
    if (path.empty() || path.front() != '/') url += '/';
    url += path;
    // The whole URL is judged before a request exists, so plain http to a host other than loopback
    // already fails here and not at the send.
    if (const DWORD dwRule = platform::wininet::CheckTransportUrl(url.c_str())) {
        platform::wininet::SetLastFailure(dwRule, dwRule == ERROR_INTERNET_INVALID_URL
                                                      ? "the request's URL is not valid"
                                                      : "only https, or http to this machine, is allowed");
        return nullptr;
    }
    // The request shares the session and keeps nothing of the connection, so the connection's
    // handle may be closed while the request is still in use.
    auto pRequest = std::make_shared<CHttpRequest>(pConnection->Session(), false);
    pRequest->Prepare(std::move(url), bHttp10);
    return platform::wininet::RegisterInternetHandle(std::move(pRequest));
}

BOOL HttpSendRequestA(HINTERNET hRequest, LPCSTR szHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                      DWORD dwOptionalLength) {
    const auto pRequest = RequestOf(hRequest);
    if (!pRequest) return FALSE;
    if (!platform::CheckThreadRole(pRequest->Role(), "the request's thread", __FILE__, __LINE__)) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    // Extra headers count only when pointer, length and first byte are all non-zero, so an empty
    // string passed with some length is accepted. A body likewise needs both a pointer and a
    // length to be refused.
    const bool bHeaders = szHeaders != nullptr && dwHeadersLength != 0 && szHeaders[0] != '\0';
    if (bHeaders || (lpOptional != nullptr && dwOptionalLength != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return pRequest->SendPrepared() == 0 ? TRUE : FALSE;  // error and last response set by the send
}

BOOL HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID pBuffer, LPDWORD pdwLength,
                    LPDWORD pdwIndex) {
    const auto pRequest = SentRequestOf(hRequest);
    if (!pRequest) return FALSE;
    if (!pdwLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool bNumber = (dwInfoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
    // The number flag is split off, so the level can be compared by itself.
    const DWORD dwLevel = dwInfoLevel & ~HTTP_QUERY_FLAG_NUMBER;
    // The index picks which occurrence of a header is wanted, and only the first, 0, is served.
    // Success sets it to 1, so a caller that repeats the query until it fails gets one value and
    // then ERROR_HTTP_HEADER_NOT_FOUND.
    if (pdwIndex && *pdwIndex != 0) {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
    }
    const platform::CHttpHeaderCollector& headers = pRequest->Headers();
    // Declared outside the branch because text may point into it until CopyInternetText has run.
    char szStatus[8];
    std::string_view text;
    if (dwLevel == HTTP_QUERY_STATUS_CODE) {
        if (bNumber) {
            // A null or short buffer gets the size needed, as in the text form.
            if (!pBuffer || *pdwLength < sizeof(DWORD)) {
                *pdwLength = sizeof(DWORD);
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return FALSE;
            }
            const DWORD dwStatus = static_cast<DWORD>(headers.Status());
            // Copied bytewise, because pBuffer need not be aligned for a DWORD.
            std::memcpy(pBuffer, &dwStatus, sizeof dwStatus);
            *pdwLength = sizeof(DWORD);
            if (pdwIndex) *pdwIndex = 1;
            return TRUE;
        }
        const int n = std::snprintf(szStatus, sizeof szStatus, "%d", headers.Status());
        text = std::string_view(szStatus, static_cast<size_t>(n));
    } else if (dwLevel == HTTP_QUERY_CONTENT_LENGTH && !bNumber) {
        // Given out as the header's text only; with the number flag this query falls to the last
        // branch and is refused.
        if (!headers.Find("Content-Length", text)) {
            SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
            return FALSE;
        }
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);  // no other query is made of this layer
        return FALSE;
    }
    if (!CopyInternetText(text, pBuffer, pdwLength)) return FALSE;
    // Set only after the copy succeeded, so a query that failed for lack of room can be repeated
    // with the same index.
    if (pdwIndex) *pdwIndex = 1;
    return TRUE;
}

BOOL InternetReadFile(HINTERNET hFile, LPVOID pBuffer, DWORD dwToRead, LPDWORD pdwRead) {
    // Cleared before any check, so the count is 0 after every failure.
    if (pdwRead) *pdwRead = 0;
    const auto pRequest = RequestOf(hFile);
    if (!pRequest) return FALSE;
    if (!pRequest->IsSent()) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    // A null buffer is accepted when 0 bytes are asked for.
    if (!pdwRead || (!pBuffer && dwToRead != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t nRead = 0;
    // Fewer bytes than asked for still count as success, and TRUE with a count of 0 tells the
    // caller that the body has ended.
    if (pRequest->Read(static_cast<char*>(pBuffer), dwToRead, nRead) != 0) return FALSE;
    *pdwRead = static_cast<DWORD>(nRead);
    return TRUE;
}

BOOL InternetGetLastResponseInfoA(LPDWORD pdwError, LPSTR szBuffer, LPDWORD pdwLength) {
    if (!pdwError || !pdwLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pdwError = platform::wininet::LastResponseNumber();
    // The number is stored even when the text does not fit. Reading clears nothing, so the caller
    // can ask for the size first and call again with a larger buffer.
    return CopyInternetText(platform::wininet::LastResponseText(), szBuffer, pdwLength);
}

BOOL InternetCloseHandle(HINTERNET hInternet) {
    // Removal comes first and only one caller can win it, so OnClose runs once per handle and a
    // second close fails with ERROR_INVALID_HANDLE.
    const auto p = platform::wininet::RemoveInternetHandle(hInternet);
    if (!p) return FALSE;
    // Runs outside the table's lock, while p keeps the object alive. If another call still holds a
    // reference, the object is destroyed only when that call lets go.
    p->OnClose();
    return TRUE;
}
