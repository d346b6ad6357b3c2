// The crosshair's lock-on as the physics glue reads it, over the values the crosshair pass keeps.
#include "physics/services/GlueSoldiers.h"
#include "soldier/services/LocalControlValues.h"

CrosshairLock GetCrosshairLock() {
    CrosshairLock lock;
    lock.bLocked = g_bLockedOn;
    lock.nTargetKind = g_nLockOnMode;
    lock.nTargetIndex = g_nLockOnTarget;
    return lock;
}
