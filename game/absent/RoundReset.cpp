// What a level clear and a round reset ask of the soldiers, their view and the physics units,
// which are not built yet: no soldier, no ridden unit, no unit to put back. Delete this file when
// the soldiers and the physics glue land.
#include "game/loading/AbsentOwners.h"

void Absent::ResetSessionState() {}
void Absent::ResetRespawnValues() {}
void Absent::ResetViewForRound() {}
void Absent::ResetAllUnits() {}
void Absent::ResetSoldiers() {}
