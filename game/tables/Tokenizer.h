#pragma once
// A fixed-capacity field splitter: the data tables split their key lines with it, and the chat
// and lobby code split player text. Plain data of about 26 KB; it never allocates, so it lives as
// a static or a stack object.
#include <cstdint>

constexpr int kTokenizerFields = 50;         // fields one split stores
constexpr int kTokenizerFieldBytes = 512;    // a field of at most 511 characters and its NUL
constexpr int kTokenizerDelimiterChars = 4;  // the longest delimiter

class CTokenizer {
public:
    // Copies the delimiter and returns its length + 1; an empty delimiter is accepted (the whole
    // text is then one field). A delimiter longer than 4 characters (or null) returns 0 and keeps
    // the previous one.
    int SetDelimiter(const char* szDelimiter);

    // Splits the whole text into at most 50 fields. A tab matches any position of the delimiter;
    // a text that ends in a delimiter has no empty last field, two delimiters in a row give an
    // empty one; a field keeps its first 511 characters (the rest of it is skipped up to the next
    // delimiter). Returns where it stopped: the text's NUL, or the start of the 51st field. Returns
    // null, storing nothing, while no delimiter is set or for a null text.
    const char* Split(const char* szText);

    // Field i trimmed of blanks in place (see TrimSpaces); null unless 0 <= i < GetCount().
    char* GetField(int i);

    // Where field i began in the split text; i == GetCount() gives where the last field ended.
    // 0 for any other index.
    [[nodiscard]] int GetFieldOffset(int i) const;

    // Copies one token of szText, up to szDelimiter (same matching as Split), into szOut and
    // returns the text after the delimiter, or the text's NUL when it ended first. Returns null and
    // writes nothing when the text is empty or null. Records the start of the following field as
    // offset GetCount() + 1 (when that is within the 51 offsets) but leaves the count alone.
    const char* NextToken(char (&szOut)[kTokenizerFieldBytes], const char* szText, const char* szDelimiter);

    // The number of fields the last split stored (0 to 50).
    [[nodiscard]] int GetCount() const { return m_nCount; }

private:
    bool m_bDelimiterSet = false;
    uint8_t m_nCount = 0;
    char m_szDelimiter[kTokenizerDelimiterChars + 1] = {};
    char m_szFields[kTokenizerFields][kTokenizerFieldBytes] = {};
    int32_t m_nOffsets[kTokenizerFields + 1] = {};
};
