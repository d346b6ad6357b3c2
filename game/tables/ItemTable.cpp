/*
 * Owns the item records, fills the column names and answers lookups by code, name or index.
 * ReadColumns takes the head of the file and ReadRows then adds the records; both build on the
 * counts already held, so a reload needs Clear first. A code's first letter selects its list,
 * which is then scanned from the front, so the earliest of two equal codes is found. Lookups
 * return pointers the table still owns, and Clear or the destructor ends their life.
 */
#include "game/tables/ItemTable.h"

#include "game/tables/BranchData.h"
#include "game/tables/DataScriptLine.h"
#include "game/tables/TableText.h"

#include <kv/crt/StrCompat.h>
#include <kv/text/Ansi.h>

#include <cstring>

CItemTable g_ItemTable;

namespace {

// The kind of a code: its first letter 'A' to 'F' gives 0 to 5; -1 for anything else.
int KindOfCode(const char* szCode) {
    if (!szCode || szCode[0] < 'A' || szCode[0] > 'F') return -1;
    return szCode[0] - 'A';
}

// The branches hold their slot defaults as pointers into the table: before records are freed,
// every default that is one of them is emptied, so a branch never points at a freed record.
// Reading "branch.bin" again fills the slots from the new records.
void ForgetSlotDefaults(const std::unique_ptr<CItemTable::ItemRecordPtr[]>& items, int nCount) {
    for (BranchData& branch : g_BranchData) {
        for (ItemData*& pDefault : branch.SlotDefault) {
            if (!pDefault) continue;
            for (int i = 0; i < nCount; ++i) {
                if (items[i].get() == pDefault) {
                    pDefault = nullptr;
                    break;
                }
            }
        }
    }
}

}  // namespace

// ItemData has no virtual destructor, so a record must be deleted as the type it was allocated as,
// which Kind tells; Kind must therefore not change after allocation. The vehicle test comes first
// because kind 4 passes GetWeapon too.
void CItemTable::CRecordDeleter::operator()(ItemData* pItem) const noexcept {
    if (!pItem) return;
    if (ItemVehicleData* pVehicle = pItem->GetVehicle())
        delete pVehicle;
    else if (ItemWeaponData* pWeapon = pItem->GetWeapon())
        delete pWeapon;
    else
        delete pItem;
}

CItemTable::CItemTable() {
    // The slots start out null and the arrays never grow, so storing further rows leaves earlier
    // record pointers valid.
    for (auto& items : m_Items) items = std::make_unique<ItemRecordPtr[]>(kMaxItemsPerKind);
}

CItemTable::~CItemTable() {
    Clear();
}

void CItemTable::Clear() {
    for (int nKind = 0; nKind < kItemKinds; ++nKind) {
        // Has to run while the records still exist and the count is unchanged, as it finds the
        // branch pointers by comparing them with each stored address.
        ForgetSlotDefaults(m_Items[nKind], m_nItemCount[nKind]);
        for (int i = 0; i < kMaxItemsPerKind; ++i) m_Items[nKind][i].reset();
        m_nItemCount[nKind] = 0;
    }
    std::memset(m_szColumnNames, 0, sizeof m_szColumnNames);
    std::memset(m_nColumnCount, 0, sizeof m_nColumnCount);
    m_nFileVersion = 0;
    // Otherwise the first vehicle of the next load would get a FirstSeat that continues from the
    // old rows instead of 0.
    m_nSeatTotal = 0;
}

void CItemTable::ReadColumns(FILE* pFile, BYTE byKey) {
    const char* szVersionKey = platform::Ansi(u8"화일버젼");
    CTokenizer tokenizer;
    tokenizer.SetDelimiter("=");
    char szLine[kDataLineBytes];
    // The header group (holding the version line) comes first, then one group per kind.
    int nGroup = -2;
    int nColumn = 0;
    for (;;) {
        const EDataLine eLine = ReadDataScriptLine(pFile, szLine, byKey);
        if (eLine == EDataLine::End || eLine == EDataLine::Empty || eLine == EDataLine::SectionClose) return;
        if (eLine == EDataLine::SectionOpen || eLine == EDataLine::BlockClose) continue;
        if (eLine == EDataLine::BlockOpen || eLine == EDataLine::RowOpen) {
            // Counting from -2, the first group line gives -1, the header, and the second gives 0,
            // the columns of kind 0.
            ++nGroup;
            nColumn = 0;
            continue;
        }
        tokenizer.Split(szLine);
        const char* szName = tokenizer.GetField(0);
        if (!szName) continue;
        if (nGroup < 0) {
            if (std::strcmp(szName, szVersionKey) == 0) {
                m_nFileVersion = ParseDataInt(tokenizer.GetField(1));
                continue;
            }
            // A column before any group line opens the first group itself.
            ++nGroup;
            nColumn = 0;
            m_nFileVersion = 0;
        }
        // A column that is not stored is not counted either, which keeps the count usable as the
        // bound in GetColumnName.
        if (nGroup < 0 || nGroup >= kItemColumnGroups || nColumn >= kItemColumnsPerGroup) continue;
        CopyTableText(m_szColumnNames[nGroup][nColumn], szName);
        ++m_nColumnCount[nGroup];
        ++nColumn;
    }
}

ItemData* CItemTable::FindItem(const char* szCode) const {
    const int nKind = KindOfCode(szCode);
    if (nKind < 0) return nullptr;
    for (int i = 0; i < m_nItemCount[nKind]; ++i) {
        ItemData* pItem = m_Items[nKind][i].get();
        if (pItem && std::strcmp(pItem->Code, szCode) == 0) return pItem;
    }
    return nullptr;
}

ItemData* CItemTable::GetItemIfCode(const char* szCode, int nIndex) const {
    const int nKind = KindOfCode(szCode);
    if (nKind < 0) return nullptr;
    ItemData* pItem = GetItem(nIndex, nKind);
    // Checks a remembered index against the code without scanning the list; after a reload the
    // same index may hold another item, and the comparison then gives null.
    return pItem && std::strcmp(pItem->Code, szCode) == 0 ? pItem : nullptr;
}

ItemData* CItemTable::FindByText(const char* szText, int nKind, bool bDisplayName) const {
    if (!szText || nKind >= kItemKinds) return nullptr;
    // A negative kind widens the range to 0..5, so a name found in several kinds gives the item of
    // the lowest one.
    const int nFirst = nKind < 0 ? 0 : nKind;
    const int nLast = nKind < 0 ? kItemKinds - 1 : nKind;
    for (int k = nFirst; k <= nLast; ++k) {
        for (int i = 0; i < m_nItemCount[k]; ++i) {
            ItemData* pItem = m_Items[k][i].get();
            if (pItem && _stricmp(bDisplayName ? pItem->DisplayName : pItem->Name, szText) == 0) return pItem;
        }
    }
    return nullptr;
}

ItemData* CItemTable::FindItemByName(const char* szName, int nKind) const {
    return FindByText(szName, nKind, false);
}

ItemData* CItemTable::FindItemByDisplayName(const char* szName, int nKind) const {
    return FindByText(szName, nKind, true);
}

ItemData* CItemTable::GetItem(int nIndex, int nKind) const {
    if (nKind < 0 || nKind >= kItemKinds || nIndex < 0 || nIndex >= m_nItemCount[nKind]) return nullptr;
    return m_Items[nKind][nIndex].get();
}

ItemData* CItemTable::GetSeatWeapon(const ItemData* pVehicle, int nSeat, int nSlot) const {
    const ItemVehicleData* pData = pVehicle ? pVehicle->GetVehicle() : nullptr;
    // SeatCount is a byte taken from the file and may be as high as 255, while SeatWeapons has 12
    // seats, so both limits are needed.
    if (!pData || nSeat < 0 || nSeat >= pData->SeatCount || nSeat >= kVehicleSeats) return nullptr;
    if (nSlot != 0 && nSlot != 1) return nullptr;
    // A seat slot that no entry filled keeps its zeroed Code, for which FindItem returns null.
    return FindItem(pData->SeatWeapons[nSeat][nSlot].Code);
}

int CItemTable::GetItemCount(int nKind) const {
    return nKind >= 0 && nKind < kItemKinds ? m_nItemCount[nKind] : 0;
}

int CItemTable::GetColumnCount(int nKind) const {
    return nKind >= 0 && nKind < kItemColumnGroups ? m_nColumnCount[nKind] : 0;
}

const char* CItemTable::GetColumnName(int nKind, int nColumn) const {
    // A kind outside the groups has a count of 0, so this one test also keeps nKind from indexing
    // past the names.
    if (nColumn < 0 || nColumn >= GetColumnCount(nKind)) return nullptr;
    return m_szColumnNames[nKind][nColumn];
}
