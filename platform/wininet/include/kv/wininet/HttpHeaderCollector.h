#pragma once
// The status line and header lines of one HTTP response, as libcurl hands them over: one line per
// call, line end included, the empty line last. Everything is kept in fixed buffers (64 headers,
// 8 KiB for the status line and all header lines together); more than that, a status line that is
// not "HTTP/<version> <three digits>[ <reason>]", a Content-Length that is not a whole number of at
// most 63 bits, or a second Content-Length that disagrees with the first makes the block fail. A
// header line without a colon is ignored (its bytes still count). An informational answer (1xx)
// followed by a new status line starts the block again. No allocation; not thread-safe.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

class CHttpHeaderCollector {
public:
    static constexpr size_t kMaxHeaders = 64;
    static constexpr size_t kMaxBytes = 8 * 1024;

    enum class EState { Status, Headers, Complete, Failed };

    // Takes one line (its "\r\n" or "\n" included, or not). False once the block has failed.
    // After the empty line that completed the block, lines are trailers of a chunked body and are
    // passed over, unless the block was a 1xx answer: then a new block begins.
    bool AddLine(const char* pLine, size_t nLength);
    // Forgets everything: ready for the status line of a new response.
    void Reset();

    [[nodiscard]] EState State() const { return m_eState; }
    [[nodiscard]] bool IsComplete() const { return m_eState == EState::Complete; }
    [[nodiscard]] bool HasFailed() const { return m_eState == EState::Failed; }
    // Why the block failed (a constant text); empty otherwise.
    [[nodiscard]] const char* FailureText() const { return m_szFailure; }

    // The status line without its line end, and its number (0 until a status line was taken).
    [[nodiscard]] std::string_view StatusLine() const;
    [[nodiscard]] int Status() const { return m_nStatus; }
    [[nodiscard]] size_t HeaderCount() const { return m_nHeaders; }
    // The value of the first header named name (any case), blanks around it trimmed; false when
    // there is none.
    [[nodiscard]] bool Find(std::string_view name, std::string_view& value) const;
    // The Content-Length value, when one was sent (the text of Find, checked to be a number).
    [[nodiscard]] bool HasContentLength() const { return m_bHasLength; }
    [[nodiscard]] int64_t ContentLength() const { return m_nLength; }

private:
    struct CEntry {
        uint16_t nName = 0;  // offset of the name in m_bytes
        uint16_t nNameLength = 0;
        uint16_t nValue = 0;
        uint16_t nValueLength = 0;
    };
    bool Fail(const char* szWhy);
    bool TakeStatus(std::string_view line);
    bool TakeHeader(std::string_view line);

    std::array<char, kMaxBytes> m_bytes{};
    std::array<CEntry, kMaxHeaders> m_entries{};
    size_t m_nUsed = 0;  // bytes of m_bytes in use (the status line first)
    size_t m_nSeen = 0;  // bytes of every line of the block, stored or not
    size_t m_nStatusLength = 0;
    size_t m_nHeaders = 0;
    int m_nStatus = 0;
    bool m_bHasLength = false;
    int64_t m_nLength = 0;
    EState m_eState = EState::Status;
    const char* m_szFailure = "";
};

}  // namespace platform
