// What the in-game screens' tests answer in place of the application: the renderer the sprites go
// through and the local soldier (a soldier of the test's choosing, never dereferenced).
#include "game/services/GameRenderer.h"
#include "net/services/LobbyScreens.h"
#include "screens/ingame/tests/IngameTestSupport.h"
#include "soldier/chars/Char.h"
#include "ui/panels/tests/PanelTestSupport.h"

CRenderer*& panels_test::GameRenderer() {
    static CRenderer* s_pRenderer = nullptr;
    return s_pRenderer;
}

CRenderer* GetGameRenderer() {
    return panels_test::GameRenderer();
}

bool& ingame_test::LocalSoldierExists() {
    static bool s_bExists = false;
    return s_bExists;
}

CChar* CharData::GetLocalChar() {
    // The roster only asks whether the soldier exists; any non-null address answers that.
    static unsigned char s_soldier = 0;
    return ingame_test::LocalSoldierExists() ? reinterpret_cast<CChar*>(&s_soldier) : nullptr;
}

// The channel the server list chose; the lobby screens define it in the program.
int g_ChannelType = -1;
