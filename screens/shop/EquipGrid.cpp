// The equipment grid's object, its textures, its state hook and the preview soldier's life.
#include "net/services/EquipGrid.h"

#include <cstdint>

#include "engine/script/Script.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "game/tables/ItemData.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomSlots.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharMeshes.h"
#include "ui/panels/PanelFolder.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowManager.h"

CEquipGrid g_EquipGrid;

namespace {

constexpr const char* kGridTileFile = "UI/Temp/Grid.dds";

// The weapon the preview holds: the index number of the first occupied slot of the branch that
// holds a weapon ('D' code); 0 when there is none or no session.
int PreviewWeapon(int nBranch) {
    const CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr || nBranch < 0 || nBranch >= kEquipBranches) return 0;
    for (const CEquipSlot& slot : pSession->equipment[nBranch]) {
        if (slot.used != 0 && slot.item != nullptr && slot.item->Code[0] == 'D') return slot.item->Index;
    }
    return 0;
}

// The side whose character mesh the preview wears: the team of the local player's room slot while
// a level is loaded, else 0. A team other than 1 (2 is "none yet") counts as 0.
int PreviewSide() {
    const CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr || g_bLevelLoaded.load(std::memory_order_acquire) == 0) return 0;
    return OwnRoomTeam(*pSession) == 1 ? 1 : 0;
}

}  // namespace

CEquipGrid::CEquipGrid() = default;

CEquipGrid::~CEquipGrid() {
    (void)FreePreview();
}

CEquipGrid* CEquipGrid::GetInstance() {
    return &g_EquipGrid;
}

int CEquipGrid::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kWidth, kHeight);
    if (CGUIWindow::Create("", kStyle, &rc, nullptr, kId) == 0) return 0;
    (void)LoadTextures(pDevice);
    return 1;
}

int CEquipGrid::LoadTextures(CRenderer* pDevice) {
    const panels::CTextureFolderScope folder;
    m_nFrameTexture = GUI::LoadTexture(pDevice, GetScriptString("tex15").c_str());
    m_nListTexture = GUI::LoadTexture(pDevice, GetScriptString("tex14").c_str());
    m_nGridTexture = GUI::LoadTexture(pDevice, kGridTileFile);
    return m_nFrameTexture != -1 && m_nListTexture != -1 && m_nGridTexture != -1 ? 1 : 0;
}

int CEquipGrid::SetState(int nState) {
    if (nState == kStateShown) {
        (void)RebuildPreview();
    } else if (nState == kStateHidden) {
        (void)FreePreview();
    }
    return CGUIWindow::SetState(nState);
}

int CEquipGrid::FreePreview() {
    m_pPreview.reset();
    return 1;
}

int CEquipGrid::RebuildPreview() {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nBranch < 0) return 0;
    m_pPreview.reset();
    auto pPreview = std::make_unique<CChar>();
    (void)pPreview->CreateModel(GetGameRenderer(), g_pCharTextureManager, g_pThirdPersonMesh[PreviewSide()]);
    pPreview->SetBranch(static_cast<std::int16_t>(m_nBranch));
    pPreview->m_nView = CChar::kViewThirdPerson;
    m_pPreview = std::move(pPreview);

    const int nWeapon = PreviewWeapon(m_nBranch);
    if (nWeapon >= 0) HoldPreviewWeapon(nWeapon);
    return 1;
}

int CEquipGrid::GetCurrentBranch() const {
    return m_nBranch;
}

void CEquipGrid::SetCurrentBranch(int nBranch) {
    if (nBranch >= 0 && nBranch < kBranches) m_nBranch = nBranch;
}

void CEquipGrid::SetSelectedSlot(int nSlot) {
    m_nSelectedSlot = nSlot >= 0 && nSlot < kSlots ? nSlot : -1;
}
