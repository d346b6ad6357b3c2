#pragma once
// What the room flows do with the equipment grid and the spawn map that goes with it. Main thread
// only.

// The grid's current branch; 0, the branch the grid starts with, while the grid does not exist.
[[nodiscard]] int CurrentEquipBranch();

// Closes the grid: CEquipGrid::FreePreview, then the grid and the spawn map hidden
// (CGUIWindow::SetState 0), in that order. A window that does not exist is skipped.
void CloseEquipGrid();
