// The soldier passes on the recording device over the real soldier list: which soldiers are drawn
// and tagged in third person, the first-person arms and cockpit, the casings and muzzle flashes of
// both effect passes with the half turn on third-person emitters, and the scope overlay chosen by
// the weapon in hand. The soldiers' drawing, the flashes, ejectors and overlays are recorded.
#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/math/Matrix4.h"
#include "engine/profiler/Profiler.h"
#include "engine/profiler/ProfilerNode.h"
#include "engine/services/CharData.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/tests/PlainUnit.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/RenderPasses.h"
#include "render/passes/tests/PassTestSupport.h"
#include "render/passes/tests/fakes/PassFakes.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace {

// Compares each element within 1e-4, because the expected matrices are products worked out in the
// tests and may differ from the pass's by rounding.
bool SameMatrix(const CMatrix4& a, const CMatrix4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::abs(a.m[i][j] - b.m[i][j]) > 1e-4f) return false;
    return true;
}

// Half a turn about the y axis: x and z change sign, y stays. Pi as a float leaves tiny sine
// terms, which SameMatrix's tolerance takes in.
CMatrix4 HalfTurnForTest() {
    CMatrix4 m;
    m.SetRotationAxis(CVector3(0.0f, 1.0f, 0.0f), 3.14159265f);
    return m;
}

// Soldiers live in the game's own slot list, and the globals point at them or at m_pUnit. Put and
// PutBuilt fill slots, MakeUnit and Ride seat a soldier, and GiveEffects supplies what the effect
// passes draw.
class SoldierPassTest : public soldier_test::SoldierFixture {
protected:
    void SetUp() override {
        soldier_test::SoldierFixture::SetUp();
        soldier_fake::Reset();
        pass_fakes::Reset();
        effects_test::SetGameRenderer(&m_renderer);
        CharData::Clear();
        CProfiler::Reset();
        g_bLevelLoaded.store(1);
    }
    void TearDown() override {
        // The flag and the pointers go first, so these globals no longer refer to a soldier or
        // unit when the base fixture tears down.
        g_bLevelLoaded.store(0);
        g_pLocalChar = nullptr;
        g_pLocalRideUnit = nullptr;
        CharData::Clear();
        effects_test::SetGameRenderer(nullptr);
        soldier_fake::Reset();
        pass_fakes::Reset();
        soldier_test::SoldierFixture::TearDown();
    }
    // A soldier without models in the slot.
    CChar& Put(int nSlot) {
        // A soldier already in the slot is destroyed by the assignment, so references from an
        // earlier Put for the same slot no longer hold.
        soldier_list::Slots()[static_cast<std::size_t>(nSlot)] = std::make_unique<CChar>();
        return *soldier_list::SoldierAt(nSlot);
    }
    // The fixture's soldier with both models, moved into the slot.
    CChar& PutBuilt(int nSlot) {
        (void)Build();
        // Moving leaves m_char empty: from here on the slot owns the soldier, and the tests reach
        // him through the returned reference.
        soldier_list::Slots()[static_cast<std::size_t>(nSlot)] = std::move(m_char);
        return *soldier_list::SoldierAt(nSlot);
    }
    // A unit of the kind with two seat records: seat 0 sits its rider at a node, seat 1 has none.
    void MakeUnit(int nKind) {
        m_pUnit = std::make_unique<unit_test::CTestUnit>(nullptr, nKind);
        m_pUnit->Info = std::make_unique<CPhysicInfo>();
        // A seat number is the index into m_seats, so 0 and 1 have records here, while the -1 and
        // 7 used by the tests have none.
        for (const char* szNode : {"Seat01", ""}) {
            auto pSeat = std::make_unique<CRideSeatInfo>();
            std::strncpy(pSeat->m_szSeatNode, szNode, sizeof(pSeat->m_szSeatNode) - 1);
            m_pUnit->Info->m_seats.push_back(std::move(pSeat));
        }
    }
    // The three fields make a rider together. The unit pointer is borrowed, so the unit has to
    // outlive the soldier's use of it.
    static void Ride(CChar& soldier, CPhysicUnit* pUnit, int nSeat) {
        soldier.m_nStance = CChar::kStanceRiding;
        soldier.m_pRideUnit = pUnit;
        soldier.m_nRideSeat = nSeat;
    }
    static void GiveEffects(CChar& soldier) {
        soldier.m_pShellEjector =
            CChar::ShellEjectorPtr(new CShellEjector, [](CShellEjector* p) { delete p; });
        for (auto& pFlash : soldier.m_pMuzzleFlash) {
            pFlash = CChar::MuzzleFlashPtr(new CMuzzleFlash, [](CMuzzleFlash* p) { delete p; });
            pFlash->m_bActive = true;
        }
    }
    static bool Called(const std::string& call) { return pass_fakes::Count(call) > 0; }

    std::unique_ptr<unit_test::CTestUnit> m_pUnit;
};

// With a unit kind of -1 the soldier is not seated, and nSeat has no effect. Body and name tag are
// expected separately because a hiding seat removes the body and keeps the tag.
struct ThirdPersonCase {
    const char* szName;
    bool bLocal;
    std::int16_t nView;
    int nUnitKind;  // -1 on foot
    int nSeat;
    int nVehicleView;
    bool bBody;
    bool bTag;
};

// The local soldier is left out in first person, and in a helicopter in views 0 and 1 as well;
// view 2 shows him, and so does view 1 in a tank. For another soldier the seat decides: a record
// without a node hides the body, while a seat number without a record hides nothing.
TEST_F(SoldierPassTest, ThirdPersonPassDrawsBodiesAndTagsByTheRules) {
    const ThirdPersonCase cases[] = {
        {"another soldier", false, CChar::kViewThirdPerson, -1, -1, 0, true, true},
        {"local, third person", true, CChar::kViewThirdPerson, -1, -1, 0, true, true},
        {"local, first person", true, CChar::kViewFirstPerson, -1, -1, 0, false, false},
        {"local in a helicopter, cockpit view", true, CChar::kViewThirdPerson, kUnitHelicopter, 0, 0, false,
         false},
        {"local in a helicopter, view 1", true, CChar::kViewThirdPerson, kUnitHelicopter, 0, 1, false, false},
        {"local in a helicopter, view 2", true, CChar::kViewThirdPerson, kUnitHelicopter, 0, 2, true, true},
        {"local in a tank, view 1", true, CChar::kViewThirdPerson, kUnitTank, 0, 1, true, true},
        {"another in a seat that hides soldiers", false, CChar::kViewThirdPerson, kUnitTank, 1, 0, false,
         true},
        {"another in a seat without a record", false, CChar::kViewThirdPerson, kUnitTank, 7, 0, true, true},
        {"another with no seat", false, CChar::kViewThirdPerson, kUnitTank, -1, 0, true, true},
    };
    for (const ThirdPersonCase& c : cases) {
        SCOPED_TRACE(c.szName);
        pass_fakes::Reset();
        CharData::Clear();
        // Comes before MakeUnit, so the soldier of the previous case is gone before the unit he
        // rode is replaced.
        CChar& soldier = Put(5);
        soldier.m_nView = c.nView;
        if (c.nUnitKind >= 0) {
            MakeUnit(c.nUnitKind);
            Ride(soldier, m_pUnit.get(), c.nSeat);
        }
        g_pLocalChar = c.bLocal ? &soldier : nullptr;
        g_nVehicleViewMode = c.nVehicleView;
        m_pLog->Clear();

        Render::RenderChar();

        EXPECT_EQ(Called("Char.Render 5"), c.bBody);
        EXPECT_EQ(Called("Char.RenderNameTag 5"), c.bTag);
        // A true counts as 1, so body and tag together allow two recorded calls and a hidden
        // soldier none; any further drawing would break the sum.
        EXPECT_EQ(pass_fakes::Get().calls.size(), static_cast<size_t>(c.bBody) + static_cast<size_t>(c.bTag));
        EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
        // Put destroys this soldier in the next round, so the global must not keep pointing at
        // him.
        g_pLocalChar = nullptr;
    }
}

TEST_F(SoldierPassTest, NoLevelDrawsNoSoldierAndTouchesNoDevice) {
    CChar& soldier = Put(3);
    g_pLocalChar = &soldier;
    soldier.m_nView = CChar::kViewFirstPerson;
    GiveEffects(soldier);
    g_pLocalRideUnit = nullptr;
    // The soldier is local, in first person and fitted with effects, so the lowered flag is what
    // keeps the first-person soldier passes from drawing.
    g_bLevelLoaded.store(0);
    m_pLog->Clear();
    Render::RenderChar();
    Render::RenderFirstPersonChar();
    Render::RenderCharEffect();
    Render::RenderFirstPersonCharEffect();
    RenderFirstPersonVehicle();
    EXPECT_TRUE(pass_fakes::Get().calls.empty());
    EXPECT_TRUE(m_pLog->Calls().empty());
}

TEST_F(SoldierPassTest, FirstPersonArmsUseTheOwnSlotAndStayHiddenWhileZoomed) {
    CChar& soldier = Put(3);
    soldier.m_nView = CChar::kViewFirstPerson;
    g_pLocalChar = &soldier;

    Render::RenderChar();
    EXPECT_TRUE(pass_fakes::Get().calls.empty()) << "the third-person pass leaves the arms alone";

    Render::RenderFirstPersonChar();  // no session: slot 0
    // The soldier is in slot 3 of the list, but the recorded number follows the session: 0 without
    // one, then the own slot 9.
    soldier_fake::Get().bSession = true;
    soldier_fake::Get().nOwnSlot = 9;
    Render::RenderFirstPersonChar();
    g_bZoomed = true;
    Render::RenderFirstPersonChar();
    // This fixture's TearDown does not lower the zoom flag itself, so a test that raises it puts
    // it back.
    g_bZoomed = false;
    soldier.m_nView = CChar::kViewThirdPerson;
    Render::RenderFirstPersonChar();

    const std::vector<std::string> expected = {"Char.Render 0", "Char.Render 9"};
    EXPECT_EQ(pass_fakes::Get().calls, expected);
    // The recording device has no depth surface, so each depth clear of the two drawn frames is
    // reported, and nothing else is.
    const std::vector<std::string> reports = texture_test::CInvalidCalls::Take();
    ASSERT_EQ(reports.size(), 2u);
    for (const std::string& report : reports) EXPECT_NE(report.find("z buffer"), std::string::npos) << report;
    // Of the four calls above, the zoomed one and the third-person one open no section.
    EXPECT_EQ(pass_test::SectionCalls(CProfiler::GetRoot(), "Render::RenderFirstPersonChar"), 2);
    D3DMATRIX proj{};
    ASSERT_EQ(Dev()->GetTransform(D3DTS_PROJECTION, &proj), D3D_OK);
    EXPECT_GT(proj.m[2][2], 1.0f - 1e-3f) << "the near projection stays for the scene to restore";
}

// The arms' projection narrows the camera's field of view but keeps the screen's shape: on a 4:3
// screen a forearm is as wide against its height as the world beside it is, not stretched across
// the view.
TEST_F(SoldierPassTest, FirstPersonArmsKeepTheShapeOfTheScreen) {
    CChar& soldier = Put(3);
    soldier.m_nView = CChar::kViewFirstPerson;
    g_pLocalChar = &soldier;
    const struct {
        const char* szScreen;
        float fHeightOverWidth;
    } screens[] = {{"4:3", 0.75f}, {"16:10", 0.625f}, {"5:4", 0.8f}, {"square", 1.0f}};
    for (const auto& screen : screens) {
        // The camera's projection as the renderer sets it up for the screen (no camera: 60 degrees).
        m_renderer.m_matProj.SetPerspectiveFov(1.0471976f, screen.fHeightOverWidth, 1.0f, 5000.0f);
        Render::RenderFirstPersonChar();
        (void)texture_test::CInvalidCalls::Take();  // the recording device's missing depth surface
        D3DMATRIX proj{};
        ASSERT_EQ(Dev()->GetTransform(D3DTS_PROJECTION, &proj), D3D_OK);
        // In a perspective matrix [1][1] is 1 / tan(half the vertical angle) and [0][0] is that
        // times height over width, so their quotient is the screen's shape whatever the angle.
        EXPECT_NEAR(proj.m[0][0] / proj.m[1][1], screen.fHeightOverWidth, 1e-4f) << screen.szScreen;
        // 60 degrees * 0.7 = 42, half of it is 21, and 1 / tan(21 degrees) is about 2.605; the
        // full angle would give about 1.732.
        EXPECT_NEAR(proj.m[1][1], 1.0f / std::tan(1.0471976f * 0.7f * 0.5f), 1e-3f)
            << screen.szScreen << ": the field of view narrowed to 0.7";
    }
}

TEST_F(SoldierPassTest, CockpitIsDrawnOnlyInTheCockpitView) {
    MakeUnit(kUnitHelicopter);
    // View 0 and the negative -1 both count as the cockpit, views 1 and 2 do not, and without a
    // unit even view 0 draws nothing.
    const struct {
        bool bRiding;
        int nVehicleView;
        int nCalls;
    } cases[] = {{true, 0, 1}, {true, -1, 1}, {true, 1, 0}, {true, 2, 0}, {false, 0, 0}};
    for (const auto& c : cases) {
        pass_fakes::Reset();
        g_pLocalRideUnit = c.bRiding ? m_pUnit.get() : nullptr;
        g_nVehicleViewMode = c.nVehicleView;
        RenderFirstPersonVehicle();
        EXPECT_EQ(pass_fakes::Count("Physic.RenderFirstPersonUnit"), c.nCalls)
            << "riding " << c.bRiding << ", view " << c.nVehicleView;
    }
}

TEST_F(SoldierPassTest, EffectLoopsPlaceEmittersByView) {
    CChar& third = PutBuilt(2);  // third person, with its models
    third.m_nView = CChar::kViewThirdPerson;
    third.m_pModel->m_WorldMatrix.m[3][0] = 40.0f;  // somewhere off the origin
    GiveEffects(third);
    CChar& rider = Put(4);
    MakeUnit(kUnitTank);
    Ride(rider, m_pUnit.get(), 0);
    GiveEffects(rider);
    CChar& local = Put(6);  // the local soldier in first person: left to the first-person pass
    local.m_nView = CChar::kViewFirstPerson;
    GiveEffects(local);
    g_pLocalChar = &local;

    Render::RenderCharEffect();

    // The half turn is applied before the world matrix, so the emitter turns about the model's own
    // axis and stays at x 40; in the other order the turn would swing it to x -40.
    const CMatrix4 expectedFrame = HalfTurnForTest().Multiply(third.m_pModel->m_WorldMatrix);
    EXPECT_TRUE(SameMatrix(third.m_pShellEjector->m_Frame, expectedFrame));
    EXPECT_TRUE(SameMatrix(rider.m_pShellEjector->m_Frame, CMatrix4::Identity()));
    // The rider was made without models, so identity is his frame; the count of 1 shows that the
    // pass set it rather than left it as it was made.
    EXPECT_EQ(rider.m_pShellEjector->m_nFrameSets, 1);
    EXPECT_EQ(local.m_pShellEjector->m_nFrameSets, 0);
    for (int f = 0; f < 2; ++f) {
        // Each flash sits at its own link of the weapon in hand, and the link is placed through
        // the same turned frame as the ejector.
        CMatrix4 link;
        (void)third.m_pModel->GetLinkMatrix(&link, third.m_pModel->m_WeaponLinks[third.m_nWeaponInHand][f]);
        EXPECT_TRUE(SameMatrix(third.m_pMuzzleFlash[f]->m_World, link.Multiply(expectedFrame)))
            << "flash " << f;
        EXPECT_EQ(rider.m_pMuzzleFlash[f]->m_nWorldSets, 0) << "a rider's flash stays where the unit put it";
    }
    // Two soldiers take part, the third-person one and the rider: one ejector each gives 2, two
    // flashes each give 4, and the lights are set and disabled once per soldier.
    EXPECT_EQ(pass_fakes::Count("Shells"), 2);
    EXPECT_EQ(pass_fakes::Count("Flash 1 1"), 4);
    EXPECT_EQ(pass_fakes::Count("Char.SetLights"), 2);
    EXPECT_EQ(pass_fakes::Count("Char.DisableLights"), 2);
    for (int nLock : pass_fakes::Get().shellLocks)
        EXPECT_EQ(nLock, 1) << "the casings draw under the raised lock";
    // Raising and lowering must balance, as a lock left above 0 would carry over into whatever
    // draws next.
    EXPECT_EQ(m_renderer.m_nRenderStateLock, 0);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));

    pass_fakes::Reset();
    Render::RenderFirstPersonCharEffect();
    // The soldier without arms still has his ejector and both flashes drawn; only the placing of
    // the ejector is skipped.
    EXPECT_EQ(pass_fakes::Count("Shells"), 1);
    EXPECT_EQ(pass_fakes::Count("Flash 0 1"), 2);
    EXPECT_EQ(local.m_pShellEjector->m_nFrameSets, 0) << "a soldier without arms keeps its frame";

    pass_fakes::Reset();
    g_bZoomed = true;
    Render::RenderFirstPersonCharEffect();
    g_bZoomed = false;
    EXPECT_TRUE(pass_fakes::Get().calls.empty()) << "nothing while the scope zoom is on";
}

TEST_F(SoldierPassTest, FirstPersonEffectsSitOnTheArms) {
    CChar& local = PutBuilt(1);
    local.m_nView = CChar::kViewFirstPerson;
    GiveEffects(local);
    g_pLocalChar = &local;
    ASSERT_NE(local.m_pFirstPersonModel, nullptr);
    CFirstPersonCharModel& arms = *local.m_pFirstPersonModel;
    // The offset on y keeps the arms' matrix apart from identity, so an emitter that was not
    // placed on the arms would show.
    arms.m_WorldMatrix.m[3][1] = 12.0f;

    Render::RenderFirstPersonCharEffect();

    // Unlike in third person, the ejector takes the model's matrix without the half turn. The
    // flashes below do get it, between the link and the arms.
    EXPECT_TRUE(SameMatrix(local.m_pShellEjector->m_Frame, arms.m_WorldMatrix));
    for (int f = 0; f < 2; ++f) {
        CMatrix4 link;
        (void)arms.GetLinkMatrix(&link, arms.m_WeaponLinks[local.m_nWeaponInHand][f]);
        EXPECT_TRUE(SameMatrix(local.m_pMuzzleFlash[f]->m_World,
                               link.Multiply(HalfTurnForTest()).Multiply(arms.m_WorldMatrix)));
    }
    EXPECT_EQ(pass_fakes::Count("Flash 0 1"), 2);
}

struct ScopeStepCase {
    const char* szName;
    int nWeapon;                // index of kind 3 in the demo table
    CBaseTexture** ppExpected;  // null: no scope overlay at all
};

TEST_F(SoldierPassTest, ScopeOverlayFollowsTheWeaponInHand) {
    // These are addresses of no real texture: the choice is checked by comparing pointers, so
    // distinct values are enough.
    CBaseTexture* pScope = reinterpret_cast<CBaseTexture*>(0x10);
    CBaseTexture* pPanzer = reinterpret_cast<CBaseTexture*>(0x20);
    g_pScopeTexture = pScope;
    g_pPanzerScopeTexture = pPanzer;
    CChar& local = Put(0);
    const ScopeStepCase cases[] = {
        {"DC01, a marksman rifle", 25, &g_pScopeTexture},
        {"DJ01, a rocket launcher", 8, &g_pPanzerScopeTexture},
        {"no such item", 99, nullptr},
    };
    for (const ScopeStepCase& c : cases) {
        SCOPED_TRACE(c.szName);
        local.m_nWeaponInHand = static_cast<std::int16_t>(c.nWeapon);
        // Differs from both textures, so it shows whether WeaponScopeTexture wrote a choice.
        CBaseTexture* pChosen = reinterpret_cast<CBaseTexture*>(0x99);
        const bool bOverlay = RenderPass::WeaponScopeTexture(local, &pChosen);
        EXPECT_EQ(bOverlay, c.ppExpected != nullptr);
        if (c.ppExpected != nullptr)
            EXPECT_EQ(pChosen, *c.ppExpected);
        else
            EXPECT_EQ(pChosen, reinterpret_cast<CBaseTexture*>(0x99)) << "left untouched";
    }
    // The made-up pointers must not reach the device, so both are nulled before the part that
    // draws.
    g_pScopeTexture = g_pPanzerScopeTexture = nullptr;

    // Zoomed, the local soldier's scope picture covers the screen; without a local soldier nothing.
    ASSERT_EQ(Dev()->BeginScene(), D3D_OK);
    g_bZoomed = true;
    local.m_nWeaponInHand = 2;
    g_pLocalChar = &local;
    m_pLog->Clear();
    RenderPass::RenderWeaponOverlays();
    // One draw is expected although both texture globals are null by now, so the overlay does not
    // depend on a loaded picture.
    EXPECT_EQ(m_pLog->DrawCount(), 1u);
    g_pLocalChar = nullptr;
    m_pLog->Clear();
    RenderPass::RenderWeaponOverlays();
    EXPECT_EQ(m_pLog->DrawCount(), 0u) << "no local soldier, no overlay";
    g_bZoomed = false;
    (void)Dev()->EndScene();
}

}  // namespace
