#pragma once
// One numbered group of the file code table: its entries in file order, as a doubly linked list
// that owns its nodes. Look-ups walk from the last entry back, so when a name appears twice the
// later line answers.
#include "game/filecodes/FileCodeEntry.h"

#include <cstdint>

class FileCodeList {
public:
    FileCodeList() = default;
    ~FileCodeList();
    FileCodeList(const FileCodeList&) = delete;
    FileCodeList& operator=(const FileCodeList&) = delete;

    // Copies the entry's name and CRCs into a new node linked after the last one and returns the
    // new count. The copy's links are the list's own; the given links are ignored.
    int Append(const FileCodeEntry& entry);
    // The last entry whose NameCrc matches, or null when the group has none.
    [[nodiscard]] const FileCodeEntry* Find(uint32_t nNameCrc) const;
    // The contents CRC that the last entry with this name CRC carries; 0 when there is none.
    [[nodiscard]] uint32_t Lookup(uint32_t nNameCrc) const;
    [[nodiscard]] int GetCount() const { return m_nCount; }
    // The last entry (walk back through pPrev), or null for an empty group.
    [[nodiscard]] const FileCodeEntry* GetLast() const { return m_pLast; }
    // Frees every entry (one by one, so a long list never recurses).
    void Clear();

private:
    int m_nCount = 0;
    FileCodeEntry* m_pLast = nullptr;
};
