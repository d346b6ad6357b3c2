// What the soldiers' name tags read of the session's room, the camera and the game's textures.
// Main thread only.
#include "soldier/services/NameTagServices.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/app/GameApp.h"
#include "game/leveldata/FrameFlags.h"
#include "game/services/ClanMarkTextures.h"
#include "game/world/GameManagers.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomSlots.h"

bool SoldierSession::GetTagSlot(int nSlot, TagSlotView* pOut) {
    if (g_pClientSession == nullptr || pOut == nullptr || nSlot < 0 || nSlot >= kRoomSlots) return false;
    const CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
    if (pSlot == nullptr) return false;
    // The class is the soldier's branch; the clan mark is the picture the mark download loaded;
    // the marker is the value the player's regeneration command brings.
    pOut->nClass = pSlot->roundStats.branch;
    pOut->bClan = pSlot->profile.guildMarkId > 0;
    pOut->nMarkIndex = pSlot->profile.markTexture;
    pOut->nMarker = pSlot->roundStats.value15;
    return true;
}

int SoldierSession::GetRoomModeFlag() {
    return g_pClientSession != nullptr ? g_pClientSession->room.optionFlag : 0;
}

int SoldierSession::GetRoomSlotCount() {
    return g_pClientSession != nullptr ? g_pClientSession->room.playerLimit : 0;
}

bool SoldierApp::IsRightButtonHeld() {
    return g_pCamera != nullptr && g_pCamera->m_bRightButton;
}

CBaseTexture* SoldierApp::GetUiAtlasTexture() {
    return g_pGameApp != nullptr ? g_pGameApp->m_pUiTextures[0] : nullptr;
}

CBaseTexture* SoldierApp::GetSlotNumberTexture() {
    // Filled on the loading thread: read only once the engine data are handed over.
    if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0) return nullptr;
    return g_HudTextures.pNumberSet[0];  // "UI/Temp/char_num_sec.dds"
}

CBaseTexture* SoldierApp::GetClanMarkTexture(int nIndex) {
    CTextureManager* pMarks = GetClanMarkTextureManager();
    return pMarks != nullptr ? pMarks->GetTexture(nIndex) : nullptr;
}
