// The game-wide textures load through the application object's general texture manager.
#include "game/app/GameApp.h"
#include "game/loading/LoadingOwners.h"

CTextureManager* Owners::GetGeneralTextureManager() {
    return g_pGameApp ? g_pGameApp->m_pTextureManager : nullptr;
}
