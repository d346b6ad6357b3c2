// The client's answer to the interface panels: the badge and guild-mark frame atlas is the
// application object's second default clan mark. The heads-up display answers whether its chat
// line is active. The session's nickname is the own slot's, while a session exists.
#include "game/app/GameApp.h"
#include "net/session/ClientSession.h"
#include "ui/panels/services/PanelServices.h"

CBaseTexture* Panels::GetClanMarkAtlas() {
    return g_pGameApp != nullptr ? g_pGameApp->m_pDefaultClanMarks[1] : nullptr;
}

const char* Panels::GetSessionNickname() {
    return g_pClientSession != nullptr ? g_pClientSession->ownSlot.profile.nickname : nullptr;
}
