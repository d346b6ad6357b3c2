// The renderer the engine-data load draws with, for the loader's tests: the application's.
#include "game/app/GameApp.h"
#include "game/services/GameRenderer.h"

CRenderer* GetGameRenderer() {
    return g_pGameApp;
}
