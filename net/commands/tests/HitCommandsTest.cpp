// Commands 100 to 105 and the stagger of a soldier that was hit.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/tables/ItemTable.h"
#include "net/commands/HitReaction.h"
#include "net/commands/tests/CommandFixture.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"

#include <kv/crt/Rand.h>

#include <cmath>
#include <limits>

namespace {

using Strings = std::vector<std::string>;

// Adds four soldiers to the fixture: the own one, team-mate 5 and enemies 10 and 11. They stand
// along the x axis at 100 times their slot, so slot 3 is at 300 and slot 10 at 1000, and a hit
// between two of them has a clear direction.
class HitCommandsTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        for (int slot : {kOwn, 5, 10, 11}) command_fakes::AddChar(slot, {100.0f * slot, 0.0f, 0.0f});
        command_fakes::Get().localChar = kOwn;
    }

    // Builds a hit the handler accepts: the sender is the attacker, and the item index in
    // iReserve[5] agrees with the code in szText. nHealth is the victim's health after the hit,
    // not the damage. Tests that want a refusal spoil one field afterwards.
    static GameCommand Hit(int nCommand, int nVictim, int nAttacker, const char* szCode, int nHealth) {
        GameCommand c = Cmd(nCommand, nAttacker);
        c.bExtended = 1;
        c.iReserve[0] = 1;
        c.iReserve[1] = nVictim;
        c.iReserve[2] = nAttacker;
        const ItemData* pItem = g_ItemTable.FindItem(szCode);
        // A code missing from the item table gets index 0.
        c.iReserve[5] = pItem != nullptr ? pItem->Index : 0;
        c.iExtra[2] = nHealth;
        c.fExtra[0] = 10.0f;
        std::snprintf(c.szText, sizeof c.szText, "%s", szCode);
        return c;
    }
    static int Health(int nSlot) { return g_RoomSlots[nSlot].roundStats.health; }
};

TEST_F(HitCommandsTest, ToolDamageStartsTheLowHealthLoopAndAHealStopsIt) {
    GameCommand tool = Cmd(101, 5);
    // Command 101 carries the target slot, the new health and a third value that is 1 for damage;
    // left at zero, as in the heal below, the same command counts as healing.
    tool.iReserve[0] = kOwn;
    tool.iReserve[1] = 250;
    tool.iReserve[2] = 1;
    Dispatch(tool);
    EXPECT_EQ(Health(kOwn), 250);
    const Strings calls = Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "Hud 255 64 64 " + T("m833"));
    EXPECT_EQ(calls[1].rfind("Sound2D 8", 0), 0u);
    EXPECT_EQ(calls[2], "StartLoop 129");
    // Index 1 of the seven kinds is the blood effect; the others must stay off.
    EXPECT_EQ(DamageStates(), (std::vector<int>{0, 1, 0, 0, 0, 0, 0})) << "blood";

    ClearCalls();
    GameCommand heal = Cmd(101, 5);
    heal.iReserve[0] = kOwn;
    // 320 of 1000 shows as 32% and is enough to end the loop that 250 started.
    heal.iReserve[1] = 320;
    Dispatch(heal);
    EXPECT_EQ(Health(kOwn), 320);
    EXPECT_EQ(Calls(), (Strings{"Hud 255 255 255 P5 P3(32%) " + T("m49"), "Sound2D 100", "StopLoop 129"}));

    ClearCalls();
    // Sender and target are now the same, which selects the other text. Slot 10 is not the own
    // soldier, so there is neither a sound nor a loop to stop.
    heal.iSlot = 10;
    heal.iReserve[0] = 10;
    heal.iReserve[1] = 700;
    Dispatch(heal);  // a medic healing himself
    EXPECT_EQ(Health(10), 700);
    EXPECT_EQ(Calls(), (Strings{"Hud 255 255 255 P10 " + T("m50") + "(70%) " + T("m49")}));

    ClearCalls();
    // -1, 32 and 1 << 20 lie outside the room's slots and must be turned away before the slot
    // array is indexed.
    for (int nTarget : {-1, 32, 1 << 20}) {
        heal.iReserve[0] = nTarget;
        Dispatch(heal);
    }
    EXPECT_TRUE(Calls().empty());
}

TEST_F(HitCommandsTest, SoldierHitsThatMustChangeNothing) {
    struct Case {
        const char* name;
        GameCommand hit;
        bool deadVictim;
    };
    // Each hit here would set health 400 if it were applied, so a health still at 1000 shows that
    // it was dropped.
    GameCommand unknown = Hit(103, 10, kOwn, "DB01", 400);
    std::snprintf(unknown.szText, sizeof unknown.szText, "DZ77");
    GameCommand wrongVariant = Hit(103, 10, kOwn, "DB01", 400);
    // The code still says DB01 but the index is one off, so the two no longer name the same item.
    wrongVariant.iReserve[5] += 1;
    GameCommand inAnothersName = Hit(103, 10, 5, "DB01", 400);
    // The record names slot 5 as attacker while slot 3 sends it.
    inAnothersName.iSlot = kOwn;
    GameCommand victimOutside = Hit(103, 32, kOwn, "DB01", 400);
    GameCommand negativeVictim = Hit(103, -7, kOwn, "DB01", 400);
    const Case cases[] = {
        {"unknown weapon", unknown, false},
        {"code and variant disagree", wrongVariant, false},
        {"dead victim", Hit(103, 10, kOwn, "DB01", 400), true},
        {"attacker is not the sender", inAnothersName, false},
        {"victim outside the room", victimOutside, false},
        {"negative victim", negativeVictim, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every round: if the victim stayed dead after the third case, the later ones would
        // be dropped for that reason instead of their own.
        command_fakes::Get().chars[10]->m_nMove = c.deadVictim ? CChar::kMoveDead : CChar::kMoveStill;
        ClearCalls();
        // A non-zero line number, so that lastHitLine staying 0 proves something.
        Dispatch(c.hit, 50000);
        EXPECT_EQ(Health(10), 1000);
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(command_fakes::Get().chars[10]->m_fKickAngle, 0.0f);
        EXPECT_EQ(m_session.lastHitLine, 0);
    }
    EXPECT_GE(ConsoleLines().size(), 1u);
    EXPECT_NE(ConsoleLines().back().find("dropped"), std::string::npos);
}

TEST_F(HitCommandsTest, ASoldierHitSetsTheServersHealthAndFlinches) {
    Dispatch(Hit(103, 10, kOwn, "DB01", 640), 9000);
    // The health comes straight from iExtra[2]; nothing is subtracted on this side.
    EXPECT_EQ(Health(10), 640);
    const CChar& victim = *command_fakes::Get().chars[10];
    EXPECT_EQ(victim.m_fKickAngle, 30.0f);
    EXPECT_NEAR(victim.m_vKickAxis.z, -1.0f, 1e-6);  // hit along +x
    const Strings sounds = Calls("Sound3D");
    ASSERT_EQ(sounds.size(), 2u);  // pain and impact, no team hit (an enemy)
    // The victim is not the own soldier, so the screen feedback stays off.
    EXPECT_EQ(DamageStates(), std::vector<int>(DAMAGEEFFECT_KINDS, 0));
    EXPECT_EQ(m_session.lastHitLine, 9000);
}

TEST_F(HitCommandsTest, TeamHitsCloseTogetherPlayOneSound) {
    // The team-hit sound has three variants, so any of them counts. Calls are not cleared in
    // between, which makes the number a running total.
    auto teamHits = [] {
        int n = 0;
        for (const std::string& s : Calls("Sound3D "))
            n += (s == "Sound3D 125" || s == "Sound3D 126" || s == "Sound3D 127") ? 1 : 0;
        return n;
    };
    Dispatch(Hit(103, 5, kOwn, "DB01", 900), 10000);
    // 1500 after the first hit, so silent.
    Dispatch(Hit(103, 5, kOwn, "DB01", 800), 11500);
    EXPECT_EQ(teamHits(), 1);
    // 4000 after the last sound that was played and 2500 after the silent hit: heard again.
    Dispatch(Hit(103, 5, kOwn, "DB01", 700), 14000);
    EXPECT_EQ(teamHits(), 2);
    m_session.room.roomKind = 1;  // no team-hit sound in these rooms
    // 6000 after the previous hit, so only the room kind can be what keeps it silent.
    Dispatch(Hit(103, 5, kOwn, "DB01", 600), 20000);
    EXPECT_EQ(teamHits(), 2);
}

// A hit on the own soldier brings what other victims do not get: the hit arrow, both camera
// shakes, the low-health loop at 200 of 1000 and the 2D sound.
TEST_F(HitCommandsTest, TheOwnSoldierHitShakesAndStaggers) {
    GameCommand hit = Hit(103, kOwn, 10, "DB01", 200);
    Dispatch(hit, 100);
    EXPECT_EQ(DamageStates(), (std::vector<int>{0, 0, 0, 0, 0, 0, 1})) << "the hit arrow";
    EXPECT_EQ(Calls("Shake 2").size(), 1u);
    EXPECT_EQ(Calls("Shake 1").size(), 1u);
    EXPECT_EQ(Calls("StartLoop 129").size(), 1u);
    EXPECT_EQ(Calls("Sound2D 77").size(), 1u);
    EXPECT_EQ(Calls("Sound3D 77").size(), 1u);
    // A rifle staggers a standing soldier: motion 210 on both halves of the body.
    EXPECT_EQ(command_fakes::Get().chars[kOwn]->m_nLowerMotion, 210);
    EXPECT_EQ(command_fakes::Get().chars[kOwn]->m_nUpperMotion, 210);
    EXPECT_EQ(Calls("Event 0").size(), 1u);  // the own team sees where it was hit
    EXPECT_EQ(Health(kOwn), 200);

    // A hit position that is no number: the stagger is left out, the rest applies.
    ClearCalls();
    // The first hit left a stagger pose and motion 210 behind. Both are put back so that a second
    // stagger would show.
    command_fakes::Get().chars[kOwn]->m_nMove = 0;
    command_fakes::Get().chars[kOwn]->m_nLowerMotion = 0;
    hit.fExtra[1] = std::numeric_limits<float>::quiet_NaN();
    // A value other than 200, so the check below can tell that this second hit was applied.
    hit.iExtra[2] = 150;
    Dispatch(hit, 200);
    EXPECT_EQ(command_fakes::Get().chars[kOwn]->m_nLowerMotion, 0);
    EXPECT_TRUE(Calls("Event").empty());
    EXPECT_EQ(Health(kOwn), 150);
}

TEST_F(HitCommandsTest, VehicleHitsFollowTheVehicleData) {
    command_fakes::AddUnits(2);
    // A name without vehicle data, so no maximum is known to turn the 5 points into a fraction.
    command_fakes::Get().units[1].name = "NoSuchVehicle";
    // The local player sits in unit 1, so hits on that unit shake the view and hits on unit 0 do
    // not.
    command_fakes::Get().localPlayerUnit = 1;
    // A unit without vehicle data keeps its fraction but still shakes the local view.
    GameCommand mine = Hit(104, 1, 10, "DL01", 5);
    mine.iSlot = 10;
    Dispatch(mine);
    EXPECT_EQ(command_fakes::Get().units[1].fraction, 1.0f);
    EXPECT_EQ(Calls("Shake"), (Strings{"Shake 3 5 320 2 1"}));
    EXPECT_EQ(Calls("HitForce"), (Strings{"HitForce 1"}));
    EXPECT_EQ(Calls("StartLoop"), Strings{});

    // The car's maximum is its vehicle data's (20).
    ClearCalls();
    GameCommand smg = Hit(104, 0, 10, "DN01", 5);
    Dispatch(smg);
    // 5 points of 20 are 0.25.
    EXPECT_FLOAT_EQ(command_fakes::Get().units[0].fraction, 0.25f);
    EXPECT_TRUE(Calls("Shake").empty());  // not the local unit

    // Units outside the world change nothing.
    ClearCalls();
    // With two units, 2 is the first index past the end.
    for (int nUnit : {-1, 2, 99999}) Dispatch(Hit(104, nUnit, 10, "DL01", 0));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(HitCommandsTest, RepairsAndSupplies) {
    command_fakes::AddUnits(1);
    command_fakes::Get().units[0].fraction = 0.1f;
    command_fakes::Get().localPlayerUnit = 0;
    GameCommand repair = Cmd(102, 5);
    // Command 102 carries the unit, its new points and its maximum.
    repair.iReserve[0] = 0;
    repair.iReserve[1] = 15;
    repair.iReserve[2] = 0;  // no maximum: nothing to divide by
    Dispatch(repair);
    EXPECT_FLOAT_EQ(command_fakes::Get().units[0].fraction, 0.1f);
    repair.iReserve[2] = 20;
    Dispatch(repair);
    // 15 of 20 is 0.75.
    EXPECT_FLOAT_EQ(command_fakes::Get().units[0].fraction, 0.75f);
    // The repair without a maximum is still announced, with the unchanged 10%.
    EXPECT_EQ(Calls("Hud"), (Strings{"Hud 255 255 0 P5 CAR_Demo(10%)" + T("m51"),
                                     "Hud 255 255 0 P5 CAR_Demo(75%)" + T("m51")}));
    // Just one stop for two repairs: at 10% the loop goes on, at 75% it ends.
    EXPECT_EQ(Calls("StopLoop"), (Strings{"StopLoop 128"}));

    ClearCalls();
    GameCommand supply = Cmd(105, 5);
    // Supplies for slot 4 do not concern the own soldier, so nothing is refilled or heard.
    supply.iReserve[0] = 4;
    Dispatch(supply);
    EXPECT_TRUE(Calls().empty());
    supply.iReserve[0] = kOwn;
    Dispatch(supply);
    EXPECT_EQ(Calls(), (Strings{"RefillAmmo", "TableSound 109"}));

    // The branch choice works without a level.
    UnloadLevel();
    GameCommand branch = Cmd(100, 6);
    branch.iReserve[0] = 2;
    Dispatch(branch);
    EXPECT_EQ(g_RoomSlots[6].roundStats.branch, 2);
    // -1, 5 and 1 << 30 are no valid branches; the 2 chosen before must survive them.
    for (int nBranch : {-1, 5, 1 << 30}) {
        branch.iReserve[0] = nBranch;
        Dispatch(branch);
        EXPECT_EQ(g_RoomSlots[6].roundStats.branch, 2);
    }
    // Now the branch is valid but the slot is not, so nothing may be written.
    branch.iReserve[0] = 1;
    branch.iSlot = 32;
    Dispatch(branch);
    Dispatch(supply);  // needs the level
    // The calls were not cleared, so an unchanged list shows that the second supply did nothing
    // without a level.
    EXPECT_EQ(Calls(), (Strings{"RefillAmmo", "TableSound 109"}));
}

TEST_F(HitCommandsTest, HitReactionByTheWeaponsLetters) {
    CCamera camera;
    // The kick goes to the global camera, so a local one stands in for the length of this test.
    g_pCamera = &camera;
    struct Case {
        const char* code;
        // Choose the weapon on a vehicle item (the E codes); for the soldier weapons both stay 0.
        int entry, group;
        int stance, pose;
        bool landed;
        const char* motions;  // lower/upper motion ids afterwards; 99 where none was played
        int stanceAfter, poseAfter;
        CVector3 knock;
        bool kick;
    };
    // A vector of length 1 (0.36 + 0.64), so a knock reads as speed times direction: 300 for DB01
    // gives 180 and 240, 500 for DI01 gives 300 and 400. EK01 with 7 gives 4.2 and 5.6, plus 7
    // upwards.
    const CVector3 d{0.6f, 0.0f, 0.8f};
    // A stagger plays motion 210 on both halves and ends in pose 2; a knock-down plays motion 0 on
    // the lower half alone, sets stance 0 and ends in pose 4. The D codes kick the camera in every
    // row, even where no motion follows; the E codes never do. An entry or group without a weapon
    // changes nothing.
    const Case cases[] = {
        {"DB01", 0, 0, 0, 0, true, "210/210", 0, 2, {180.0f, 0.0f, 240.0f}, true},
        {"DI01", 0, 0, 5, 0, true, "99/99", 5, 0, {}, true},  // crouched: no stagger
        {"DI01", 0, 0, 0, 0, true, "210/210", 0, 2, {300.0f, 0.0f, 400.0f}, true},
        {"DC01", 0, 0, 0, 5, true, "99/99", 0, 5, {}, true},   // special pose
        {"DR01", 0, 0, 0, 0, false, "99/99", 0, 0, {}, true},  // in the air
        {"DJ01", 0, 0, 2, 0, false, "0/99", 0, 4, {150.0f, 0.0f, 200.0f}, true},
        {"DN01", 0, 0, 3, 0, true, "99/99", 3, 0, {}, true},                      // riding: no knock-down
        {"DA01", 0, 0, 0, 0, true, "99/99", 0, 0, {}, true},                      // a knife only kicks
        {"DQ01", 0, 0, 0, 0, true, "99/99", 0, 0, {}, true},                      // beyond O: only kicks
        {"EK01", 0, 0, 0, 0, true, "210/210", 0, 2, {4.2f, 7.0f, 5.6f}, false},   // FC01
        {"EK01", 0, 1, 0, 0, true, "99/99", 0, 0, {}, false},                     // FA01: nothing
        {"EL01", 0, 0, 2, 0, true, "0/99", 0, 4, {150.0f, 0.0f, 200.0f}, false},  // FI01
        {"EM01", 0, 1, 1, 0, true, "99/99", 1, 0, {}, false},                     // FE01, prone: no stagger
        {"EM01", 0, 1, 0, 0, true, "210/210", 0, 2, {180.0f, 0.0f, 240.0f}, false},
        {"EM01", 5, 0, 0, 0, true, "99/99", 0, 0, {}, false},  // entry beyond the seats
        {"EM01", 0, 2, 0, 0, true, "99/99", 0, 0, {}, false},  // no group 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.code << " " << c.entry << "/" << c.group << " stance " << c.stance);
        CChar soldier;
        soldier.m_nSlot = 0;
        soldier.m_nStance = c.stance;
        soldier.m_nMove = c.pose;
        soldier.m_bOnGround = c.landed;
        // 99 marks a half of the body whose motion was not touched, since 0 is itself one of the
        // motions played.
        soldier.m_nLowerMotion = soldier.m_nUpperMotion = 99;
        // Back to zero for each row, as any other value afterwards counts as a kick.
        camera.m_fKickPitch = 0.0f;
        ClearCalls();
        // The same seed for each row, so a result does not depend on the rows before it.
        kv_srand(3);
        ApplyHitReaction(&soldier, d, g_ItemTable.FindItem(c.code), c.entry, c.group, {});
        EXPECT_EQ(std::to_string(soldier.m_nLowerMotion) + "/" + std::to_string(soldier.m_nUpperMotion),
                  c.motions);
        EXPECT_EQ(soldier.m_nStance, c.stanceAfter);
        EXPECT_EQ(soldier.m_nMove, c.poseAfter);
        EXPECT_NEAR(soldier.m_vMoveVelocity.x, c.knock.x, 1e-3);
        EXPECT_NEAR(soldier.m_vMoveVelocity.y, c.knock.y, 1e-3);
        EXPECT_NEAR(soldier.m_vMoveVelocity.z, c.knock.z, 1e-3);
        EXPECT_EQ(camera.m_fKickPitch != 0.0f, c.kick);
    }
    // The flash gun: the screen effect only for a hit in view.
    CChar soldier;
    ClearCalls();
    // The fake's answer to the view test, so the same hit can be tried out of view and in view.
    command_fakes::Get().inFrustum = false;
    ApplyHitReaction(&soldier, d, g_ItemTable.FindItem("DO01"), 0, 0, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_FLASH), 0) << "out of view";
    command_fakes::Get().inFrustum = true;
    ApplyHitReaction(&soldier, d, g_ItemTable.FindItem("DO01"), 0, 0, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(DamageStates(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0})) << "in view";
    EXPECT_FLOAT_EQ(g_DamageEffect.GetValue(DAMAGEEFFECT_FLASH), 0.25f);
    // Stopped first, otherwise the state left by the hit in view would hide what the next call
    // does.
    g_DamageEffect.Stop(DAMAGEEFFECT_FLASH);
    ApplyHitReaction(&soldier, d, g_ItemTable.FindItem("DO01"), 0, 0,
                     {std::numeric_limits<float>::infinity(), 0.0f, 0.0f});
    EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_FLASH), 0) << "no place to test";
    // Three hits but two view tests: the infinite position is turned away before the test. The
    // sound comes after the second test, so the hit out of view was silent as well.
    EXPECT_EQ(Calls(), (Strings{"FrustumTest", "FrustumTest", "Sound3D 143"}));
    // The camera is a local of this test; the global must let go of it before it goes out of
    // scope.
    g_pCamera = nullptr;
}

}  // namespace
