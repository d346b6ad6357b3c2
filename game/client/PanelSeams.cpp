// The client's answers to the interface panels: the badge and guild-mark frame atlas is the
// application object's second default clan mark; no heads-up display exists yet, so its chat line
// is never active.
#include "game/app/GameApp.h"
#include "ui/panels/services/PanelServices.h"

CBaseTexture* Panels::GetClanMarkAtlas() {
    return g_pGameApp != nullptr ? g_pGameApp->m_pDefaultClanMarks[1] : nullptr;
}

bool Panels::IsHudChatActive() {
    return false;
}
