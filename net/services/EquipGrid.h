#pragma once
// The equipment grid (g_EquipGrid), as far as the network code and the quick select use it: the
// branch the player fights with (the current set), its selected slot, and the preview soldier that
// whoever hides the grid frees first. The shop screens
// define it; until they land the client links the absent definition (game/absent), and the network
// tests link a recording stand-in. Main thread only.
#include "ui/toolkit/GUIWindow.h"

class CEquipGrid : public CGUIWindow {
public:
    // The one grid, or null while it does not exist.
    [[nodiscard]] static CEquipGrid* GetInstance();

    // Deletes the three-dimensional preview soldier, if any; returns 1. The soldier exists only
    // while the grid is shown, so hiding the grid (CGUIWindow::SetState 0) comes after this.
    int FreePreview();
    // The branch (0 to 4) whose slots the grid shows: the branch the player fights with, which the
    // respawn request carries.
    [[nodiscard]] int GetCurrentBranch() const;
    // The quick select's choice: the branch (0 to 4) becomes the current set, and the selected
    // slot nSlot (-1 none).
    void SetCurrentBranch(int nBranch);
    void SetSelectedSlot(int nSlot);
    // Builds the preview soldier again from the equipped items of the current set.
    void RebuildPreview();
};
