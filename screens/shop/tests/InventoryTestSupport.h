#pragma once
// What the inventory's tests share: item records of each kind the screen treats apart, the
// session's account lists filled with them, and a nickname box that records how it was opened.
#include <cstdio>
#include <memory>
#include <string>

#include "game/tables/ItemData.h"
#include "net/session/AccountRecords.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/ChangeNickDlg.h"
#include "screens/shop/InventoryDlg.h"
#include "ui/toolkit/GUIWindow.h"

namespace inventory_test {

// The session's (g_pClientSession) item positions and its two lists, filled in order.
class CEntries {
public:
    CEntries() {
        weapon->Kind = 3;
        SetItem(*weapon, "DD01", "01_Rifle", 7);
        for (int j = 0; j < 4; ++j) weapon->WeaponStats[j] = static_cast<int16_t>(j == 3 ? 250 : j * 50);
        badIndex->Kind = 3;
        SetItem(*badIndex, "DD02", "02_Broken", -1);
        SetItem(nameChangeItem, "CB01", "01_NameChange", 11);
        nameChangeItem.Usage = CInventoryDlg::kUsableItem;
        SetItem(plainItem, "CB02", "02_Plain", 1);
        SetItem(useItemItem, "CB03", "03_Booster", 3);
        useItemItem.Usage = CInventoryDlg::kUsableItem;
    }

    // A new record at the next free position, with the item (null: none), added to the tab's list.
    CAccountItem& Add(int nTab, const ItemData* pItem) {
        CClientSession& s = *g_pClientSession;
        int p = 0;
        while (s.itemRecords[p] != nullptr) ++p;
        s.itemRecords[p] = std::make_unique<CAccountItem>();
        CAccountItem& record = *s.itemRecords[p];
        record.item = pItem;
        if (nTab == CInventoryDlg::kWeaponTab)
            s.defaultItems[s.defaultItemCount++] = &record;
        else
            s.ownedItems[s.ownedItemCount++] = &record;
        return record;
    }
    static int Count(int nTab) {
        return nTab == CInventoryDlg::kWeaponTab ? g_pClientSession->defaultItemCount
                                                 : g_pClientSession->ownedItemCount;
    }
    // Both lists and every position emptied, as a reply that rebuilds them does first.
    static void Clear() {
        CClientSession& s = *g_pClientSession;
        for (auto& record : s.itemRecords) record.reset();
        for (auto& p : s.defaultItems) p = nullptr;
        for (auto& p : s.ownedItems) p = nullptr;
        s.defaultItemCount = 0;
        s.ownedItemCount = 0;
    }

    std::unique_ptr<ItemWeaponData> weaponRecord = std::make_unique<ItemWeaponData>();
    std::unique_ptr<ItemWeaponData> badIndexRecord = std::make_unique<ItemWeaponData>();
    ItemWeaponData* weapon = weaponRecord.get();
    ItemWeaponData* badIndex = badIndexRecord.get();
    ItemData nameChangeItem{};
    ItemData plainItem{};
    ItemData useItemItem{};
    const ItemData* nameChange = &nameChangeItem;
    const ItemData* plain = &plainItem;
    const ItemData* useItem = &useItemItem;

private:
    static void SetItem(ItemData& item, const char* szCode, const char* szName, int nIndex) {
        std::snprintf(item.Code, sizeof item.Code, "%s", szCode);
        std::snprintf(item.Name, sizeof item.Name, "%s", szName);
        std::snprintf(item.DisplayName, sizeof item.DisplayName, "%s", szName);
        item.Index = static_cast<int16_t>(nIndex);
        if (item.Kind == 0) item.Kind = 2;
    }
};

// The real nickname box, made and published as the UI manager does; what the inventory left on it.
class CNickBox {
public:
    explicit CNickBox(CRenderer* pDevice) {
        m_bCreated = m_box.Create(pDevice) == 1;
        g_pChangeNickDlg = &m_box;
    }
    ~CNickBox() { g_pChangeNickDlg = nullptr; }
    CNickBox(const CNickBox&) = delete;
    CNickBox& operator=(const CNickBox&) = delete;

    [[nodiscard]] bool Created() const { return m_bCreated; }
    [[nodiscard]] std::string Text() {
        char szText[CGUIEditBox::kMaxTextLength + 1] = {};
        (void)m_box.GetTextControl().GetText(szText);
        return szText;
    }
    // Hidden again with its message line emptied, as before the next use.
    void Reset() {
        (void)m_box.GetTextControl().SetText("");
        m_box.SetStateImmediate(CGUIWindow::kStateHidden);
        m_box.SetMode(CChangeNickDlg::kModeAuthentication);
    }
    CChangeNickDlg& Box() { return m_box; }

private:
    CChangeNickDlg m_box;
    bool m_bCreated = false;
};

}  // namespace inventory_test
