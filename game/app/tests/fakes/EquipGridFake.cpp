// The equipment grid as the application's tests see it: no grid exists (the shop screens are not
// linked), and each time the device hooks ask for it "EquipGrid::GetInstance" is recorded, so the
// hooks' order shows where the grid's preview would release and rebuild its buffers. The grid's
// own answers are tested with the shop screens.
#include "game/app/tests/fakes/AppOwnersFake.h"
#include "net/services/EquipGrid.h"

CEquipGrid* CEquipGrid::GetInstance() {
    app_fake::Record("EquipGrid::GetInstance");
    return nullptr;
}
int CEquipGrid::InvalidateDeviceObjects() {
    app_fake::Record("EquipGrid::InvalidateDeviceObjects");
    return 1;
}
int CEquipGrid::RestoreDeviceObjects(CRenderer*) {
    app_fake::Record("EquipGrid::RestoreDeviceObjects");
    return 1;
}
