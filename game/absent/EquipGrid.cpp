// The shop screens are not built yet: there is no equipment grid, so nothing holds a preview
// soldier or a chosen branch; the set stays 0 and nothing is rebuilt. Delete this file when the
// shop screens land.
#include "net/services/EquipGrid.h"

CEquipGrid* CEquipGrid::GetInstance() {
    return nullptr;
}
int CEquipGrid::FreePreview() {
    return 1;
}
int CEquipGrid::GetCurrentBranch() const {
    return 0;
}
void CEquipGrid::SetCurrentBranch(int) {}
void CEquipGrid::SetSelectedSlot(int) {}
void CEquipGrid::RebuildPreview() {}
