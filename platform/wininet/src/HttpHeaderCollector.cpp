/*
 * Turns a response's header lines, handed over one at a time, into a status code, a checked body
 * length and a table of names and values. AddLine drives a small state machine: the status line,
 * then headers up to the empty line, then a finished block, with Failed as a state that Reset
 * alone leaves. Text is copied into one fixed byte array and the entries hold offsets into it, so
 * lookups return views that a Reset and the next block make stale.
 */
#include <kv/wininet/HttpHeaderCollector.h>

#include <cstring>

namespace platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A whole decimal number below 2^63: digits only (leading zeros allowed, any number of them).
bool ParseLength(std::string_view text, int64_t& nValue) {
    if (text.empty()) return false;
    int64_t n = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        const int d = c - '0';
        // Tests before multiplying, so n * 10 + d cannot overflow. With n = 922337203685477580 a
        // last digit of 7 passes and gives INT64_MAX, while 8 is refused.
        if (n > (INT64_MAX - d) / 10) return false;
        n = n * 10 + d;
    }
    nValue = n;
    return true;
}

}  // namespace

// The stored bytes and entries stay as they are, because the counts set to zero here already put
// them out of reach.
void CHttpHeaderCollector::Reset() {
    m_nUsed = 0;
    m_nSeen = 0;
    m_nStatusLength = 0;
    m_nHeaders = 0;
    m_nStatus = 0;
    m_bHasLength = false;
    m_nLength = 0;
    m_eState = EState::Status;
    m_szFailure = "";
}

bool CHttpHeaderCollector::Fail(const char* szWhy) {
    m_eState = EState::Failed;
    m_szFailure = szWhy;
    return false;
}

bool CHttpHeaderCollector::AddLine(const char* pLine, size_t nLength) {
    if (m_eState == EState::Failed) return false;
    // A null pointer is read as an empty line, which ends the block when headers are being
    // collected.
    std::string_view line(pLine ? pLine : "", pLine ? nLength : 0);
    if (m_eState == EState::Complete) {
        // After an informational answer the real one follows with its own status line.
        // Anything else after the block is a trailer of a chunked body: not kept.
        if (m_nStatus >= 200 || m_nStatus < 100) return true;
        // The block that follows an informational one starts with a fresh byte budget and no
        // headers, so nothing of a 100 answer mixes with the 200 behind it.
        Reset();
    }
    // m_nSeen never passes kMaxBytes, so the subtraction cannot wrap. Raw bytes are counted, line
    // ends and ignored lines included.
    if (nLength > kMaxBytes - m_nSeen) return Fail("header block too large");
    m_nSeen += nLength;
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (m_eState == EState::Status) return TakeStatus(line);
    if (line.empty()) {
        m_eState = EState::Complete;
        return true;
    }
    return TakeHeader(line);
}

bool CHttpHeaderCollector::TakeStatus(std::string_view line) {
    // "HTTP/1.1 200 OK", "HTTP/2 404"
    constexpr std::string_view kPrefix = "HTTP/";
    if (line.size() < kPrefix.size() || line.substr(0, kPrefix.size()) != kPrefix)
        return Fail("garbled status line");
    size_t i = kPrefix.size();
    const size_t nVersion = i;
    while (i < line.size() && (IsDigit(line[i]) || line[i] == '.')) ++i;
    if (i == nVersion || i >= line.size() || line[i] != ' ') return Fail("garbled status line");
    ++i;
    if (line.size() - i < 3 || !IsDigit(line[i]) || !IsDigit(line[i + 1]) || !IsDigit(line[i + 2]))
        return Fail("garbled status line");
    // Exactly three digits count as a status: "HTTP/1.1 2000" is refused, and so is "HTTP/1.1
    // 200OK".
    if (line.size() - i > 3 && line[i + 3] != ' ') return Fail("garbled status line");
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return Fail("garbled status line");
    m_nStatus = (line[i] - '0') * 100 + (line[i + 1] - '0') * 10 + (line[i + 2] - '0');
    std::memcpy(m_bytes.data(), line.data(), line.size());
    m_nUsed = line.size();
    m_nStatusLength = line.size();
    m_eState = EState::Headers;
    return true;
}

bool CHttpHeaderCollector::TakeHeader(std::string_view line) {
    const size_t nColon = line.find(':');
    if (nColon == std::string_view::npos || nColon == 0) return true;  // not a header: ignored
    const std::string_view name = line.substr(0, nColon);
    const std::string_view value = TrimBlanks(line.substr(nColon + 1));
    if (m_nHeaders == kMaxHeaders) return Fail("too many header lines");
    if (EqualsNoCase(name, "Content-Length")) {
        int64_t n = 0;
        if (!ParseLength(value, n)) return Fail("Content-Length is not a number");
        // A repeated length with the same value passes, compared as numbers: 5 and 005 agree.
        if (m_bHasLength && n != m_nLength) return Fail("two different Content-Length values");
        m_bHasLength = true;
        m_nLength = n;
    }
    // Name and value are stored back to back; m_nSeen bounds them by kMaxBytes.
    CEntry& e = m_entries[m_nHeaders];
    // After the 15 bytes of "HTTP/1.1 200 OK", the line "Content-Length: 42" puts its name at 15
    // (14 bytes) and its value at 29 (2 bytes), leaving m_nUsed at 31.
    e.nName = static_cast<uint16_t>(m_nUsed);
    e.nNameLength = static_cast<uint16_t>(name.size());
    std::memcpy(m_bytes.data() + m_nUsed, name.data(), name.size());
    m_nUsed += name.size();
    e.nValue = static_cast<uint16_t>(m_nUsed);
    e.nValueLength = static_cast<uint16_t>(value.size());
    std::memcpy(m_bytes.data() + m_nUsed, value.data(), value.size());
    m_nUsed += value.size();
    ++m_nHeaders;
    return true;
}

std::string_view CHttpHeaderCollector::StatusLine() const {
    return {m_bytes.data(), m_nStatusLength};
}

// The first entry of that name wins, whatever the case of its letters. Without a match, value is
// left untouched.
bool CHttpHeaderCollector::Find(std::string_view name, std::string_view& value) const {
    for (size_t i = 0; i < m_nHeaders; ++i) {
        const CEntry& e = m_entries[i];
        if (EqualsNoCase({m_bytes.data() + e.nName, e.nNameLength}, name)) {
            value = {m_bytes.data() + e.nValue, e.nValueLength};
            return true;
        }
    }
    return false;
}

}  // namespace platform
