// The round reset: control points get their loaded team back, the per-round states restart, and
// units, soldiers, explosives and the bomb countdown are reset.
#include "game/leveldata/LevelData.h"
#include "game/loading/LoadingOwners.h"
#include "game/world/MineManager.h"
#include "game/world/ResetGameRound.h"
#include "game/world/tests/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

using world_test::WorldFixture;

// Adds one entry to each of two global lists, so the default and the live point of a control point
// share the same index. Both are owned by the test until FreeControlPoints deletes them.
void AddControlPoint(int nLoadedTeam, int nTeamNow) {
    auto* pDefault = new ControlPoint;
    pDefault->team = nLoadedTeam;
    g_ControlPointDefaults.push_back(pDefault);
    auto* pPoint = new ControlPoint;
    pPoint->team = nTeamNow;
    pPoint->radius = 123.0f;  // only the team is restored
    LevelData::ControlPoints.push_back(pPoint);
}

// The lists are globals that outlive a test, so they are emptied as well as their points deleted.
// Otherwise the next test would find dangling pointers, and the one below expects ControlPoints to
// be empty.
void FreeControlPoints() {
    for (ControlPoint* p : LevelData::ControlPoints) delete p;
    for (ControlPoint* p : g_ControlPointDefaults) delete p;
    LevelData::ControlPoints.clear();
    g_ControlPointDefaults.clear();
    g_ControlPointStates.clear();
}

TEST_F(WorldFixture, ControlPointsGetTheirLoadedTeamBackAndTheStatesRestart) {
    AddControlPoint(0, 1);   // captured by team 1 in the last round
    AddControlPoint(-1, 0);  // no team when loaded
    AddControlPoint(1, 1);
    g_ControlPointStates.assign(3, ControlPointState{});
    for (std::size_t i = 0; i < 3; ++i) {
        g_ControlPointStates[i].screen[1] = 7.0f;
        g_ControlPointStates[i].fade = 0.5f;
        g_ControlPointStates[i].highlightTimer = 9.0f;
        // A wrong index on purpose: after the reset the three states must hold 0, 1 and 2, which
        // shows that the index is written again and not just left alone.
        g_ControlPointStates[i].index = 99;
    }
    g_pMineManager = new CMineManager(nullptr);
    PlacedExplosive explosive;
    explosive.owner = 3;
    // Without an explosive in the manager, the count of zero checked after the reset would prove
    // nothing.
    ASSERT_EQ(g_pMineManager->Add(explosive), 1);
    g_nBombTime = 3;
    owners_fake::Reset();

    EXPECT_EQ(ResetGameRound(), 1);

    const int expectedTeams[] = {0, -1, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(LevelData::ControlPoints[i]->team, expectedTeams[i]) << i;
        EXPECT_FLOAT_EQ(LevelData::ControlPoints[i]->radius, 123.0f);
        EXPECT_EQ(g_ControlPointStates[i].screen[1], 7.0f);  // the marker's last position stays
        EXPECT_EQ(g_ControlPointStates[i].fade, 0.0f);
        EXPECT_EQ(g_ControlPointStates[i].highlightTimer, 0.0f);
        EXPECT_EQ(g_ControlPointStates[i].index, static_cast<int>(i));
    }
    // Comparing whole vectors checks the order of the calls too, and that no further call was
    // recorded.
    EXPECT_EQ(owners_fake::Calls(),
              (std::vector<std::string>{"ResetViewForRound", "ResetAllUnits", "ResetSoldiers"}));
    EXPECT_EQ(g_pMineManager->Count(), 0);
    EXPECT_EQ(g_nBombTime, kBombTimeSeconds);

    delete g_pMineManager;
    g_pMineManager = nullptr;
    FreeControlPoints();
}

TEST_F(WorldFixture, AMapWithoutControlPointsResetsOnlyUnitsSoldiersExplosivesAndTheBomb) {
    for (int i = 0; i < 2; ++i) {  // twice in a row: the same both times
        owners_fake::Reset();
        // Set again in each pass, so the second reset has a changed countdown to restore as well.
        g_nBombTime = 1;
        EXPECT_EQ(ResetGameRound(), 1);
        EXPECT_EQ(owners_fake::Calls(),
                  (std::vector<std::string>{"ResetViewForRound", "ResetAllUnits", "ResetSoldiers"}));
        EXPECT_EQ(g_nBombTime, kBombTimeSeconds);
        EXPECT_TRUE(LevelData::ControlPoints.empty());
    }
}

}  // namespace
