// The client's answer to the interface panels: the badge and guild-mark frame atlas is the
// application object's second default clan mark. The heads-up display answers whether its chat
// line is active.
#include "game/app/GameApp.h"
#include "ui/panels/services/PanelServices.h"

CBaseTexture* Panels::GetClanMarkAtlas() {
    return g_pGameApp != nullptr ? g_pGameApp->m_pDefaultClanMarks[1] : nullptr;
}
