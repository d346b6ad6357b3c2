// Which items the shop lists, how they fall into the six cells and onto the scroll bar, and how a
// click on a cell, a category or a period bullet changes the selection.
#include "screens/shop/ShopDlg.h"

#include <cstring>

#include "game/tables/ItemTable.h"
#include "net/session/AccountRecords.h"

namespace {

// FindItem is only asked for codes of at most this length; ListedCashEntry drops a longer one
// before the lookup.
constexpr int kCodeLetters = 4;  // a code the requests can carry

// The letter tested is the second character of an item's code. 'E' falls in category 1, 'T' in 2
// and 'U' in 3, while 'A', 'I' and 'L' belong to no group and show only under category 0. An
// unknown category number matches nothing.
bool IsInCategory(char cLetter, int nCategory) {
    switch (nCategory) {
        case 0:
            return true;
        case 1:
            return cLetter >= 'C' && cLetter <= 'H';
        case 2:
            return cLetter == 'J' || cLetter == 'K' || cLetter == 'T';
        case 3:
            return cLetter == 'B' || (cLetter >= 'M' && cLetter <= 'S') || cLetter == 'U';
        default:
            return false;
    }
}

}  // namespace

const ItemData* CShopDlg::Weapon(int nWeapon) {
    return g_ItemTable.GetItem(nWeapon, kWeaponKind);
}

// Outside the Ridoz tab this gives 0 for every weapon, so a filtered FirstShopWeapon finds nothing
// there and returns -1.
int CShopDlg::FilterItem(int nWeapon) const {
    if (m_nMode != kModeRidoz) return 0;
    const ItemData* pWeapon = Weapon(nWeapon);
    if (pWeapon == nullptr) return 0;
    return IsInCategory(pWeapon->Code[1], m_nCategory) ? 1 : 0;
}

int CShopDlg::FirstListedCashEntry() {
    for (int e = 0; e < g_nCashItemCount && e < kCashItemCapacity; ++e)
        if (ListedCashEntry(e) != nullptr) return e;
    return -1;
}

// The gate for reading the Cash list: it bounds the index by both the received count and the
// array's capacity, then checks the period count and the code length before the item lookup. The
// result points into g_CashItemEntries, so it follows whatever that array holds later.
const CCashItemEntry* CShopDlg::ListedCashEntry(int nEntry) {
    if (nEntry < 0 || nEntry >= g_nCashItemCount || nEntry >= kCashItemCapacity) return nullptr;
    const CCashItemEntry& entry = g_CashItemEntries[nEntry];
    if (entry.PeriodCount() < 0 || entry.PeriodCount() > kCashPeriods) return nullptr;
    if (strnlen(entry.Code(), sizeof entry.text) > kCodeLetters) return nullptr;
    const ItemData* pItem = g_ItemTable.FindItem(entry.Code());
    return pItem != nullptr && pItem->ShopListed ? &entry : nullptr;
}

int CShopDlg::FirstShopWeapon(bool bFiltered) const {
    const int nCount = g_ItemTable.GetItemCount(kWeaponKind);
    for (int i = 0; i < nCount; ++i) {
        const ItemData* pWeapon = Weapon(i);
        if (pWeapon != nullptr && pWeapon->ShopListed && (!bFiltered || FilterItem(i) != 0)) return i;
    }
    return -1;
}

// nKey means a Cash list index in Cash mode and a weapon index otherwise. The category has no
// effect in Cash mode.
bool CShopDlg::IsListedIn(int nMode, int nCategory, int nKey) const {
    if (nMode == kModeCash) return ListedCashEntry(nKey) != nullptr;
    const ItemData* pWeapon = Weapon(nKey);
    return pWeapon != nullptr && pWeapon->ShopListed && IsInCategory(pWeapon->Code[1], nCategory);
}

bool CShopDlg::IsListed(int nKey) const {
    return IsListedIn(m_nMode, m_nCategory, nKey);
}

// The Cash count is not capped here; keys beyond the array's capacity are turned down by
// ListedCashEntry, so they are never counted.
int CShopDlg::CountListedIn(int nMode, int nCategory) const {
    const int nKeys = nMode == kModeCash ? g_nCashItemCount : g_ItemTable.GetItemCount(kWeaponKind);
    int n = 0;
    for (int key = 0; key < nKeys; ++key)
        if (IsListedIn(nMode, nCategory, key)) ++n;
    return n;
}

int CShopDlg::CountListed() const {
    return CountListedIn(m_nMode, m_nCategory);
}

// Turns a place among the listed items into a key, or -1 when the place is negative or past the
// end.
int CShopDlg::ListedAtIn(int nMode, int nCategory, int nPosition) const {
    if (nPosition < 0) return -1;
    const int nKeys = nMode == kModeCash ? g_nCashItemCount : g_ItemTable.GetItemCount(kWeaponKind);
    // The countdown runs only on listed keys, because the decrement sits behind the && test. With
    // keys 3, 5 and 9 listed and position 2, key 3 leaves 1, key 5 leaves 0, and key 9 is
    // returned.
    for (int key = 0; key < nKeys; ++key)
        if (IsListedIn(nMode, nCategory, key) && nPosition-- == 0) return key;
    return -1;
}

int CShopDlg::ListedAt(int nPosition) const {
    return ListedAtIn(m_nMode, m_nCategory, nPosition);
}

// Two items share a row and an odd last one takes a row of its own, so 7 items need 4 rows.
int CShopDlg::RowCount(int nItems) {
    return nItems <= 0 ? 0 : (nItems + 1) / 2;
}

// The bar's height is added only when rows overflow the view; a list that fits gets a maximum of
// 0.
int CShopDlg::ScrollMaximum(int nItems, int nBarHeight) {
    const int nExtraRows = RowCount(nItems) - kVisibleRows;
    return nExtraRows > 0 ? nBarHeight + nExtraRows * kRowPixels : 0;
}

// The division drops a partly scrolled row, so the first position is always even: a scroll of two
// and a half rows gives 4.
int CShopDlg::FirstVisiblePosition(int nScrollPos) {
    return 2 * (nScrollPos / kRowPixels);
}

// This is a place in the filtered list, not a key; pass it through ListedAt before using it on a
// table.
int CShopDlg::PositionOfCell(int nCell) {
    return FirstVisiblePosition(m_ScrollBar.GetPos()) + nCell;
}

void CShopDlg::UpdateListView() {
    // One count serves the range and the cells in both tabs: the items the tab lists.
    ShowList(CountListed());
}

void CShopDlg::ShowList(int nListed) {
    CRectangle rc;
    (void)m_ScrollBar.GetRect(&rc);
    const int nMaximum = ScrollMaximum(nListed, rc.bottom - rc.top);
    int nMin = 0, nMax = 0;
    (void)m_ScrollBar.GetRange(&nMin, &nMax);
    // The drawing code calls this every frame, so the range is set only when it differs from the
    // bar's present one.
    if (nMin != 0 || nMax != nMaximum) (void)m_ScrollBar.SetRange(0, nMaximum);
    // Visibility depends on the total and not on the scroll position: 4 listed items show cells 0
    // to 3 and hide the rest.
    for (int i = 0; i < kCells; ++i)
        (void)m_Cells[i].SetState(nListed >= kCells || i < nListed ? kStateShown : kStateHidden);
}

// nCell indexes m_Cells unchecked, so it must be below kCells. All cells are released first, which
// leaves just one pressed.
void CShopDlg::SelectCell(int nCell) {
    m_nSelectedRow = nCell;
    for (CTabButton& cell : m_Cells) (void)cell.SetButtonState(CPictureButton::kButtonNormal);
    (void)m_Cells[nCell].SetButtonState(CPictureButton::kButtonPressed);
}

// The first priced period becomes the selected one: prices starting 0, 500, 900 give a disabled, a
// pressed and a normal bullet, and period 1 selected. With no price at all, m_nSelectedPeriod
// keeps its old value.
void CShopDlg::SetWeaponPeriods(const ItemData& weapon) {
    bool bSelected = false;
    for (int k = 0; k < kPeriods; ++k) {
        m_nPeriodFlags[k] = 0;
        if (weapon.Prices[k] <= 0) {
            m_nPeriodFlags[k] = kPeriodOff;
            (void)m_Bullets[k].SetButtonState(CPictureButton::kButtonDisabled);
        } else if (!bSelected) {
            bSelected = true;
            m_nSelectedPeriod = k;
            (void)m_Bullets[k].SetButtonState(CPictureButton::kButtonPressed);
        } else {
            (void)m_Bullets[k].SetButtonState(CPictureButton::kButtonNormal);
        }
    }
}

void CShopDlg::SetCashPeriods(const CCashItemEntry& entry) {
    // A period the server lists without a price cannot be chosen either.
    const int nCount = entry.PeriodCount();
    // An entry without periods has one price, offered on bullet 0 alone. No bullet is pressed
    // here; MarkSelectedPeriod does that.
    for (int k = 0; k < kPeriods; ++k) {
        const bool bOffered =
            nCount == 0 ? k == 0 && entry.Price() > 0 : entry.HasPeriod(k) && entry.PeriodPrice(k) > 0;
        m_nPeriodFlags[k] = bOffered ? 0 : kPeriodOff;
        (void)m_Bullets[k].SetButtonState(bOffered ? CPictureButton::kButtonNormal
                                                   : CPictureButton::kButtonDisabled);
    }
}

void CShopDlg::OnRowClick(int nCell) {
    SelectCell(nCell);
    const int nKey = ListedAt(PositionOfCell(nCell));
    // A shown cell can lack an item: with 7 items scrolled one row down, cell 5 asks for position
    // 7 and gets -1. The selected item then stays as it was.
    if (nKey < 0) return;
    // The number is a Cash index or a weapon index depending on m_nMode, so it must be read
    // together with the mode.
    m_nSelectedItem = nKey;
    if (m_nMode == kModeCash) {
        SetCashPeriods(g_CashItemEntries[nKey]);
        return;
    }
    // The dereference holds because ListedAt returns a weapon key only after IsListedIn found that
    // weapon non-null.
    SetWeaponPeriods(*Weapon(nKey));
}

void CShopDlg::OnCategoryClick(int nCategory) {
    // The category has to change first, since FirstShopWeapon(true) filters by m_nCategory. An
    // empty category leaves the selected item alone.
    SetCategory(nCategory);
    (void)m_ScrollBar.SetPos(0);
    const int nFirst = FirstShopWeapon(true);
    if (nFirst >= 0) m_nSelectedItem = nFirst;
    SelectCell(0);
    UpdateListView();
}

void CShopDlg::OnPeriodClick(int nPeriod) {
    m_nSelectedPeriod = nPeriod;
    if (m_nMode == kModeCash) {
        if (const CCashItemEntry* pEntry = ListedCashEntry(m_nSelectedItem)) SetCashPeriods(*pEntry);
        MarkSelectedPeriod();
        return;
    }
    const ItemData* pWeapon = Weapon(m_nSelectedItem);
    // Every bullet is reset first because MarkSelectedPeriod only presses one and never releases
    // the others.
    for (int k = 0; k < kPeriods; ++k) {
        (void)m_Bullets[k].SetButtonState(CPictureButton::kButtonNormal);
        if (pWeapon == nullptr || pWeapon->Prices[k] <= 0)
            (void)m_Bullets[k].SetButtonState(CPictureButton::kButtonDisabled);
    }
    // The frame would mark it anyway; marked now, the bullet never shows a frame unselected.
    MarkSelectedPeriod();
}

void CShopDlg::MarkSelectedPeriod() {
    const int p = m_nSelectedPeriod;
    if (m_nMode == kModeCash) {
        const CCashItemEntry* pEntry = ListedCashEntry(m_nSelectedItem);
        if (pEntry == nullptr) return;
        if (pEntry->PeriodCount() > 0) {
            if (pEntry->HasPeriod(p) && pEntry->PeriodPrice(p) > 0)
                (void)m_Bullets[p].SetButtonState(CPictureButton::kButtonPressed);
        } else if (pEntry->Price() > 0) {
            (void)m_Bullets[0].SetButtonState(CPictureButton::kButtonPressed);
            // A one-price entry has no other choice, so whatever period was selected before is
            // brought back to 0.
            m_nSelectedPeriod = 0;
        }
        return;
    }
    if (p < 0 || p >= kPeriods) return;
    // The flags come from the last SetWeaponPeriods or SetCashPeriods call. If the selected period
    // is off, the loop below moves the selection to the first priced period.
    if (m_nPeriodFlags[p] != kPeriodOff) {
        (void)m_Bullets[p].SetButtonState(CPictureButton::kButtonPressed);
        return;
    }
    const ItemData* pWeapon = Weapon(m_nSelectedItem);
    if (pWeapon == nullptr) return;
    for (int k = 0; k < kPeriods; ++k)
        if (pWeapon->Prices[k] > 0) {
            (void)m_Bullets[k].SetButtonState(CPictureButton::kButtonPressed);
            m_nSelectedPeriod = k;
            return;
        }
}

// Returns false when no weapon is listed in the shop at all, leaving m_nSelectedItem unchanged.
bool CShopDlg::ResetSelection() {
    m_nSelectedRow = 0;
    (void)m_ScrollBar.SetPos(0);
    const int nFirst = FirstShopWeapon(false);
    if (nFirst < 0) return false;
    m_nSelectedItem = nFirst;
    SelectCell(0);
    // The tab is set before the filtered search because FilterItem accepts weapons only in Ridoz
    // mode. If the category has none, the unfiltered first weapon stands.
    SetTab(kModeRidoz);
    (void)m_ScrollBar.SetPos(0);
    const int nInCategory = FirstShopWeapon(true);
    if (nInCategory >= 0) m_nSelectedItem = nInCategory;
    // The bullets belong to the weapon finally selected.
    SetWeaponPeriods(*Weapon(m_nSelectedItem));
    UpdateListView();
    return true;
}
