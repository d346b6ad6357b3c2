#pragma once
// The chat word filter: masks the words of the list "Unifilterword" in texts players type (chat
// lines, room titles). Matching ignores blanks, so a listed word typed with blanks between its
// letters is found too; every character of a match becomes "*" and the blanks inside the match
// go, so 'b a d' reads '***'.
//
// "Unifilterword" lies in the Data folder: UTF-16 little-endian with the byte-order mark FF FE,
// one entry per line, each line ending in CR LF. The first line is a title and never masks
// anything. An entry with a blank in it never matches either, since matching skips blanks.
#include "game/filecodes/FileCodeTable.h"

#include <kv/base/Win32Types.h>

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int kWordFilterMaxEntries = 4096;  // lines beyond it are not read
inline constexpr int kWordFilterMaxEntryChars = 63;  // longer entries keep their first 63 characters
inline constexpr int kWordFilterCheckGroup = 7;     // the list's group in the file code table

class CWordFilter {
public:
    // Makes the Data folder the calling thread's folder, asks codes.CheckFile (group 7, name
    // "Unifilterword") and reads the list. False, with the previous list kept, when the check
    // fails or the file cannot be opened or read; the client does not start then.
    [[nodiscard]] bool Load(const CFileCodeTable& codes = g_FileCodeTable);
    // True when the table has an entry for the list in its group. When it has none (its
    // "FileCodes.bin" missing or damaged), a failed Load is the table's fault, not the list's.
    [[nodiscard]] static bool IsListed(const CFileCodeTable& codes = g_FileCodeTable);

    // Replaces the list with the entries of the list's bytes, as Load reads them from the file.
    // Any bytes are accepted: a trailing odd byte is ignored, a file without a final CR has its
    // last line unused (every CR ends one entry), and entries and characters past the limits
    // above are cut.
    void ReadWordList(const BYTE* pBytes, std::size_t nSize);

    // Empties the result and the working buffers (their room is kept for the next text).
    void Reset();

    // Filters a text in the system code page; GetResult() holds the filtered text afterwards,
    // never longer in bytes than szText and never with half a double-byte character. A byte
    // sequence the code page does not know becomes '?'. Null or empty text gives "". Buffers grow
    // with the longest text seen, so a steady stream of chat lines does not allocate.
    void Filter(const char* szText);

    // The last result, in the system code page; "" before the first Filter and after Reset.
    [[nodiscard]] const char* GetResult() const { return m_Result.c_str(); }
    // The number of entries read: the number of carriage returns of the list, at most 4096.
    [[nodiscard]] int GetEntryCount() const { return m_nEntryCount; }
    // Entry i (0 is the title line), or an empty text outside 0 .. GetEntryCount() - 1.
    [[nodiscard]] std::u16string GetEntry(int i) const;

private:
    int m_nEntryCount = 0;
    std::vector<std::u16string> m_Entries;  // m_nEntryCount of them
    std::u16string m_WideText;              // the text being filtered, as UTF-16
    std::u16string m_CompactText;           // the same without its blanks
    std::vector<int> m_BlankPositions;      // where the blanks stood in m_WideText
    std::string m_Result;
};

// The client's one filter, loaded at start-up.
extern CWordFilter g_WordFilter;
