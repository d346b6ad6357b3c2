#include "game/options/Utf16TextTable.h"

#include "engine/script/Script.h"

#include <kv/crt/Stdio.h>
#include <kv/text/CodePage.h>
#include <kv/win32/Input.h>

#include <cstdio>
#include <memory>

namespace {

constexpr long kMaxTableBytes = 16L << 20;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void AppendEscape(unsigned char b, std::string& out) {
    char escape[8];
    // Always three digits, so a digit that follows in the text cannot extend the escape.
    std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(b));
    out += escape;
}

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// At chunk[i] == '[': the level of a long bracket "[", "="*, "[" (0 for "[["), or -1 if none.
int LongBracketLevel(std::string_view chunk, std::size_t i) {
    std::size_t j = i + 1;
    while (j < chunk.size() && chunk[j] == '=') ++j;
    if (j < chunk.size() && chunk[j] == '[') return static_cast<int>(j - i - 1);
    return -1;
}

// At chunk[i] == ']': true when the closing bracket of the level starts here.
bool ClosesLongBracket(std::string_view chunk, std::size_t i, int nLevel) {
    std::size_t j = i + 1;
    for (int k = 0; k < nLevel; ++k, ++j)
        if (j >= chunk.size() || chunk[j] != '=') return false;
    return j < chunk.size() && chunk[j] == ']';
}

// Skips one line end (LF, CR, CR LF or LF CR) at i; returns the index after it.
std::size_t SkipLineEnd(std::string_view chunk, std::size_t i) {
    const char c = chunk[i++];
    if (i < chunk.size() && IsLineEnd(chunk[i]) && chunk[i] != c) ++i;
    return i;
}

class CChunkMender {
public:
    CChunkMender(std::string_view chunk, UINT nCodePage) : m_chunk(chunk), m_nCodePage(nCodePage) {
        m_out.reserve(chunk.size() + chunk.size() / 8);
    }

    std::string Run() {
        while (m_i < m_chunk.size()) {
            const char c = m_chunk[m_i];
            if (c == '"' || c == '\'') {
                ShortString(c);
            } else if (c == '-' && m_i + 1 < m_chunk.size() && m_chunk[m_i + 1] == '-') {
                Comment();
            } else if (c == '[' && LongBracketLevel(m_chunk, m_i) >= 0) {
                LongString(LongBracketLevel(m_chunk, m_i));
            } else if (IsDoubleByte()) {
                m_out.append(m_chunk.substr(m_i, 2));  // its trail byte is never syntax
                m_i += 2;
            } else {
                m_out += c;
                ++m_i;
            }
        }
        return std::move(m_out);
    }

private:
    bool IsDoubleByte() const {
        return m_i + 1 < m_chunk.size() &&
               IsDBCSLeadByteEx(m_nCodePage, static_cast<BYTE>(m_chunk[m_i])) != FALSE;
    }

    // A lead and trail byte inside a quoted string: a backslash trail becomes an escaped one.
    void QuotedDoubleByte() {
        m_out += m_chunk[m_i];
        const char trail = m_chunk[m_i + 1];
        if (trail == '\\') m_out += "\\\\";
        else m_out += trail;
        m_i += 2;
    }

    void ShortString(char quote) {
        m_out += quote;
        ++m_i;
        while (m_i < m_chunk.size()) {
            const char c = m_chunk[m_i];
            if (c == quote) {
                m_out += c;
                ++m_i;
                return;
            }
            if (c == '\\') {
                // The escaped character: for a double-byte one the lexer takes the lead byte as
                // it is, and its trail byte is then read as ordinary text.
                m_out += c;
                if (++m_i >= m_chunk.size()) return;
                if (IsLineEnd(m_chunk[m_i])) {
                    const std::size_t nEnd = SkipLineEnd(m_chunk, m_i);
                    m_out.append(m_chunk.substr(m_i, nEnd - m_i));
                    m_i = nEnd;
                } else if (IsDoubleByte()) {
                    QuotedDoubleByte();
                } else {
                    m_out += m_chunk[m_i++];
                }
            } else if (c == '\0') {
                AppendEscape(0, m_out);
                ++m_i;
            } else if (IsDoubleByte()) {
                QuotedDoubleByte();
            } else {
                m_out += c;  // a bare line end stays and makes the lexer report the open string
                ++m_i;
            }
        }
    }

    void LongString(int nLevel) {
        m_i += static_cast<std::size_t>(nLevel) + 2;
        if (m_i < m_chunk.size() && IsLineEnd(m_chunk[m_i])) m_i = SkipLineEnd(m_chunk, m_i);
        m_out += '"';
        while (m_i < m_chunk.size()) {
            const char c = m_chunk[m_i];
            const auto b = static_cast<unsigned char>(c);
            if (c == ']' && ClosesLongBracket(m_chunk, m_i, nLevel)) {
                m_i += static_cast<std::size_t>(nLevel) + 2;
                break;
            }
            if (IsLineEnd(c)) {
                AppendEscape('\n', m_out);  // the lexer turns every line end into one LF
                m_i = SkipLineEnd(m_chunk, m_i);
            } else if (IsDoubleByte()) {
                QuotedDoubleByte();
            } else if (c == '"' || c == '\\' || b < 0x20 || b == 0x7F) {
                AppendEscape(b, m_out);
                ++m_i;
            } else {
                m_out += c;
                ++m_i;
            }
        }
        m_out += '"';  // an unclosed long string still ends: the lexer would have refused it
    }

    void Comment() {
        m_i += 2;
        if (m_i < m_chunk.size() && m_chunk[m_i] == '[') {
            const int nLevel = LongBracketLevel(m_chunk, m_i);
            if (nLevel >= 0) {
                m_i += static_cast<std::size_t>(nLevel) + 2;
                m_out += ' ';
                while (m_i < m_chunk.size()) {
                    if (m_chunk[m_i] == ']' && ClosesLongBracket(m_chunk, m_i, nLevel)) {
                        m_i += static_cast<std::size_t>(nLevel) + 2;
                        return;
                    }
                    if (IsLineEnd(m_chunk[m_i])) {
                        m_out += '\n';
                        m_i = SkipLineEnd(m_chunk, m_i);
                    } else {
                        m_i += IsDoubleByte() ? 2 : 1;
                    }
                }
                return;
            }
        }
        while (m_i < m_chunk.size() && !IsLineEnd(m_chunk[m_i])) m_i += IsDoubleByte() ? 2 : 1;
        m_out += ' ';
    }

    std::string_view m_chunk;
    UINT m_nCodePage;
    std::size_t m_i = 0;
    std::string m_out;
};

}  // namespace

std::string MendDoubleByteChunk(std::string_view chunk, UINT nCodePage) {
    return CChunkMender(chunk, nCodePage).Run();
}

bool RunUtf16TextTable(const char* szPath) {
    std::unique_ptr<std::FILE, FileCloser> file(kv_fopen(szPath, "rb"));
    if (!file) return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long nSize = std::ftell(file.get());
    if (nSize < 0 || nSize > kMaxTableBytes || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    std::string bytes(static_cast<std::size_t>(nSize), '\0');
    if (nSize > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    file.reset();
    return RunUtf16Text(bytes);
}

bool RunUtf16Text(std::string_view bytes) {
    // The first two bytes are the byte-order mark; an odd last byte is no character.
    if (bytes.size() < 4) return false;
    const std::size_t nUnits = (bytes.size() - 2) / 2;
    std::u16string wide(nUnits, u'\0');
    for (std::size_t k = 0; k < nUnits; ++k)
        wide[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * k]) |
                                        static_cast<unsigned char>(bytes[3 + 2 * k]) << 8);

    const UINT nCodePage = platform::CodePageOfLayout(GetKeyboardLayout(0));
    const int nWide = static_cast<int>(wide.size());
    const int nBytes = WideCharToMultiByte(nCodePage, 0, wide.data(), nWide, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0) return false;
    std::string chunk(static_cast<std::size_t>(nBytes), '\0');
    if (WideCharToMultiByte(nCodePage, 0, wide.data(), nWide, chunk.data(), nBytes, nullptr, nullptr) != nBytes)
        return false;
    const std::string mended = MendDoubleByteChunk(chunk, nCodePage);
    (void)RunScriptString(mended.c_str());
    return true;
}
