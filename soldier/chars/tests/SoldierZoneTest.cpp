// The objective and capture zone tests on the level's bomb sites and control points, with the
// recording session seams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/BombSite.h"
#include "game/leveldata/ControlDevice.h"
#include "game/leveldata/ControlPoint.h"
#include "soldier/chars/CharZones.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/fakes/NameTagFake.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace {

// Drives UpdateObjectiveZone and UpdateCaptureZone one frame per call and checks the returned zone
// index together with the global zone values they leave behind. The fixture puts bomb sites and
// control points into the level's global lists, and the session, team, channel and game mode into
// the fakes. What the updates send is read back from the soldier fake as recorded events and
// commands. Because zone, timer and progress live in globals, the order of calls within a test
// matters, and each test or table case has to begin from StartOver.
constexpr int kZoneOwnSlot = 3;

class SoldierZones : public ::testing::Test {
protected:
    // The frame time is a quarter second because multiples of 0.25 are exact in a float, so four
    // frames add up to exactly 1.0 and the timer's limit can be tested without rounding. The
    // control device is copied before StartOver, which does not reset it.
    void SetUp() override {
        m_fSavedFrameTime = g_fFrameTime;
        g_fFrameTime = 0.25f;
        m_savedDevice = g_ControlDevice;
        StartOver();
    }
    // Puts back the globals that outlive the fixture. The level lists are emptied here too, so no
    // site or point of this test is still there for the next one.
    void TearDown() override {
        ClearLevel();
        g_ControlDevice = m_savedDevice;
        g_fFrameTime = m_fSavedFrameTime;
        nametag_fake::Reset();
        soldier_fake::Reset();
    }
    // No zones, a session with the own slot on team 0, the zone values at their start.
    static void StartOver() {
        ClearLevel();
        g_nCaptureZone = g_nObjectiveZone = -1;
        g_bInCaptureZone = 0;
        g_bInObjectiveZone = 0;
        g_fObjectiveProgress = g_fObjectiveProgressSaved = 0.0f;
        g_fCaptureTimer = g_fCaptureTime = 0.0f;
        // Both fakes are reset before the session values are written, since a later reset would
        // drop the session, the own slot and the team again.
        soldier_fake::Reset();
        nametag_fake::Reset();
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = kZoneOwnSlot;
        soldier_fake::Get().slots[kZoneOwnSlot].nOccupancy = 7;  // the own holder value
        SetTeam(0);
    }
    // The lists hold plain pointers that are owned here, so each object is deleted before its list
    // is cleared. StartOver runs this as well, so whatever is in the lists at that point must have
    // been allocated with new.
    static void ClearLevel() {
        for (BombSite* p : g_BombSites) delete p;
        g_BombSites.clear();
        for (ControlPoint* p : LevelData::ControlPoints) delete p;
        LevelData::ControlPoints.clear();
    }
    // Writes into the fake's record of the own slot, so it has to come after soldier_fake::Reset.
    // Tests call it again after StartOver to change sides.
    static void SetTeam(int nTeam) { soldier_fake::Get().slots[kZoneOwnSlot].nSide = nTeam; }
    // Sites are numbered in the order they are added, and that index is what the tests expect
    // back. The list owns the site; the returned pointer is only for reading or changing it and
    // dies with ClearLevel.
    static BombSite* AddSite(float x, std::int32_t nRadius, bool bPlanted) {
        auto* p = new BombSite();
        p->x = x;
        p->flag = bPlanted ? 1 : 0;
        p->value = nRadius;
        g_BombSites.push_back(p);
        return p;
    }
    // As with the sites, the order of adding gives the zone index and the list keeps ownership. A
    // point whose team equals the own side's, 0 after StartOver, is not there to be captured.
    static ControlPoint* AddPoint(float x, float fRadius, int nTeam, float fTime) {
        auto* p = new ControlPoint();
        p->transform.SetPosition(x, 0.0f, 0.0f);
        p->radius = fRadius;
        p->team = nTeam;
        p->time = fTime;
        LevelData::ControlPoints.push_back(p);
        return p;
    }
    // The capture events sent so far: their zone (bytes 8..11) and time (bytes 28..31).
    static std::vector<std::pair<int, float>> CaptureEvents() {
        std::vector<std::pair<int, float>> out;
        for (const SoldierSession::GameEventRecord& r : soldier_fake::Get().events) {
            const soldier_fake::EventView v = soldier_fake::ViewOfEvent(r);
            EXPECT_EQ(v.nSlot, kZoneOwnSlot);
            EXPECT_EQ(v.nCode, 800);
            for (int i = 12; i < 28; ++i) EXPECT_EQ(r.bytes[i], 0) << "byte " << i;
            float fTime = 0.0f;
            std::memcpy(&fTime, r.bytes + 28, 4);
            out.emplace_back(v.nArgument, fTime);
        }
        return out;
    }
    // Keeps only the entries that start with SendGameCommand; rfind with position 0 can match
    // nowhere but at the start. Other recorded calls therefore do not disturb the comparison.
    static std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const std::string& s : soldier_fake::Get().calls)
            if (s.rfind("SendGameCommand", 0) == 0) out.push_back(s);
        return out;
    }

    float m_fSavedFrameTime = 0.0f;
    ControlDevice m_savedDevice;
};

TEST_F(SoldierZones, ObjectiveZoneFollowsTeamAndPlantedSites) {
    struct Site {
        float x;
        std::int32_t nRadius;
        bool bPlanted;
    };
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* szWhat;
        int nTeam;
        std::vector<Site> sites;
        float x;  // the soldier's position along x
        int nExpect;
        bool bTraining = false;  // the offline training room
    };
    // Distances decide the cases. At x = 40 the soldier is 40 from the first centre and 10 from
    // the second, yet index 0 wins, so list order counts and not nearness. At 240 the first centre
    // is 240 away and only the second zone, 10 away, holds him. In the last case he stands in the
    // unplanted zone, but the planted one is 250 away, so the result is -1.
    const Case cases[] = {
        {"attacker in two overlapping unplanted zones takes the first",
         0,
         {{0, 100, false}, {50, 100, false}},
         40,
         0},
        {"attacker in the second zone only", 0, {{0, 100, false}, {250, 100, false}}, 240, 1},
        {"attackers take none once any zone is planted", 0, {{0, 100, false}, {50, 100, true}}, 40, -1},
        {"defenders take only the planted zone", 1, {{0, 100, false}, {50, 100, true}}, 40, 1},
        {"defenders take none while nothing is planted", 1, {{0, 100, false}}, 0, -1},
        {"another team takes none", 2, {{0, 100, false}}, 0, -1},
        {"the radius is exclusive", 0, {{0, 100, false}}, 100, -1},
        {"a negative radius never qualifies", 0, {{0, -100, false}}, 0, -1},
        {"a centre that is not a number never qualifies", 0, {{kNaN, 100, false}}, 0, -1},
        {"the training soldier plants whatever his team", 1, {{0, 100, false}}, 0, 0, true},
        {"the training soldier defuses the planted zone", 0, {{0, 100, false}, {50, 100, true}}, 40, 1, true},
        {"the training soldier plants nowhere once a zone is planted",
         0,
         {{0, 100, false}, {250, 100, true}},
         0,
         -1,
         true},
    };
    for (const Case& c : cases) {
        // The fixture is set up once for the whole table, so each case must clear the previous
        // sites and the current zone itself; otherwise indices and progress would carry over.
        StartOver();
        SetTeam(c.nTeam);
        nametag_fake::Get().bTrainingRoom = c.bTraining;
        for (const Site& s : c.sites) (void)AddSite(s.x, s.nRadius, s.bPlanted);
        EXPECT_EQ(UpdateObjectiveZone(CVector3(c.x, 0.0f, 0.0f)), c.nExpect) << c.szWhat;
        EXPECT_EQ(g_nObjectiveZone, c.nExpect) << c.szWhat;
        EXPECT_EQ(g_bInObjectiveZone, c.nExpect >= 0 ? 1 : 0) << c.szWhat;
    }
}

TEST_F(SoldierZones, ObjectiveProgressIsKeptOnTheZoneAndFinishesPastTen) {
    BombSite* pFirst = AddSite(0, 100, false);
    BombSite* pSecond = AddSite(300, 100, false);
    // A value left on the zone, different from the running progress of 0, shows the direction of
    // both copies: the 4 goes to the saved value and the 0 goes to the zone.
    pFirst->time = 4.0f;
    ASSERT_EQ(UpdateObjectiveZone(CVector3()), 0);
    EXPECT_FLOAT_EQ(g_fObjectiveProgressSaved, 4.0f) << "entered from none: the zone's progress is kept";
    EXPECT_FLOAT_EQ(pFirst->time, 0.0f) << "the zone takes the running progress";
    g_fObjectiveProgress = 6.0f;  // the display counts it up while the plant runs
    ASSERT_EQ(UpdateObjectiveZone(CVector3()), 0);
    EXPECT_FLOAT_EQ(pFirst->time, 6.0f);
    // Straight into the other zone: the progress starts over, the saved value stays.
    ASSERT_EQ(UpdateObjectiveZone(CVector3(300, 0, 0)), 1);
    // The saved value is taken only on entering from no zone. This change goes from zone 0 to zone
    // 1 directly, so it still holds the 4 from the first entry.
    EXPECT_FLOAT_EQ(g_fObjectiveProgress, 0.0f);
    EXPECT_FLOAT_EQ(g_fObjectiveProgressSaved, 4.0f);
    // Leaving clears the zone's progress.
    g_fObjectiveProgress = 3.0f;
    ASSERT_EQ(UpdateObjectiveZone(CVector3(300, 0, 0)), 1);
    EXPECT_EQ(UpdateObjectiveZone(CVector3(900, 0, 0)), -1);
    EXPECT_FLOAT_EQ(pSecond->time, 0.0f);
    EXPECT_EQ(g_bInObjectiveZone, 0);
    // Past 10 the zone is done: none is current any more.
    ASSERT_EQ(UpdateObjectiveZone(CVector3()), 0);
    // The limit is tested from above: 10.5 ends the zone in the same call, although the soldier
    // has not moved out of its radius.
    g_fObjectiveProgress = 10.5f;
    EXPECT_EQ(UpdateObjectiveZone(CVector3()), -1);
    EXPECT_EQ(g_nObjectiveZone, -1);
    EXPECT_FLOAT_EQ(g_fObjectiveProgress, 0.0f);
    EXPECT_EQ(g_bInObjectiveZone, 1) << "the soldier still stands in it this frame";
}

TEST_F(SoldierZones, ObjectiveZoneDoesNotRunWithoutSessionOrWhileTheGameEnds) {
    (void)AddSite(0, 100, false);
    // The flag is set although the soldier at 500 is outside the only zone. A test that ran would
    // clear it, so its staying 1 shows that the update returned early.
    g_bInObjectiveZone = 1;
    // Without a session, then in a session whose game is being ended.
    for (const bool bEnded : {false, true}) {
        // One variable drives both conditions: the first pass has no session, the second has a
        // session whose game has ended. The return value 0 then means "not run" and not zone 0,
        // which is why g_nObjectiveZone is checked to be -1.
        soldier_fake::Get().bSession = bEnded;
        soldier_fake::Get().bGameEnded = bEnded;
        EXPECT_EQ(UpdateObjectiveZone(CVector3(500, 0, 0)), 0) << bEnded;
        EXPECT_EQ(g_bInObjectiveZone, 1) << "the flag keeps its value";
        EXPECT_EQ(g_nObjectiveZone, -1);
    }
    // A zone index left over from an earlier level is not written through.
    soldier_fake::Get().bSession = true;
    soldier_fake::Get().bGameEnded = false;
    // With one site in the list, index 5 lies beyond its end, so storing progress on the previous
    // zone would reach outside the list.
    g_nObjectiveZone = 5;
    EXPECT_EQ(UpdateObjectiveZone(CVector3(500, 0, 0)), -1);
    EXPECT_EQ(g_nObjectiveZone, -1);
}

TEST_F(SoldierZones, WalkingBetweenCaptureZonesRestartsTheTimerAndKeepsTheFirstTime) {
    (void)AddPoint(0, 100, 1, 8.0f);
    (void)AddPoint(150, 100, 1, 3.0f);
    // The entering frame already counts, so the timer shows 0.25 after one call and 0.5 after the
    // second.
    EXPECT_EQ(UpdateCaptureZone(CVector3()), 0);
    EXPECT_EQ(g_bInCaptureZone, 1);
    EXPECT_FLOAT_EQ(g_fCaptureTime, 8.0f);
    EXPECT_FLOAT_EQ(g_fCaptureTimer, 0.25f);
    EXPECT_EQ(UpdateCaptureZone(CVector3()), 0);
    EXPECT_FLOAT_EQ(g_fCaptureTimer, 0.5f);
    // Past the first point's edge the second one is taken.
    EXPECT_EQ(UpdateCaptureZone(CVector3(120, 0, 0)), 1);
    EXPECT_FLOAT_EQ(g_fCaptureTimer, 0.25f) << "restarted, then counted once";
    EXPECT_FLOAT_EQ(g_fCaptureTime, 8.0f) << "the first zone's time stays";
    // Events: entering zone 0 and moving to zone 1, with the time at byte 28; none for the frame
    // in between.
    const std::vector<std::pair<int, float>> events = CaptureEvents();
    ASSERT_EQ(events.size(), 2u);
    // The second event carries 8 and not the second point's own 3, the same kept time that
    // g_fCaptureTime shows.
    EXPECT_EQ(events[0].first, 0);
    EXPECT_EQ(events[1].first, 1);
    EXPECT_FLOAT_EQ(events[1].second, 8.0f);
    // Leaving: flag off (one event), the zone stays until the movement's loop-sound step drops it.
    EXPECT_EQ(UpdateCaptureZone(CVector3(900, 0, 0)), 1);
    EXPECT_EQ(g_bInCaptureZone, 0);
    EXPECT_EQ(CaptureEvents().size(), 3u);
    EXPECT_EQ(UpdateCaptureZone(CVector3(900, 0, 0)), 1);
    EXPECT_EQ(CaptureEvents().size(), 3u) << "no change, no event";
}

TEST_F(SoldierZones, CaptureIsReportedWhenTheTimerPassesTheTime) {
    (void)AddPoint(0, 100, 1, 1.0f);
    // Four frames of 0.25 reach exactly the point's time of 1.0. The fifth would make 1.25, which
    // is past it, so that call sends the command, clears the timer and drops the zone.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(UpdateCaptureZone(CVector3()), 0);
    EXPECT_FLOAT_EQ(g_fCaptureTimer, 1.0f);
    EXPECT_TRUE(Commands().empty()) << "a timer equal to the time is not past it";
    EXPECT_EQ(UpdateCaptureZone(CVector3()), -1);
    EXPECT_EQ(Commands(), std::vector<std::string>{"SendGameCommand 156 0 0"});
    EXPECT_FLOAT_EQ(g_fCaptureTimer, 0.0f);
    const std::vector<std::pair<int, float>> events = CaptureEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back().first, -1);
}

TEST_F(SoldierZones, OwnTeamPointEndsTheCapture) {
    ControlPoint* pPoint = AddPoint(0, 100, 1, 8.0f);
    ASSERT_EQ(UpdateCaptureZone(CVector3()), 0);
    pPoint->team = 0;  // the own side took it meanwhile
    // The time is changed along with the team to show that the point is still read when it is
    // skipped: g_fCaptureTime becomes 6, while the timer goes back to 0.
    pPoint->time = 6.0f;
    EXPECT_EQ(UpdateCaptureZone(CVector3()), -1);
    EXPECT_EQ(g_bInCaptureZone, 0);
    EXPECT_FLOAT_EQ(g_fCaptureTimer, 0.0f);
    EXPECT_FLOAT_EQ(g_fCaptureTime, 6.0f);
    // Skipped, not taken, and nothing sent but the change.
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(CaptureEvents().size(), 2u);
}

TEST_F(SoldierZones, CaptureTestNeedsASessionOutsideChannelOne) {
    (void)AddPoint(0, 100, 1, 8.0f);
    // Each condition is tried alone: first a session in channel type 1, then no session in channel
    // type 0. The soldier stands on a point he could capture, and as 0 is also a valid index, the
    // untouched globals and the empty event list are what prove that nothing ran.
    nametag_fake::Get().nChannelType = 1;
    EXPECT_EQ(UpdateCaptureZone(CVector3()), 0);
    soldier_fake::Get().bSession = false;
    nametag_fake::Get().nChannelType = 0;
    EXPECT_EQ(UpdateCaptureZone(CVector3()), 0);
    EXPECT_EQ(g_bInCaptureZone, 0);
    EXPECT_EQ(g_nCaptureZone, -1);
    EXPECT_TRUE(soldier_fake::Get().events.empty());
}

// No control point is added, so the zone comes from g_ControlDevice alone. With the device at 500,
// x = 300 is 200 away and outside, while x = 320 is 180 away and inside; the result 2 is the index
// in state[0].
TEST_F(SoldierZones, SingleObjectiveOfModeFour) {
    soldier_fake::Get().nGameMode = 4;
    g_ControlDevice.position[0] = 500.0f;
    g_ControlDevice.state[0] = 2;  // its index
    g_ControlDevice.state[1] = 9;  // held by another player
    EXPECT_EQ(UpdateCaptureZone(CVector3(300, 0, 0)), -1) << "200 away is outside";
    EXPECT_EQ(UpdateCaptureZone(CVector3(320, 0, 0)), 2);
    EXPECT_FLOAT_EQ(g_fCaptureTime, 5.0f);
    // The player holds it already: no capture, and the timer does not count.
    g_ControlDevice.state[1] = 7;
    EXPECT_EQ(UpdateCaptureZone(CVector3(500, 0, 0)), -1);
    EXPECT_FLOAT_EQ(g_fCaptureTimer, 0.0f);
    EXPECT_EQ(g_bInCaptureZone, 0);
}

}  // namespace
