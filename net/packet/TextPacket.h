#pragma once
// Builds and reads the text lines spoken with the lobby and authentication servers: an opcode and
// fields as decimal text or words, separated by single blanks and ended by a blank and a line
// feed. In mode 1 blanks inside strings travel as the byte 0x1D.
//
// Writing appends to a caller's line of kTextLineBytes characters. An append that would not fit
// is refused: the line is emptied and every later append of the same line does nothing, so a cut
// request is never sent (sending an empty line fails). Begin starts a fresh line.
//
// Reading walks a NUL-terminated line by position: each call takes the position to continue at
// and returns the position of the blank or NUL that ended what it read; a null position reads an
// empty token and returns null.
//
// Numbers are written and read in the C locale whatever the process locale is.
#include <kv/base/Win32Types.h>

#include <cstddef>
#include <cstdint>

constexpr int kTextLineBytes = 12288;  // one line with its NUL
constexpr int kTextTokenBytes = 4096;  // a read token with its NUL; longer tokens are cut
constexpr int kTextNumberBytes = 257;
constexpr char kTextBlankEscape = 0x1D;  // a blank inside a string field, on the wire

class CTextPacket {
public:
    CTextPacket() = default;
    explicit CTextPacket(BYTE byMode) : m_byMode(byMode) {}
    virtual ~CTextPacket();

    // Writing: 0 when the field was appended, -1 when the line is refused (see above).
    int Begin(char (&szLine)[kTextLineBytes], int nOpcode);  // mode 0 adds the timeGetTime stamp
    int AppendInt(char (&szLine)[kTextLineBytes], int nValue);
    int AppendShort(char (&szLine)[kTextLineBytes], int16_t nValue);
    int AppendUInt(char (&szLine)[kTextLineBytes], unsigned int nValue);
    int AppendInt64(char (&szLine)[kTextLineBytes], int64_t nValue);
    int AppendFloat(char (&szLine)[kTextLineBytes], float fValue);         // "%0.4f"; 0, -0 and NaN give "0"
    int AppendChar(char (&szLine)[kTextLineBytes], char cValue);           // NUL appends nothing
    int AppendString(char (&szLine)[kTextLineBytes], const char* szText);  // as it is; "" appends nothing
    // Mode 1 first escapes szText in place (blanks and characters 9 to 13 become 0x1D): the
    // caller's own text is changed, which is why it is not const.
    int AppendText(char (&szLine)[kTextLineBytes], char* szText);
    int End(char (&szLine)[kTextLineBytes]);

    // Reading.
    const char* ReadToken(const char* pPos);
    const char* SkipHeader(const char* pPos);  // mode 0 steps over the time stamp
    const char* ReadInt(const char* pPos, int& nOut);
    const char* ReadShort(const char* pPos, int16_t& nOut);
    const char* ReadInt64(const char* pPos, int64_t& nOut);
    const char* ReadFloat(const char* pPos, float& fOut);
    // '-' gives 0, one '+' is skipped, digits accumulate with a 32-bit wrap up to a non-digit.
    const char* ReadUnsigned(const char* pPos, unsigned int& nOut);
    // The token into szOut (mode 1 turns 0x1D back into blanks), cut to nCapacity - 1 bytes
    // without splitting a double-byte character; *pnCopied receives the copied length plus one.
    const char* ReadString(const char* pPos, char* szOut, int nCapacity, int* pnCopied = nullptr);
    template <std::size_t N>
    const char* ReadString(const char* pPos, char (&szOut)[N], int* pnCopied = nullptr) {
        return ReadString(pPos, szOut, static_cast<int>(N), pnCopied);
    }
    // True when the token just read was the last of a line built by End (a line feed follows
    // the blank at the position).
    [[nodiscard]] bool IsEnd(const char* pPos) const;

    BYTE m_byMode = 0;  // 1: no time stamp, blanks in strings escaped
    char m_szCharText[2] = {};
    char m_szToken[kTextTokenBytes] = {};        // the last token read
    char m_szNumberText[kTextNumberBytes] = {};  // the last number written

private:
    int AppendField(char (&szLine)[kTextLineBytes], const char* szField);
    int AppendNumberText(char (&szLine)[kTextLineBytes]);

    bool m_bRefused = false;  // the line being built no longer fits
};
