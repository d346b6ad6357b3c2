#pragma once
// What the shop's tests share: the lobby's fixture against the local test servers (texts, the
// scripted main loop, a server on loopback), a shop and a message box made without a device, and
// item tables of weapons built for the case at hand.
#include <kv/base/Win32Types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "screens/lobby/MessageBox.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "screens/shop/ShopDlg.h"
#include "screens/shop/tests/SpriteQuads.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

namespace shop_test {

// A text with its backslashes doubled, for a Lua string in single quotes.
std::string LuaEscaped(const char* sz);

// A weapon row: code, name (its first three characters are the prefix every name carries),
// whether the shop lists it, and the Ridoz prices of its five periods (0: not offered).
formats::ItemRow ShopWeapon(const std::string& strCode, const std::string& strName, bool bListed,
                            const std::vector<int>& prices);

class CShopFixture : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the item table's weapons (kind 3) with the rows; the other kinds are the demo's.
    void LoadWeapons(const std::vector<formats::ItemRow>& weapons);
    // A new shop over the loaded table; false when its Create failed.
    bool MakeShop();
    void Click(int nId);
    // The state of every cell and every period bullet ("0" normal, "2" selected, "3" disabled).
    std::string CellStates();
    std::string BulletStates();

    CMessageBox m_message;
    std::unique_ptr<CShopDlg> m_pShop;
};

}  // namespace shop_test
