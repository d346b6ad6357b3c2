#include "game/filecodes/FileCodeTable.h"

#include "game/filecodes/Crc32.h"
#include "net/data/DataLine.h"

#include <cstring>
#include <memory>

CFileCodeTable g_FileCodeTable;

namespace {

constexpr int kMaxFields = 50;
constexpr int kFieldSize = 256;
constexpr int kMaxFieldChars = kFieldSize - 2;  // 254: longer names are cut

// The blank splitter of the table's lines: fields end at a blank or a tab, two separators in a
// row give an empty field, and a line that ends in a separator has no empty last field. Characters
// of a field beyond its 254th are skipped up to the next separator.
struct BlankFields {
    int nCount = 0;
    char szField[kMaxFields][kFieldSize];

    void Split(const char* szText) {
        nCount = 0;
        const char* p = szText;
        while (*p != '\0' && nCount < kMaxFields) {
            char* szOut = szField[nCount];
            int nLength = 0;
            while (*p != '\0' && *p != ' ' && *p != '\t') {
                if (nLength < kMaxFieldChars) szOut[nLength++] = *p;
                ++p;
            }
            if (*p != '\0') ++p;  // the separator
            szOut[nLength] = '\0';
            ++nCount;
        }
    }
};

// Leading and trailing blanks (only the character 32) removed in place.
char* TrimSpaces(char* szText) {
    std::size_t nStart = 0;
    while (szText[nStart] == ' ') ++nStart;
    std::size_t nLength = std::strlen(szText + nStart);
    std::memmove(szText, szText + nStart, nLength + 1);
    while (nLength > 0 && szText[nLength - 1] == ' ') szText[--nLength] = '\0';
    return szText;
}

// A decimal whose digits accumulate modulo 2^32, so "4294967295" and "-1" give the same value:
// leading blanks, an optional sign, then digits up to the first other character.
uint32_t ReadNumber(const char* szText) {
    while (*szText == ' ') ++szText;
    bool bNegative = false;
    if (*szText == '-' || *szText == '+') bNegative = *szText++ == '-';
    uint32_t nValue = 0;
    for (; *szText >= '0' && *szText <= '9'; ++szText) nValue = nValue * 10u + static_cast<uint32_t>(*szText - '0');
    return bNegative ? 0u - nValue : nValue;
}

bool StartsWith(const char* szText, const char* szPrefix) {
    return std::strncmp(szText, szPrefix, std::strlen(szPrefix)) == 0;
}

// What one call of Load works with; kept off the stack because the buffers are large.
struct LoadScratch {
    char szLine[kDataLineBytes];
    BlankFields fields;
    FileCodeEntry entry;
};

}  // namespace

void CFileCodeTable::Load(FILE* pFile, BYTE byKey) {
    if (pFile == nullptr) return;
    Clear();
    auto pScratch = std::make_unique<LoadScratch>();
    char* szLine = pScratch->szLine;
    BlankFields& fields = pScratch->fields;
    FileCodeEntry& entry = pScratch->entry;
    bool bGroupLine = true;
    int nGroup = 0;  // -1 while the entries under a bad group number are dropped
    while (ReadDataLine(pFile, pScratch->szLine, byKey) > 0) {
        TrimSpaces(szLine);
        if (szLine[0] == '[') {
            if (StartsWith(szLine, "[/")) bGroupLine = true;
            continue;
        }
        if (szLine[0] == '<') {
            if (StartsWith(szLine, "</")) bGroupLine = false;
            continue;
        }
        if (szLine[0] == '/') break;
        fields.Split(szLine);
        if (bGroupLine) {
            if (fields.nCount < 2) continue;
            const auto nNumber = static_cast<int32_t>(ReadNumber(TrimSpaces(fields.szField[1])));
            nGroup = (nNumber >= 0 && nNumber < kFileCodeGroupCount) ? nNumber : -1;
            continue;
        }
        if (fields.nCount < 3 || nGroup < 0) continue;
        entry = FileCodeEntry();
        const char* szName = TrimSpaces(fields.szField[0]);
        static_assert(kFieldSize <= kFileCodeNameSize, "a field always fits the entry's name");
        std::memcpy(entry.Name, szName, std::strlen(szName) + 1);
        entry.NameCrc = ReadNumber(TrimSpaces(fields.szField[1]));
        entry.ContentCrc = ReadNumber(TrimSpaces(fields.szField[2]));
        m_Groups[nGroup].Append(entry);
    }
}

bool CFileCodeTable::CheckFile(int nGroup, int /*nUnused*/, const char* szPath, const char* szName,
                               FileCodeEntry* pChecked) const {
    FileCodeEntry checked;
    if (szName != nullptr) {
        const std::size_t nLength = strnlen(szName, sizeof checked.Name - 1);
        std::memcpy(checked.Name, szName, nLength);
        checked.Name[nLength] = '\0';
    }
    checked.NameCrc = NameCrc32(szName);
    checked.ContentCrc = kUnknownCrc;
    const bool bRead = TryFileCrc32(szPath, checked.ContentCrc);
    if (pChecked != nullptr) *pChecked = checked;
    const FileCodeList* pGroup = GetGroup(nGroup);
    if (pGroup == nullptr) return false;
    const FileCodeEntry* pListed = pGroup->Find(checked.NameCrc);
    // A file that could not be read is never confirmed, and an unlisted name is never confirmed,
    // not even for a file whose CRC happens to be 0 (an empty file).
    return pListed != nullptr && bRead && pListed->ContentCrc == checked.ContentCrc;
}

const FileCodeList* CFileCodeTable::GetGroup(int nGroup) const {
    if (nGroup < 0 || nGroup >= kFileCodeGroupCount) return nullptr;
    return &m_Groups[nGroup];
}

void CFileCodeTable::Clear() {
    for (FileCodeList& group : m_Groups) group.Clear();
}
