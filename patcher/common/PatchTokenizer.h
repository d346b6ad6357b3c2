#pragma once
// The patch programs' line splitter: cuts a line into fields at a separator of up to four
// characters. The version-file reader splits its value lines at "=" with it. Plain data of about
// 26 KB that never allocates.
#include <cstdint>

namespace patcher {

constexpr int kPatchFields = 50;         // fields one line fills at most
constexpr int kPatchFieldBytes = 512;    // a field of at most 511 characters and its NUL
constexpr int kPatchSeparatorChars = 4;  // the longest separator

class CTokenizer {
public:
    // Sets the separator; false, keeping the previous one, for a null one or one longer than
    // four characters. An empty separator makes the whole text one field.
    bool SetSeparator(const char* szSeparator);

    // Copies characters of szText into szField until the whole separator has been matched (a tab
    // matches any character of the separator) or the text ends. The separator is left out; a field
    // keeps its first 511 characters and the rest of it is skipped. Records where the field began
    // (relative to the text of the last Split, when called from there). Returns the text after the
    // separator, or its NUL when the text ended; null, writing nothing, for a null or empty text.
    const char* NextToken(char (&szField)[kPatchFieldBytes], const char* szText, const char* szSeparator);

    // Fills fields 0, 1, ... of szText with NextToken at the separator while it returns a text and
    // fewer than 50 fields were filled. Returns the number of fields filled (0 for an empty text or
    // while no separator is set).
    int Split(const char* szText);

    // Field i of the last Split; null unless 0 <= i < GetCount().
    [[nodiscard]] char* GetField(int i);
    // Where field i of the last Split began in its text; 0 outside 0 <= i < GetCount().
    [[nodiscard]] int GetFieldOffset(int i) const;
    [[nodiscard]] int GetCount() const { return m_nCount; }

private:
    char m_szSeparator[kPatchSeparatorChars + 1] = {};
    bool m_bSeparatorSet = false;
    uint8_t m_nCount = 0;                // fields filled by the last Split
    const char* m_pSplitText = nullptr;  // the text of the Split under way, for the offsets
    int32_t m_nOffsets[kPatchFields] = {};
    char m_szFields[kPatchFields][kPatchFieldBytes] = {};
};

}  // namespace patcher
