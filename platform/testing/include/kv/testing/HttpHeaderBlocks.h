#pragma once
// Header blocks of HTTP answers as a client library hands them over line by line, good and bad,
// with what a header collector must make of them. Shared by the collector's tests and the seeds of
// its fuzz target.
#include <string>
#include <vector>

namespace platform::testing {

struct CHttpHeaderBlock {
    const char* szName;  // also the seed file's name
    std::string text;    // status line, header lines and the empty line, each ending in "\r\n"
    bool bComplete;      // taken whole (false: the collector must fail)
    int nStatus;         // the status when complete
    long long nLength;   // the Content-Length when complete, -1 when there is none
};

inline std::vector<CHttpHeaderBlock> HttpHeaderBlocks() {
    std::string many = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 64; ++i) many += "X-H" + std::to_string(i) + ": v\r\n";
    // 17 bytes of status line, one header line and the empty line: 8192 bytes in all.
    const std::string fullLine = "X-Big: " + std::string(8173 - 9, 'b') + "\r\n";
    return {
        {"ok", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n", true, 200, 5000},
        {"http2", "HTTP/2 404\r\n\r\n", true, 404, -1},
        {"http10_no_reason", "HTTP/1.0 302\r\nLocation: https://127.0.0.1/x\r\n\r\n", true, 302, -1},
        {"no_colon_ignored", "HTTP/1.1 200 OK\r\nnot a header\r\nContent-Length:  7 \r\n\r\n", true, 200, 7},
        {"bare_line_ends", "HTTP/1.1 200 OK\nContent-Length: 3\n\n", true, 200, 3},
        {"continue_first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n", true,
         200, 3},
        {"length_zero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true, 200, 0},
        {"length_leading_zeros",
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::string(66, '0') + "5000\r\n\r\n", true, 200, 5000},
        {"length_largest", "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\n", true, 200,
         9223372036854775807LL},
        {"length_twice_same", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\ncontent-length: 9\r\n\r\n", true, 200,
         9},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true, 200, -1},
        {"headers_64", many + "\r\n", true, 200, -1},
        {"bytes_8192", "HTTP/1.1 200 OK\r\n" + fullLine + "\r\n", true, 200, -1},
        {"headers_65", many + "X-One-More: v\r\n\r\n", false, 0, -1},
        {"bytes_8193", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(8173 - 8, 'b') + "\r\n\r\n", false, 0, -1},
        {"endless", "HTTP/1.1 200 OK\r\n" + std::string(20000, 'h') + "\r\n\r\n", false, 0, -1},
        {"length_negative", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", false, 0, -1},
        {"length_text", "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n", false, 0, -1},
        {"length_two_numbers", "HTTP/1.1 200 OK\r\nContent-Length: 12 34\r\n\r\n", false, 0, -1},
        {"length_empty", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", false, 0, -1},
        {"length_30_digits", "HTTP/1.1 200 OK\r\nContent-Length: " + std::string(30, '9') + "\r\n\r\n", false,
         0, -1},
        {"length_over_63_bits", "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\n", false, 0,
         -1},
        {"length_disagrees", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nContent-Length: 10\r\n\r\n", false, 0,
         -1},
        {"status_garbled", "HTTP/1.1 2x0 OK\r\n\r\n", false, 0, -1},
        {"status_not_http", "HTPT/1.1 200 OK\r\n\r\n", false, 0, -1},
        {"status_short", "HTTP/1.1 20\r\n\r\n", false, 0, -1},
        {"status_four_digits", "HTTP/1.1 2000 OK\r\n\r\n", false, 0, -1},
        {"status_no_version", "HTTP/ 200 OK\r\n\r\n", false, 0, -1},
        {"status_control_byte", std::string("HTTP/1.1 200 O\x01K\r\n\r\n"), false, 0, -1},
        {"status_missing", "\r\n", false, 0, -1},
    };
}

}  // namespace platform::testing
