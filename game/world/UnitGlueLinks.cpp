/*
 * Starts a level with every unit's sync owner at 0; a negative count leaves none.
 */
#include "game/world/UnitGlueLinks.h"

#include "physics/glue/Tables.h"
#include "physics/services/GlueEffects.h"

void WorldLinks::ResetUnitGlue(int nUnitCount, bool bLevelHasWater) {
    g_UnitSyncOwner.assign(static_cast<std::size_t>(nUnitCount > 0 ? nUnitCount : 0), 0);
    g_bLevelHasWater = bLevelHasWater ? 1 : 0;
}
