#pragma once
// The spawn map window (g_SpawnMapWnd), on which a dead player picks where to come back. It is
// always shown and hidden together with the equipment grid, through the window base's SetState.
// The in-game screens define it; until they land the client links the absent definition
// (game/absent), and the network tests link a recording stand-in. Main thread only.
#include "ui/toolkit/GUIWindow.h"

class CSpawnMapWnd : public CGUIWindow {
public:
    // The one spawn map, or null while it does not exist.
    [[nodiscard]] static CSpawnMapWnd* GetInstance();
};
