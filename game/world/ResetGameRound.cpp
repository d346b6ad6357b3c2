/*
 * Rewinds the loaded level in place through shared globals, reloading nothing, and reports 1
 * whichever optional parts were absent.
 */
#include "game/world/ResetGameRound.h"

#include "game/leveldata/LevelData.h"
#include "game/loading/LoadingOwners.h"
#include "game/world/MineManager.h"

#include <cstddef>

std::int16_t ResetGameRound() {
    Owners::ResetViewForRound();
    // Only the team comes back; a list shorter than the live one leaves the rest as they are.
    const std::size_t nPoints = LevelData::ControlPoints.size();
    // Points and defaults pair by list position, so both must keep the same order; with 5 points
    // and 3 defaults, points 3 and 4 keep their current teams.
    for (std::size_t i = 0; i < nPoints && i < g_ControlPointDefaults.size(); ++i) {
        ControlPoint* pPoint = LevelData::ControlPoints[i];
        const ControlPoint* pDefault = g_ControlPointDefaults[i];
        if (pPoint != nullptr && pDefault != nullptr) pPoint->team = pDefault->team;
    }
    for (std::size_t i = 0; i < g_ControlPointStates.size(); ++i) {
        ControlPointState& state = g_ControlPointStates[i];
        state.fade = 0.0f;
        state.highlightTimer = 0.0f;
        state.index = static_cast<std::int32_t>(i);
    }
    Owners::ResetAllUnits();
    Owners::ResetSoldiers();
    // Without a manager there is nothing to clear, and the countdown still resets.
    if (g_pMineManager != nullptr) g_pMineManager->Clear();
    g_nBombTime = kBombTimeSeconds;
    return 1;
}
