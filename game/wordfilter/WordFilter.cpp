#include "game/wordfilter/WordFilter.h"

#include "engine/file/DataFolders.h"
#include "game/filecodes/Crc32.h"

#include <kv/crt/Stdio.h>
#include <kv/text/CodePage.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

CWordFilter g_WordFilter;

namespace {

constexpr int kDataFolderIndex = 7;  // the Data folder of the data-folder table
constexpr const char* kWordListName = "Unifilterword";
constexpr std::size_t kReadBlock = 4096;
constexpr char16_t kBlank = u' ';
constexpr char16_t kStar = u'*';
constexpr char16_t kCarriageReturn = u'\r';
constexpr std::size_t kTypicalText = 100;  // chat lines reach 99 characters

struct FileCloser {
    void operator()(FILE* pFile) const noexcept { std::fclose(pFile); }
};

bool IsWhiteSpace(char16_t c) { return c == kBlank || (c >= u'\t' && c <= kCarriageReturn); }

// Reads the list's UTF-16 units one by one, as the word list was always read: a character
// decides what the word after it becomes.
class CWordListReader {
public:
    CWordListReader(const BYTE* pBytes, std::size_t nSize) : m_pBytes(pBytes), m_nUnits(pBytes ? nSize / 2 : 0) {}

    bool AtEnd() const { return m_nNext >= m_nUnits; }
    char16_t Next() { return Unit(m_nNext++); }

    // Skips white space, but never a carriage return (each one ends an entry), then appends the
    // word up to the next white space to out, keeping at most kWordFilterMaxEntryChars
    // characters in out; the rest of the word is read and dropped.
    void ReadWord(std::u16string& out) {
        while (!AtEnd() && IsWhiteSpace(Unit(m_nNext)) && Unit(m_nNext) != kCarriageReturn) ++m_nNext;
        while (!AtEnd() && !IsWhiteSpace(Unit(m_nNext))) {
            if (out.size() < static_cast<std::size_t>(kWordFilterMaxEntryChars)) out.push_back(Unit(m_nNext));
            ++m_nNext;
        }
    }

private:
    char16_t Unit(std::size_t i) const {
        return static_cast<char16_t>(m_pBytes[2 * i] | (m_pBytes[2 * i + 1] << 8));
    }

    const BYTE* m_pBytes;
    std::size_t m_nUnits;
    std::size_t m_nNext = 0;
};

}  // namespace

bool CWordFilter::IsListed(const CFileCodeTable& codes) {
    const FileCodeList* pGroup = codes.GetGroup(kWordFilterCheckGroup);
    return pGroup != nullptr && pGroup->Find(NameCrc32(kWordListName)) != nullptr;
}

bool CWordFilter::Load(const CFileCodeTable& codes) {
    SetCurrentDataFolder(kDataFolderIndex);
    if (!codes.CheckFile(kWordFilterCheckGroup, 0, kWordListName, kWordListName)) return false;
    std::unique_ptr<FILE, FileCloser> pFile(kv_fopen(kWordListName, "rb"));
    if (!pFile) return false;
    std::vector<BYTE> bytes;
    BYTE block[kReadBlock];
    for (;;) {
        const std::size_t nRead = std::fread(block, 1, sizeof block, pFile.get());
        bytes.insert(bytes.end(), block, block + nRead);
        if (nRead < sizeof block) break;
    }
    if (std::ferror(pFile.get())) return false;
    ReadWordList(bytes.data(), bytes.size());
    m_WideText.reserve(kTypicalText);
    m_CompactText.reserve(kTypicalText);
    m_BlankPositions.reserve(64);
    m_Result.reserve(kTypicalText);
    Reset();
    return true;
}

void CWordFilter::ReadWordList(const BYTE* pBytes, std::size_t nSize) {
    m_Entries.clear();
    m_nEntryCount = 0;
    CWordListReader reader(pBytes, nSize);
    while (!reader.AtEnd() && m_nEntryCount < kWordFilterMaxEntries) {
        const char16_t c = reader.Next();
        const auto nEntry = static_cast<std::size_t>(m_nEntryCount);
        if (c == kCarriageReturn) {
            ++m_nEntryCount;
            continue;
        }
        if (m_Entries.size() <= nEntry) m_Entries.resize(nEntry + 1);
        std::u16string& entry = m_Entries[nEntry];
        if (c == kBlank) {
            // A further word of the same line, joined with one blank.
            std::u16string word;
            reader.ReadWord(word);
            if (word.empty() || entry.size() >= static_cast<std::size_t>(kWordFilterMaxEntryChars)) continue;
            entry.push_back(kBlank);
            entry.append(word, 0, static_cast<std::size_t>(kWordFilterMaxEntryChars) - entry.size());
        } else {
            // The byte-order mark at the start and the line feed after each CR: the character
            // itself is dropped and the word after it starts the entry.
            entry.clear();
            reader.ReadWord(entry);
        }
    }
    m_Entries.resize(static_cast<std::size_t>(m_nEntryCount));
}

void CWordFilter::Reset() {
    m_Result.clear();
    m_WideText.clear();
    m_CompactText.clear();
    m_BlankPositions.clear();
}

void CWordFilter::Filter(const char* szText) {
    Reset();
    if (szText == nullptr || szText[0] == '\0') return;
    const std::size_t nBytes = std::strlen(szText);
    if (nBytes > static_cast<std::size_t>(INT32_MAX)) return;
    const int nInput = static_cast<int>(nBytes);

    // Without MB_ERR_INVALID_CHARS a bad sequence (a lone lead byte at the end) becomes '?',
    // and the explicit length keeps the conversion inside the text.
    const int nWide = MultiByteToWideChar(CP_ACP, 0, szText, nInput, nullptr, 0);
    if (nWide <= 0) return;
    m_WideText.resize(static_cast<std::size_t>(nWide));
    if (MultiByteToWideChar(CP_ACP, 0, szText, nInput, m_WideText.data(), nWide) != nWide) {
        m_WideText.clear();
        return;
    }

    for (std::size_t i = 0; i < m_WideText.size(); ++i) {
        if (m_WideText[i] == kBlank)
            m_BlankPositions.push_back(static_cast<int>(i));
        else
            m_CompactText.push_back(m_WideText[i]);
    }

    // From the last entry down to the second: the first line is the list's title.
    for (int nEntry = m_nEntryCount - 1; nEntry >= 1; --nEntry) {
        const std::u16string& entry = m_Entries[static_cast<std::size_t>(nEntry)];
        if (entry.empty()) continue;
        const std::size_t nAt = m_CompactText.find(entry);
        if (nAt == std::u16string::npos) continue;
        for (std::size_t k = 0; k < entry.size(); ++k) m_CompactText[nAt + k] = kStar;
    }

    // The blanks go back where they stood, which restores the layout.
    std::size_t nBlank = 0, nCompact = 0;
    for (std::size_t i = 0; i < m_WideText.size(); ++i) {
        if (nBlank < m_BlankPositions.size() && static_cast<std::size_t>(m_BlankPositions[nBlank]) == i) {
            m_WideText[i] = kBlank;
            ++nBlank;
        } else {
            m_WideText[i] = m_CompactText[nCompact++];
        }
    }

    // A run of blanks between two stars lay inside a masked word typed with blanks: it goes, so
    // the word reads as one run of stars. Blanks beside a star and a letter stay ('a *** day').
    std::size_t nOut = 0;
    for (std::size_t i = 0; i < m_WideText.size();) {
        if (m_WideText[i] != kBlank) {
            m_WideText[nOut++] = m_WideText[i++];
            continue;
        }
        std::size_t nEnd = i;
        while (nEnd < m_WideText.size() && m_WideText[nEnd] == kBlank) ++nEnd;
        const bool bBetweenStars = nOut > 0 && m_WideText[nOut - 1] == kStar && nEnd < m_WideText.size() &&
                                   m_WideText[nEnd] == kStar;
        if (!bBetweenStars)
            for (std::size_t k = i; k < nEnd; ++k) m_WideText[nOut++] = kBlank;
        i = nEnd;
    }
    m_WideText.resize(nOut);
    if (nOut == 0) return;

    const int nNeeded =
        WideCharToMultiByte(CP_ACP, 0, m_WideText.data(), static_cast<int>(nOut), nullptr, 0, nullptr, nullptr);
    if (nNeeded <= 0) return;
    m_Result.resize(static_cast<std::size_t>(nNeeded));
    if (WideCharToMultiByte(CP_ACP, 0, m_WideText.data(), static_cast<int>(nOut), m_Result.data(), nNeeded,
                            nullptr, nullptr) != nNeeded) {
        m_Result.clear();
        return;
    }
    // Never longer than the given text, and never cut inside a double-byte character.
    std::size_t nKeep = 0;
    while (nKeep < m_Result.size()) {
        const std::size_t nChar =
            (IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(m_Result[nKeep])) && nKeep + 1 < m_Result.size()) ? 2 : 1;
        if (nKeep + nChar > nBytes) break;
        nKeep += nChar;
    }
    m_Result.resize(nKeep);
}

std::u16string CWordFilter::GetEntry(int i) const {
    if (i < 0 || i >= m_nEntryCount) return {};
    return m_Entries[static_cast<std::size_t>(i)];
}
