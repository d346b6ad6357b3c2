// Commands 150 to 158: respawns, deaths, weapon changes, destroyed units and objectives.
#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelData.h"
#include "game/tables/ItemTable.h"
#include "models/terrain/Terrain.h"
#include "models/terrain/TerrainPatch.h"
#include "net/commands/tests/CommandFixture.h"
#include "net/services/LobbyScreens.h"
#include "net/services/UnitServices.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"

#include <kv/text/Ansi.h>

#include <iterator>
#include <memory>

namespace {

using Strings = std::vector<std::string>;

// Gives each test twenty spawn points with ids 0 to 19 on top of the common command fixture. The
// tests build a command, dispatch it, and compare the slots, soldiers and units with the log that
// the fakes keep of outside calls.
class LifeCommandsTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        for (int i = 0; i < 20; ++i) {
            // m_spawns owns the points and g_PlayerSpawns only borrows them. The id equals the
            // index, so a logged "SpawnChar 3 4" means slot 3 at point 4.
            m_spawns.push_back(std::make_unique<PlayerSpawn>());
            m_spawns.back()->id = i;
            g_PlayerSpawns.push_back(m_spawns.back().get());
        }
    }
    void TearDown() override {
        // A test may have pointed this at a camera on its own stack, which is gone by the time
        // TearDown runs.
        g_pCamera = nullptr;
        // The bomb test fills the list with objects made by new. Freeing them here also covers a
        // test that an assertion ended early.
        for (BombSite* p : g_BombSites) delete p;
        g_BombSites.clear();
        CommandFixture::TearDown();
    }
    // Builds command 150. The point goes in iReserve[0] and, for room kind 1, in iReserve[6]; the
    // fixed 2, 7 and 9 are the branch, weapon and value5 that the tests look for in the slot.
    static GameCommand Regen(int nSlot, int nPoint, int nArea6) {
        GameCommand c = Cmd(150, nSlot);
        c.iReserve[0] = nPoint;
        c.iReserve[1] = 2;
        c.iReserve[2] = 7;
        c.iReserve[4] = 9;
        c.iReserve[6] = nArea6;
        return c;
    }
    // Builds a death report sent by the attacker: the victim's slot (or unit number) in
    // iReserve[1], the attacker in iReserve[2], and the weapon both as table index and as text. A
    // code that the table lacks gives index 0, while the text still carries the code.
    static GameCommand Kill(int nCommand, int nVictim, int nAttacker, const char* szCode) {
        GameCommand c = Cmd(nCommand, nAttacker);
        c.bExtended = 1;
        c.iReserve[1] = nVictim;
        c.iReserve[2] = nAttacker;
        const ItemData* pItem = g_ItemTable.FindItem(szCode);
        c.iReserve[5] = pItem != nullptr ? pItem->Index : 0;
        c.fExtra[0] = 1.0f;
        std::snprintf(c.szText, sizeof c.szText, "%s", szCode);
        return c;
    }
    std::vector<std::unique_ptr<PlayerSpawn>> m_spawns;
};

TEST_F(LifeCommandsTest, RespawnSetsTheSlotAlwaysAndSpawnsOnlyOnALevel) {
    UnloadLevel();
    Dispatch(Regen(kOwn, 4, 0));
    const CRoundStats& stats = g_RoomSlots[kOwn].roundStats;
    EXPECT_EQ(stats.branch, 2);
    EXPECT_EQ(stats.weapon, 7);
    // The command carries no health; the handler itself fills the slot up to 1000.
    EXPECT_EQ(stats.health, 1000);
    EXPECT_EQ(stats.value5, 9);
    EXPECT_TRUE(Calls().empty());

    g_bLevelLoaded.store(1);  // a level again
    g_pPhysicWorld = &m_world;
    g_RoomSlots[kOwn].roundStats.health = 10;
    g_DamageEffect.Trigger(DAMAGEEFFECT_BLOOD, 0);
    g_DamageEffect.Trigger(DAMAGEEFFECT_FLASH, 0);
    Dispatch(Regen(kOwn, 4, 0));
    // The whole log is compared, so the order counts: music state and camera shake are reset
    // before the soldier is spawned, and the preview and the two windows are dealt with after it.
    // This happens for the own slot; the respawn of slot 7 in the next test logs the spawn alone.
    EXPECT_EQ(Calls(), (Strings{"ResetMusicState", "ClearCameraShake", "SpawnChar 3 4", "RespawnState 0",
                                "FreePreview EquipGrid", "SetState EquipGrid 0", "SetState SpawnMapWnd 0"}));
    // The bands go out; blood and flash end.
    EXPECT_EQ(DamageStates(), (std::vector<int>{0, 0, 4, 0, 0, 0, 0}));
    EXPECT_EQ(g_DamageEffect.GetValue(DAMAGEEFFECT_BLOOD), 0.0f);
    EXPECT_EQ(g_DamageEffect.GetValue(DAMAGEEFFECT_FLASH), 0.0f);
}

TEST_F(LifeCommandsTest, RespawnPointsAndAreasOfTheRoomKind) {
    // In this room kind the point is read from iReserve[6], so the 4 in iReserve[0] is passed
    // over. Point 12 belongs to area 1 and point 3 to area 0.
    m_session.room.roomKind = 1;
    Dispatch(Regen(7, 4, 12));
    EXPECT_EQ(room_fakes::Get().chosenArea, 1);
    EXPECT_EQ(Calls(), (Strings{"SpawnChar 7 12"}));
    ClearCalls();
    // Area 0 is expected next, so the old value is replaced by one that the handler must
    // overwrite.
    room_fakes::Get().chosenArea = -1;
    Dispatch(Regen(7, 4, 3));
    EXPECT_EQ(room_fakes::Get().chosenArea, 0);
    // Points the level lacks spawn nothing; the slot values are set all the same.
    for (int nPoint : {-1, 20, 1 << 30}) {
        ClearCalls();
        g_RoomSlots[7].roundStats.health = 5;
        Dispatch(Regen(7, 0, nPoint));
        EXPECT_TRUE(Calls("SpawnChar").empty());
        EXPECT_EQ(g_RoomSlots[7].roundStats.health, 1000);
    }
    m_session.room.roomKind = 0;
    ClearCalls();
    // Back to iReserve[0]: here the point 25 does not exist, and in the next command point 1 does
    // exist but slot 40 is no player slot.
    Dispatch(Regen(7, 25, 0));
    Dispatch(Regen(40, 1, 0));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(LifeCommandsTest, KillFeedOnlyForGunsAndExplosives) {
    command_fakes::AddChar(10, {100.0f, 0.0f, 0.0f});
    command_fakes::AddChar(5, {0.0f, 0.0f, 0.0f});
    Dispatch(Kill(152, 10, 5, "BA01"));  // a tool
    EXPECT_TRUE(Calls("Kill").empty());
    // The weapon decides only about the kill line; the victim dies and bleeds either way.
    EXPECT_EQ(g_RoomSlots[10].roundStats.health, 0);
    EXPECT_EQ(Calls("SprayBlood"), (Strings{"SprayBlood 8 3 2"}));
    // Takes away any ragdoll of the first death, so that the second kill meets a body without one.
    command_fakes::Get().chars[10]->m_pRagdoll = nullptr;
    GameCommand head = Kill(152, 10, 5, "DB01");
    head.fExtra[3] = 99.0f;
    Dispatch(head);
    // Looked up instead of written out, so the expected line follows the table when its order
    // changes.
    const int nRifle = g_ItemTable.FindItem("DB01")->Index;
    EXPECT_EQ(Calls("Kill"), (Strings{"Kill P5|" + std::to_string(nRifle) + "|P10|1|0|1"}));
    ClearCalls();
    // Victims outside the player slots are dropped whole; 32 is the first number past them. The
    // command after the loop has a valid victim but an attacker, 40, who is not in a slot.
    for (int nVictim : {-1, 32, 99}) Dispatch(Kill(152, nVictim, 5, "DB01"));
    Dispatch(Kill(152, 10, 40, "DB01"));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(LifeCommandsTest, ADestroyedUnitWithoutAWeaponHasNoKillFeed) {
    command_fakes::AddUnits(2);
    // For command 153 the victim number is a unit, not a slot. The code FFFF finds no item, so the
    // unit blows up as usual but no kill line is written.
    GameCommand fire = Kill(153, 0, 5, "FFFF");
    Dispatch(fire);
    EXPECT_EQ(Calls("Destroy"), (Strings{"Destroy 0 1"}));  // no camera: far, so quiet
    EXPECT_EQ(Calls("BigExplosion"), (Strings{"BigExplosion 0.65"}));
    EXPECT_TRUE(Calls("Kill").empty());
    ClearCalls();
    // With a weapon that the table knows, the same command adds exactly one kill line.
    Dispatch(Kill(153, 1, 5, "DJ01"));
    EXPECT_EQ(Calls("Destroy"), (Strings{"Destroy 1 1"}));
    EXPECT_EQ(Calls("Kill").size(), 1u);
    ClearCalls();
    command_fakes::Get().units[1].kind = 10;  // a ragdoll is never blown up
    Dispatch(Kill(153, 1, 5, "DJ01"));
    // Only units 0 and 1 were added, so unit 7 is out of range.
    Dispatch(Kill(153, 7, 5, "FFFF"));
    // Command 158 names its unit in iReserve[0], unlike 153, which uses iReserve[1].
    GameCommand destroy = Cmd(158, 5);
    destroy.iReserve[0] = -3;
    Dispatch(destroy);
    EXPECT_TRUE(Calls().empty());
    destroy.iReserve[0] = 0;
    Dispatch(destroy);
    // The second logged value is 0 here, where command 153 gave 1 for the same unit.
    EXPECT_EQ(Calls("Destroy"), (Strings{"Destroy 0 0"}));
}

// A wreck leaves its scorch mark on the ground under it: the level's terrain (whose cells carry no
// surface code) and a placed mesh take it; a drawn-only copy of the terrain or nothing below does not.
TEST_F(LifeCommandsTest, AWreckScorchesTheTerrainUnderIt) {
    CTerrain terrain;
    ASSERT_TRUE(terrain.Create(nullptr, nullptr, 1, 1, 16, 16, 16.0f, 16));
    CTerrain copy;
    copy.InitLinkedCopy(&terrain, &terrain.world);
    struct Case {
        const char* szWhat;
        CTerrain* pGround;  // null: no ground under the wreck
        bool bMark;
    };
    const Case cases[] = {
        {"the terrain", &terrain, true}, {"a drawn-only copy", &copy, false}, {"no ground", nullptr, false}};
    // Each case puts a tree from its own loop pass into the global, so the previous one is kept to
    // be put back before that tree goes out of scope.
    CSceneHirerachyTree* const pSaved = g_pSceneTree;
    // One unit for each case, so that no case depends on what blowing up a unit did in the one
    // before.
    command_fakes::AddUnits(static_cast<int>(std::size(cases)));
    int nUnit = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CSceneHirerachyTree tree;
        if (c.pGround != nullptr) tree.AddPatch(c.pGround, c.pGround->PatchAt(0, 0)->CellAt(0, 0));
        (void)tree.Generate();
        g_pSceneTree = &tree;
        ClearCalls();
        // The wreck's place must be set before the dispatch, which reads the box; nUnit moves on
        // only in the dispatch line below.
        command_fakes::Get().units[static_cast<std::size_t>(nUnit)].box =
            CBoundBox{{100.0f, 2.0f, 120.0f}, {140.0f, 22.0f, 150.0f}};
        Dispatch(Kill(153, nUnit++, 5, "FFFF"));
        g_pSceneTree = pSaved;
        // The explosion does not depend on the ground. This also proves that a case without a mark
        // did reach the handler.
        EXPECT_EQ(Calls("BigExplosion").size(), 1u);
        EXPECT_EQ(Calls("Decal"), c.bMark ? Strings{"Decal 3"} : Strings{});
    }
}

TEST_F(LifeCommandsTest, BombStatesByChannelAndSide) {
    g_ChannelType = 1;
    // The list holds plain pointers; TearDown deletes them.
    g_BombSites = {new BombSite, new BombSite};
    GameCommand bomb = Cmd(156, 10);
    bomb.iReserve[0] = 1;
    // Side 2 neither plants nor defuses, so the command does nothing even though site 1 exists.
    g_RoomSlots[10].sideTeam = 2;
    Dispatch(bomb);
    EXPECT_TRUE(Calls().empty());
    g_RoomSlots[10].sideTeam = 0;
    bomb.iReserve[0] = 5;  // two sites only
    Dispatch(bomb);
    bomb.iReserve[0] = -1;
    Dispatch(bomb);
    EXPECT_TRUE(Calls().empty());
    // From here the same command for site 1 is sent twice and only the sender's side differs: side
    // 0 plants and sets state 1, side 1 defuses and sets it back to 0.
    bomb.iReserve[0] = 1;
    Dispatch(bomb);
    EXPECT_EQ(g_BombSites[1]->state, 1);
    g_RoomSlots[10].sideTeam = 1;
    Dispatch(bomb);
    EXPECT_EQ(g_BombSites[1]->state, 0);
    // In the interface's language (English here): never the Korean bytes a Latin font cannot draw.
    EXPECT_EQ(Calls(), (Strings{"Hud 255 255 64 The bomb has been planted.", "ResetBombPlanting",
                                "Hud 255 255 64 The bomb has been defused.", "ResetBombPlanting"}));
}

TEST_F(LifeCommandsTest, CapturePointsAndTheObjective) {
    g_ChannelType = 2;
    // Area 2 gets a spawn point, and with it the control point that the test captures; number 3
    // stays without one.
    room_fakes::SetSpawnPoints(2, 1);
    GameCommand take = Cmd(156, 10);
    take.iReserve[0] = 2;
    take.iReserve[1] = 0;  // the own side (slot 3 is side 0)
    Dispatch(take);
    EXPECT_EQ(LevelData::ControlPoints[2]->team, 0);
    EXPECT_EQ(Calls(),
              (Strings{"Flash 2", "Hud 153 204 255 2" + T("m59"), "Sound2D 66", "Event 1", "Music 3"}));
    ClearCalls();
    // The same capture by the other side. Colour, text, sound, event and music are chosen from the
    // local player's view, so all of them change while the flash of point 2 stays.
    take.iReserve[1] = 1;
    Dispatch(take);
    EXPECT_EQ(Calls(),
              (Strings{"Flash 2", "Hud 255 64 64 2" + T("m61"), "Sound2D 67", "Event 0", "Music 2"}));
    ClearCalls();
    take.iReserve[0] = 3;  // no such point
    Dispatch(take);
    EXPECT_TRUE(Calls().empty());

    // In this room kind command 156 is about the objective instead of a control point. The
    // objective is number 6, so 5 is ignored.
    m_session.room.roomKind = 4;
    command_fakes::Get().objective = 6;
    take.iReserve[0] = 5;
    Dispatch(take);
    EXPECT_TRUE(Calls().empty());
    take.iReserve[0] = 6;
    // The owner -1 is accepted and handed on as it is, with a line and colour of its own.
    take.iReserve[1] = -1;
    Dispatch(take);
    EXPECT_EQ(Calls(), (Strings{"ObjectiveOwner -1", "Hud 255 178 0 " + T("m834")}));
}

TEST_F(LifeCommandsTest, DyingWithoutAKillerByKind) {
    command_fakes::AddChar(kOwn, {0.0f, 0.0f, 0.0f});
    command_fakes::Get().localChar = kOwn;
    GameCommand die = Cmd(157, kOwn);
    // For command 157 iReserve[1] is the kind of death, which picks the line and the effects.
    die.iReserve[1] = 3;
    Dispatch(die);
    EXPECT_EQ(g_RoomSlots[kOwn].roundStats.health, 0);
    EXPECT_EQ(Calls("Ragdoll"), (Strings{"Ragdoll 3"}));
    EXPECT_TRUE(Calls("Hud").empty());  // silently

    command_fakes::AddChar(10, {0.0f, 0.0f, 0.0f});
    ClearCalls();
    // Another player's death is told with the name in front: kind 0 and kind 5 each have their own
    // text.
    die.iSlot = 10;
    die.iReserve[1] = 0;
    Dispatch(die);
    die.iReserve[1] = 5;
    Dispatch(die);  // already dead: only the line
    EXPECT_EQ(Calls("Hud"), (Strings{"Hud 255 0 0 P10 " + T("m859"), "Hud 255 0 0 P10" + T("m64_1")}));

    // A fresh soldier for the own slot, since the first one died above.
    command_fakes::AddChar(kOwn, {0.0f, 0.0f, 0.0f});
    ClearCalls();
    die.iSlot = kOwn;
    die.iReserve[1] = 5;
    Dispatch(die);
    // The own death leaves out the name and uses m64, where the other player's line for the same
    // kind used m64_1.
    EXPECT_EQ(Calls("Hud"), (Strings{"Hud 255 0 0 " + T("m64")}));
    EXPECT_EQ(Calls("SmallExplosion").size(), 1u);
    EXPECT_EQ(Calls("ExplosionShake").size(), 1u);
}

TEST_F(LifeCommandsTest, ALocalPlayerWhoDiesRidingAlightsThroughTheRoom) {
    command_fakes::AddUnits(2);
    command_fakes::Get().units[1].seats[2].hasTurret = true;
    // Two different values at the two ends of the turret data, so that a shifted or swapped field
    // would show in the sent line.
    command_fakes::Get().units[1].seats[2].turret[0] = 11;
    command_fakes::Get().units[1].seats[2].turret[3] = 44;
    CChar& me = command_fakes::AddChar(kOwn, {});
    me.m_nRideSeat = 2;
    me.m_nLoopSound = 5;
    command_fakes::AddChar(10, {50.0f, 0.0f, 0.0f});
    command_fakes::Get().localChar = kOwn;
    // The unit comes from the room services and the seat from the soldier; both are needed to find
    // the turret values.
    room_fakes::Get().riddenUnit = 1;
    Dispatch(Kill(152, kOwn, 10, "DB01"));
    // Slot 3 sends command 202, to get off. After the two zeros come the unit 1, a 0, and the
    // turret's four values 11 0 0 44.
    EXPECT_EQ(Sent(), "30000 3 12 2 202 0 0 1 0 11 0 0 44 0 0 \n");
    EXPECT_EQ(Calls("StartLoop"), (Strings{"StartLoop 129"}));
    EXPECT_EQ(me.m_nLoopSound, -1);  // its own loop stopped
    // The hit arrow, the death timer and the bands coming in. The blood that the gore option
    // starts is zeroed again, with the flash, by the clear of four values that ends the handler.
    EXPECT_EQ(DamageStates(), (std::vector<int>{0, 0, 1, 1, 0, 0, 1}));
    EXPECT_TRUE(me.m_bDeadView);

    // Dying by the world sends the unit's state first; a seat without a turret sends 0 1 0 1.
    command_fakes::AddChar(kOwn, {}).m_nRideSeat = 4;
    ClearCalls();
    GameCommand die = Cmd(157, kOwn);
    // Kind 1, whose line for the own player is m62.
    die.iReserve[1] = 1;
    Dispatch(die);
    EXPECT_EQ(Sent(), "30000 3 12 2 202 0 0 1 0 0 1 0 1 0 0 \n");
    EXPECT_EQ(Calls("SendUnitState"), (Strings{"SendUnitState 1"}));
    EXPECT_EQ(Calls("Hud"), (Strings{"Hud 255 0 0 " + T("m62")}));
}

TEST_F(LifeCommandsTest, RagdollOrDeathAnimation) {
    CCamera camera;
    g_pCamera = &camera;
    // One death of slot 10 with everything that decides between a ragdoll and an animation. local
    // and observed say whether the player is the victim or watches it; active counts the ragdolls
    // in use and freeRagdolls those that can still be lent.
    struct Case {
        const char* name;
        bool local;
        int observed;
        float distance;
        int active;
        int freeRagdolls;
        int ownRagdoll;
        int stance, pose;
        const char* expected;  // "ragdoll", an animation id, or "none"
    };
    // The own or the observed soldier gets a ragdoll at any distance, even with nine active.
    // Others get one only when near and with fewer than five active: 4 passes, 5 does not. A body
    // that already has one, or an empty pool, falls back to the animation of the stance: 155 for
    // stance 1, 156 for 2 and 160 for 3. Pose 4 plays none.
    const Case cases[] = {
        {"local soldier beyond the limit", true, -1, 5000.0f, 9, 32, -1, 0, 0, "ragdoll"},
        {"near and under the limit", false, -1, 500.0f, 4, 32, -1, 0, 0, "ragdoll"},
        {"near but over the limit", false, -1, 500.0f, 5, 32, -1, 1, 0, "155"},
        {"far away", false, -1, 5000.0f, 0, 32, -1, 2, 0, "156"},
        {"observed far away, crouched", false, 10, 5000.0f, 0, 32, -1, 1, 0, "ragdoll"},
        {"already a ragdoll", false, -1, 500.0f, 0, 32, 7, 3, 0, "160"},
        {"the pool lends none", true, -1, 500.0f, 0, 0, -1, 1, 0, "155"},
        {"special pose, far", false, -1, 5000.0f, 0, 32, -1, 1, 4, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChar& victim = command_fakes::AddChar(10, {c.distance, 0.0f, 0.0f});
        // An index of -1 stands for a victim without a ragdoll; 7 gives it one beforehand.
        victim.m_pRagdoll = Physic::GetUnit(c.ownRagdoll);
        victim.m_nStance = c.stance;
        victim.m_nMove = c.pose;
        // Not zero, so that the reset to 0 checked below can be seen.
        victim.m_fPitch = 12.0f;
        command_fakes::Get().localChar = c.local ? 10 : -1;
        command_fakes::Get().localIndex = c.observed;
        command_fakes::Get().activeRagdolls = c.active;
        command_fakes::Get().freeRagdolls = c.freeRagdolls;
        ClearCalls();
        GameCommand die = Cmd(157, 10);
        // The silent kind of death, which leaves the log free of text lines.
        die.iReserve[1] = 3;
        Dispatch(die);
        const std::string expected = c.expected;
        if (expected == "ragdoll") {
            EXPECT_EQ(Calls("Ragdoll 10").size(), 1u);
            EXPECT_EQ(Calls("StartRagdoll 10").size(), 1u);
            // No animation may run beside the ragdoll.
            EXPECT_EQ(victim.m_nLowerMotion, 0);
            // The ragdoll is drawn and followed only for a dead soldier.
            EXPECT_EQ(victim.m_nMove, 3);
            EXPECT_EQ(victim.m_nStance, 0);
            EXPECT_EQ(victim.m_fPitch, 0.0f);
        } else if (expected == "none") {
            EXPECT_EQ(victim.m_nLowerMotion, 0);
            // The special pose is kept, whereas the other deaths end with m_nMove at 3.
            EXPECT_EQ(victim.m_nMove, 4);
        } else {
            EXPECT_TRUE(Calls("Ragdoll").empty());
            // The stance must be read before it is reset: the animation depends on it, yet
            // m_nStance is 0 afterwards. Both halves of the body play the same one.
            EXPECT_EQ(std::to_string(victim.m_nLowerMotion), expected);
            EXPECT_EQ(std::to_string(victim.m_nUpperMotion), expected);
            EXPECT_EQ(victim.m_nMove, 3);
            EXPECT_EQ(victim.m_nStance, 0);
            EXPECT_EQ(victim.m_fPitch, 0.0f);
        }
    }
}

TEST_F(LifeCommandsTest, WeaponChangesStayWithinTheWeapons) {
    CChar& other = command_fakes::AddChar(10, {});
    other.m_nWeapon = 2;
    GameCommand change = Cmd(155, 10);
    change.iReserve[0] = 4;
    Dispatch(change);
    // The weapon held so far moves to m_nWeaponInHand and the new one goes to m_nWeapon, so the
    // two differ after a change.
    EXPECT_EQ(other.m_nWeaponInHand, 2);
    EXPECT_EQ(other.m_nWeapon, 4);
    EXPECT_EQ(g_RoomSlots[10].roundStats.weapon, 4);
    // The count is itself the first index past the list. Refused values leave both the slot and
    // the soldier at weapon 4.
    for (int nWeapon : {-1, g_ItemTable.GetItemCount(3), 100000}) {
        change.iReserve[0] = nWeapon;
        Dispatch(change);
        EXPECT_EQ(g_RoomSlots[10].roundStats.weapon, 4);
        EXPECT_EQ(other.m_nWeapon, 4);
    }
    GameCommand down = Cmd(154, 10);
    Dispatch(down);
    EXPECT_EQ(other.m_nBodyState, 2);
    down.iSlot = 16;  // beyond the room's 16 players
    // A soldier does stand in slot 16, so it is the slot limit that stops the command and not a
    // missing soldier.
    command_fakes::AddChar(16, {});
    Dispatch(down);
    EXPECT_EQ(command_fakes::Get().chars[16]->m_nBodyState, 0);
}

}  // namespace
