#pragma once
// Reads a lobby line's fields in order from the session's receiving line record, where the
// dispatcher left the text after the opcode. Past the last field every read gives 0 or an empty
// text, so a short line never reads outside its buffer. Texts are cut at their field's capacity.
#include "net/session/ClientSession.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CLineFields {
public:
    explicit CLineFields(CClientSession& session)
        : m_line(*session.lobby.m_lineRecords[0]), m_pos(m_line.m_szText) {}

    // The first field, also kept as the line record's result value.
    int Result() {
        m_line.m_nResultValue = Int();
        return m_line.m_nResultValue;
    }
    int Int() {
        int n = 0;
        m_pos = m_line.m_packet.ReadInt(m_pos, n);
        return n;
    }
    int16_t Short() {
        int16_t n = 0;
        m_pos = m_line.m_packet.ReadShort(m_pos, n);
        return n;
    }
    int64_t Int64() {
        int64_t n = 0;
        m_pos = m_line.m_packet.ReadInt64(m_pos, n);
        return n;
    }
    unsigned UInt() {
        unsigned n = 0;
        m_pos = m_line.m_packet.ReadUnsigned(m_pos, n);
        return n;
    }
    float Float() {
        float f = 0.0f;
        m_pos = m_line.m_packet.ReadFloat(m_pos, f);
        return f;
    }
    // The next token's raw bytes (no unescaping), valid until the next read; its length is
    // LastTokenLength().
    const char* RawToken() {
        m_pos = m_line.m_packet.ReadToken(m_pos);
        return m_line.m_packet.m_szToken;
    }
    void Text(char* szOut, int nCapacity) { m_pos = m_line.m_packet.ReadString(m_pos, szOut, nCapacity); }
    template <std::size_t N>
    void Text(char (&szOut)[N]) {
        Text(szOut, static_cast<int>(N));
    }
    // A text of up to a whole line, in its own buffer: the session's readers copy into the
    // session's own buffers, so their input must not be one of those.
    std::unique_ptr<char[]> LongText() {
        auto p = std::make_unique<char[]>(kTextLineBytes);
        Text(p.get(), kTextLineBytes);
        return p;
    }
    // Nothing but blanks and control characters 9 to 13 is left: every further read is empty.
    [[nodiscard]] bool AtEnd() const {
        if (m_pos == nullptr) return true;
        const char* p = m_pos;
        while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
        return *p == '\0';
    }
    // The length of the last token read (before any cut).
    [[nodiscard]] std::size_t LastTokenLength() const;
    [[nodiscard]] const char* Position() const { return m_pos; }
    [[nodiscard]] CTextPacket& Packet() { return m_line.m_packet; }

private:
    CLineRecord& m_line;
    const char* m_pos;
};

inline std::size_t CLineFields::LastTokenLength() const {
    std::size_t n = 0;
    while (n < sizeof m_line.m_packet.m_szToken && m_line.m_packet.m_szToken[n] != '\0') ++n;
    return n;
}
