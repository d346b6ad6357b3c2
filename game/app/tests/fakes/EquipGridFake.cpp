// The equipment grid's device hooks as the application's tests see them: the shop screens are not
// linked, and each call is recorded as "EquipGrid::InvalidateInstanceDeviceObjects" or
// "EquipGrid::RestoreInstanceDeviceObjects", so the hooks' order shows where the grid's preview
// would release and rebuild its buffers. The grid's own answers are tested with the shop screens.
#include "game/app/tests/fakes/AppOwnersFake.h"
#include "net/services/EquipGrid.h"

void CEquipGrid::InvalidateInstanceDeviceObjects() {
    app_fake::Record("EquipGrid::InvalidateInstanceDeviceObjects");
}
void CEquipGrid::RestoreInstanceDeviceObjects(CRenderer*) {
    app_fake::Record("EquipGrid::RestoreInstanceDeviceObjects");
}
