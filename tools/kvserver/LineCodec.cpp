/*
 * Turns a connection's XORed bytes into plain lines, cuts a line into fields and builds answer
 * lines. The splitter unscrambles bytes as they arrive, so its search for line ends works on plain
 * text. The reader walks one line with a cursor that each field read moves on, so fields must be
 * read in their order on the line. The writer appends fields in call order and leaves the
 * scrambling to its caller.
 */
#include "tools/kvserver/LineCodec.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

bool IsSeparator(char c) {
    // 9 to 13 are tab, line feed, vertical tab, form feed and carriage return; since Text replaces
    // them all, no text can split a field or end the line early.
    return c == ' ' || (c >= 9 && c <= 13);
}

constexpr char kEscapedBlank = 0x1D;

}  // namespace

std::string kvserver::Scramble(std::string_view bytes, uint8_t byKey) {
    std::string out(bytes);
    for (char& c : out) c = static_cast<char>(c ^ static_cast<char>(byKey));
    return out;
}

bool kvserver::CLineSplitter::Add(const char* pBytes, std::size_t nLength) {
    // Unread bytes never pass the limit, so the subtraction cannot wrap: with 16000 of 16384
    // unread, 384 more are taken and 385 refused.
    if (nLength > kMaxPendingBytes - (m_pending.size() - m_nRead)) return false;
    for (std::size_t i = 0; i < nLength; ++i)
        m_pending.push_back(static_cast<char>(pBytes[i] ^ static_cast<char>(m_byKey)));
    // Only the text after the last complete line counts against the limit.
    const std::size_t nEnd = m_pending.find_last_of("\r\n");
    // For "ab", LF, "cd" the line end is at 2, so 5 - 2 - 1 = 2 bytes are open.
    const std::size_t nOpen =
        nEnd == std::string::npos ? m_pending.size() - m_nRead : m_pending.size() - nEnd - 1;
    return nOpen < kMaxLineBytes;
}

bool kvserver::CLineSplitter::Next(std::string& line) {
    for (;;) {
        while (m_nRead < m_pending.size() && (m_pending[m_nRead] == '\r' || m_pending[m_nRead] == '\n'))
            ++m_nRead;
        const std::size_t nEnd = m_pending.find_first_of("\r\n", m_nRead);
        if (nEnd == std::string::npos) {
            // Taken lines are erased together here, not one by one, so a caller should go on until
            // false.
            m_pending.erase(0, m_nRead);
            m_nRead = 0;
            return false;
        }
        line.assign(m_pending, m_nRead, nEnd - m_nRead);
        m_nRead = nEnd;
        if (!line.empty()) return true;
    }
}

bool kvserver::CLineReader::Token(std::string_view& token) {
    while (m_nPos < m_line.size() && IsSeparator(m_line[m_nPos])) ++m_nPos;
    const std::size_t nStart = m_nPos;
    while (m_nPos < m_line.size() && !IsSeparator(m_line[m_nPos])) ++m_nPos;
    // The token points into the reader's line, which must outlive it.
    token = m_line.substr(nStart, m_nPos - nStart);
    return !token.empty();
}

bool kvserver::CLineReader::Int(int& nOut) {
    int64_t n = 0;
    // The cursor has moved past the field even when the range check fails, but nOut is then
    // untouched.
    if (!Int64(n) || n < INT32_MIN || n > INT32_MAX) return false;
    nOut = static_cast<int>(n);
    return true;
}

bool kvserver::CLineReader::Int64(int64_t& nOut) {
    std::string_view token;
    if (!Token(token)) return false;
    const char* pEnd = token.data() + token.size();
    // Stopping before the end refuses "12x", and ec reports a number too large for 64 bits.
    const auto [p, ec] = std::from_chars(token.data(), pEnd, nOut);
    return ec == std::errc() && p == pEnd;
}

bool kvserver::CLineReader::Float(float& fOut) {
    std::string_view token;
    if (!Token(token) || token.size() > 64) return false;
    // 64 characters at most leave a closing zero, which strtof needs and a string_view does not
    // promise.
    char sz[65] = {};
    std::memcpy(sz, token.data(), token.size());
    char* pEnd = nullptr;
    fOut = std::strtof(sz, &pEnd);
    return pEnd == sz + token.size();
}

bool kvserver::CLineReader::Text(std::string& out) {
    std::string_view token;
    if (!Token(token) || token.size() >= kMaxTextChars) return false;
    if (token == "NULL") {
        out.clear();
        return true;
    }
    out.assign(token);
    for (char& c : out)
        if (c == kEscapedBlank) c = ' ';
    return true;
}

bool kvserver::CLineReader::AtEnd() const {
    // Works on a copy of the cursor, so asking changes nothing; the blank that Finish puts before
    // the line end is no token.
    std::size_t n = m_nPos;
    while (n < m_line.size() && IsSeparator(m_line[n])) ++n;
    return n == m_line.size();
}

kvserver::CLineWriter::CLineWriter(uint32_t nStamp, int nOpcode) {
    m_line = std::to_string(nStamp) + " " + std::to_string(nOpcode);
}

kvserver::CLineWriter& kvserver::CLineWriter::Int(int64_t n) {
    m_line += ' ';
    m_line += std::to_string(n);
    return *this;
}

kvserver::CLineWriter& kvserver::CLineWriter::UInt(uint32_t n) {
    m_line += ' ';
    m_line += std::to_string(n);
    return *this;
}

kvserver::CLineWriter& kvserver::CLineWriter::Float(float f) {
    char sz[64];
    // Only NaN differs from itself. Negative zero also lands here and is written "0", while 1.5
    // becomes "1.5000".
    if (f == 0.0f || f != f)
        std::snprintf(sz, sizeof sz, "0");
    else
        std::snprintf(sz, sizeof sz, "%0.4f", static_cast<double>(f));
    m_line += ' ';
    m_line += sz;
    return *this;
}

kvserver::CLineWriter& kvserver::CLineWriter::Text(std::string_view text) {
    m_line += ' ';
    if (text.empty()) {
        // Two blanks in a row read as one separator, so an unmarked empty text would shift every
        // later field forward.
        m_line += "NULL";
        return *this;
    }
    for (char c : text) m_line += IsSeparator(c) ? kEscapedBlank : c;
    return *this;
}
