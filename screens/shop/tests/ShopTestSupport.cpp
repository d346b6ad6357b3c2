#include "screens/shop/tests/ShopTestSupport.h"

#include <kv/d3d8/CallLog.h>

#include <algorithm>
#include <cstring>

#include "game/tables/tests/ItemTableText.h"
#include "net/session/AccountRecords.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

namespace shop_test {

std::vector<CQuad> QuadsSince(const platform::d3d::CCallLog& log, std::size_t nFirst) {
    std::vector<CQuad> out;
    for (std::size_t k = nFirst; k < log.DrawCount(); ++k) {
        const platform::d3d::CDrawRecord& d = log.Draw(k);
        if (d.nVertices != 4 || d.nStride < 28) continue;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, v0 = 1e9f;
        DWORD argb = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            float c[2], t[2];
            std::memcpy(c, d.upVertices.data() + i * d.nStride, 8);
            std::memcpy(&argb, d.upVertices.data() + i * d.nStride + 16, 4);
            std::memcpy(t, d.upVertices.data() + i * d.nStride + 20, 8);
            x0 = std::min(x0, c[0]), y0 = std::min(y0, c[1]), x1 = std::max(x1, c[0]),
            y1 = std::max(y1, c[1]);
            u0 = std::min(u0, t[0]), v0 = std::min(v0, t[1]);
        }
        out.push_back({x0 + 0.5f, y0 + 0.5f, x1 - x0, y1 - y0, u0 * 512.0f, v0 * 512.0f, argb});
    }
    return out;
}

std::string LuaEscaped(const char* sz) {
    std::string out;
    for (const char* p = sz; *p != '\0'; ++p) out += *p == '\\' ? std::string("\\\\") : std::string(1, *p);
    return out;
}

formats::ItemRow ShopWeapon(const std::string& strCode, const std::string& strName, bool bListed,
                            const std::vector<int>& prices) {
    formats::ItemRow row = formats::MakeItemRow(strName, strName, strCode);
    formats::AddWeaponBlocks(row, 30, 4);
    std::string strPrices;
    for (int nPrice : prices) strPrices += (strPrices.empty() ? "" : ",") + std::to_string(nPrice);
    row.blocks[2][0] = bListed ? "T" : "F";
    row.blocks[2][2] = std::to_string(prices.size());
    row.blocks[2][3] = strPrices;
    row.blocks[2][4] = strPrices;
    return row;
}

void CShopFixture::SetUp() {
    CLobbyServerFixture::SetUp();
    if (HasFatalFailure()) return;
    session_fakes::Reset();
    g_nCashItemCount = 0;
    ASSERT_EQ(m_message.Create(nullptr), 1);
    m_message.SetStateImmediate(CGUIWindow::kStateHidden);
    g_pMessageBox = &m_message;
}

void CShopFixture::TearDown() {
    g_pShopDlg = nullptr;
    m_pShop.reset();
    g_pMessageBox = nullptr;
    g_nCashItemCount = 0;
    g_ItemTable.Clear();
    CLobbyServerFixture::TearDown();
}

void CShopFixture::LoadWeapons(const std::vector<formats::ItemRow>& weapons) {
    formats::ItemTableText table = formats::DemoItemTable();
    table.rows[3] = weapons;
    ASSERT_EQ(tables_test::LoadItemTableText(table), 1);
}

bool CShopFixture::MakeShop() {
    g_pShopDlg = nullptr;
    m_pShop = std::make_unique<CShopDlg>();
    const int nCreated = m_pShop->Create(nullptr);
    m_pShop->SetStateImmediate(CGUIWindow::kStateHidden);
    g_pShopDlg = m_pShop.get();
    return nCreated == 1;
}

void CShopFixture::Click(int nId) {
    (void)m_pShop->OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0);
}

std::string CShopFixture::CellStates() {
    std::string out;
    for (int i = 0; i < CShopDlg::kCells; ++i) out += std::to_string(m_pShop->GetCell(i).GetButtonState());
    return out;
}

std::string CShopFixture::BulletStates() {
    std::string out;
    for (int k = 0; k < CShopDlg::kPeriods; ++k)
        out += std::to_string(m_pShop->GetPeriodBullet(k).GetButtonState());
    return out;
}

}  // namespace shop_test
