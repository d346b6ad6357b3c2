// The battle display's frame: which elements a frame draws in which order, the room line, the
// caret, the ageing lists, and the radar's and map's geometry, visibility and drawing on the
// recording renderer.
#include <kv/testing/FakeClock.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/services/GameGlobals.h"
#include "screens/ingame/HudFrame.h"
#include "screens/ingame/HudRadar.h"
#include "screens/ingame/HudWnd.h"
#include "ui/panels/tests/PanelTestSupport.h"

namespace {

using ingame::CHudFrameFacts;
using ingame::HudStep;
using S = HudStep;

constexpr float kPi = 3.14159265f;

// Copies just the first nCount entries of the plan's array, so that comparing vectors checks the
// number of elements and their order together, and stale entries behind the count play no part.
std::vector<HudStep> Steps(const CHudFrameFacts& facts) {
    const ingame::CHudPlan plan = ingame::PlanHudFrame(facts);
    return std::vector<HudStep>(plan.steps, plan.steps + plan.nCount);
}

// The starting point of the plan's cases: a running game with a session and a living soldier on
// foot in view, channel type 0, room kind 2. Facts not set here keep their defaults, so a changed
// default in CHudFrameFacts shows up in the table below.
CHudFrameFacts Player() {
    CHudFrameFacts f;
    f.bGameRuns = true;
    f.bSession = true;
    f.bSoldierViewed = true;
    f.nChannelType = 0;
    f.nRoomKind = 2;
    return f;
}

TEST(HudFramePlan, ElementsAndOrderByLifeChannelRoomAndObserver) {
    struct Row {
        const char* szCase;
        CHudFrameFacts facts;
        std::vector<HudStep> steps;
    };
    // Each case changes its own copy of the player, so no row can influence another and a row
    // names just the facts in which it differs.
    auto with = [](auto change) {
        CHudFrameFacts f = Player();
        change(f);
        return f;
    };
    // The end of a living soldier's frame while the radar is up. Cases that show another map, or
    // none, write their ending out in full, because the last step or the lock-on warning differs.
    const std::vector<HudStep> aliveTail = {S::Announcement, S::LagWarning, S::LockOnWarning, S::NameTags,
                                            S::Radar};
    auto alive = [&](std::vector<HudStep> head) {
        head.insert(head.end(), aliveTail.begin(), aliveTail.end());
        return head;
    };
    // Rules to read from the rows: on the mission channel (type 1), room kind 1 puts the score
    // panel in place of the round info, and kind 0 adds the mission panel before the timer. A dead
    // soldier loses the weapon panel, the indicators and the whole tail from the announcement on.
    // An open chat line makes the held T key count for nothing, so the radar stays. A plan is
    // empty when the display is off or no game runs.
    const Row rows[] = {
        {"alive player", Player(),
         alive({S::RoomLine, S::TimerPanel, S::WeaponPanel, S::RoundInfo, S::Indicators, S::Lists,
                S::ChatInput, S::WeaponBar})},
        {"riding player", with([](CHudFrameFacts& f) { f.bRiding = true; }),
         alive({S::RoomLine, S::TimerPanel, S::VehiclePanel, S::SeatWeapons, S::WeaponPanel, S::RoundInfo,
                S::Indicators, S::Lists, S::ChatInput, S::WeaponBar})},
        {"alive, mission channel, room kind 1",
         with([](CHudFrameFacts& f) { f.nChannelType = 1, f.nRoomKind = 1; }),
         alive({S::RoomLine, S::TimerPanel, S::WeaponPanel, S::ScorePanel, S::Indicators, S::Lists,
                S::ChatInput, S::WeaponBar})},
        {"alive, mission channel, room kind 0",
         with([](CHudFrameFacts& f) { f.nChannelType = 1, f.nRoomKind = 0; }),
         alive({S::RoomLine, S::MissionPanel, S::TimerPanel, S::WeaponPanel, S::RoundInfo, S::Indicators,
                S::Lists, S::ChatInput, S::WeaponBar})},
        {"dead, other channel",
         with([](CHudFrameFacts& f) { f.bSoldierDead = true; }),
         {S::RoomLine, S::TimerPanel, S::RoundInfo, S::Lists, S::ChatInput}},
        {"dead, mission channel, room kind 1",
         with([](CHudFrameFacts& f) { f.bSoldierDead = true, f.nChannelType = 1, f.nRoomKind = 1; }),
         {S::RoomLine, S::TimerPanel, S::RespawnCountdown, S::ScorePanel, S::Lists, S::ChatInput}},
        {"dead, mission channel, room kind 0",
         with([](CHudFrameFacts& f) { f.bSoldierDead = true, f.nChannelType = 1, f.nRoomKind = 0; }),
         {S::RoomLine, S::MissionPanel, S::TimerPanel, S::RoundInfo, S::Lists, S::ChatInput}},
        {"dead, mission channel, room kind 4",
         with([](CHudFrameFacts& f) { f.bSoldierDead = true, f.nChannelType = 1, f.nRoomKind = 4; }),
         {S::RoomLine, S::TimerPanel, S::Lists, S::ChatInput}},
        {"dead, mission channel, no session",
         with([](CHudFrameFacts& f) { f.bSoldierDead = true, f.nChannelType = 1, f.bSession = false; }),
         {S::TimerPanel}},
        {"observer watching a dead soldier",
         with([](CHudFrameFacts& f) { f.bSoldierDead = true, f.bObserving = true; }),
         {S::ObserverBox, S::TimerPanel, S::RoundInfo}},
        {"observer, no soldier, full map",
         with([](CHudFrameFacts& f) { f.bObserving = true, f.bSoldierViewed = false, f.nViewMode = 3; }),
         {S::ObserverBox, S::TimerPanel, S::WeaponPanel, S::RoundInfo, S::Lists, S::ChatInput,
          S::Announcement, S::LagWarning, S::NameTags, S::FullMap}},
        {"observer, no soldier, small map",
         with([](CHudFrameFacts& f) { f.bObserving = true, f.bSoldierViewed = false, f.nViewMode = 2; }),
         {S::ObserverBox, S::TimerPanel, S::WeaponPanel, S::RoundInfo, S::Lists, S::ChatInput,
          S::Announcement, S::LagWarning, S::NameTags, S::SmallMap}},
        {"observer, no soldier, following a half",
         with([](CHudFrameFacts& f) { f.bObserving = true, f.bSoldierViewed = false, f.nViewMode = 1; }),
         {S::ObserverBox, S::TimerPanel, S::WeaponPanel, S::RoundInfo, S::Lists, S::ChatInput,
          S::Announcement, S::LagWarning, S::NameTags}},
        {"observer camera",
         with([](CHudFrameFacts& f) { f.bObserverCamera = true; }),
         {S::RoomLine, S::TimerPanel, S::RoundInfo, S::Lists, S::ChatInput, S::Announcement, S::LagWarning,
          S::NameTags, S::CameraMap}},
        {"T key held",
         with([](CHudFrameFacts& f) { f.bMapKeyHeld = true; }),
         {S::RoomLine, S::TimerPanel, S::WeaponPanel, S::RoundInfo, S::Indicators, S::Lists, S::ChatInput,
          S::WeaponBar, S::Announcement, S::LagWarning, S::LockOnWarning, S::NameTags, S::KeyMap}},
        {"T key held while chatting",
         with([](CHudFrameFacts& f) { f.bMapKeyHeld = true, f.bChatOpen = true; }),
         alive({S::RoomLine, S::TimerPanel, S::WeaponPanel, S::RoundInfo, S::Indicators, S::Lists,
                S::ChatInput, S::WeaponBar})},
        {"no session, no soldier",
         with([](CHudFrameFacts& f) { f.bSession = false, f.bSoldierViewed = false; }),
         {S::TimerPanel, S::WeaponPanel, S::RoundInfo, S::Announcement, S::LagWarning, S::NameTags,
          S::Radar}},
        {"display switched off", with([](CHudFrameFacts& f) { f.bDisplayOn = false; }), {}},
        {"no game", with([](CHudFrameFacts& f) { f.bGameRuns = false; }), {}},
    };
    // A mismatch does not stop the loop, so one run reports all the differing cases by name.
    for (const Row& row : rows) EXPECT_EQ(Steps(row.facts), row.steps) << row.szCase;
}

TEST(HudFrameRules, RoomLineHidesThePasswordFromMembers) {
    ingame::CRoomLineTexts texts;
    texts.szName = "Name";
    texts.szRoom = "Room";
    texts.szNumber = "No.";
    texts.szPassword = "Password:";
    texts.szOpen = "Open";
    struct Row {
        bool bLocked, bMaster;
        const char* szExpected;
    };
    // The password appears in clear for one combination, locked and master. An open room prints
    // the word for open whoever looks, even though a password is passed in.
    const Row rows[] = {
        {true, true, "Name Room : [12 No. / Title / Password: secret7]"},
        {true, false, "Name Room : [12 No. / Title / Password: ****]"},
        {false, false, "Name Room : [12 No. / Title / Open]"},
        {false, true, "Name Room : [12 No. / Title / Open]"},
    };
    for (const Row& row : rows) {
        char szLine[256] = {};
        ingame::FormatRoomLine(szLine, sizeof szLine, texts, 12, "Title", row.bLocked, "secret7",
                               row.bMaster);
        EXPECT_STREQ(szLine, row.szExpected) << row.bLocked << row.bMaster;
    }
    // A title at its limit is cut to the buffer, never written past it.
    const std::string longTitle(255, 'T');
    // The buffer is larger than the limit of 32 handed to the formatter, and the bytes behind the
    // limit are filled with 'x' to reveal an overrun.
    char szSmall[40];
    std::memset(szSmall, 'x', sizeof szSmall);
    ingame::FormatRoomLine(szSmall, 32, texts, 12, longTitle.c_str(), true, "secret7", false);
    // The text before the title takes 22 characters, so 9 of the title's 255 fit; with the
    // terminator at index 31 the limit of 32 is used up exactly.
    EXPECT_EQ(std::strlen(szSmall), 31u);
    EXPECT_EQ(szSmall[32], 'x');
    EXPECT_EQ(std::string(szSmall).find("secret7"), std::string::npos);
}

// A training game has no room on a server: its line names the training and the map, with the
// player's name when he has one (the training map setting starts without a login).
TEST(HudFrameRules, TheTrainingLineNamesTheTrainingAndTheMap) {
    struct Row {
        const char* szName;
        const char* szMap;
        const char* szExpected;
    };
    // A null name and an empty one give the same line, without a leading blank. A null map leaves
    // the brackets empty instead of being read as a string.
    const Row rows[] = {
        {"Demo1", "Montana", "Demo1 Training : [Montana]"},
        {"", "Montana", "Training : [Montana]"},
        {nullptr, "Montana", "Training : [Montana]"},
        {"Demo1", nullptr, "Demo1 Training : []"},
    };
    for (const Row& row : rows) {
        char szLine[64] = {};
        ingame::FormatTrainingLine(szLine, sizeof szLine, row.szName, "Training", row.szMap);
        EXPECT_STREQ(szLine, row.szExpected);
    }
    char szSmall[12];
    std::memset(szSmall, 'x', sizeof szSmall);
    // With a limit of 8 the line is cut to "Demo1 T" and its terminator sits at index 7; index 8
    // must still hold the filler.
    ingame::FormatTrainingLine(szSmall, 8, "Demo1", "Training", "Montana");
    EXPECT_EQ(std::strlen(szSmall), 7u);
    EXPECT_EQ(szSmall[8], 'x');
}

TEST(HudFrameRules, CaretIdleRuleAndPulse) {
    // The caret repeats every 600 ms: off for the first 150, on for the other 450. So 750 is 150
    // into the second round and on. The largest DWORD leaves 495 when divided by 600, which is on
    // as well, so the rule holds up to the end of the tick range.
    const std::pair<DWORD, bool> caret[] = {{0, false},   {149, false}, {150, true}, {599, true},
                                            {600, false}, {749, false}, {750, true}, {0xFFFFFFFFu, true}};
    for (const auto& [dwMs, bOn] : caret) EXPECT_EQ(ingame::IsCaretOn(dwMs), bOn) << dwMs;
    // The one true case meets all three conditions, and each false case breaks a single one, so
    // none of them can be dropped unnoticed.
    EXPECT_TRUE(ingame::ShouldLeaveIdleRoom(true, 2, true));
    EXPECT_FALSE(ingame::ShouldLeaveIdleRoom(true, 1, true)) << "the room's game does not run";
    EXPECT_FALSE(ingame::ShouldLeaveIdleRoom(false, 2, true));
    EXPECT_FALSE(ingame::ShouldLeaveIdleRoom(true, 2, false));
    // The pulse starts at full strength, is half gone at 0.125 and reaches nothing at 0.25. The
    // tolerance covers float rounding.
    EXPECT_NEAR(ingame::PulseAlpha(0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(ingame::PulseAlpha(0.25f), 0.0f, 1e-5f);
    EXPECT_NEAR(ingame::PulseAlpha(0.125f), 0.5f, 1e-5f);
}

// The plant's seconds count up frame by frame only while the own living soldier works a charge
// (P) or a defuse kit (W) in an objective zone; a gun fired there, a soldier outside the zone or
// dead, or a frame time that is no time, leave them as they are. A second and a half of frames
// planting reads as 15 per cent on the site's gauge.
TEST(HudFrameRules, ObjectiveProgressCountsOnlyWhileTheChargeIsWorkedInTheZone) {
    // The first two rows differ in the weapon type alone; each row after them takes away exactly
    // one condition from a running action, which shows that all four are needed.
    const struct {
        const char* szWhy;
        bool bAlive, bInZone, bUsing;
        char cType;
        bool bRuns;
    } cases[] = {
        {"planting", true, true, true, 'P', true},
        {"defusing", true, true, true, 'W', true},
        {"a gun fired in the zone", true, true, true, 'D', false},
        {"the charge held, F not pressed", true, true, false, 'P', false},
        {"outside the zone", true, false, true, 'P', false},
        {"dead", false, true, true, 'P', false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ingame::ObjectiveActionRuns(c.bAlive, c.bInZone, c.bUsing, c.cType), c.bRuns) << c.szWhy;
        float fProgress = 0.0f;
        // Thirty frames of 0.05 add up to 1.5. The sum collects rounding errors frame by frame,
        // hence the tolerance in the comparison below. When the action does not run, the value has
        // to stay at its starting 0.
        for (int i = 0; i < 30; ++i)
            fProgress = ingame::AdvanceObjectiveProgress(
                fProgress, 0.05f, ingame::ObjectiveActionRuns(c.bAlive, c.bInZone, c.bUsing, c.cType));
        EXPECT_NEAR(fProgress, c.bRuns ? 1.5f : 0.0f, 1e-4f) << c.szWhy;
    }
    // A negative step must not turn the progress back. NaN compares false with everything, so a
    // guard that merely rejects times below zero would let it through and spoil the sum for good;
    // the time has to be accepted only when it is positive.
    EXPECT_FLOAT_EQ(ingame::AdvanceObjectiveProgress(2.0f, -0.5f, true), 2.0f);
    EXPECT_FLOAT_EQ(ingame::AdvanceObjectiveProgress(2.0f, std::nanf(""), true), 2.0f);
    EXPECT_FLOAT_EQ(ingame::AdvanceObjectiveProgress(2.0f, 0.25f, true), 2.25f);
}

TEST(HudRadarGeometry, HeadingFromViewDirection) {
    struct Row {
        float dx, dz, a;
    };
    // The angle is 0 looking along +z and grows towards +x, as atan2(dx, dz) gives it, with
    // straight back as +pi. The last row would be pi / 2 by atan2 alone; a direction that short
    // counts as none and gives 0, which covers looking straight up or down.
    const Row rows[] = {{0, 1, 0},       {1, 0, kPi / 2}, {-1, 0, -kPi / 2}, {0, -1, kPi},
                        {3, 3, kPi / 4}, {0, 0, 0},       {1e-8f, 0, 0}};
    for (const Row& r : rows)
        EXPECT_NEAR(ingame::CameraHeading(r.dx, r.dz), r.a, 1e-5f) << r.dx << "," << r.dz;
}

TEST(HudRadarGeometry, MapCornersAndRadarOffsetSign) {
    // The box is given as minimum x, minimum z, maximum x, maximum z: 400 units wide and 800 deep.
    // The unequal sides catch a mix-up of the two axes.
    const ingame::CLevelBox box{-100.0f, 200.0f, 300.0f, 1000.0f};
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(ingame::MapPoint(box, -100.0f, 200.0f, 256.0f, 128.0f, 512.0f, 512.0f, &x, &y));
    EXPECT_FLOAT_EQ(x, 256.0f);
    EXPECT_FLOAT_EQ(y, 640.0f) << "the box's minimum at the bottom left";
    // The maximum lands at the right edge, 256 + 512 = 768, and at the top, 128. World z grows
    // northwards while screen y grows downwards, so the vertical axis is flipped.
    ASSERT_TRUE(ingame::MapPoint(box, 300.0f, 1000.0f, 256.0f, 128.0f, 512.0f, 512.0f, &x, &y));
    EXPECT_FLOAT_EQ(x, 768.0f);
    EXPECT_FLOAT_EQ(y, 128.0f);
    // The offset is measured on a picture 256 wide and high: 40 / 400 x 256 = 25.6 across and 80 /
    // 800 x 256 = 25.6 up, which is negative on the screen.
    ASSERT_TRUE(ingame::RadarOffset(box, 40.0f, 80.0f, &x, &y));
    EXPECT_FLOAT_EQ(x, 25.6f) << "east to the right";
    EXPECT_FLOAT_EQ(y, -25.6f) << "north up";
    // Three boxes that cannot be divided by: no size at all, no depth, and a minimum x above the
    // maximum. The call must report false and leave the outputs alone, which the 7 set before each
    // pair of calls shows.
    for (const ingame::CLevelBox& bad :
         {ingame::CLevelBox{}, ingame::CLevelBox{0, 0, 100, 0}, ingame::CLevelBox{100, 0, 0, 100}}) {
        x = y = 7.0f;
        EXPECT_FALSE(ingame::MapPoint(bad, 1.0f, 1.0f, 0, 0, 10, 10, &x, &y));
        EXPECT_FALSE(ingame::RadarOffset(bad, 1.0f, 1.0f, &x, &y));
        EXPECT_EQ(x, 7.0f);
    }
}

TEST(HudRadarGeometry, TurnedQuadAndMaskCoordinates) {
    // A point ahead of the viewer (up on the radar) turned by a quarter lands to the right.
    ingame::CRadarVertex quad[4];
    // The offset (0, -50) turns into (50, 0), so the quad's middle is x 150, y 100. The scale of 2
    // applies to the finished position, middle and size alike: the left edge is (150 - 5) x 2 =
    // 290 and the right one 310.
    ingame::BuildRotatedQuad(quad, 100.0f, 100.0f, 0.0f, -50.0f, kPi / 2, 10.0f, 20.0f, 0.0f, 0.25f, 0.5f,
                             0.5f, 0.25f, 0xFF123456, 2.0f, 1.0f);
    EXPECT_NEAR(quad[0].x, (150.0f - 5.0f) * 2.0f, 1e-3f);
    EXPECT_NEAR(quad[0].y, 100.0f - 10.0f, 1e-3f);
    EXPECT_NEAR(quad[3].x, (150.0f + 5.0f) * 2.0f, 1e-3f);
    EXPECT_NEAR(quad[3].y, 100.0f + 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(quad[0].u0, 0.25f);
    EXPECT_FLOAT_EQ(quad[0].v0, 0.5f);
    // The texture arguments are a start and a size, not two corners: 0.25 + 0.5 and 0.5 + 0.25
    // both give 0.75.
    EXPECT_FLOAT_EQ(quad[3].u0, 0.75f);
    EXPECT_FLOAT_EQ(quad[3].v0, 0.75f);
    EXPECT_EQ(quad[2].colour, 0xFF123456u);
    // The size turned by a quarter: the top-left corner goes to the top right.
    ingame::BuildRotatedQuad(quad, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 10.0f, kPi / 2, 0, 0, 1, 1, 0, 1.0f,
                             1.0f);
    // A turn by a maps (x, y) to (x cos a - y sin a, x sin a + y cos a), clockwise on the screen,
    // so the corner (-5, -5) becomes (5, -5).
    EXPECT_NEAR(quad[0].x, 5.0f, 1e-4f);
    EXPECT_NEAR(quad[0].y, -5.0f, 1e-4f);
    // The radar square itself: its corners take the mask's corners.
    ingame::BuildRotatedQuad(quad, 896.0f, 128.0f, 0, 0, 0, 256.0f, 256.0f, 0, 0, 0, 1, 1, 0, 1.25f, 0.75f);
    // The centre, size and scales must be those the quad was built with. Its left edge lies at
    // (896 - 128) x 1.25 = 960 on the screen, and that has to come back as 0 in the mask.
    ingame::SetMaskTexCoords(quad, 896.0f, 128.0f, 256.0f, 256.0f, 1.25f, 0.75f);
    // Corner order of a triangle strip: top left, top right, bottom left, bottom right. It makes
    // vertices 0 and 3 a diagonal, which the drawing tests use to find a quad's middle.
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quad[i].u1, corners[i][0], 1e-5f) << i;
        EXPECT_NEAR(quad[i].v1, corners[i][1], 1e-5f) << i;
    }
}

// A view with easy numbers: the box is 1024 units square and the viewed soldier stands in its
// middle. One pixel is 4 units on a 256 pixel radar and 2 units on a 512 pixel map. The reveal
// flag and the heading stay at their defaults, off and north.
ingame::CHudRadarView Battlefield() {
    ingame::CHudRadarView v;
    v.bViewed = true;
    v.box = {0.0f, 0.0f, 1024.0f, 1024.0f};
    v.fViewedX = v.fViewedZ = 512.0f;
    v.nViewedSlot = 3;
    v.nViewedTeam = 0;
    v.nViewedHalf = 0;
    return v;
}

TEST(HudRadarVisibility, SoldiersUnitsAndLayers) {
    ingame::CHudRadarView v = Battlefield();
    ingame::CRadarSoldier friendOnFoot{5, 500, 500, 0, 0, 0};
    ingame::CRadarSoldier enemy{20, 500, 500, 0, 1, 1};
    ingame::CRadarSoldier self{3, 512, 512, 0, 0, 0};
    ingame::CRadarSoldier riding = friendOnFoot;
    riding.bRiding = true;
    ingame::CRadarSoldier dead = friendOnFoot;
    dead.bDead = true;
    // Same team as the viewer but the other half; the red expected for him below shows that the
    // colour follows the half and not the team.
    ingame::CRadarSoldier otherHalfSameTeam{6, 0, 0, 0, 0, 1};
    EXPECT_TRUE(ingame::ShowsSoldier(v, friendOnFoot));
    EXPECT_FALSE(ingame::ShowsSoldier(v, enemy)) << "the reveal flag is off";
    EXPECT_FALSE(ingame::ShowsSoldier(v, self));
    EXPECT_FALSE(ingame::ShowsSoldier(v, riding));
    EXPECT_FALSE(ingame::ShowsSoldier(v, dead));
    EXPECT_EQ(ingame::SoldierColour(v, friendOnFoot), 0xFFFFFFFFu);
    EXPECT_EQ(ingame::SoldierColour(v, otherHalfSameTeam), 0xFFFF0000u);

    struct UnitRow {
        ingame::CRadarUnit unit;
        bool bReveal, bMap, bShown;
        DWORD colour;
    };
    ingame::CRadarUnit empty{1, false, 0, 0, 0, -1, false};
    ingame::CRadarUnit friendly{2, false, 0, 0, 0, 0, false};
    ingame::CRadarUnit hostile{4, false, 0, 0, 0, 1, false};
    ingame::CRadarUnit own{5, false, 0, 0, 0, 0, true};
    ingame::CRadarUnit wreck{2, true, 0, 0, 0, -1, false};
    ingame::CRadarUnit fixed{8, false, 0, 0, 0, -1, false};
    ingame::CRadarUnit noKind{0, false, 0, 0, 0, -1, false};
    // Each row holds the unit, the reveal flag, whether the map rather than the radar asks, and
    // the expected answer. An empty unit is orange, and a hostile one needs the reveal flag. The
    // viewer's own unit is white on the radar and green on the map. A wreck and the kinds 8 and 0
    // stay hidden even with the reveal flag set.
    const UnitRow units[] = {
        {empty, false, false, true, 0xFFFF8800u}, {friendly, false, false, true, 0xFFFFFFFFu},
        {hostile, false, false, false, 0},        {hostile, true, false, true, 0xFFFF0000u},
        {own, false, false, true, 0xFFFFFFFFu},   {own, false, true, true, 0xFF00FF00u},
        {wreck, true, false, false, 0},           {fixed, true, false, false, 0},
        {noKind, true, false, false, 0},
    };
    for (const UnitRow& row : units) {
        v.bReveal = row.bReveal;
        DWORD colour = 0;
        EXPECT_EQ(ingame::ShowsUnit(v, row.unit, row.bMap, &colour), row.bShown) << row.unit.nKind;
        // The colour means something only for a unit that is shown, so a hidden one is not
        // compared.
        if (row.bShown) {
            EXPECT_EQ(colour, row.colour) << row.unit.nKind;
        }
    }
    // The same enemy that was hidden above, with nothing but the flag changed.
    v.bReveal = true;
    EXPECT_TRUE(ingame::ShowsSoldier(v, enemy));

    EXPECT_TRUE(ingame::ShowsIconLayers(v));
    // These steps build on one view. When the box is emptied at the end, channel 1 with room kind
    // 0 has just passed, so the missing size alone is what turns the layers off.
    v.nChannelType = 1;
    v.nRoomKind = 1;
    EXPECT_FALSE(ingame::ShowsIconLayers(v)) << "the mission channel's room kind 1";
    v.nRoomKind = 0;
    EXPECT_TRUE(ingame::ShowsIconLayers(v));
    v.box = {};
    EXPECT_FALSE(ingame::ShowsIconLayers(v)) << "a box without size";

    EXPECT_EQ(ingame::UnitIconSize(1), 16);
    EXPECT_EQ(ingame::UnitIconSize(6), 16);
    EXPECT_EQ(ingame::UnitIconSize(3), 32);
    // The icon index is not the kind less one throughout: kinds 3 and 4 take indices 3 and 2. A
    // kind without an icon gives -1, which must not be used to index pVehicles.
    EXPECT_EQ(ingame::UnitIconIndex(3), 3) << "aeroplane";
    EXPECT_EQ(ingame::UnitIconIndex(4), 2) << "helicopter";
    EXPECT_EQ(ingame::UnitIconIndex(7), -1);
    // The second argument becomes the alpha byte: 1 gives 0xFF and 0 gives 0x00, with the colour
    // bits kept. A type outside the known ones, such as 9, falls back to the red of type 0.
    EXPECT_EQ(ingame::EventColour(0, 1.0f), 0xFFFF0000u);
    EXPECT_EQ(ingame::EventColour(1, 0.0f), 0x00FFFFFFu);
    EXPECT_EQ(ingame::EventColour(2, 1.0f), 0xFF00FF00u);
    EXPECT_EQ(ingame::EventColour(9, 1.0f), 0xFFFF0000u);
}

// Gives each radar picture a texture of its own, so a draw in the recorded log can be recognised
// by the texture bound to it. The helpers work on draw numbers: a test notes the count before
// drawing and reads from there.
class HudRadarDrawTest : public panels_test::PanelRendererFixture<::testing::Test> {
protected:
    void SetUp() override {
        PanelRendererFixture::SetUp();
        m_renderer.m_d3dsdBackBuffer.Width = 1024;
        m_renderer.m_d3dsdBackBuffer.Height = 768;
        m_textures.pMap = MakeTexture();
        m_textures.pMask = MakeTexture();
        m_textures.pPlayer = MakeTexture();
        for (CBaseTexture*& p : m_textures.pVehicles) p = MakeTexture();
        for (CBaseTexture*& p : m_textures.pFlags) p = MakeTexture();
        m_textures.pPoint = MakeTexture();
        m_textures.pCircle = MakeTexture();
        m_textures.pSecond = MakeTexture();
        m_textures.pNumbers = MakeTexture();
    }
    static const IDirect3DBaseTexture8* Device(CBaseTexture* pTexture) {
        // The log records device textures, so the wrapper has to be opened before comparing. The
        // cast relies on MakeTexture handing out CTexture objects.
        return static_cast<CTexture*>(pTexture)->m_pTexture;
    }
    // The stage-0 textures of the draws since k.
    std::vector<const IDirect3DBaseTexture8*> DrawnSince(std::size_t k) const {
        std::vector<const IDirect3DBaseTexture8*> out;
        for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) out.push_back(BoundAt(i));
        return out;
    }
    std::size_t CountOf(const std::vector<const IDirect3DBaseTexture8*>& drawn,
                        CBaseTexture* pTexture) const {
        std::size_t n = 0;
        for (const IDirect3DBaseTexture8* p : drawn) n += p == Device(pTexture) ? 1 : 0;
        return n;
    }
    ingame::CRadarVertex VertexOf(std::size_t k, std::size_t i) const {
        ingame::CRadarVertex v;
        // Vertices are copied out of the raw bytes of the draw, which need not be aligned for the
        // struct. The index i must lie within the draw's vertices, 0 to 3 for a quad.
        std::memcpy(&v, m_pLog->Draw(k).upVertices.data() + i * sizeof v, sizeof v);
        return v;
    }
    ingame::CHudRadarTextures m_textures;
};

TEST_F(HudRadarDrawTest, RadarLayersMaskedAndStageOneCleared) {
    ingame::CHudRadarView v = Battlefield();
    // A friend to the east, an enemy to the west and the viewer himself in slot 3. The viewer's
    // entry must not produce a second arrow, since his own is drawn separately.
    v.soldiers = {{5, 600, 512, 0, 0, 0}, {20, 400, 512, 0, 1, 1}, {3, 512, 512, 0, 0, 0}};
    v.units = {{1, false, 512, 700, 0, -1, false},
               {4, false, 300, 300, 0, 1, false},
               {9, false, 1, 1, 0, -1, false}};
    v.points = {{0, 100, 100, 0}, {1, 900, 900, 1}};
    v.events = {{2, 512, 600, 1.25f}};
    // Point 1 is of half 1 while the viewer is of half 0, so drawing has to write -1 back through
    // the pointer.
    short nSelected = 1;
    const std::size_t k = m_pLog->DrawCount();
    CHudWnd::DrawRadar(&m_renderer, 896.0f, 128.0f, 1.0f, 1.0f, 256.0f, 256.0f, v, m_textures, &nSelected);
    const auto drawn = DrawnSince(k);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), Device(m_textures.pMap)) << "the picture first";
    EXPECT_EQ(drawn.back(), Device(m_textures.pPlayer)) << "the own arrow last";
    EXPECT_EQ(CountOf(drawn, m_textures.pPlayer), 2u) << "the friend and the own arrow; the enemy is hidden";
    EXPECT_EQ(CountOf(drawn, m_textures.pVehicles[0]), 1u) << "the empty car";
    EXPECT_EQ(CountOf(drawn, m_textures.pVehicles[2]), 0u) << "the enemy's helicopter";
    EXPECT_EQ(CountOf(drawn, m_textures.pFlags[0]) + CountOf(drawn, m_textures.pFlags[1]), 2u);
    EXPECT_EQ(CountOf(drawn, m_textures.pPoint), 1u);
    EXPECT_EQ(CountOf(drawn, m_textures.pCircle), 1u);
    EXPECT_EQ(nSelected, -1) << "the selected point belongs to the other half";
    for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) {
        EXPECT_EQ(m_pLog->Draw(i).type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(m_pLog->Draw(i).nStride, ingame::kRadarStride);
        EXPECT_EQ(m_pLog->ShadersAtDraw(i)[0], ingame::kRadarFvf);
        EXPECT_EQ(m_pLog->TexturesAtDraw(i)[1], Device(m_textures.pMask)) << "every layer masked round";
    }
    // Bindings are recorded at the moment of a draw, so one more draw is needed to see what the
    // radar left behind. A mask still bound to stage 1 could affect whatever is drawn next.
    const ingame::CRadarVertex probe[4] = {};
    const std::size_t nProbe = m_pLog->DrawCount();
    ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, probe, ingame::kRadarStride), D3D_OK);
    EXPECT_EQ(m_pLog->TexturesAtDraw(nProbe)[1], nullptr) << "stage 1 cleared after the radar";
    // The friend 88 units east stands 22 map pixels right of the centre when looking north.
    const ingame::CRadarVertex a = VertexOf(k + 1, 0), b = VertexOf(k + 1, 3);
    // 88 / 1024 x 256 = 22. The friend's quad comes right after the picture, hence draw k + 1, and
    // its middle is the mean of two opposite corners.
    EXPECT_NEAR((a.x + b.x) * 0.5f, 896.0f + 22.0f, 1e-3f);
    EXPECT_NEAR((a.y + b.y) * 0.5f, 128.0f, 1e-3f);
}

TEST_F(HudRadarDrawTest, RadarTurnsWithTheHeadingAndEmptyBoxDrawsPictureOnly) {
    ingame::CHudRadarView v = Battlefield();
    v.soldiers = {{5, 512, 612, 0, 0, 0}};  // 100 units north
    v.fHeading = kPi / 2;                   // looking east: north is to the left
    std::size_t k = m_pLog->DrawCount();
    CHudWnd::DrawRadar(&m_renderer, 896.0f, 128.0f, 1.0f, 1.0f, 256.0f, 256.0f, v, m_textures, nullptr);
    // The picture, the friend and the own arrow. A null selection pointer is allowed when no point
    // is chosen.
    ASSERT_EQ(m_pLog->DrawCount() - k, 3u);
    const ingame::CRadarVertex a = VertexOf(k + 1, 0), b = VertexOf(k + 1, 3);
    // 100 / 1024 x 256 = 25 pixels, now to the left of the centre instead of above it.
    EXPECT_NEAR((a.x + b.x) * 0.5f, 896.0f - 25.0f, 1e-2f);
    EXPECT_NEAR((a.y + b.y) * 0.5f, 128.0f, 1e-2f);
    // The picture's top-left corner went to the bottom left with the quarter turn.
    const ingame::CRadarVertex tl = VertexOf(k, 0);
    // The picture turns about the radar's centre because the viewer stands in the middle of the
    // box: its corner goes from (-128, -128) to (-128, 128).
    EXPECT_NEAR(tl.x, 896.0f - 128.0f, 1e-2f);
    EXPECT_NEAR(tl.y, 128.0f + 128.0f, 1e-2f);

    // The friend from above stays in the view and a unit and an event join him, so the count below
    // shows that an empty box suppresses all three.
    v.box = {};
    v.units = {{1, false, 512, 700, 0, -1, false}};
    v.events = {{0, 1, 1, 1.0f}};
    k = m_pLog->DrawCount();
    CHudWnd::DrawRadar(&m_renderer, 896.0f, 128.0f, 1.0f, 1.0f, 256.0f, 256.0f, v, m_textures, nullptr);
    const auto drawn = DrawnSince(k);
    ASSERT_EQ(drawn.size(), 2u) << "the picture and the own arrow, no icon layer";
    EXPECT_EQ(drawn[0], Device(m_textures.pMap));

    v.bViewed = false;
    k = m_pLog->DrawCount();
    CHudWnd::DrawRadar(&m_renderer, 896.0f, 128.0f, 1.0f, 1.0f, 256.0f, 256.0f, v, m_textures, nullptr);
    EXPECT_EQ(m_pLog->DrawCount(), k) << "no viewed soldier, no radar";
}

TEST_F(HudRadarDrawTest, MapNorthUpWithOwnUnitGreenAndPlayerMarkers) {
    ingame::CHudRadarView v = Battlefield();
    // The own tank stands on the box's maximum corner, where a flipped axis would put it at
    // another corner of the map.
    v.units = {{2, false, 1024, 1024, 0, 0, true}};
    v.soldiers = {{20, 0, 0, 0, 1, 1, 0}};
    std::size_t k = m_pLog->DrawCount();
    CHudWnd::DrawMap(&m_renderer, 256.0f, 128.0f, 1.0f, 1.0f, 512.0f, 512.0f, v, m_textures);
    auto drawn = DrawnSince(k);
    ASSERT_EQ(drawn.size(), 2u) << "the picture and the tank; the hidden enemy has no marker";
    // The map's corners are exact, since nothing is turned and both scales are 1.
    const ingame::CRadarVertex tl = VertexOf(k, 0), br = VertexOf(k, 3);
    EXPECT_FLOAT_EQ(tl.x, 256.0f);
    EXPECT_FLOAT_EQ(tl.y, 128.0f);
    EXPECT_FLOAT_EQ(br.x, 768.0f);
    EXPECT_FLOAT_EQ(br.y, 640.0f);
    const ingame::CRadarVertex t0 = VertexOf(k + 1, 0), t3 = VertexOf(k + 1, 3);
    EXPECT_NEAR((t0.x + t3.x) * 0.5f, 768.0f, 1e-3f) << "the box's maximum at the top right";
    EXPECT_NEAR((t0.y + t3.y) * 0.5f, 128.0f, 1e-3f);
    // Green shows that DrawMap asks for the map's colours; on the radar the same unit would be
    // white.
    EXPECT_EQ(t0.colour, 0xFF00FF00u);

    v.bReveal = true;
    k = m_pLog->DrawCount();
    CHudWnd::DrawMap(&m_renderer, 256.0f, 128.0f, 1.0f, 1.0f, 512.0f, 512.0f, v, m_textures);
    drawn = DrawnSince(k);
    // The last value of the soldier's entry is his health, 0 here. Once revealed he gets both the
    // player picture and the second one, each drawn once.
    EXPECT_EQ(CountOf(drawn, m_textures.pPlayer), 1u);
    EXPECT_EQ(CountOf(drawn, m_textures.pSecond), 1u) << "a slot without health gets the dead marker";
    EXPECT_EQ(CountOf(drawn, m_textures.pNumbers), 0u);
}

}  // namespace
