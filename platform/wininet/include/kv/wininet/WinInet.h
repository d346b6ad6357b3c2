#pragma once
// The Internet calls of the patch programs and the server list on libcurl: a session
// (InternetOpenA), a URL opened as a request (InternetOpenUrlA), or a server (InternetConnectA) with
// a request opened (HttpOpenRequestA) and sent (HttpSendRequestA) on it, the request's headers
// (HttpQueryInfoA), its body read in pieces (InternetReadFile), the last response
// (InternetGetLastResponseInfoA) and closing (InternetCloseHandle). Calls are synchronous; failures
// return NULL or FALSE with GetLastError.
//
// Transport rules: https with the server's certificate and name verified against the system's
// store, or against the PEM file KV_HTTP_CA_FILE names (kv/wininet/HttpTestHooks.h for tests);
// http only towards loopback (127.0.0.0/8, ::1, "localhost"); anything else gives
// ERROR_INTERNET_UNRECOGNIZED_SCHEME before a byte is sent. Redirects are followed at most five
// times, under the same rules. KV_HTTP_CONNECT_S (15) limits connecting, KV_HTTP_STALL_S (60) the
// time a read waits for the next byte; there is no total limit and no size limit.
//
// Handles are numbers: a closed or foreign one gives ERROR_INVALID_HANDLE. A request belongs to the
// thread that opened it: another thread's query or read is reported (kv/base/ThreadRole.h) and
// refused with ERROR_INTERNET_INCORRECT_HANDLE_STATE. Only InternetCloseHandle may come from
// another thread, and then ends a read that is under way with ERROR_INTERNET_OPERATION_CANCELLED.
// Closing a session does the same for the URLs opened on it with InternetOpenUrlA (the open itself
// included, while it waits for the headers) and for a transfer under way of a request sent with
// HttpSendRequestA, whatever the server sends or withholds; such a request can still be sent
// afterwards.
#include <kv/base/LastError.h>
#include <kv/base/Win32Types.h>
#include <kv/wininet/HttpTestHooks.h>

using HINTERNET = void*;
using INTERNET_PORT = WORD;

constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;  // the scheme's default port
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;  // the environment's proxy settings
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;     // no proxy

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000u;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000u;
constexpr DWORD INTERNET_FLAG_DONT_CACHE = INTERNET_FLAG_NO_CACHE_WRITE;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000u;  // https instead of http

constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000u;  // the value as a DWORD (status code only)

constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;  // a request used on another thread
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
// TLS could not be set up or the certificate did not verify (the number WinHTTP gives it).
constexpr DWORD ERROR_INTERNET_SECURE_FAILURE = 12175;

// A session. szAgent goes out as the User-Agent (cut to 255 bytes). dwAccessType is
// INTERNET_OPEN_TYPE_DIRECT (environment proxies are ignored) or INTERNET_OPEN_TYPE_PRECONFIG
// (libcurl's environment proxies); szProxy and szProxyBypass must be null or empty and dwFlags 0,
// else ERROR_INVALID_PARAMETER.
[[nodiscard]] HINTERNET InternetOpenA(LPCSTR szAgent, DWORD dwAccessType, LPCSTR szProxy,
                                      LPCSTR szProxyBypass, DWORD dwFlags);

// GETs szUrl on the session hInternet and returns once the status line and headers are in (at most
// 64 headers, 8 KiB in all). Extra request headers are not supported (ERROR_INVALID_PARAMETER);
// dwFlags (cache flags) and dwContext are accepted and have no effect. Errors: the transport rules
// above, ERROR_INTERNET_INVALID_URL, _NAME_NOT_RESOLVED, _CANNOT_CONNECT, _TIMEOUT,
// ERROR_INTERNET_SECURE_FAILURE, ERROR_HTTP_INVALID_SERVER_RESPONSE (a garbled or oversized header
// block, a Content-Length that is not a 63-bit number or that disagrees with a second one),
// ERROR_HTTP_REDIRECT_FAILED (a sixth redirect, or one the rules refuse). The status is not judged.
[[nodiscard]] HINTERNET InternetOpenUrlA(HINTERNET hInternet, LPCSTR szUrl, LPCSTR szHeaders,
                                         DWORD dwHeadersLength, DWORD dwFlags, DWORD_PTR dwContext);

// A server to send requests to over the session hInternet: nothing is connected until a request is
// sent. szServerName is a host name or an address (at most 255 bytes, no blanks, control bytes, '/'
// or '@'; an IPv6 address without brackets); nServerPort 0 (INTERNET_INVALID_PORT_NUMBER) takes the
// default port of the scheme each request chooses. Only INTERNET_SERVICE_HTTP, without user name or
// password (null or empty), with dwFlags 0; anything else is ERROR_INVALID_PARAMETER, a bad name
// ERROR_INTERNET_INVALID_URL. dwContext is accepted and has no effect.
[[nodiscard]] HINTERNET InternetConnectA(HINTERNET hInternet, LPCSTR szServerName, INTERNET_PORT nServerPort,
                                         LPCSTR szUserName, LPCSTR szPassword, DWORD dwService, DWORD dwFlags,
                                         DWORD_PTR dwContext);

// A request on the connection hConnect, not sent yet: szVerb null or "GET"; szObjectName the path
// (null: "/"; a missing leading '/' is added; no blanks or control bytes, at most 2 KiB with the
// server's part); szVersion null, "HTTP/1.0" or "HTTP/1.1"; no referrer (null or empty) and no
// accept types (null, or a list that holds only its null end). INTERNET_FLAG_SECURE makes it https;
// the cache flags are accepted and have no effect. The transport rules above judge the request's
// URL here, so http to another host fails before a byte is sent. Errors: ERROR_INVALID_PARAMETER,
// ERROR_INTERNET_INVALID_URL, ERROR_INTERNET_UNRECOGNIZED_SCHEME, the handle errors.
[[nodiscard]] HINTERNET HttpOpenRequestA(HINTERNET hConnect, LPCSTR szVerb, LPCSTR szObjectName,
                                         LPCSTR szVersion, LPCSTR szReferrer, LPCSTR* lplpszAcceptTypes,
                                         DWORD dwFlags, DWORD_PTR dwContext);

// Sends the request and returns once the status line and headers are in, with the errors of
// InternetOpenUrlA. No extra headers and no body (null or empty, else ERROR_INVALID_PARAMETER).
// Until a send has succeeded, HttpQueryInfoA and InternetReadFile on the request fail with
// ERROR_INTERNET_INCORRECT_HANDLE_STATE. Sending again starts a new transfer.
[[nodiscard]] BOOL HttpSendRequestA(HINTERNET hRequest, LPCSTR szHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                                    DWORD dwOptionalLength);

// HTTP_QUERY_CONTENT_LENGTH or HTTP_QUERY_STATUS_CODE as text (with its NUL; *pdwLength becomes the
// text's length), or the status code as a DWORD with HTTP_QUERY_FLAG_NUMBER. pdwIndex may be null;
// when given, *pdwIndex must be 0 and becomes 1. ERROR_HTTP_HEADER_NOT_FOUND when the header is
// absent (or the index is not 0); ERROR_INSUFFICIENT_BUFFER, with *pdwLength set to the bytes
// needed, when it does not fit.
[[nodiscard]] BOOL HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID pBuffer, LPDWORD pdwLength,
                                  LPDWORD pdwIndex);

// Fills pBuffer with dwToRead bytes of the body unless the body ends first; *pdwRead 0 means the
// end. A transfer that fails after some bytes hands those over first and fails on the next call
// (ERROR_INTERNET_CONNECTION_ABORTED for a body cut short, _RESET, _TIMEOUT for a stall). At most
// 64 KiB wait in memory: the transfer pauses while the buffer is full.
[[nodiscard]] BOOL InternetReadFile(HINTERNET hFile, LPVOID pBuffer, DWORD dwToRead, LPDWORD pdwRead);

// The calling thread's last response: after a successful open, the status code and the status line;
// after a failure, the error number and the reason (libcurl's text or our own). Texts are cut to
// 511 bytes. ERROR_INSUFFICIENT_BUFFER, with *pdwLength set to the bytes needed, when the text and
// its NUL do not fit; otherwise *pdwLength becomes the text's length.
BOOL InternetGetLastResponseInfoA(LPDWORD pdwError, LPSTR szBuffer, LPDWORD pdwLength);

// Closes a session, a connection or a request: a transfer under way is aborted and freed (once the
// last call that uses it has returned). Requests keep working after their session or connection is
// closed.
BOOL InternetCloseHandle(HINTERNET hInternet);
