#include "game/filecodes/FileCodeTable.h"

#include "game/filecodes/Crc32.h"
#include "game/tables/TextScan.h"
#include "game/tables/Tokenizer.h"
#include "net/data/DataLine.h"

#include <cstring>
#include <memory>

CFileCodeTable g_FileCodeTable;

namespace {

// The table's lines are split at blanks and tabs; a field keeps at most 254 characters (a longer
// name is cut, and a longer number reads only its first 254 digits).
constexpr int kMaxFieldChars = 254;

// Field i of the split line, trimmed and cut to 254 characters in place.
char* GetCutField(CTokenizer& fields, int i) {
    char* szField = fields.GetField(i);
    if (std::strlen(szField) > static_cast<std::size_t>(kMaxFieldChars)) szField[kMaxFieldChars] = '\0';
    return szField;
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
    CTokenizer fields;
    FileCodeEntry entry;
};

}  // namespace

void CFileCodeTable::Load(FILE* pFile, BYTE byKey) {
    if (pFile == nullptr) return;
    Clear();
    auto pScratch = std::make_unique<LoadScratch>();
    char* szLine = pScratch->szLine;
    CTokenizer& fields = pScratch->fields;
    // A tab matches the blank delimiter too; two separators in a row give an empty field, a line
    // that ends in one has no empty last field.
    (void)fields.SetDelimiter(" ");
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
            if (fields.GetCount() < 2) continue;
            const auto nNumber = static_cast<int32_t>(ReadNumber(GetCutField(fields, 1)));
            nGroup = (nNumber >= 0 && nNumber < kFileCodeGroupCount) ? nNumber : -1;
            continue;
        }
        if (fields.GetCount() < 3 || nGroup < 0) continue;
        entry = FileCodeEntry();
        const char* szName = GetCutField(fields, 0);
        static_assert(kMaxFieldChars < kFileCodeNameSize, "a cut field always fits the entry's name");
        std::memcpy(entry.Name, szName, std::strlen(szName) + 1);
        entry.NameCrc = ReadNumber(GetCutField(fields, 1));
        entry.ContentCrc = ReadNumber(GetCutField(fields, 2));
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
