// The soldier list: clearing to 32 empty slots, the soldiers the level load makes for the occupied
// slots, spawning the own and a remote soldier, the observer's watched soldier, and the state
// records of remote soldiers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <thread>

#include <kv/base/ThreadRole.h>

#include "engine/services/CharData.h"
#include "game/leveldata/PlayerSpawn.h"
#include "game/options/GameOption.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/tests/SoldierListSupport.h"
#include "soldier/services/LocalControlValues.h"

namespace {

using soldier_test::SoldierListFixture;

// Adds level spawn points to the list fixture. Each test runs in the same order: the faked session
// and its room slots first, then Alloc, which reads them to build the soldiers, then the spawns,
// which also look up a point in the global g_PlayerSpawns.
class SoldierList : public SoldierListFixture {
protected:
    // The spawn points are owned here through raw pointers, so they are deleted and the global
    // vector emptied before the base fixture goes down. A pointer left in the vector would dangle
    // in the next test.
    void TearDown() override {
        for (PlayerSpawn* pSpawn : g_PlayerSpawns) delete pSpawn;
        g_PlayerSpawns.clear();
        SoldierListFixture::TearDown();
    }
    // A level spawn point at the position with the heading; its index in the level's list.
    static int AddSpawn(float x, float y, float z, float fHeading) {
        // TearDown deletes it, not the caller. Points only get appended during a test, so an index
        // returned earlier stays valid, and a loop over rows keeps counting up instead of starting
        // again at 0.
        auto* pSpawn = new PlayerSpawn;
        pSpawn->transform.position = CVector3(x, y, z);
        pSpawn->transform.rotation = CVector3(0.0f, fHeading, 0.0f);
        g_PlayerSpawns.push_back(pSpawn);
        return static_cast<int>(g_PlayerSpawns.size()) - 1;
    }
    // Counts soldiers, not slots: a slot that exists but is empty adds nothing, so the 32 entries
    // left by Clear give 0.
    static int Filled() {
        int n = 0;
        for (int i = 0; i < 32; ++i) n += CharData::HasChar(i) ? 1 : 0;
        return n;
    }
};

TEST_F(SoldierList, ClearLeavesThirtyTwoEmptySlotsAndNoLocalSoldier) {
    const struct {
        const char* what;
        int nAllocSlots;  // occupied remote slots before Clear
        bool bLocal;      // the own soldier spawned before Clear
    } rows[] = {{"an empty list", 0, false}, {"a full room", 31, false}, {"a list with the local soldier", 3, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        soldier_fake::Reset();
        Session(0);
        for (int i = 1; i <= row.nAllocSlots; ++i) Occupy(i);
        Occupy(0);
        Alloc();
        // The own slot 0 is occupied as well but Alloc leaves it out, so a room with slots 0 to 31
        // taken gives 31 soldiers, not 32.
        EXPECT_EQ(Filled(), row.nAllocSlots);
        if (row.bLocal) {
            // Alloc has not made the own soldier, so the row with a local soldier needs this spawn
            // to set g_pLocalChar before Clear has something to drop.
            const int nSpawn = AddSpawn(10.0f, 0.0f, 20.0f, 90.0f);
            CharData::SpawnChar(0, nSpawn);
            ASSERT_NE(g_pLocalChar, nullptr);
            EXPECT_EQ(CharData::GetLocalCharIndex(), 0);
        }
        CharData::Clear();
        EXPECT_EQ(Filled(), 0);
        EXPECT_EQ(g_pLocalChar, nullptr);
        EXPECT_EQ(g_pFirstPersonModel[0], nullptr);
        EXPECT_EQ(g_pFirstPersonModel[1], nullptr);
        EXPECT_EQ(CharData::GetLocalCharIndex(), -1);
        if (row.bLocal) {
            EXPECT_EQ(g_nLocalCharIndex, 0) << "the index is kept, only reported as none";
        }
        // Slot 31 exists after Clear (the vector has 32 entries) and 32 never does.
        EXPECT_EQ(CharData::GetChar(31), nullptr);
        // Both lookups return null, one for an empty slot and one for an index past the end, so a
        // caller cannot tell the two apart by the result.
        EXPECT_EQ(CharData::GetChar(32), nullptr);
    }
}

TEST_F(SoldierList, AllocHandleBuildsTheOccupiedRemoteSlotsOnly) {
    Session(4);
    Occupy(4);              // own slot: comes with the first spawn
    Occupy(7, 1, 7, 3);     // branch 7 from the server
    Occupy(9, 0, 2, 200);   // a weapon beyond the node table
    // A negative occupancy counts as empty, just like 0, so a mere nonzero check on this field
    // would build a soldier too many.
    soldier_fake::Get().slots[12].nOccupancy = -5;
    Alloc();
    EXPECT_EQ(g_bCharAllocated, 1);
    EXPECT_TRUE(CharData::IsHandleAllocated());
    ASSERT_NE(g_pFirstPersonModel[0], nullptr);
    ASSERT_NE(g_pFirstPersonModel[1], nullptr);
    // The two are slots 7 and 9. Slot 4 is the session's own and slot 12 has occupancy -5. The
    // weapon number 200 does not keep slot 9 from being built.
    EXPECT_EQ(Filled(), 2);
    EXPECT_FALSE(CharData::HasChar(4));
    EXPECT_FALSE(CharData::HasChar(12));

    CChar* pSeven = CharData::GetChar(7);
    ASSERT_NE(pSeven, nullptr);
    EXPECT_EQ(pSeven->m_nBranch, 0) << "a branch outside 0..4 becomes 0";
    EXPECT_EQ(pSeven->m_nSlot, 7) << "each soldier knows its slot";
    // Branch 0 goes with the node char05_b on this soldier, so the number in a node name is not
    // simply the branch plus one.
    EXPECT_TRUE(Shown(*pSeven->m_pModel, "char05_b"));
    EXPECT_EQ(pSeven->m_nView, CChar::kViewThirdPerson);
    EXPECT_EQ(pSeven->m_Smooth.m_bNetSmooth, 1);
    EXPECT_EQ(pSeven->m_nWeapon, 3);
    EXPECT_EQ(pSeven->m_nWeaponInHand, 3);
    EXPECT_EQ(pSeven->m_fSpawnProtect, 0.0f);
    ASSERT_NE(pSeven->m_pModel, nullptr);
    EXPECT_EQ(pSeven->m_pModel->m_pMesh, m_pBody.get());
    EXPECT_EQ(CharData::GetChar(9)->m_nWeaponInHand, 200) << "stored; shows nothing";

    // Spawning the slot of branch 7 passes 7 on: no body node of any branch is shown.
    const int nSpawn = AddSpawn(0.0f, 0.0f, 0.0f, 0.0f);
    // The spawn reuses the soldier that Alloc built, which is why pSeven may still be read below.
    // Unlike Alloc it stores the branch unchecked, so m_nBranch goes from 0 to 7.
    CharData::SpawnChar(7, nSpawn);
    EXPECT_EQ(pSeven->m_nBranch, 7);
    int nShown = 0;
    for (const char* szNode : {"char01_b", "char02_b", "char03_b", "char04_b", "char05_b", "char05_h", "char05_l"})
        nShown += Shown(*pSeven->m_pModel, szNode) ? 1 : 0;
    EXPECT_EQ(nShown, 0);
}

TEST_F(SoldierList, AllocHandleWithoutSessionOrSlotMakesOnlyTheArms) {
    for (const bool bSession : {false, true}) {
        SCOPED_TRACE(bSession ? "a session without an own slot" : "no session");
        soldier_fake::Reset();
        // Own slot -1 without the observer flag. An occupied slot 3 is then not enough to get a
        // soldier, whereas an observer with the same own slot gets one for each occupied slot.
        if (bSession) Session(-1);
        Occupy(3);
        Alloc();
        EXPECT_EQ(Filled(), 0);
        EXPECT_NE(g_pFirstPersonModel[0], nullptr);
        EXPECT_EQ(g_bCharAllocated, 1);
    }
}

TEST_F(SoldierList, SpawnOfTheOwnSlotPlacesTheLocalSoldier) {
    Session(2);
    Occupy(2, 1, 3, 4);
    Alloc();
    // Set after Alloc and before the spawn: the protection time is taken from the session when the
    // soldier spawns, and the 4.5 turns up in m_fSpawnProtect below.
    soldier_fake::Get().fSpawnProtect = 4.5f;
    // Takes index 0, so the point under test has index 1 and a spawn that ignored its index would
    // land at the origin and fail the position checks.
    AddSpawn(0.0f, 0.0f, 0.0f, 0.0f);
    const int nSpawn = AddSpawn(100.0f, 5.0f, -40.0f, 135.0f);
    // A pitch other than 0, so that the spawn levelling the camera shows up. The yaw is taken from
    // the heading of the spawn point, 135.
    m_camera.m_fPitch = 30.0f;
    CharData::SpawnChar(2, nSpawn);

    CChar* pOwn = CharData::GetChar(2);
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(g_pLocalChar, pOwn);
    EXPECT_EQ(CharData::GetLocalChar(), pOwn);
    EXPECT_EQ(CharData::GetLocalCharIndex(), 2);
    EXPECT_EQ(pOwn->m_nSlot, 2);
    EXPECT_EQ(pOwn->m_nView, CChar::kViewFirstPerson);
    // The arms are chosen by the soldier's side: Occupy put slot 2 on side 1, hence
    // g_pFirstPersonModel[1].
    EXPECT_EQ(pOwn->m_pFirstPersonModel, g_pFirstPersonModel[1]);
    EXPECT_EQ(pOwn->m_Smooth.m_bNetSmooth, 0);
    EXPECT_EQ(pOwn->m_nBranch, 3);
    EXPECT_FLOAT_EQ(pOwn->m_vPos.x, 100.0f);
    // The soldier is put 2 units above the spawn point: 5 + 2 = 7. The previous position, the fall
    // reference height and the camera below must all take this raised height, not the point's own
    // 5.
    EXPECT_FLOAT_EQ(pOwn->m_vPos.y, 7.0f);
    EXPECT_FLOAT_EQ(pOwn->m_vPos.z, -40.0f);
    EXPECT_FLOAT_EQ(pOwn->m_vPrevPos.y, 7.0f);
    EXPECT_FLOAT_EQ(pOwn->m_fFallRefHeight, 7.0f);
    EXPECT_FLOAT_EQ(m_camera.m_vPosition.y, 7.0f);
    EXPECT_FLOAT_EQ(m_camera.m_fYaw, 135.0f);
    EXPECT_FLOAT_EQ(m_camera.m_fPitch, 0.0f);
    EXPECT_EQ(pOwn->m_nWeaponInHand, 4);
    EXPECT_FLOAT_EQ(pOwn->m_fSpawnProtect, 4.5f);
    EXPECT_EQ(pOwn->m_nEquipSlot, 0);
    // Comparing the whole vector fixes the order as well, refill first and then the removal for
    // slot 2, and shows that Alloc recorded no call of its own.
    EXPECT_EQ(soldier_fake::Get().calls, (std::vector<std::string>{"RefillAmmunition", "RemovePlacedExplosives 2"}));
}

TEST_F(SoldierList, SpawnOfARemoteSlotKeepsTheLocalSoldier) {
    Session(0);
    Occupy(0);
    Occupy(6);
    Alloc();
    const int nSpawn = AddSpawn(50.0f, 0.0f, 50.0f, 0.0f);
    CharData::SpawnChar(0, nSpawn);
    CChar* pOwn = g_pLocalChar;
    ASSERT_NE(pOwn, nullptr);
    // Drops what the own spawn recorded, so the list compared below holds just the remote spawn.
    // That one removes the slot's explosives but does not refill the player's ammunition.
    soldier_fake::Get().calls.clear();
    CharData::SpawnChar(6, nSpawn);
    EXPECT_EQ(g_pLocalChar, pOwn);
    CChar* pRemote = CharData::GetChar(6);
    ASSERT_NE(pRemote, nullptr);
    EXPECT_EQ(pRemote->m_Smooth.m_bNetSmooth, 1);
    EXPECT_EQ(pRemote->m_nView, CChar::kViewThirdPerson);
    EXPECT_EQ(soldier_fake::Get().calls, (std::vector<std::string>{"RemovePlacedExplosives 6"}));
}

TEST_F(SoldierList, SpawnRefusals) {
    // The only spawn point of this test, so nSpawn is 0 and index 1 in the rows is the first one
    // past the list.
    const int nSpawn = AddSpawn(1.0f, 1.0f, 1.0f, 0.0f);
    const struct {
        const char* what;
        bool bSession;
        int nOwnSlot, nSlot, nSpawn;
    } rows[] = {
        {"no session", false, 0, 0, nSpawn},      {"slot -1", true, 0, -1, nSpawn},
        {"slot 32", true, 0, 32, nSpawn},         {"spawn index -1", true, 0, 0, -1},
        {"spawn index past the list", true, 0, 0, 1}, {"no own slot", true, -1, 0, nSpawn},
        {"an empty slot", true, 0, 5, nSpawn},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        soldier_fake::Reset();
        if (row.bSession) Session(row.nOwnSlot);
        // Slot 0 is occupied in each row, and the session, slot and spawn index are valid apart
        // from the one named. A refusal can therefore be put down to that single condition.
        Occupy(0);
        CharData::Clear();
        CharData::SpawnChar(row.nSlot, row.nSpawn);
        EXPECT_EQ(Filled(), 0);
        EXPECT_EQ(g_pLocalChar, nullptr);
        // A refused spawn must leave before it reaches the services; otherwise a bad slot or index
        // could still refill ammunition or remove explosives.
        EXPECT_TRUE(soldier_fake::Get().calls.empty());
    }
    // The overload that takes the point itself instead of an index. The session and occupied slot
    // 0 of the last row are still in place, so the null pointer alone causes the refusal.
    CharData::SpawnChar(0, static_cast<const PlayerSpawn*>(nullptr));
    EXPECT_EQ(Filled(), 0);
}

TEST_F(SoldierList, ObserverWatchesAndStopsWatching) {
    // An observer has own slot -1. Alloc then builds all occupied slots, since there is no own
    // slot to leave out.
    Session(-1, true);
    Occupy(5, 1);
    Occupy(8);
    Alloc();
    EXPECT_EQ(CharData::GetLocalChar(), nullptr);
    // SetLocalChar answers 1 when done and -1 when refused. Watching sets g_pLocalChar, but
    // GetLocalChar keeps returning null, so code that needs the player's own soldier must not read
    // the global directly.
    EXPECT_EQ(CharData::SetLocalChar(5), 1);
    CChar* pFive = CharData::GetChar(5);
    EXPECT_EQ(g_pLocalChar, pFive);
    EXPECT_EQ(CharData::GetLocalCharIndex(), 5);
    EXPECT_EQ(CharData::GetLocalChar(), nullptr) << "the watched soldier is not the player's own";
    EXPECT_EQ(pFive->m_pFirstPersonModel, g_pFirstPersonModel[1]);
    EXPECT_EQ(pFive->m_nView, CChar::kViewFirstPerson);

    // Watching another soldier gives the first one back its third-person view.
    g_fCrosshairSpread = 12.0f;
    // These globals describe the one soldier in view and are not kept per soldier. They get values
    // away from their start values here, so the switch from slot 5 to slot 8 has to reset each of
    // them.
    g_fStamina = 40.0f;
    g_nLockOnTarget = 3;
    g_bLockedOn = true;
    g_nVehicleViewMode = 2;
    EXPECT_EQ(CharData::SetLocalChar(8), 1);
    EXPECT_EQ(pFive->m_pFirstPersonModel, nullptr);
    EXPECT_EQ(pFive->m_nView, CChar::kViewThirdPerson);
    EXPECT_EQ(CharData::GetLocalCharIndex(), 8);
    EXPECT_EQ(g_fCrosshairSpread, 0.0f);
    EXPECT_EQ(g_fStamina, 100.0f);
    EXPECT_EQ(g_nLockOnTarget, -1);
    EXPECT_FALSE(g_bLockedOn);
    EXPECT_EQ(g_nVehicleViewMode, 1);

    // -1 ends the watching.
    g_fStamina = 10.0f;
    // Ending the watching counts as success, so the result is 1 although the argument is -1.
    // Unlike Clear, which keeps the stored index, this also sets g_nLocalCharIndex to -1.
    EXPECT_EQ(CharData::SetLocalChar(-1), 1);
    EXPECT_EQ(g_pLocalChar, nullptr);
    EXPECT_EQ(CharData::GetLocalCharIndex(), -1);
    EXPECT_EQ(g_nLocalCharIndex, -1);
    EXPECT_EQ(g_fStamina, 100.0f);
    EXPECT_EQ(CharData::GetChar(8)->m_nView, CChar::kViewThirdPerson);
}

TEST_F(SoldierList, WatchingIsRefused) {
    Session(-1, true);
    Occupy(5);
    Occupy(6);
    Occupy(7);
    Alloc();
    CharData::GetChar(6)->m_nMove = CChar::kMoveDead;
    // The soldier of slot 7 is still in the list, but the room slot is now empty. The refusal
    // shows that the session's occupancy is asked as well as the list.
    soldier_fake::Get().slots[7].nOccupancy = -1;  // left after the level was loaded
    EXPECT_EQ(CharData::SetLocalChar(6), -1) << "a dead soldier";
    EXPECT_EQ(CharData::SetLocalChar(7), -1) << "an empty slot";
    EXPECT_EQ(CharData::SetLocalChar(9), -1) << "no soldier";
    EXPECT_EQ(g_pLocalChar, nullptr);
    // An index outside 0..31 is treated like -1 and answers 1, while an unusable slot inside the
    // range answers -1. A caller cannot take 1 to mean that somebody is being watched.
    EXPECT_EQ(CharData::SetLocalChar(40), 1) << "outside the slots: only the watching ends";

    // Slot 5 is alive and occupied and could be watched, so from here on only the caller's role
    // and the session decide.
    soldier_fake::Get().bObserver = false;
    EXPECT_EQ(CharData::SetLocalChar(5), -1) << "a player does not watch";
    soldier_fake::Get().bSession = false;
    EXPECT_EQ(CharData::SetLocalChar(5), -1) << "no session";
    EXPECT_EQ(g_pLocalChar, nullptr);
}

TEST_F(SoldierList, ALeaversSoldierGoesAndTheObserverWatchingItStops) {
    Session(-1, true);
    Occupy(5, 1);
    Occupy(6);
    Alloc();
    ASSERT_EQ(CharData::SetLocalChar(5), 1);
    // Serves as a marker for the view reset: it must survive the deletion of slot 6, which nobody
    // watches, and be cleared by that of slot 5, which is watched.
    g_bZoomed = true;
    CharData::DeleteChar(6);  // a soldier nobody watches
    EXPECT_FALSE(CharData::HasChar(6));
    EXPECT_EQ(g_pLocalChar, CharData::GetChar(5));
    EXPECT_TRUE(g_bZoomed);

    CharData::DeleteChar(5);
    EXPECT_FALSE(CharData::HasChar(5));
    EXPECT_EQ(g_pLocalChar, nullptr);
    EXPECT_EQ(CharData::GetLocalCharIndex(), -1);
    EXPECT_FALSE(g_bZoomed) << "the watching ended as the observer's own choice would";
    // Slot 5 is on side 1, so its arms are model 1. The arms outlive the soldier, and a back
    // pointer left in them would point to a deleted object.
    EXPECT_EQ(g_pFirstPersonModel[1]->m_pChar, nullptr) << "the arms forget the deleted soldier";
    for (int nSlot : {5, -1, 32}) CharData::DeleteChar(nSlot);  // empty or outside: nothing
    EXPECT_EQ(Filled(), 0);
}

TEST_F(SoldierList, TheOwnSlotIsLocalAndTheWatchedOneOnlyInView) {
    // An observer watching slot 5: the handlers' own-player test says no, the in-view test yes.
    Session(-1, true);
    Occupy(5, 1);
    Occupy(8);
    Alloc();
    ASSERT_EQ(CharData::SetLocalChar(5), 1);
    // The watched slot 5 is among the refused ones: IsLocalChar asks whose player it is, while
    // IsLocalCharSlot below asks whose view is on the screen.
    for (int nSlot : {-1, 5, 8, 40}) EXPECT_FALSE(IsLocalChar(nSlot)) << nSlot;
    EXPECT_TRUE(IsLocalCharSlot(5));
    for (int nSlot : {-1, 8, 40}) EXPECT_FALSE(IsLocalCharSlot(nSlot)) << nSlot;
    // A player: the session's own slot, whether or not it holds a soldier yet.
    soldier_fake::Get().bObserver = false;
    // Slot 3 was never occupied, so no soldier is there. With a session the own slot number
    // decides, which lets the test work before the first spawn.
    soldier_fake::Get().nOwnSlot = 3;
    EXPECT_TRUE(IsLocalChar(3));
    EXPECT_FALSE(IsLocalChar(5));
    // Offline: the slot whose soldier is the stored one.
    soldier_fake::Get().bSession = false;
    EXPECT_TRUE(IsLocalChar(5));
    EXPECT_FALSE(IsLocalChar(3));
    EXPECT_FALSE(IsLocalChar(8));
    // Only the pointer is cleared, yet both tests turn to no, so neither may rely on the stored
    // index alone.
    g_pLocalChar = nullptr;
    EXPECT_FALSE(IsLocalChar(5));
    EXPECT_FALSE(IsLocalCharSlot(5));
}

// The round reset: every soldier goes, the arms stay for the next spawn, and the 32 slots wait for
// the spawns of the new round.
TEST_F(SoldierList, DeletingAllSoldiersKeepsTheArmsAndThirtyTwoSlots) {
    const struct {
        const char* what;
        bool bAlloc;  // the level's load made the list first
    } rows[] = {{"after a level load with the own soldier spawned", true}, {"a spawned soldier without a level load, so without arms", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        soldier_fake::Reset();
        Session(0);
        Occupy(0, 1);
        Occupy(7);
        CFirstPersonCharModel* pArms = nullptr;
        if (row.bAlloc) {
            Alloc();
            CharData::SpawnChar(0, AddSpawn(0.0f, 0.0f, 0.0f, 0.0f));
            ASSERT_NE(g_pLocalChar, nullptr);
            pArms = g_pFirstPersonModel[1];
            ASSERT_NE(pArms, nullptr);
            ASSERT_EQ(pArms->m_pChar, g_pLocalChar);
        } else {
            // Without Alloc the slot has no soldier yet, and the spawn makes it. No arms exist in
            // this row, so pArms stays null and the comparison after the deletion expects null.
            CharData::SpawnChar(7, AddSpawn(0.0f, 0.0f, 0.0f, 0.0f));
            ASSERT_TRUE(CharData::HasChar(7));
        }
        CharData::DeleteAllChars();
        EXPECT_EQ(Filled(), 0);
        EXPECT_EQ(g_pLocalChar, nullptr);
        EXPECT_EQ(g_pFirstPersonModel[1], pArms) << "the arms belong to the level";
        if (pArms != nullptr) {
            EXPECT_EQ(pArms->m_pChar, nullptr) << "the arms forget the deleted soldier";
        }
        // The own soldier spawns again into the emptied slots.
        CharData::SpawnChar(0, AddSpawn(5.0f, 0.0f, 5.0f, 0.0f));
        // No second Alloc is needed after DeleteAllChars: the slots are still there and the spawn
        // fills the one it needs.
        EXPECT_TRUE(CharData::HasChar(0));
        EXPECT_EQ(CharData::GetChar(31), nullptr);
        // Clear also drops the arms, which DeleteAllChars keeps, so the next row really starts
        // without them.
        CharData::Clear();
    }
}

TEST_F(SoldierList, LocalCharWithoutSessionIsTheStoredOne) {
    CChar preview;
    // Without a session GetLocalChar returns the stored pointer as it is, even for a soldier that
    // is in no slot. The pointer must be null again before the function ends, because preview
    // lives on the stack.
    g_pLocalChar = &preview;
    EXPECT_EQ(CharData::GetLocalChar(), &preview);
    g_pLocalChar = nullptr;
}

TEST_F(SoldierList, RagdollLimitFollowsThePhysicsDetail) {
    // The option is global and the fixture does not restore it, so the test puts it back itself.
    // The limit grows by 2 per detail step: 0 gives 2, 1 gives 4, 2 gives 6.
    const std::int16_t nSaved = g_Option.m_nPhysicDetail;
    const int limits[] = {2, 4, 6};
    for (std::int16_t n = 0; n < 3; ++n) {
        g_Option.m_nPhysicDetail = n;
        EXPECT_EQ(CharData::GetRagdollLimit(), limits[n]);
    }
    g_Option.m_nPhysicDetail = nSaved;
}

// The level loading thread builds the soldiers while the frame waits; every other entry belongs to
// the thread that runs the frame, and a call from another thread is reported.
std::atomic<int> s_nSoldierWrongThreadCalls{0};

TEST_F(SoldierList, OnlyTheLevelLoadRunsOffTheMainThread) {
    // The lambda captures nothing and counts in a file-level variable. The counter is atomic
    // because the reports come from the other threads.
    platform::SetThreadRoleFailureHandler([](const char*, const char*, int) { ++s_nSoldierWrongThreadCalls; });
    s_nSoldierWrongThreadCalls = 0;
    Session(0);
    Occupy(1);
    std::thread([this] { Alloc(); }).join();
    EXPECT_EQ(s_nSoldierWrongThreadCalls.load(), 0) << "the level load builds the soldiers on its own thread";
    ASSERT_TRUE(CharData::HasChar(1));

    // Each entry called from another thread reports (at least) once.
    CChar* pSoldier = CharData::GetChar(1);
    // Running totals, one after each call. Each must exceed the one before: 1, 2, 4, 5 passes,
    // while 1, 1, 2, 3 fails at call 1, so an entry that reports nothing cannot hide behind one
    // that reports twice.
    int nReports[4] = {};
    std::thread([pSoldier, &nReports] {
        (void)pSoldier->AdvanceAnimation(0.1f, nullptr);
        nReports[0] = s_nSoldierWrongThreadCalls.load();
        (void)CharData::GetLocalChar();
        nReports[1] = s_nSoldierWrongThreadCalls.load();
        (void)CharData::SetLocalChar(-1);
        nReports[2] = s_nSoldierWrongThreadCalls.load();
        // Clear has to be the last of the four, since it deletes the soldier that pSoldier points
        // to.
        CharData::Clear();
        nReports[3] = s_nSoldierWrongThreadCalls.load();
    }).join();
    platform::SetThreadRoleFailureHandler(nullptr);
#if defined(KV_VALIDATE) && KV_VALIDATE
    EXPECT_GT(nReports[0], 0);
    for (int i = 1; i < 4; ++i) EXPECT_GT(nReports[i], nReports[i - 1]) << "call " << i;
#else
    // Without validation the thread checks report nothing. The last running total covers all four
    // calls, so checking it is enough.
    EXPECT_EQ(nReports[3], 0);
#endif
    // A call from the wrong thread is reported but not stopped: Clear has emptied the slot all the
    // same, in both kinds of build.
    EXPECT_FALSE(CharData::HasChar(1));
}

TEST_F(SoldierList, ReleaseFreesTheMeshesAndEndsTheAllocation) {
    Session(0);
    Occupy(3);
    Alloc();
    g_nHeadBone = 12;
    // The list deletes the meshes: hand it copies the fixture does not own.
    g_pThirdPersonMesh[0] = m_pBody.release();
    // Release deletes what these globals point to, so the fixture's unique_ptr has to give up
    // ownership; otherwise the mesh would be deleted a second time in TearDown.
    g_pFirstPersonMesh[0] = m_pArms.release();
    // SetUp points both sides at the same two meshes. With side 1 left set, the list would be
    // given each mesh twice.
    g_pThirdPersonMesh[1] = g_pFirstPersonMesh[1] = nullptr;
    m_pArmsModel.reset();
    CharData::Release();
    EXPECT_EQ(Filled(), 0);
    EXPECT_EQ(g_nHeadBone, -1);
    EXPECT_EQ(g_pThirdPersonMesh[0], nullptr);
    EXPECT_EQ(g_pFirstPersonMesh[0], nullptr);
    EXPECT_EQ(g_bCharAllocated, 0);
}

// The state records of a remote soldier.
class SoldierNetState : public SoldierList {
protected:
    // Slot 3 is a remote soldier, the kind that takes state records; the own slot 0 is occupied
    // but not built. A failed ASSERT in SetUp makes gtest skip the test body, so the tests can use
    // m_pSoldier without checking it.
    void SetUp() override {
        SoldierList::SetUp();
        Session(0);
        Occupy(0);
        Occupy(3, 0, 1, 5);
        Alloc();
        m_pSoldier = CharData::GetChar(3);
        ASSERT_NE(m_pSoldier, nullptr);
    }
    // Only x and the body yaw vary between records; the rest is fixed. Flags 0 and 3 come out as
    // m_bMoveForward and m_bMoveRight, and actionSubState 2 as m_nAction.
    static NetCharState State(float x, float fYaw) {
        NetCharState s;
        s.position[0] = x;
        s.position[1] = 2.0f;
        s.position[2] = -3.0f;
        s.bodyYaw = fYaw;
        s.pitch = 10.0f;
        s.lean = 5.0f;
        s.aim[0] = 80.0f;
        s.aim[1] = 40.0f;
        s.aim[2] = 1.0f;
        s.mode = 1;
        s.actionState = 1;
        s.actionSubState = 2;
        s.byteValue = 1;
        s.actionFlags[0] = 1;
        s.actionFlags[3] = 1;
        float fTurn = 0.5f;
        // The movement field carries the bits of a float, not a converted number, so they are
        // copied byte for byte. A plain assignment could turn 0.5 into 0 and lose the turn rate.
        std::memcpy(&s.movement, &fTurn, sizeof fTurn);
        s.gesture[0] = 1;
        // The byte 255 stands for -1 when read as signed, and m_nFireVariant is expected to be -1
        // after the record.
        s.gesture[1] = 255;
        return s;
    }
    CChar* m_pSoldier = nullptr;
};

TEST_F(SoldierNetState, TheFirstRecordSnapsAndTheSecondSmoothsFromThere) {
    CChar& s = *m_pSoldier;
    // With no earlier record there is nothing to smooth from, so the position and both ends of the
    // smoothing become 100 at once. Sliding in from the origin would be wrong.
    CharData::ApplyNetState(3, State(100.0f, 90.0f), 0.3f);
    EXPECT_EQ(s.m_bStateReceived, 1);
    EXPECT_FLOAT_EQ(s.m_vPos.x, 100.0f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_vPosFrom.x, 100.0f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_vPosTo.x, 100.0f);
    EXPECT_FLOAT_EQ(s.m_vModelRot.y, 90.0f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_vRotTo.y, 90.0f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_vAim.x, 80.0f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_fPitchTo, 10.0f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_fSmoothTime, 0.3f);
    EXPECT_EQ(s.m_nSlot, 3);
    EXPECT_EQ(s.m_nStance, 1);
    EXPECT_EQ(s.m_nMove, 1);
    EXPECT_EQ(s.m_nAction, 2);
    EXPECT_EQ(s.m_bTriggerHeld, 1);
    EXPECT_EQ(s.m_bMoveForward, 1);
    EXPECT_EQ(s.m_bMoveRight, 1);
    EXPECT_FLOAT_EQ(s.m_fTurnRate, 0.5f);
    EXPECT_EQ(s.m_bSprint, 1);
    EXPECT_EQ(s.m_nFireVariant, -1);

    // The second record starts smoothing from where the soldier stands.
    CharData::ApplyNetState(3, State(130.0f, 100.0f), -1.0f);
    // The second record moves only the target: the soldier stays at 100 with the smoothing set
    // from 100 to 130.
    EXPECT_FLOAT_EQ(s.m_vPos.x, 100.0f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_vPosFrom.x, 100.0f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_vPosTo.x, 130.0f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_vRotTo.y, 100.0f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_fSmoothTime, 0.3f) << "a negative time keeps the soldier's";
}

TEST_F(SoldierNetState, RiderDeadAndRefusedRecords) {
    CChar& s = *m_pSoldier;
    // A rider takes nothing but the slot and the smoothing time.
    s.m_nStance = CChar::kStanceRiding;
    CharData::ApplyNetState(3, State(100.0f, 90.0f), 0.5f);
    // The skipped record does not count as received, so the next one is still the first and snaps.
    // That is why the dead soldier below stands at 100 straight away.
    EXPECT_EQ(s.m_bStateReceived, 0);
    EXPECT_EQ(s.m_vPos.x, 0.0f);
    EXPECT_EQ(s.m_nStance, CChar::kStanceRiding);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_fSmoothTime, 0.5f);

    // A dead soldier keeps move state 3 while the rest is taken.
    s.m_nStance = CChar::kStanceStand;
    s.m_nMove = CChar::kMoveDead;
    CharData::ApplyNetState(3, State(100.0f, 90.0f), 0.3f);
    EXPECT_EQ(s.m_nMove, CChar::kMoveDead);
    EXPECT_EQ(s.m_nAction, 2);
    EXPECT_FLOAT_EQ(s.m_vPos.x, 100.0f);

    // A position that is not a number, the own slot and slots outside the list change nothing.
    NetCharState bad = State(5.0f, 0.0f);
    // Only y is bad, while x is a normal 5. The target staying at 100 shows that the whole record
    // is dropped, not just the bad coordinate.
    bad.position[1] = std::numeric_limits<float>::quiet_NaN();
    CharData::ApplyNetState(3, bad, 0.3f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_vPosTo.x, 100.0f);
    CharData::ApplyNetState(-1, State(5.0f, 0.0f), 0.3f);
    CharData::ApplyNetState(32, State(5.0f, 0.0f), 0.3f);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_vPosTo.x, 100.0f);
}

// The landing state of a soldier's last life that comes after his respawn (the room's command
// overtook it): the new soldier is not moved to where the last one died nor made dead, and the
// first state of his new life places him. A climbing state, whose move field is the direction, is
// taken whatever it holds.
TEST_F(SoldierNetState, ALastLifesDeadStateLeavesTheNewSoldierAsHeIs) {
    CChar& s = *m_pSoldier;
    NetCharState dead = State(100.0f, 90.0f);
    // A standing stance with a dead move state, for a soldier who is alive and has not had a
    // record yet: the case that must be refused.
    dead.mode = CChar::kStanceStand;
    dead.actionState = CChar::kMoveDead;
    CharData::ApplyNetState(3, dead, 0.3f);
    EXPECT_EQ(s.m_nMove, CChar::kMoveStill);
    // The refused record must leave this at 0. If it counted as received, the next record would
    // smooth towards 40 from the old position instead of snapping there.
    EXPECT_EQ(s.m_bStateReceived, 0);
    EXPECT_EQ(s.m_vPos.x, 0.0f);

    CharData::ApplyNetState(3, State(40.0f, 10.0f), 0.3f);
    EXPECT_EQ(s.m_nMove, 1);
    EXPECT_EQ(s.m_bStateReceived, 1);
    EXPECT_FLOAT_EQ(s.m_vPos.x, 40.0f) << "the new life's first state snaps";

    NetCharState climbing = State(45.0f, 10.0f);
    climbing.mode = CChar::kStanceLadder;
    // The same number as the dead move state. On a ladder it is stored in m_nStance5State instead,
    // so the check for a dead state has to look at the stance first.
    climbing.actionState = 3;
    CharData::ApplyNetState(3, climbing, 0.3f);
    EXPECT_EQ(s.m_nStance, CChar::kStanceLadder);
    EXPECT_EQ(s.m_nStance5State, 3);
    EXPECT_FLOAT_EQ(s.m_Smooth.m_vPosTo.x, 45.0f);
}

TEST_F(SoldierNetState, TheWatchedSoldierShowsItsGaugeAndStamina) {
    soldier_fake::Get().bObserver = true;
    soldier_fake::Get().nOwnSlot = -1;
    // Starting to watch resets the spread to 0 and the stamina to 100, so the 14 and 55 checked
    // below can only come from the record that follows.
    ASSERT_EQ(CharData::SetLocalChar(3), 1);
    NetCharState s = State(1.0f, 0.0f);
    s.gauge = 14.0f;
    s.stamina = 55.0f;
    CharData::ApplyNetState(3, s, 0.3f);
    EXPECT_FLOAT_EQ(g_fCrosshairSpread, 14.0f);
    EXPECT_FLOAT_EQ(g_fStamina, 55.0f);
}

}  // namespace
