#include "soldier/chars/Char.h"

#include "game/tables/ItemTable.h"
#include "models/char/CharMesh.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"
#include "soldier/chars/models/WeaponNodeTable.h"

namespace {

constexpr int kWeaponKind = 3;

// Shows or hides the named nodes and rewrites the model's vertices once; the rewrite's result.
int ShowNodes(CCharModelBase& model, const char* const (&names)[kWeaponNodesMax], int nVisible) {
    if (model.m_pMesh != nullptr)
        for (const char* szName : names) {
            if (szName == nullptr) break;
            (void)model.SetNodeVisible(model.m_pMesh->FindNode(szName), nVisible & 0xFF);
        }
    return model.UpdateAllVertices();
}

}  // namespace

int CChar::ShowWeapon(int nWeapon, int nVisible) {
    // The node table has 65 rows: a larger number is refused even when the item table holds more.
    if (nWeapon < 0 || nWeapon >= kWeaponRows || nWeapon >= g_ItemTable.GetItemCount(kWeaponKind)) return 0;
    const WeaponNodeRow* pRow = GetWeaponNodeRow(nWeapon);
    if (pRow == nullptr || !HasWeaponNodes(*pRow)) return 0;
    int nResult = 1;
    if (m_pFirstPersonModel != nullptr)
        nResult = ShowNodes(*m_pFirstPersonModel, pRow->firstPerson, nVisible);
    if (m_pModel != nullptr) nResult = ShowNodes(*m_pModel, pRow->thirdPerson, nVisible);
    return nResult;
}

std::int16_t CChar::FinishWeaponChange() {
    if (m_nWeaponInHand == m_nWeapon) return 0;
    (void)ShowWeapon(m_nWeaponInHand, 0);
    (void)ShowWeapon(m_nWeapon, 1);
    m_nWeaponInHand = m_nWeapon;
    return 1;
}
