// The heads-up display's answers to the calls that the network, the chat input, the info panels
// and the soldiers declared below it.
#include "net/services/CommandServices.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "render/services/OverlayServices.h"
#include "screens/ingame/HudChatText.h"
#include "screens/ingame/HudWarning.h"
#include "screens/ingame/HudWnd.h"
#include "soldier/services/SoldierSession.h"
#include "ui/panels/services/ChatScreens.h"
#include "ui/panels/services/PanelServices.h"

void CommandScreens::AddHudMessage(const char* szText, int r, int g, int b) {
    (void)g_HudWnd.AddMessageLine(szText, r, g, b);
}

void CommandScreens::AddGameEvent(int nKind, const CVector3& vPosition) {
    const float pos[3] = {vPosition.x, vPosition.y, vPosition.z};
    g_HudWnd.AddGameEvent(static_cast<short>(nKind), pos);
}

void CommandScreens::SetPickupText(const char* szText) {
    HudText::CopyCut(g_szHudWarningName, sizeof g_szHudWarningName, szText);
}

void CommandScreens::AddKill(const char* szAttacker, int nWeaponIndex, const char* szVictim, bool bHead,
                             bool bExplosive, bool bFriendly) {
    (void)g_HudWnd.AddKill(szAttacker, nWeaponIndex, szVictim, bHead ? 1 : 0, bExplosive ? 1 : 0,
                           bFriendly ? 1 : 0);
}

void Hud::AddMessageLine(const char* szText, int r, int g, int b) {
    (void)g_HudWnd.AddMessageLine(szText, r, g, b);
}

// The first round start after a level clear opens the equipment choice instead of entering at
// once; the display keeps that flag for the level.
bool CommandGame::IsEquipAtStart() {
    return g_HudWnd.m_bFirstStart;
}

void CommandGame::ClearEquipAtStart() {
    g_HudWnd.m_bFirstStart = false;
}

// The room kind the callers pass is the one SetState reads from the session itself.
void LobbyScreens::ShowHud(bool) {
    (void)g_HudWnd.SetState(CGUIWindow::kStateShown);
}

void ChatScreens::AddHudChat(const char* szText, int nRed, int nGreen, int nBlue, int nFlag) {
    (void)g_HudWnd.AddChatText(szText, nRed, nGreen, nBlue, nFlag);
}

bool Panels::IsHudChatActive() {
    return g_HudWnd.m_bChatActive;
}

void SoldierHud::ShowWeaponBar(int nSlot) {
    g_HudWnd.ShowWeaponBar(nSlot);
}

CBaseTexture* OverlayServices::GetAircraftSightAtlas() {
    return g_HudWnd.m_pAnnounceAtlas;  // the "tex8" atlas holds the aircraft sight too
}
