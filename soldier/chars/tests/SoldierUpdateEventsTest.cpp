// The per-soldier update's reactions to the events of its motions, on a soldier whose motions
// raise scripted events: footsteps by surface, the dodge's beats, a weapon change held back by a
// dodge, the release of shots and the ends of firing, and the reload sounds and refills.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/leveldata/WaterValues.h"
#include "game/tables/ItemTable.h"
#include "soldier/chars/CharUpdate.h"
#include "soldier/chars/tests/SoldierUpdateSupport.h"
#include "soldier/services/LocalControlValues.h"

namespace {

// The number of a weapon of the generated item table, by its code; -1 when it is missing.
std::int16_t WeaponNumber(const char* szCode) {
    const ItemData* pItem = g_ItemTable.FindItem(szCode);
    return pItem != nullptr ? static_cast<std::int16_t>(pItem->Index) : std::int16_t{-1};
}

using soldier_update_test::kOwnSlot;
using soldier_update_test::kRemoteSlot;
using Sounds = std::vector<std::string>;
using FireEndCalls = std::vector<std::string>;

bool OneOf(const std::string& strEntry, int nList, int nFirst, int nCount) {
    for (int i = 0; i < nCount; ++i)
        if (strEntry == std::to_string(nList) + ":" + std::to_string(nFirst + i)) return true;
    return false;
}

class SoldierUpdateEvents : public soldier_update_test::SoldierUpdate {
protected:
    // Runs frames until the soldier's lower-body motion raised its first event (at most 60).
    Sounds StepToFirstLowerEvent(int nSlot) {
        for (int i = 0; i < 60; ++i) {
            (void)Step(nSlot);
            Sounds played = Played();
            if (!played.empty()) return played;
        }
        return {};
    }
};

TEST_F(SoldierUpdateEvents, AFootstepPlaysTheGearThenTheSurfaceSound) {
    struct Case {
        const char* szSurface;
        std::int16_t nStance;
        bool bWaterAbove;
        int nFirst, nCount;
    };
    const Case cases[] = {
        {"ground", CChar::kStanceStand, false, 9, 2},   {"crouched", CChar::kStanceCrouch, false, 9, 2},
        {"prone", CChar::kStanceProne, false, 54, 2},   {"ladder", CChar::kStanceLadder, false, 54, 2},
        {"swimming", CChar::kStanceSwim, true, 136, 3}, {"wading", CChar::kStanceStand, true, 130, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szSurface);
        // Without a terrain the water surface stands at 0: a map with water, the soldier's feet
        // just below it or just above it.
        g_bWaterEnable = 1;
        CChar& s = Build(kRemoteSlot, CVector3(512.0f, c.bWaterAbove ? -5.0f : 5.0f, 512.0f));
        s.m_nStance = c.nStance;
        s.m_nMove = CChar::kMoveMoving;
        Play("run", CChar::kChannelLower);
        const Sounds played = StepToFirstLowerEvent(kRemoteSlot);
        ASSERT_EQ(played.size(), 2u);
        EXPECT_TRUE(OneOf(played[0], 0, 57, 2)) << played[0];
        EXPECT_TRUE(OneOf(played[1], 0, c.nFirst, c.nCount)) << played[1];
    }
    g_bWaterEnable = 0;
    // Standing still, the same events make no sound.
    CChar& still = Build(kRemoteSlot, CVector3(512.0f, 0.0f, 512.0f));
    Play("run", CChar::kChannelLower);
    EXPECT_TRUE(StepToFirstLowerEvent(kRemoteSlot).empty());
    EXPECT_EQ(still.m_nMove, CChar::kMoveStill);
}

TEST_F(SoldierUpdateEvents, ADodgeRollsOnceAtPhaseTwoAndEndsByItsDirection) {
    struct Case {
        std::int16_t nDir;
        bool bBackward;
    };
    for (const Case& c : {Case{0, false}, Case{3, false}, Case{1, true}}) {
        SCOPED_TRACE(c.nDir);
        soldier_fake::Get().calls.clear();
        CChar& s = Build(kOwnSlot, CVector3(512.0f, 0.0f, 512.0f));
        ShowInView();
        s.m_nMove = CChar::kMoveDodge;
        s.m_nDodgeDir = c.nDir;
        s.m_nDodgePhase = 0;
        Play("beats", CChar::kChannelLower);
        Play("idle", CChar::kChannelUpper);
        int nRollFrames = 0;
        int nPhaseAtRoll = -9;
        int nUpperAtRoll = 0;
        std::vector<int> phases;
        for (int i = 0; i < 60 && s.m_nMove == CChar::kMoveDodge; ++i) {
            (void)Step(kOwnSlot);
            phases.push_back(s.m_nDodgePhase);
            for (const std::string& strSound : Played()) {
                if (strSound != "0:38") continue;
                ++nRollFrames;
                nPhaseAtRoll = s.m_nDodgePhase;
                nUpperAtRoll = s.m_nUpperMotion;
            }
        }
        EXPECT_EQ(nRollFrames, 1);
        EXPECT_EQ(nPhaseAtRoll, 2);
        // The five beats count the phases up to 5 (a motion with five beats), then the end.
        ASSERT_GE(phases.size(), 2u);
        EXPECT_EQ(phases[phases.size() - 2], 5);
        EXPECT_EQ(s.m_nMove, CChar::kMoveStill);
        EXPECT_EQ(s.m_nDodgePhase, -1);
        const std::vector<std::string>& calls = soldier_fake::Get().calls;
        const bool bFirstPersonAsked =
            std::find(calls.begin(), calls.end(), "RequestFirstPersonCamera") != calls.end();
        const bool bViewReturned = std::find(calls.begin(), calls.end(), "SetViewTransition 1") != calls.end();
        if (c.bBackward) {
            // The backward dodge takes its upper-body motion at the roll, and asks for the
            // first-person camera at phase 5 instead of the view return at the end.
            EXPECT_EQ(nUpperAtRoll, 349 * 65536 + 265);
            EXPECT_EQ(s.m_nAction, CChar::kActionDodge);
            EXPECT_TRUE(bFirstPersonAsked);
            EXPECT_FALSE(bViewReturned);
        } else {
            EXPECT_NE(nUpperAtRoll, 349 * 65536 + 265);
            EXPECT_FALSE(bFirstPersonAsked);
            EXPECT_TRUE(bViewReturned);
        }
    }
    // A remote soldier's dodge asks nothing of the camera.
    soldier_fake::Get().calls.clear();
    CChar& r = Build(kRemoteSlot, CVector3(512.0f, 0.0f, 512.0f));
    r.m_nMove = CChar::kMoveDodge;
    r.m_nDodgeDir = 0;
    r.m_nDodgePhase = 0;
    Play("beats", CChar::kChannelLower);
    for (int i = 0; i < 60 && r.m_nMove == CChar::kMoveDodge; ++i) (void)Step(kRemoteSlot);
    EXPECT_EQ(r.m_nMove, CChar::kMoveStill);
    EXPECT_TRUE(soldier_fake::Get().calls.empty());
}

TEST_F(SoldierUpdateEvents, AWeaponChangeDuringADodgeWaitsForTheNextUpperEnd) {
    CChar& s = Build(kOwnSlot, CVector3(512.0f, 0.0f, 512.0f));
    ShowInView();
    s.m_nWeapon = s.m_nWeaponInHand = 1;
    s.m_nMove = CChar::kMoveDodge;
    s.m_nAction = CChar::kActionDodge;
    s.m_nDodgeDir = 0;
    s.m_nDodgePhase = 0;
    Play("beats", CChar::kChannelLower);
    Play("swap", CChar::kChannelUpper);
    ASSERT_EQ(s.ChangeWeapon(2), 1);  // asked for during the dodge: the action stays
    ASSERT_EQ(s.m_nAction, CChar::kActionDodge);
    g_bZoomed = true;
    int nFrames = 0;
    while (s.m_nAction == CChar::kActionDodge && nFrames < 60) {
        (void)Step(kOwnSlot);
        ++nFrames;
    }
    // The dodge's upper end turns the action into the change, which does not complete there.
    ASSERT_EQ(s.m_nAction, CChar::kActionWeaponChange);
    EXPECT_EQ(s.m_nWeaponInHand, 1);
    EXPECT_TRUE(soldier_fake::Get().events.empty());
    (void)Played();
    // The change's own motion: the swap event shows the new weapon with its sound, the end
    // announces the weapon in hand.
    Play("swap", CChar::kChannelUpper);
    Sounds atSwap;
    for (int i = 0; i < 60 && s.m_nWeaponInHand == 1; ++i) {
        (void)Step(kOwnSlot);
        atSwap = Played();
    }
    EXPECT_EQ(s.m_nWeaponInHand, 2);
    EXPECT_EQ(std::count(atSwap.begin(), atSwap.end(), "0:61"), 1);
    EXPECT_EQ(s.m_nAction, CChar::kActionWeaponChange);
    EXPECT_TRUE(soldier_fake::Get().events.empty());
    EXPECT_FALSE(g_bZoomed);  // the shown soldier leaves the scope while it changes
    for (int i = 0; i < 60 && s.m_nAction == CChar::kActionWeaponChange; ++i) (void)Step(kOwnSlot);
    EXPECT_EQ(s.m_nAction, CChar::kActionNone);
    ASSERT_EQ(soldier_fake::Get().events.size(), 1u);
    const soldier_fake::EventView v = soldier_fake::ViewOfEvent(soldier_fake::Get().events[0]);
    EXPECT_EQ(v.nSlot, kOwnSlot);
    EXPECT_EQ(v.nCode, 900);
    EXPECT_EQ(v.nArgument, 2);
}

TEST_F(SoldierUpdateEvents, FiringReleasesShotsAndItsEndDecidesWhatFollows) {
    // The carbine in hand (2) runs dry; the equipment may hold it, or in slot 3 the marksman rifle
    // (25) with rounds left, or a spent mine (9: not a firearm, so unusable without rounds).
    struct Case {
        const char* szName;
        int nSlot;
        int nRounds, nSpare;
        int nEquipSlot, nEquipWeapon;  // what the equipment holds besides nothing (-1: nothing)
        bool bChangePending;
        std::int16_t nAction;   // after the first end
        std::int16_t nWeapon;   // the weapon asked for after the first end
        FireEndCalls slotCalls;    // the weapon bar and the change told to the room
    };
    const Case cases[] = {
        {"bullets left", kOwnSlot, 3, 2, 3, 25, false, CChar::kActionFire, 2, {}},
        {"empty with spares", kOwnSlot, 0, 2, 3, 25, false, CChar::kActionReload, 2, {}},
        {"empty, next slot", kOwnSlot, 0, 0, 3, 25, false, CChar::kActionWeaponChange, 25,
         {"ShowWeaponBar 3", "SendGameCommand 155 25 3"}},
        {"empty, only the weapon in hand", kOwnSlot, 0, 0, 0, 2, false, CChar::kActionNone, 2, {"ShowWeaponBar 0"}},
        {"empty, the next slot spent", kOwnSlot, 0, 0, 3, 9, false, CChar::kActionFire, 2, {}},
        {"empty, no equipment", kOwnSlot, 0, 0, -1, -1, false, CChar::kActionFire, 2, {}},
        {"unlimited spares", kOwnSlot, 0, -1, 3, 25, false, CChar::kActionNone, 2, {}},
        {"change pending", kOwnSlot, 0, 2, 3, 25, true, CChar::kActionWeaponChange, 25, {}},
        {"remote", kRemoteSlot, 0, 0, 3, 25, false, CChar::kActionFire, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        char_calls_fake::Reset();
        soldier_fake::Get().calls.clear();
        std::fill(std::begin(soldier_fake::Get().equipment), std::end(soldier_fake::Get().equipment), -1);
        if (c.nEquipSlot >= 0) soldier_fake::Get().equipment[c.nEquipSlot] = c.nEquipWeapon;
        soldier_fake::Get().bAmmunition = true;
        soldier_fake::Get().rounds[2] = c.nRounds;
        soldier_fake::Get().spares[2] = c.nSpare;
        soldier_fake::Get().rounds[25] = 30;
        soldier_fake::Get().spares[25] = 1;
        soldier_fake::Get().rounds[9] = 0;
        soldier_fake::Get().spares[9] = 0;
        CChar& s = Build(c.nSlot, CVector3(512.0f, 0.0f, 512.0f));
        s.m_nWeapon = s.m_nWeaponInHand = 2;
        if (c.bChangePending) s.m_nWeapon = 25;
        s.m_nAction = CChar::kActionFire;
        s.m_nFireVariant = 4;
        Play("cycle", CChar::kChannelUpper);
        // Twelve frames pass its event (0.1 s) and its end (0.2 s) once, not its next event.
        for (int i = 0; i < 12; ++i) (void)Step(c.nSlot);
        // The event fires once, with the variant and the upper-body event count.
        EXPECT_EQ(char_calls_fake::Get().calls,
                  std::vector<std::string>{"FireWeapon " + std::to_string(c.nSlot) + " 4 1 0"});
        EXPECT_EQ(s.m_nAction, c.nAction);
        EXPECT_EQ(s.m_nWeapon, c.nWeapon);
        EXPECT_EQ(s.m_nWeaponInHand, 2);  // a change the end starts has not shown its weapon yet
        FireEndCalls slotCalls;
        for (const std::string& strCall : soldier_fake::Get().calls)
            if (strCall.rfind("ShowWeaponBar", 0) == 0 || strCall.rfind("SendGameCommand", 0) == 0)
                slotCalls.push_back(strCall);
        EXPECT_EQ(slotCalls, c.slotCalls);
        if (c.slotCalls.size() == 2) {
            EXPECT_EQ(s.m_nEquipSlot, c.nEquipSlot);  // the slot the room was told of
        }
        // Only the own soldier's variant ends with its fire motion.
        EXPECT_EQ(s.m_nFireVariant, c.nSlot == kOwnSlot ? -1 : 4);
    }
}

// A charge being planted (P) or a kit defusing (W) spends its rounds on the use's first event and
// goes on with the magazine empty: the end of one of its fire motions neither reloads it nor takes
// up another weapon, with spare magazines or without, while a gun of the same state would.
TEST_F(SoldierUpdateEvents, APlantOrADefuseGoesOnPastItsMotionsEndWithTheMagazineEmpty) {
    for (const char* szCode : {"DP04", "DW01"})
        for (const int nSpare : {0, 1}) {
            SCOPED_TRACE(std::string(szCode) + " with " + std::to_string(nSpare) + " spare");
            const std::int16_t nHeld = WeaponNumber(szCode);
            ASSERT_GE(nHeld, 0);
            char_calls_fake::Reset();
            soldier_fake::Get().calls.clear();
            std::fill(std::begin(soldier_fake::Get().equipment), std::end(soldier_fake::Get().equipment), -1);
            soldier_fake::Get().equipment[3] = 25;  // the marksman rifle with rounds left
            soldier_fake::Get().bAmmunition = true;
            soldier_fake::Get().rounds[nHeld] = 0;
            soldier_fake::Get().spares[nHeld] = nSpare;
            soldier_fake::Get().rounds[25] = 30;
            soldier_fake::Get().spares[25] = 1;
            CChar& s = Build(kOwnSlot, CVector3(512.0f, 0.0f, 512.0f));
            s.m_nWeapon = s.m_nWeaponInHand = nHeld;
            s.m_nAction = CChar::kActionFire;
            s.m_nFireVariant = 0;
            s.m_nPlantProgress = 3;
            Play("cycle", CChar::kChannelUpper);
            for (int i = 0; i < 12; ++i) (void)Step(kOwnSlot);
            EXPECT_EQ(char_calls_fake::Get().calls, std::vector<std::string>{"FireWeapon " + std::to_string(kOwnSlot) + " 0 1 0"});
            EXPECT_EQ(s.m_nAction, CChar::kActionFire);
            EXPECT_EQ(s.m_nWeapon, nHeld);
            EXPECT_EQ(s.m_nWeaponInHand, nHeld);
            EXPECT_EQ(s.m_nPlantProgress, 3);
            for (const std::string& strCall : soldier_fake::Get().calls)
                EXPECT_NE(strCall.rfind("ShowWeaponBar", 0), 0u) << strCall;
            // The variant ends with the motion as for every weapon: the held key asks again.
            EXPECT_EQ(s.m_nFireVariant, -1);
        }
}

TEST_F(SoldierUpdateEvents, ReloadEventsPlayTheStepsOfTheWeaponsKind) {
    // The generated table has no type-H weapon: the flame thrower is made one here.
    const auto nFlame = WeaponNumber("DE01");
    const auto nShotgun = WeaponNumber("DI01");
    const auto nCarbine = WeaponNumber("DB01");
    ASSERT_GE(nShotgun, 0);
    ASSERT_GE(nCarbine, 0);
    ItemData* pFlame = g_ItemTable.GetItem(nFlame, 3);
    ASSERT_NE(pFlame, nullptr);
    pFlame->Code[1] = 'H';
    struct Case {
        const char* szKind;
        std::int16_t nWeapon;
        std::int16_t nView;
        Sounds sounds;  // one per event, "" none
    };
    const Case cases[] = {
        {"H", nFlame, CChar::kViewFirstPerson, {"0:104", "0:105", "0:106", "0:107", "0:108", "", ""}},
        {"I", nShotgun, CChar::kViewFirstPerson, {"0:108", "0:108", "0:108", "0:108", "0:108", "4:0", "4:0"}},
        {"B", nCarbine, CChar::kViewFirstPerson, {"0:101", "0:102", "0:103", "", "", "", ""}},
        {"B seen from outside", nCarbine, CChar::kViewThirdPerson, {"", "", "", "", "", "", ""}},
        {"outside the node table", 70, CChar::kViewFirstPerson, {"", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szKind);
        CChar& s = Build(kRemoteSlot, CVector3(512.0f, 0.0f, 512.0f));
        s.m_nWeapon = s.m_nWeaponInHand = c.nWeapon;
        s.m_nView = c.nView;
        s.m_nAction = CChar::kActionReload;
        Play("cycle", CChar::kChannelUpper);
        Sounds heard;
        int nLastStep = 0;
        for (int i = 0; i < 200 && heard.size() < c.sounds.size(); ++i) {
            (void)Step(kRemoteSlot);
            const Sounds played = Played();
            if (s.m_nReloadStep == nLastStep) {
                EXPECT_TRUE(played.empty());
                continue;
            }
            nLastStep = s.m_nReloadStep;
            heard.push_back(played.empty() ? "" : played[0]);
            EXPECT_LE(played.size(), 1u);
        }
        EXPECT_EQ(heard, c.sounds);
        EXPECT_EQ(s.m_nAction, CChar::kActionReload);  // a remote soldier's reload is not refilled
    }
    // Any other action starts the steps over.
    CChar& s = Build(kRemoteSlot, CVector3(512.0f, 0.0f, 512.0f));
    s.m_nReloadStep = 3;
    s.m_nAction = CChar::kActionNone;
    (void)Step(kRemoteSlot);
    EXPECT_EQ(s.m_nReloadStep, 0);
}

TEST_F(SoldierUpdateEvents, TheLocalReloadRefillsAfterTheEndsItsKindNeeds) {
    const auto nShotgun = WeaponNumber("DI01");
    const auto nCarbine = WeaponNumber("DB01");
    ASSERT_GE(nShotgun, 0);
    ASSERT_GE(nCarbine, 0);
    struct Case {
        const char* szName;
        std::int16_t nWeapon;
        int nRounds, nSpare;
        bool bChangePending;
        int nEndsToRefill;  // 0: no refill within ten ends
        int nRoundsAfter, nSpareAfter;
    };
    const Case cases[] = {
        {"carbine", nCarbine, 0, 4, false, 1, 30, 3},
        {"shells, nearly empty", nShotgun, 2, 3, false, 4, 5, 2},
        {"shells, more than five", nShotgun, 7, 3, false, 2, 5, 2},
        {"no spare", nCarbine, 0, 0, false, 0, 0, 0},
        {"unlimited", nCarbine, 0, -1, false, 1, 30, -1},
        {"change pending", nCarbine, 0, 4, true, 1, 30, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        g_nShellReloads = 0;
        soldier_fake::Get().bAmmunition = true;
        soldier_fake::Get().rounds[c.nWeapon] = c.nRounds;
        soldier_fake::Get().spares[c.nWeapon] = c.nSpare;
        CChar& s = Build(kOwnSlot, CVector3(512.0f, 0.0f, 512.0f));
        s.m_nWeapon = s.m_nWeaponInHand = c.nWeapon;
        if (c.bChangePending) s.m_nWeapon = nShotgun;
        s.m_nAction = CChar::kActionReload;
        Play("cycle", CChar::kChannelUpper);
        int nEnds = 0;
        float fLastTime = 0.0f;
        for (int i = 0; i < 200 && s.m_nAction == CChar::kActionReload && nEnds < 10; ++i) {
            (void)Step(kOwnSlot);
            const float fTime = s.m_pModel->m_Channels[1]->time;
            if (fTime < fLastTime) ++nEnds;
            fLastTime = fTime;
        }
        if (c.nEndsToRefill == 0) {
            EXPECT_EQ(s.m_nAction, CChar::kActionReload);
        } else {
            EXPECT_EQ(nEnds, c.nEndsToRefill);
            EXPECT_EQ(s.m_nAction, c.bChangePending ? CChar::kActionWeaponChange : CChar::kActionNone);
            EXPECT_EQ(g_nShellReloads, 0);
        }
        EXPECT_EQ(soldier_fake::Get().rounds[c.nWeapon], c.nRoundsAfter);
        EXPECT_EQ(soldier_fake::Get().spares[c.nWeapon], c.nSpareAfter);
    }
}

}  // namespace
