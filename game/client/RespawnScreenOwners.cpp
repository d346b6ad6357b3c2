// The game keys' calls into the equipment grid and the spawn map, which are shown and hidden
// together: the grid at its place beside the map with the preview of the branch the player will
// fight with. Apart from the client's objects, with the screen set's rows, since the loop tests
// stand in for the screens.
#include "game/app/AppOwners.h"
#include "game/services/UIManager.h"
#include "net/services/EquipGrid.h"
#include "net/services/SpawnMapWnd.h"
#include "net/session/EquipGridSteps.h"

namespace {
constexpr int kGridLeft = 16;
constexpr int kGridTop = 55;
}  // namespace

bool Absent::IsEquipGridShown() {
    return g_EquipGrid.IsVisible() != 0;
}

void Absent::ToggleEquipGridAndSpawnMap() {
    if (IsEquipGridShown()) {
        HideEquipGridAndSpawnMap();
        return;
    }
    (void)g_EquipGrid.RebuildPreview();
    (void)g_EquipGrid.SetState(CGUIWindow::kStateShown);
    (void)g_SpawnMapWnd.SetState(CGUIWindow::kStateShown);
    (void)UI::MoveWindowTo(&g_EquipGrid, kGridLeft, kGridTop);
}

void Absent::HideEquipGridAndSpawnMap() {
    CloseEquipGrid();
}
