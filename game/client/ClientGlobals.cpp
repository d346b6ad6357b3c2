// The game-wide state the engine and the option code read, defined by the client program.
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/options/GameOption.h"
#include "game/services/ClanMarkTextures.h"
#include "game/services/GameRenderer.h"

HWND g_hMainWnd = nullptr;
CCamera* g_pCamera = nullptr;
float g_fFrameTime = 0.0f;
bool g_bDebugKeys = false;
bool g_bShowSoundDebug = false;
std::atomic<int> g_nLoadingSoundHandle{-1};
bool g_bRoundIntroPending = false;
// The lobby menu's selected entry: none until a screen selects one.
int g_nLobbyMenuIndex = -1;
CGameApp* g_pGameApp = nullptr;

float GetOptionSoundVolume() {
    return g_Option.m_fSoundVolume;
}

float GetOptionMusicVolume() {
    return g_Option.m_fMusicVolume;
}

CRenderer* GetGameRenderer() {
    return g_pGameApp;
}

CTextureManager* GetClanMarkTextureManager() {
    return g_pGameApp ? g_pGameApp->m_pClanMarkManager : nullptr;
}
