// The equipment grid's list (what the selected slot can take), its scrolling, and the equip and
// remove requests built from it. Every value read from the session's records (list indexes, slot
// tokens, type letters) is checked against its table before use: the records come from server
// lines.
#include <algorithm>
#include <cstring>

#include "game/tables/BranchData.h"
#include "net/services/EquipGrid.h"
#include "net/session/ClientSession.h"

namespace {

constexpr int kEquipAction = 0;
constexpr int kRemoveAction = 1;
constexpr int kNoTargetSlot = -1;

// Whether the slot's string of type letters holds the letter; an empty string holds none.
bool AcceptsType(const char (&szTypes)[kSlotTypeBytes], char cType) {
    if (cType == '\0') return false;
    const void* pEnd = std::memchr(szTypes, '\0', sizeof szTypes);
    const std::size_t nLength =
        pEnd != nullptr ? static_cast<std::size_t>(static_cast<const char*>(pEnd) - szTypes) : sizeof szTypes;
    return std::memchr(szTypes, cType, nLength) != nullptr;
}

// The account entries the list may show: at most the first 30, and never past the count.
int ListedAccountCount(const CClientSession& session) {
    return std::clamp(session.defaultItemCount, 0, CEquipGrid::kListedAccountItems);
}

// The basic item of the slot, or null for a slot without one.
const ItemData* BasicItem(const CClientSession& session, int nBranch, int nSlot) {
    const CEquipSlot& basic = session.defaultEquipment[nBranch][nSlot];
    return basic.used != 0 ? basic.item : nullptr;
}

// The account entry nIndex when it is a listed weapon, else null.
const ItemData* AccountWeapon(const CClientSession& session, int nIndex) {
    if (nIndex < 0 || nIndex >= ListedAccountCount(session)) return nullptr;
    const CAccountItem* pEntry = session.defaultItems[nIndex];
    if (pEntry == nullptr || pEntry->item == nullptr || pEntry->item->Code[0] != 'D') return nullptr;
    return pEntry->item;
}

}  // namespace

bool CEquipGrid::IsSlotOpen(int nSlot) {
    const CClientSession* pSession = g_pClientSession;
    return pSession != nullptr && nSlot >= 0 && nSlot < kSlots && pSession->slotOpen[nSlot] != 0;
}

int CEquipGrid::BuildList() {
    std::fill(std::begin(m_anListRows), std::end(m_anListRows), kRowInfoBox);
    m_nRowCount = 0;
    m_nItemUnderMouse = -1;
    const CClientSession* pSession = g_pClientSession;
    const int nBranch = m_nBranch, nSlot = m_nSelectedSlot;
    if (pSession == nullptr || nBranch < 0 || nBranch >= kBranches || nSlot < 0 || nSlot >= kSlots) {
        m_nFirstRow = 0;
        return 0;
    }
    // Row 0 counts even as the information box.
    m_anListRows[0] = BasicItem(*pSession, nBranch, nSlot) != nullptr ? nSlot : kRowInfoBox;
    int nRows = 1;
    const char(&szTypes)[kSlotTypeBytes] = g_BranchData[nBranch].SlotTypes[nSlot];
    const int nAccount = ListedAccountCount(*pSession);
    for (int i = 0; i < nAccount && nRows < kMaxListRows; ++i) {
        const ItemData* pItem = AccountWeapon(*pSession, i);
        if (pItem != nullptr && AcceptsType(szTypes, pItem->Code[1])) m_anListRows[nRows++] = i;
    }
    m_nRowCount = nRows;
    m_nFirstRow = std::clamp(m_nFirstRow, 0, std::max(m_nRowCount - kVisibleRows, 0));

    const int h = m_nHoverRow;
    if (h == 0 && m_anListRows[0] != kRowInfoBox) {
        m_nItemUnderMouse = nSlot;
    } else if (h > 0 && h < m_nRowCount && h >= m_nFirstRow && h < m_nFirstRow + kVisibleRows) {
        m_nItemUnderMouse = m_anListRows[h] + 1;
    }
    return m_nRowCount;
}

int CEquipGrid::GetListRow(int nRow) const {
    return nRow >= 0 && nRow < m_nRowCount ? m_anListRows[nRow] : kRowInfoBox;
}

void CEquipGrid::SendEquip() {
    CClientSession* pSession = g_pClientSession;
    const int nBranch = m_nBranch, nSlot = m_nSelectedSlot, nRow = m_nClickedRow;
    if (pSession == nullptr || nBranch < 0 || nBranch >= kBranches || !IsSlotOpen(nSlot) || nRow < 0 ||
        nRow >= m_nRowCount)
        return;
    if (nRow == 0) {
        const ItemData* pBasic = BasicItem(*pSession, nBranch, nSlot);
        if (pBasic == nullptr || m_anListRows[0] != nSlot) return;
        (void)pSession->requests.SendEquipItem(kEquipAction, nBranch, 'D', nSlot, pBasic->Code, nSlot);
        return;
    }
    const int nIndex = m_anListRows[nRow];
    const ItemData* pItem = AccountWeapon(*pSession, nIndex);
    if (pItem == nullptr) return;
    (void)pSession->requests.SendEquipItem(kEquipAction, nBranch, 'I', nIndex, pItem->Code, nSlot);
}

void CEquipGrid::SendRemove(int nBranch, int nSlot, const ItemData* pAsked) {
    CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr || nBranch < 0 || nBranch >= kBranches || !IsSlotOpen(nSlot) ||
        !pSession->HasEquippedItem(nBranch, nSlot))
        return;
    const CEquipSlot& slot = pSession->equipment[nBranch][nSlot];
    const char cToken = slot.code[0];
    if ((cToken != 'D' && cToken != 'I') || slot.item == nullptr || slot.item != pAsked) return;
    (void)pSession->requests.SendEquipItem(kRemoveAction, nBranch, cToken, nSlot, slot.item->Code, kNoTargetSlot);
}

float CEquipGrid::RowStep() const {
    return kThumbTrack / static_cast<float>(std::max(m_nRowCount, 1));
}

void CEquipGrid::ScrollUp() {
    m_nFirstRow = std::max(m_nFirstRow - 1, 0);
}

void CEquipGrid::ScrollDown() {
    m_nFirstRow = std::min(m_nFirstRow + 1, std::max(m_nRowCount - kVisibleRows, 0));
}

void CEquipGrid::RestartList() {
    m_nHoverRow = -1;
    m_nFirstRow = 0;
    m_fListSlide = 0.0f;
}
