/*
 * Reads the current branch from the equipment grid and hides the grid with its spawn map, looking
 * both windows up on each call because either may be absent.
 */
#include "net/session/EquipGridSteps.h"

#include "net/services/EquipGrid.h"
#include "net/services/SpawnMapWnd.h"

int CurrentEquipBranch() {
    const CEquipGrid* pGrid = CEquipGrid::GetInstance();
    return pGrid != nullptr ? pGrid->GetCurrentBranch() : 0;
}

void CloseEquipGrid() {
    if (CEquipGrid* pGrid = CEquipGrid::GetInstance()) {
        (void)pGrid->FreePreview();
        (void)pGrid->SetState(CGUIWindow::kStateHidden);
    }
    if (CSpawnMapWnd* pMap = CSpawnMapWnd::GetInstance()) (void)pMap->SetState(CGUIWindow::kStateHidden);
}
