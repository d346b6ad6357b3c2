/*
 * Keeps the entries as heap nodes reached from the tail alone: appending, searching and freeing
 * all start at m_pLast and follow pPrev.
 */
#include "game/filecodes/FileCodeList.h"

#include <cstring>

FileCodeList::~FileCodeList() { Clear(); }

int FileCodeList::Append(const FileCodeEntry& entry) {
    auto* pNode = new FileCodeEntry();  // out of memory ends the program, as for every allocation
    std::memcpy(pNode->Name, entry.Name, sizeof pNode->Name);
    pNode->Name[sizeof pNode->Name - 1] = '\0';
    pNode->NameCrc = entry.NameCrc;
    pNode->ContentCrc = entry.ContentCrc;
    pNode->pPrev = m_pLast;
    if (m_pLast != nullptr) m_pLast->pNext = pNode;
    m_pLast = pNode;
    return ++m_nCount;
}

const FileCodeEntry* FileCodeList::Find(uint32_t nNameCrc) const {
    for (const FileCodeEntry* p = m_pLast; p != nullptr; p = p->pPrev)
        if (p->NameCrc == nNameCrc) return p;
    return nullptr;
}

uint32_t FileCodeList::Lookup(uint32_t nNameCrc) const {
    const FileCodeEntry* p = Find(nNameCrc);
    // A listed contents CRC of 0 gives the same answer as no entry; only Find tells the two apart.
    return p != nullptr ? p->ContentCrc : 0;
}

void FileCodeList::Clear() {
    while (m_pLast != nullptr) {
        // Taken before the delete, because the link lives in the node being freed.
        FileCodeEntry* pPrev = m_pLast->pPrev;
        delete m_pLast;
        m_pLast = pPrev;
    }
    m_nCount = 0;
}
