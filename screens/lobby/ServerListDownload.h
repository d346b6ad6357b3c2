#pragma once
// Fetching the server-list text from its web server: a GET over https with the server's certificate
// verified (the system's store; kv/wininet/HttpTestHooks.h for tests), under the Internet calls'
// limits KV_HTTP_CONNECT_S and KV_HTTP_STALL_S. The body is kept in memory, never written to a file,
// and bounded: at most kMaxServerListBody bytes whatever the server announces. Main thread (it waits
// for the answer; the limits bound the wait).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t kMaxServerListBody = 64 * 1024;

// The bytes to read for the answer's Content-Length text: its number plus one, or kMaxServerListBody
// when that is larger, when the text is null (no header), or when it is not a whole decimal
// number (a sign, blanks inside, letters, empty).
[[nodiscard]] std::size_t ServerListBodyLimit(const char* szContentLength);

// GETs szPath (HTTP/1.0, agent "Korvane Dunmoth", no cache copy) from szHost at nPort (0: the https
// port) and reads the body until its end or ServerListBodyLimit bytes. When the limit cut the body,
// a word the cut split is dropped, so no cut address or number is ever taken for a whole one.
// True with the body when a 2xx answer was read; false, and body empty, when the request could not
// be made or sent, the status was not 2xx, or a read failed (a stall, a body cut short).
[[nodiscard]] bool FetchServerList(const char* szHost, uint16_t nPort, const char* szPath, std::vector<char>& body);

// The "Url" setting as host and port: "host" (port 0: the https port), "host:port" with a port of
// 1 to 65535, or an IPv6 address (more than one colon, no port). False, host empty, for an empty
// setting, an empty host or a port that is no such number.
[[nodiscard]] bool SplitServerListHost(const char* szUrl, std::string& host, uint16_t& nPort);
