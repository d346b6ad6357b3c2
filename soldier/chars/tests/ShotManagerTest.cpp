// The shot list on the recording device: which shots it takes and what it attaches to them, the
// clear, and what the trace pass draws of each kind of shot.
#include <kv/crt/Rand.h>
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/SpriteVertex.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/chars/tests/ShotTestSupport.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

// The game's shot manager, which the game world defines in the client.
CShotManager* g_pShotManager = nullptr;

namespace {

// The absolute tolerance for positions, matrix entries and light colours. Checks on trace ends use
// a looser 0.01, because a trace can be up to 300 units long and rounding grows with the size of
// the numbers.
constexpr float kShotTolerance = 1e-3f;

// Reads vertex n of a draw made from memory. The log keeps those vertices as plain bytes, so the
// vertex is copied out with memcpy rather than through a cast pointer. There is no range check:
// the caller must keep n below the number of vertices drawn, which is four for the strips here.
CVector3 ShotVertexAt(const platform::d3d::CDrawRecord& draw, int n) {
    SpriteVertex v;
    std::memcpy(&v, draw.upVertices.data() + static_cast<std::size_t>(n) * sizeof(SpriteVertex), sizeof v);
    return CVector3(v.x, v.y, v.z);
}

// The plain distance between two points. Where a test wants an exact copy it compares the result
// with 0.0f, which holds only if no component differs.
float ShotDistance(const CVector3& a, const CVector3& b) {
    return std::sqrt(a.Subtract(b).LengthSq());
}

// The placement a prefab draw used, without the prefab's own exchange of y and z (which is its own
// inverse).
CMatrix4 PlacementOf(const D3DMATRIX& world) {
    // The drawn matrix is the exchange followed by the placement, so putting the exchange in front
    // once more cancels it. Only four entries of the exchange are written, so the default matrix
    // has to be the identity for x and the translation row to pass through unchanged.
    CMatrix4 drawn;
    std::memcpy(drawn.m, world.m, sizeof drawn.m);
    CMatrix4 swap;
    swap.m[1][1] = swap.m[2][2] = 0.0f;
    swap.m[1][2] = swap.m[2][1] = 1.0f;
    return swap.Multiply(drawn);
}

// The shared ground of the shot tests: a shot manager of its own on the recording device, with the
// item table, the two trail pools, the faked session and the level light around it. All but the
// manager and the device are globals, so whatever SetUp fills or a test changes must be put back
// in TearDown, or it would leak into the next test.
class ShotList : public texture_test::RecordRendererTest {
protected:
    // The order counts: the base comes first because it provides the renderer, then the items and
    // the pools that AddShot draws on. An ASSERT that fails here keeps the test body from running,
    // while TearDown still runs.
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        ASSERT_EQ(shot_test::LoadShotItems(), 1);
        shot_test::FillTrailPools();
        soldier_fake::Reset();
        // A session: the player in slot 0 on team 0, a team-mate in slot 5, an enemy in slot 6.
        soldier_fake::State& s = soldier_fake::Get();
        // Ribbons depend on this state: the shooter must be on the side of the player's own slot
        // and a session must be running. Slots 5 and 6 give the tests one shooter of each side.
        s.bSession = true;
        s.nOwnSlot = 0;
        s.slots[0].nSide = 0;
        s.slots[5].nSide = 0;
        s.slots[6].nSide = 1;
        // A fixed seed makes the random spins the same on each run. The tests still check only
        // their range and that they are not zero, so they do not depend on the exact sequence.
        kv_srand(75);
        // The order of this list is the order in which TearDown reads it back by index: global
        // ambient, ambient, diffuse, direction. Change both together.
        m_savedLight = {g_vGlobalAmbient, g_vAmbient, g_vDiffuse, g_vLightDirection};
    }
    void TearDown() override {
        // The global is dropped first because it may still point at m_shots when a test has left
        // early on an ASSERT. The shots are then released while the pools and the device still
        // exist, since kept shots point at instances inside those pools.
        g_pShotManager = nullptr;
        m_shots.Release();
        g_vGlobalAmbient = m_savedLight[0];
        g_vAmbient = m_savedLight[1];
        g_vDiffuse = m_savedLight[2];
        g_vLightDirection = m_savedLight[3];
        shot_test::ReleaseTrailPools();
        soldier_fake::Reset();
        g_ItemTable.Clear();
        texture_test::RecordRendererTest::TearDown();
    }
    // A plain 4 x 4 texture on the recording device, for the drawings to bind.
    void MakeTexture(CTexture& texture) {
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, so that they do not go on with an empty
        // texture.
        ASSERT_EQ(m_renderer.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    }
    // CShotManager::Render inside a scene, as the trace pass calls it.
    int DrawShots() {
        // EXPECT is used because ASSERT cannot be used in a function that returns a value, and
        // because EndScene should run even if the drawing went wrong.
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        const int nResult = m_shots.Render(&m_renderer);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return nResult;
    }
    // Adds the shot; a failure when it is refused.
    void Add(ShotEvent shot) { ASSERT_GT(m_shots.AddShot(shot), 0); }

    // The tests call this manager directly. The global pointer stays null until a test sets it,
    // which only the path through ShotGlue needs.
    CShotManager m_shots;
    std::array<CVector3, 4> m_savedLight;
};

// One good shot goes in first, so the test can tell "refused, count still 1" from a list that was
// emptied or never filled. A refusal must come before any side effect: no trail taken, no spin
// written to the caller's record.
TEST_F(ShotList, RefusesBadShotsAndKeepsTheCount) {
    ShotEvent good = shot_test::MakeShot("DB01", CVector3(1.0f, 2.0f, 3.0f), CVector3());
    ASSERT_EQ(m_shots.AddShot(good), 1);
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* szWhat;
        ShotEvent shot;
    };
    // Builds a shot from a valid one and changes a single field, so a refusal can only be due to
    // that field.
    auto with = [](const char* szCode, auto change) {
        ShotEvent shot = shot_test::MakeShot(szCode, CVector3(10.0f, 0.0f, 0.0f), CVector3());
        change(shot);
        return shot;
    };
    // The codes are chosen so that a late refusal would show: DJ01 and FG01 would take a smoke
    // trail and DM01 would get a spin. The bad values sit on both sides of the ranges, such as
    // slots -1 and 32, and the two weapon kinds are tried against their own list lengths.
    const Case cases[] = {
        {"shooter slot -1", with("DJ01", [](ShotEvent& s) { s.shooterSlot = -1; })},
        {"shooter slot 32", with("DJ01", [](ShotEvent& s) { s.shooterSlot = 32; })},
        {"kind 2", with("DJ01", [](ShotEvent& s) { s.kind = 2; })},
        {"kind -1", with("DJ01", [](ShotEvent& s) { s.kind = -1; })},
        {"hand weapon past the list", with("DJ01", [](ShotEvent& s) { s.weaponIndex = 14; })},
        {"negative weapon index", with("DJ01", [](ShotEvent& s) { s.weaponIndex = -1; })},
        {"seat weapon past the list", with("FG01", [](ShotEvent& s) { s.weaponIndex = 12; })},
        {"position not a number", with("DJ01", [fNan](ShotEvent& s) { s.pos.y = fNan; })},
        {"infinite velocity", with("DM01", [fInf](ShotEvent& s) { s.velocity.z = -fInf; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // AddShot takes its argument by reference and writes to it, so each constant case is
        // copied before the call. The copy is then examined for leftovers.
        ShotEvent shot = c.shot;
        EXPECT_EQ(m_shots.AddShot(shot), -1);
        EXPECT_EQ(m_shots.GetCount(), 1);
        EXPECT_EQ(m_shots.m_Shots.size(), 1u);
        // Nothing was taken from the pools or drawn for the caller's record.
        EXPECT_EQ(g_FractalSmokeEffects.CountActive(), 0);
        EXPECT_EQ(g_TraceEffects.CountActive(), 0);
        EXPECT_EQ(shot.trailEffect, nullptr);
        EXPECT_EQ(shot.spin.LengthSq(), 0.0f);
    }
}

// The letters of the weapon code decide what a new shot gets. Smoke goes even to an enemy's shot,
// while a ribbon needs a running session and a shooter on the player's side. The spin depends on
// neither, so an enemy's DM01 tumbles without a ribbon.
TEST_F(ShotList, AttachesSpinAndTrailsByKindLetterAndTeam) {
    enum class Trail { None, Smoke, Ribbon };
    struct Case {
        const char* szCode;
        int nSlot;
        bool bSession;
        Trail trail;
        int nColour;  // the ribbon's colour kind
        bool bSpin;
    };
    // For the D codes, J and K give smoke and M, N and O give a spin and perhaps a ribbon. For the
    // F codes, G to K give smoke. The digits matter for the ribbon colour of DO: 01 gives kind 1,
    // 02 and 03 give kind 2, and 04 falls back to 0 as DM and DN do.
    const Case cases[] = {
        {"DB01", 5, true, Trail::None, 0, false},   {"DT01", 5, true, Trail::None, 0, false},
        {"DJ01", 6, true, Trail::Smoke, 0, false},  {"DK01", 6, true, Trail::Smoke, 0, false},
        {"DM01", 5, true, Trail::Ribbon, 0, true},  {"DN01", 0, true, Trail::Ribbon, 0, true},
        {"DO01", 5, true, Trail::Ribbon, 1, true},  {"DO02", 5, true, Trail::Ribbon, 2, true},
        {"DO03", 5, true, Trail::Ribbon, 2, true},  {"DO04", 5, true, Trail::Ribbon, 0, true},
        {"DM01", 6, true, Trail::None, 0, true},    {"DO02", 6, true, Trail::None, 0, true},
        {"DN01", 0, false, Trail::None, 0, true},   {"DA01", 5, true, Trail::None, 0, false},
        {"FG01", 6, true, Trail::Smoke, 0, false},  {"FH01", 6, true, Trail::Smoke, 0, false},
        {"FI01", 6, true, Trail::Smoke, 0, false},  {"FJ01", 6, true, Trail::Smoke, 0, false},
        {"FK01", 6, true, Trail::Smoke, 0, false},  {"FB01", 5, true, Trail::None, 0, false},
        {"FF01", 5, true, Trail::None, 0, false},   {"FL01", 5, true, Trail::None, 0, false},
    };
    // The list is not cleared between the cases, so each accepted shot must return a count one
    // higher than the last. The same counter moves each shot along x, from 100 upwards, so a
    // position left from an earlier case cannot pass for the current one.
    int nExpectedCount = 0;
    int nDummy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.szCode << " by slot " << c.nSlot << (c.bSession ? "" : " offline"));
        // With both pools idle the next trail has to be instance 0, which is what the checks below
        // look up.
        g_FractalSmokeEffects.ClearAll();
        g_TraceEffects.ClearAll();
        soldier_fake::Get().bSession = c.bSession;
        const CVector3 vAt(100.0f + static_cast<float>(nExpectedCount), 20.0f, -30.0f);
        ShotEvent shot = shot_test::MakeShot(c.szCode, vAt, vAt.Subtract(CVector3(0.0f, 0.0f, 1.0f)));
        shot.shooterSlot = c.nSlot;
        shot.trailEffect = &nDummy;  // a stale pointer of the caller's never survives
        EXPECT_EQ(m_shots.AddShot(shot), ++nExpectedCount);
        // AddShot reports through two records, the caller's and the copy in the list. Origin,
        // trail and spin must agree in both, so a spin drawn twice or a trail set after the copy
        // was made would fail here.
        const ShotEvent& kept = m_shots.m_Shots.back();
        EXPECT_EQ(ShotDistance(shot.origin, vAt), 0.0f);
        EXPECT_EQ(ShotDistance(kept.origin, vAt), 0.0f);
        EXPECT_EQ(kept.trailEffect, shot.trailEffect);
        EXPECT_EQ(ShotDistance(kept.spin, shot.spin), 0.0f);
        if (c.bSpin) {
            // Each angle of the spin lies between -180 and 180. The length test below then rules
            // out a spin that was never drawn, which would also lie within that range.
            for (float f : {shot.spin.x, shot.spin.y, shot.spin.z}) {
                EXPECT_GE(f, -180.0f);
                EXPECT_LE(f, 180.0f);
            }
            EXPECT_GT(shot.spin.LengthSq(), 0.0f);
        } else {
            EXPECT_EQ(shot.spin.LengthSq(), 0.0f);
        }
        CFractalSmokeEffect* pSmoke = g_FractalSmokeEffects.Get(0);
        CTraceEffect* pRibbon = g_TraceEffects.Get(0);
        // The trail pointer carries no type: it takes an int's address above and either kind of
        // effect here. SmokeTrailOf and RibbonTrailOf must therefore give null for a shot of the
        // other kind, or a caller would treat one effect as the other.
        switch (c.trail) {
            case Trail::None:
                EXPECT_EQ(shot.trailEffect, nullptr);
                EXPECT_EQ(g_FractalSmokeEffects.CountActive() + g_TraceEffects.CountActive(), 0);
                break;
            case Trail::Smoke:
                EXPECT_EQ(shot.trailEffect, pSmoke);
                EXPECT_EQ(CShotManager::SmokeTrailOf(kept), pSmoke);
                EXPECT_EQ(CShotManager::RibbonTrailOf(kept), nullptr);
                EXPECT_EQ(pSmoke->m_bActive, 1);
                // The trail has to begin where the shot does. An instance that kept the start of
                // its previous use would draw a streak across the level.
                EXPECT_EQ(ShotDistance(pSmoke->m_vStart, vAt), 0.0f);
                EXPECT_EQ(g_TraceEffects.CountActive(), 0);
                break;
            case Trail::Ribbon:
                EXPECT_EQ(shot.trailEffect, pRibbon);
                EXPECT_EQ(CShotManager::RibbonTrailOf(kept), pRibbon);
                EXPECT_EQ(CShotManager::SmokeTrailOf(kept), nullptr);
                EXPECT_EQ(pRibbon->m_bActive, 1);
                EXPECT_EQ(pRibbon->m_nColourKind, c.nColour);
                EXPECT_EQ(ShotDistance(pRibbon->m_vHead, vAt), 0.0f);
                EXPECT_EQ(g_FractalSmokeEffects.CountActive(), 0);
                break;
        }
    }
}

// A trail is a decoration taken from a pool of 60. When the pool is full the shot must still be
// added, just without a trail.
TEST_F(ShotList, ABusyPoolOnlyCostsTheTrail) {
    struct Case {
        const char* szCode;
        int nBusy;       // the first instances of the pool already running
        int nExpected;  // the instance taken, -1 none
    };
    // The edges of the pool: with 59 instances busy the last one, index 59, is taken, and with 60
    // busy there is none left. Both smoke codes and ribbon codes are tried, since each kind has
    // its own pool.
    const Case cases[] = {{"DJ01", 0, 0},  {"DJ01", 59, 59}, {"DJ01", 60, -1}, {"FK01", 60, -1},
                          {"DO01", 59, 59}, {"DO01", 60, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.szCode << " with " << c.nBusy << " busy");
        g_FractalSmokeEffects.ClearAll();
        g_TraceEffects.ClearAll();
        const bool bRibbon = c.szCode[1] == 'O';
        // The cast gives both branches the common base type, so one reference can serve for the
        // counts and for the look-up of the expected instance.
        CEffectPoolBase& pool = bRibbon ? static_cast<CEffectPoolBase&>(g_TraceEffects) : g_FractalSmokeEffects;
        // Only the active flag is set and no effect is really started, because the flag is all
        // that the search for a free instance and the active count need here.
        for (int n = 0; n < c.nBusy; ++n)
            if (bRibbon)
                g_TraceEffects.Get(n)->m_bActive = 1;
            else
                g_FractalSmokeEffects.Get(n)->m_bActive = 1;
        const int nBefore = m_shots.GetCount();
        ShotEvent shot = shot_test::MakeShot(c.szCode, CVector3(5.0f, 6.0f, 7.0f), CVector3(5.0f, 6.0f, 6.0f));
        EXPECT_EQ(m_shots.AddShot(shot), nBefore + 1);  // the shot flies either way
        EXPECT_EQ(shot.trailEffect, c.nExpected < 0 ? nullptr : pool.GetInstance(c.nExpected));
        EXPECT_EQ(pool.CountActive(), c.nExpected < 0 ? c.nBusy : c.nBusy + 1);
        // The spin does not depend on getting a ribbon, so it must be there even when the pool was
        // full.
        if (bRibbon) {
            EXPECT_GT(shot.spin.LengthSq(), 0.0f);
        }
    }
}

// Of the four shots DJ01 and FG01 hold smoke, DM01 holds a ribbon and DB01 holds nothing, hence
// the counts of two and one. Clear has to idle these instances as well as empty the list:
// otherwise no shot would be left to end them, and the pools would run dry after 60.
TEST_F(ShotList, ClearIdlesEveryTrailAndEmptiesTheList) {
    for (const char* szCode : {"DJ01", "DM01", "FG01", "DB01"})
        Add(shot_test::MakeShot(szCode, CVector3(0.0f, 10.0f, 0.0f), CVector3(0.0f, 9.0f, 0.0f)));
    ASSERT_EQ(m_shots.GetCount(), 4);
    ASSERT_EQ(g_FractalSmokeEffects.CountActive(), 2);
    ASSERT_EQ(g_TraceEffects.CountActive(), 1);
    m_shots.Clear();
    EXPECT_EQ(m_shots.GetCount(), 0);
    EXPECT_TRUE(m_shots.m_Shots.empty());
    EXPECT_EQ(g_FractalSmokeEffects.CountActive(), 0);
    EXPECT_EQ(g_TraceEffects.CountActive(), 0);
    // The count starts again with the next shot.
    ShotEvent next = shot_test::MakeShot("DB01", CVector3(), CVector3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_shots.AddShot(next), 1);
}

// Follows a shot from the vehicle side through ShotGlue into the list that the global pointer
// names. The record's fields get distinct values where possible, so that two swapped fields would
// show.
TEST_F(ShotList, TheVehicleWeaponsShotsReachTheGamesManager) {
    UnitShotRecord record;
    record.vPosition = CVector3(40.0f, 30.0f, 20.0f);
    record.vVelocity = CVector3(0.0f, 0.0f, 900.0f);
    record.fGravityScale = 0.002f;
    record.fLife = 11.0f;
    record.nWeaponIndex = shot_test::WeaponIndexOf("FG01");
    record.nShooterSlot = 6;
    record.nSeatWeaponRow = 1;
    // Five bytes, so that the terminator is copied along with the four letters.
    std::memcpy(record.szSeatWeaponCode, "FG01", 5);
    record.nTargetKind = 0;
    record.nTargetIndex = 2;
    record.fTurnRate = 9.0f;

    ShotGlue::AddShot(record);  // no manager yet: nothing happens
    g_pShotManager = &m_shots;
    ShotGlue::AddShot(record);
    ASSERT_EQ(m_shots.GetCount(), 1);
    const ShotEvent& shot = m_shots.m_Shots.back();
    EXPECT_EQ(shot.kind, 0);
    EXPECT_EQ(shot.weaponIndex, record.nWeaponIndex);
    EXPECT_EQ(shot.shooterSlot, 6);
    EXPECT_EQ(shot.seatWeaponRow, 1);
    EXPECT_STREQ(shot.seatWeaponCode, "FG01");
    // The record has a single position, and the current, previous and starting points all come
    // from it. A new shot therefore has no step behind it until it is moved.
    EXPECT_EQ(ShotDistance(shot.pos, record.vPosition), 0.0f);
    EXPECT_EQ(ShotDistance(shot.prevPos, record.vPosition), 0.0f);
    EXPECT_EQ(ShotDistance(shot.origin, record.vPosition), 0.0f);
    EXPECT_EQ(ShotDistance(shot.velocity, record.vVelocity), 0.0f);
    EXPECT_FLOAT_EQ(shot.gravityScale, 0.002f);
    EXPECT_FLOAT_EQ(shot.life, 11.0f);
    EXPECT_EQ(shot.targetKind, 0);
    EXPECT_EQ(shot.targetIndex, 2);
    EXPECT_FLOAT_EQ(shot.turnRate, 9.0f);
    // Proof that the glue goes through the ordinary AddShot: FG01 gets its smoke trail, and as the
    // pool was idle it is the first instance.
    EXPECT_EQ(shot.trailEffect, g_FractalSmokeEffects.Get(0));
    EXPECT_EQ(shot.equipSlot, 0);

    // A code that fills the glue's whole field without a terminator is cut to 31 bytes; a rider's
    // slot outside the room is dropped.
    std::memset(record.szSeatWeaponCode, 'F', sizeof record.szSeatWeaponCode);
    // The shot is still accepted although its seat code names no weapon, since the weapon index is
    // still that of FG01.
    ShotGlue::AddShot(record);
    ASSERT_EQ(m_shots.GetCount(), 2);
    EXPECT_EQ(std::string(m_shots.m_Shots.back().seatWeaponCode), std::string(31, 'F'));
    record.nShooterSlot = 40;
    ShotGlue::AddShot(record);
    EXPECT_EQ(m_shots.GetCount(), 2);
    g_pShotManager = nullptr;
}

// The level's diffuse and ambient colours enter only through their means. Each mean is multiplied
// by 1.35 and then tinted by the global ambient, and the light direction is reversed. The unequal
// components tell a mean apart from a product taken channel by channel.
TEST_F(ShotList, RenderSetsLightZeroFromTheLevelAndAnEmptyListTouchesNothingElse) {
    g_vGlobalAmbient = CVector3(1.0f, 0.5f, 0.25f);
    g_vDiffuse = CVector3(0.3f, 0.6f, 0.9f);   // mean 0.6
    g_vAmbient = CVector3(0.1f, 0.2f, 0.3f);   // mean 0.2
    g_vLightDirection = CVector3(0.0f, 0.6f, 0.8f);

    // SetUp has already left calls in the log, so only those from this point on are compared. The
    // list is exact: with no shots, Render may set up light 0 and must not touch a render state, a
    // texture or a transform.
    const std::size_t nBefore = m_pLog->Calls().size();
    EXPECT_EQ(m_shots.Render(&m_renderer), 1);  // nothing drawn: no scene needed
    std::vector<std::string> calls;
    for (std::size_t k = nBefore; k < m_pLog->Calls().size(); ++k) {
        const platform::d3d::CCallRecord& call = m_pLog->Calls()[k];
        calls.push_back(std::string(call.szMethod) + " " + std::to_string(call.a) + " " + std::to_string(call.b));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"SetLight 0 0", "LightEnable 0 1"}));

    // With a bullet in flight, the light is what the draws see and stays on.
    Add(shot_test::MakeShot("DB01", CVector3(0.0f, 0.0f, 50.0f), CVector3(0.0f, 0.0f, 40.0f)));
    EXPECT_EQ(DrawShots(), 1);
    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    const platform::d3d::CDeviceState& state = m_pLog->StateAtDraw(0).state;
    const D3DLIGHT8& light = state.lights[0];
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    // Worked out, the diffuse factor is 0.6 x 1.35 = 0.81, which gives 0.81, 0.405 and 0.2025 for
    // the three channels. The ambient factor is 0.2 x 1.35 = 0.27, which gives 0.27, 0.135 and
    // 0.0675.
    const float fDiffuse = 0.6f * 1.35f;
    const float fAmbient = 0.2f * 1.35f;
    EXPECT_NEAR(light.Diffuse.r, 1.0f * fDiffuse, kShotTolerance);
    EXPECT_NEAR(light.Diffuse.g, 0.5f * fDiffuse, kShotTolerance);
    EXPECT_NEAR(light.Diffuse.b, 0.25f * fDiffuse, kShotTolerance);
    EXPECT_NEAR(light.Ambient.r, 1.0f * fAmbient, kShotTolerance);
    EXPECT_NEAR(light.Ambient.g, 0.5f * fAmbient, kShotTolerance);
    EXPECT_NEAR(light.Ambient.b, 0.25f * fAmbient, kShotTolerance);
    EXPECT_NEAR(light.Direction.x, 0.0f, kShotTolerance);
    EXPECT_NEAR(light.Direction.y, -0.6f, kShotTolerance);
    EXPECT_NEAR(light.Direction.z, -0.8f, kShotTolerance);
    EXPECT_NE(state.lightEnabled & 1u, 0u);
    // The search covers the whole log, the empty pass included: light 0 may be switched on
    // repeatedly but must not be switched off by the shot pass.
    for (const platform::d3d::CCallRecord& call : m_pLog->Calls())
        if (std::string(call.szMethod) == "LightEnable" && call.a == 0) {
            EXPECT_EQ(call.b, 1u);
        }
}

// Each bullet is two flat strips crossed at a right angle, so it can be seen from any side. The
// test rebuilds their shape from the recorded vertices and checks the states at each draw, then
// that depth writes are on again afterwards.
TEST_F(ShotList, EachBulletDrawsOneCrossedStripPairAdditivelyAndDepthWritesComeBack) {
    CTexture bulletTexture;
    ASSERT_NO_FATAL_FAILURE(MakeTexture(bulletTexture));
    m_shots.m_pBulletTrace = &bulletTexture;
    struct Case {
        const char* szCode;
        float fHalfWidth;
    };
    const Case cases[] = {{"DB01", 1.5f}, {"DI01", 1.5f}, {"DT01", 1.5f}, {"FB01", 3.2f},
                          {"FC01", 4.0f}, {"FE01", 4.0f}};
    // This is of unit length, as 0.2304 + 0.36 + 0.4096 = 1, so it can serve directly as the
    // flight direction and as a measure of length. It is slanted to all three axes so that a
    // swapped axis would show.
    const CVector3 vDirection = CVector3(0.48f, 0.6f, 0.64f);
    for (const Case& c : cases) {
        const CVector3 vPos(0.0f, 0.0f, 0.0f);
        // The shot enters 1000 units behind the place where it is drawn. That is more than the
        // longest trace, 75 x 4 = 300, so here no trace is cut short by the distance flown.
        ShotEvent shot = shot_test::MakeShot(c.szCode, vPos.Subtract(vDirection.Scale(1000.0f)), CVector3());
        Add(shot);
        ShotEvent& kept = m_shots.m_Shots.back();  // flown on, as the flight step moves it
        kept.pos = vPos;
        kept.prevPos = vPos.Subtract(vDirection.Scale(20.0f));
    }
    // A shot whose item left the table is skipped.
    m_shots.m_Shots.back().weaponIndex = 40;
    (void)m_renderer.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    EXPECT_EQ(DrawShots(), 1);
    // The last case is the shot whose weapon index was changed to 40, so five bullets remain and
    // ten draws are expected.
    const std::size_t nDrawn = std::size(cases) - 1;
    ASSERT_EQ(m_pLog->DrawCount(), 2 * nDrawn);
    for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k) {
        // Draws k and k + 1 of an even k belong to the same bullet. Dividing by two finds the case
        // only because the bullets are drawn in the order in which they were added.
        SCOPED_TRACE(testing::Message() << cases[k / 2].szCode << " draw " << k);
        const platform::d3d::CDrawRecord& draw = m_pLog->Draw(k);
        EXPECT_STREQ(draw.szMethod, "DrawPrimitiveUP");
        EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draw.nPrimitives, 2u);
        ASSERT_EQ(draw.upVertices.size(), 4 * sizeof(SpriteVertex));
        const platform::d3d::CStateSnapshot& at = m_pLog->StateAtDraw(k);
        EXPECT_EQ(at.state.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
        EXPECT_EQ(at.state.rs[D3DRS_ALPHATESTENABLE], static_cast<DWORD>(TRUE));
        EXPECT_EQ(at.state.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
        EXPECT_EQ(at.state.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(at.state.rs[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
        EXPECT_EQ(at.state.rs[D3DRS_LIGHTING], static_cast<DWORD>(FALSE));
        EXPECT_EQ(at.state.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
        EXPECT_EQ(at.state.fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
        EXPECT_EQ(at.textures[0], bulletTexture.m_pTexture);
        EXPECT_EQ(at.textures[1], nullptr);
        // Tail +- o and head +- o: the ribbon is 2 w wide, ends at the bullet and runs along the
        // flight, and the pair's two offsets are square to each other and to the flight.
        const float w = cases[k / 2].fHalfWidth;
        // Vertices 2 and 3 are the head plus and minus the offset, and 0 and 1 are the tail
        // likewise. Half the difference of a pair is thus the offset, and half the sum is the
        // point on the flight line.
        const CVector3 o = ShotVertexAt(draw, 2).Subtract(ShotVertexAt(draw, 3)).Scale(0.5f);
        EXPECT_NEAR(std::sqrt(o.LengthSq()), w, kShotTolerance);
        EXPECT_NEAR(o.Dot(vDirection), 0.0f, kShotTolerance);
        const CVector3 vHead = ShotVertexAt(draw, 2).Add(ShotVertexAt(draw, 3)).Scale(0.5f);
        const CVector3 vTail = ShotVertexAt(draw, 0).Add(ShotVertexAt(draw, 1)).Scale(0.5f);
        EXPECT_NEAR(ShotDistance(vHead, CVector3()), 0.0f, kShotTolerance);
        // The length is 75 half-widths: 112.5 for a half-width of 1.5, 240 for 3.2 and 300 for 4.
        EXPECT_NEAR(ShotDistance(vTail, vDirection.Scale(-75.0f * w)), 0.0f, 0.01f);
        // On the second strip of a pair, its offset is compared with that of the first. The first
        // is left at its full width, since its length does not matter to a product that should be
        // zero.
        if (k % 2 == 1) {
            const platform::d3d::CDrawRecord& first = m_pLog->Draw(k - 1);
            const CVector3 oFirst = ShotVertexAt(first, 2).Subtract(ShotVertexAt(first, 3));
            EXPECT_NEAR(oFirst.Dot(o), 0.0f, kShotTolerance);
        }
    }
    EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
}

// The trace is as long as the distance flown from the origin, up to the full 112.5 of a DB01.
// Without that limit a bullet just fired would trail out behind the muzzle.
TEST_F(ShotList, APointBlankTraceIsNeverLongerThanTheFlight) {
    struct Case {
        float fFlown;    // from where the shot entered the list
        float fStep;     // the last step
        float fLength;  // the trace drawn; 0 and no draw for a step below 0.01
    };
    // A shot with no distance flown still makes its two draws, with length 0, as long as its step
    // is large enough. Just below the limit, 112.4 is used whole, and 500 is cut to 112.5. The -1
    // marks the case where nothing is drawn, because its step of 0.005 is too short to give a
    // direction.
    const Case cases[] = {{0.0f, 0.5f, 0.0f},     {0.5f, 0.5f, 0.5f},     {10.0f, 5.0f, 10.0f},
                          {112.4f, 8.0f, 112.4f}, {500.0f, 8.0f, 112.5f}, {300.0f, 0.005f, -1.0f}};
    const CVector3 d(0.0f, 0.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flown " << c.fFlown << ", step " << c.fStep);
        m_shots.Clear();
        m_pLog->Clear();
        const CVector3 vMuzzle(10.0f, 40.0f, -20.0f);
        Add(shot_test::MakeShot("DB01", vMuzzle, vMuzzle.Subtract(d)));
        ShotEvent& kept = m_shots.m_Shots.back();
        // Only the current and previous points are moved. The origin stays at the muzzle, where
        // AddShot put it, and the distance between the two is what limits the trace.
        kept.pos = vMuzzle.Add(d.Scale(c.fFlown));
        kept.prevPos = kept.pos.Subtract(d.Scale(c.fStep));
        EXPECT_EQ(DrawShots(), 1);
        if (c.fLength < 0.0f) {
            EXPECT_EQ(m_pLog->DrawCount(), 0u);
            continue;
        }
        ASSERT_EQ(m_pLog->DrawCount(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            const platform::d3d::CDrawRecord& draw = m_pLog->Draw(k);
            const CVector3 vTail = ShotVertexAt(draw, 0).Add(ShotVertexAt(draw, 1)).Scale(0.5f);
            EXPECT_NEAR(ShotDistance(vTail, kept.pos), c.fLength, 0.01f);
            // The tail must lie between the muzzle and the bullet. For 500 units flown it is at
            // 500 - 112.5 = 387.5.
            EXPECT_LE(vTail.Subtract(vMuzzle).Dot(d), 0.01f + c.fFlown);
            EXPECT_GE(vTail.Subtract(vMuzzle).Dot(d), -0.01f);  // never behind the muzzle
        }
    }
}

// The projectile drawings on meshes built from the generator's shot exports, each its own mesh so a
// draw tells which one drew.
class ShotMeshes : public ShotList {
protected:
    // The base goes first, as the meshes are built on its renderer. The log is cleared at the end
    // so that the uploads do not stand in front of the calls a test wants to see.
    void SetUp() override {
        ShotList::SetUp();
        m_shots.m_pGrenade = shot_test::BuildMesh(formats::MakeShotMeshAse("grenade", 5.0f, 12.0f, ""), &m_renderer);
        m_shots.m_pFlash = shot_test::BuildMesh(formats::MakeShotMeshAse("flash", 4.0f, 14.0f, ""), &m_renderer);
        m_shots.m_pSmoke = shot_test::BuildMesh(formats::MakeShotMeshAse("smoke", 4.5f, 16.0f, ""), &m_renderer);
        m_shots.m_pMissile = shot_test::BuildMesh(formats::MakeShotMeshAse("missile", 2.0f, 25.0f, ""), &m_renderer);
        m_shots.m_pShell = shot_test::BuildMesh(formats::MakeShotMeshAse("shell", 2.0f, 12.0f, ""), &m_renderer);
        m_pLog->Clear();
    }
    // The mesh whose vertex buffer draw k read; null for a draw from memory.
    const CPrefabMesh* MeshOfDraw(std::size_t k) const {
        // Compares buffer addresses, so it works only while each mesh has a buffer of its own. The
        // null checks keep a mesh without a buffer from matching a draw from memory. The meshes
        // are looked up at each call, so one that a test has replaced is still found.
        const IDirect3DVertexBuffer8* pBuffer = m_pLog->Draw(k).pVertexBuffer;
        for (const CPrefabMesh* pMesh : {m_shots.m_pGrenade.get(), m_shots.m_pFlash.get(), m_shots.m_pSmoke.get(),
                                         m_shots.m_pMissile.get(), m_shots.m_pShell.get()})
            if (pBuffer != nullptr && pMesh->m_pVertexBuffer != nullptr && pMesh->m_pVertexBuffer->m_pBuffer == pBuffer)
                return pMesh;
        return nullptr;
    }
};

// The digits of the code choose the mesh or leave the shot undrawn. A code without a mesh is still
// a valid shot: Add accepts it, and Render passes over it and still returns 1.
TEST_F(ShotMeshes, ThrownWeaponsDrawTheirMeshBySubType) {
    struct Case {
        const char* szCode;
        const CPrefabMesh* pMesh;  // null: not drawn
    };
    const Case cases[] = {{"DM01", m_shots.m_pGrenade.get()}, {"DM02", nullptr},
                          {"DN01", m_shots.m_pGrenade.get()}, {"DN02", nullptr},
                          {"DO01", m_shots.m_pSmoke.get()},   {"DO02", m_shots.m_pFlash.get()},
                          {"DO03", m_shots.m_pFlash.get()},   {"DO04", nullptr},
                          {"DA01", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szCode);
        m_shots.Clear();
        m_pLog->Clear();
        Add(shot_test::MakeShot(c.szCode, CVector3(0.0f, 5.0f, 0.0f), CVector3(0.0f, 4.0f, 0.0f)));
        EXPECT_EQ(DrawShots(), 1);
        if (c.pMesh == nullptr) {
            EXPECT_EQ(m_pLog->DrawCount(), 0u);
            continue;
        }
        // At least one draw is required first, as the loop below would pass without checking
        // anything if there were none.
        ASSERT_GT(m_pLog->DrawCount(), 0u);
        for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k) EXPECT_EQ(MeshOfDraw(k), c.pMesh) << "draw " << k;
    }
}

TEST_F(ShotMeshes, TheThrownMeshIsPlacedAtScale013WithItsStatesHeldByTheLock) {
    // A mesh whose alpha-blended material draws a second time with clockwise culling, a change the
    // raised lock must hold off. Drawn alone, it does change the culling.
    m_shots.m_pGrenade = shot_test::BuildMesh(formats::MakeDemoBoxAse(), &m_renderer);
    m_shots.m_pGrenade->m_Transform.world = CMatrix4();
    (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pLog->Clear();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    const int nTriangles = m_shots.m_pGrenade->Render(&m_renderer);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    ASSERT_GT(nTriangles, 0);
    // If the mesh did not change the culling when drawn alone, the check under the lock further
    // down would pass without proving anything.
    bool bCulledAlone = false;
    for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k)
        bCulledAlone |= m_pLog->StateAtDraw(k).state.rs[D3DRS_CULLMODE] == D3DCULL_CW;
    ASSERT_TRUE(bCulledAlone);

    m_pLog->Clear();
    const CVector3 vPos(30.0f, 12.0f, -8.0f);
    ShotEvent shot = shot_test::MakeShot("DM01", vPos, vPos.Subtract(CVector3(1.0f, 0.0f, 0.0f)));
    Add(shot);
    m_shots.m_Shots.back().rotation = CVector3(30.0f, 45.0f, -60.0f);
    (void)m_renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    EXPECT_EQ(DrawShots(), 1);
    ASSERT_GT(m_pLog->DrawCount(), 0u);
    CMatrix4 rotation;
    // The shot keeps its rotation in degrees while the matrix wants radians, hence the factor: 30
    // becomes about 0.5236, 45 about 0.7854 and -60 about -1.0472.
    rotation.SetRotationEuler(CVector3(30.0f, 45.0f, -60.0f).Scale(0.01745329f));
    for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k) {
        SCOPED_TRACE(testing::Message() << "draw " << k);
        const platform::d3d::CDeviceState& state = m_pLog->StateAtDraw(k).state;
        EXPECT_EQ(state.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
        EXPECT_EQ(state.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(state.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(state.rs[D3DRS_LIGHTING], static_cast<DWORD>(TRUE));
        EXPECT_EQ(state.tss[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE2X));
        const CMatrix4 place = PlacementOf(state.world);
        // The scale of 0.13 applies to the rotation part alone. The translation in the last row
        // must be the shot's position unscaled, or the mesh would be drawn far too near the
        // world's origin.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(place.m[r][col], 0.13f * rotation.m[r][col], kShotTolerance) << r << "," << col;
        EXPECT_NEAR(place.m[3][0], vPos.x, kShotTolerance);
        EXPECT_NEAR(place.m[3][1], vPos.y, kShotTolerance);
        EXPECT_NEAR(place.m[3][2], vPos.z, kShotTolerance);
    }
    // The lock is a count, so it has to be back at zero. If it stayed raised, later changes of
    // render state would go on being held off.
    EXPECT_EQ(m_renderer.m_nRenderStateLock, 0);
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
    // The stage was set to MODULATE before the pass and read as MODULATE2X during the draws, so
    // finding MODULATE here shows that the pass puts back what it changed.
    DWORD dwColourOp = 0;
    EXPECT_EQ(Dev()->GetTextureStageState(0, D3DTSS_COLOROP, &dwColourOp), D3D_OK);
    EXPECT_EQ(dwColourOp, static_cast<DWORD>(D3DTOP_MODULATE));
}

// The third argument of each shot is its position less the step, so the step is the flight
// direction. The test reads the drawn matrix and checks where it sends the nose, how far it scales
// it and where it puts the base.
TEST_F(ShotMeshes, ProjectilesPointAlongTheirFlightAndTheShellGlows) {
    CTexture glowTexture;
    ASSERT_NO_FATAL_FAILURE(MakeTexture(glowTexture));
    m_shots.m_pGlow = &glowTexture;
    m_renderer.m_matView.SetLookAt(CVector3(0.0f, 50.0f, -200.0f), CVector3(0.0f, 0.0f, 0.0f),
                                   CVector3(0.0f, 1.0f, 0.0f));
    struct Case {
        const char* szCode;
        CVector3 vStep;
        float fScale;
        bool bLevel;  // drawn with the vertical part of the flight dropped
        bool bGlow;
    };
    // The two flights along z are the awkward ones for a turn that starts from +z: one needs no
    // turn at all, and the other is a half turn with no single axis to choose. Both must still
    // give a usable matrix.
    const Case cases[] = {
        {"DJ01", CVector3(3.0f, -4.0f, 12.0f), 0.2f, false, false},
        {"DK01", CVector3(0.0f, 0.0f, 5.0f), 0.2f, false, false},  // already along +z
        {"FG01", CVector3(-6.0f, 2.0f, -3.0f), 0.2f, false, false},
        {"FK01", CVector3(0.0f, 0.0f, -5.0f), 0.2f, false, false},  // straight back along -z
        {"FL01", CVector3(4.0f, -9.0f, 3.0f), 0.4f, true, false},
        {"FF01", CVector3(1.0f, 2.0f, 2.0f), 0.4f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szCode);
        m_shots.Clear();
        m_pLog->Clear();
        const CVector3 vPos(-15.0f, 25.0f, 40.0f);
        Add(shot_test::MakeShot(c.szCode, vPos, vPos.Subtract(c.vStep)));
        EXPECT_EQ(DrawShots(), 1);
        const CPrefabMesh* pExpected = c.bGlow ? m_shots.m_pShell.get() : m_shots.m_pMissile.get();
        // For FL01 the step (4, -9, 3) loses its vertical part and becomes (4, 0, 3), or (0.8, 0,
        // 0.6) at unit length. At scale 0.4 the nose is then expected at (0.32, 0, 0.24).
        CVector3 d = c.vStep;
        if (c.bLevel) d.y = 0.0f;
        d = d.Normalize();
        std::size_t nMeshDraws = 0;
        for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k) {
            if (MeshOfDraw(k) == nullptr) continue;
            ++nMeshDraws;
            EXPECT_EQ(MeshOfDraw(k), pExpected);
            // The export's nose (+y, the drawn +z) lies along the flight, at the drawing's scale.
            const D3DMATRIX& world = m_pLog->StateAtDraw(k).state.world;
            CMatrix4 drawn;
            std::memcpy(drawn.m, world.m, sizeof drawn.m);
            // A direction is transformed without the translation, so the result holds both the
            // heading and the scale: its length is 0.2 or 0.4 when the placement is right.
            const CVector3 vNose = drawn.TransformNormal(CVector3(0.0f, 1.0f, 0.0f));
            EXPECT_NEAR(ShotDistance(vNose, d.Scale(c.fScale)), 0.0f, kShotTolerance);
            const CVector4 vBase = drawn.Transform(CVector3());
            EXPECT_NEAR(ShotDistance(CVector3(vBase.x, vBase.y, vBase.z), vPos), 0.0f, kShotTolerance);
        }
        EXPECT_GT(nMeshDraws, 0u);
        // Draws that match no mesh come from memory, so what is left over is the glow: one draw
        // for the shell and none for the others.
        const std::size_t nGlowDraws = m_pLog->DrawCount() - nMeshDraws;
        EXPECT_EQ(nGlowDraws, c.bGlow ? 1u : 0u);
        if (!c.bGlow) continue;
        // The glow: the last draw, a camera-facing square of half-size 15 around the shell.
        const std::size_t k = m_pLog->DrawCount() - 1;
        const platform::d3d::CDrawRecord& glow = m_pLog->Draw(k);
        ASSERT_EQ(glow.upVertices.size(), 4 * sizeof(SpriteVertex));
        EXPECT_EQ(m_pLog->StateAtDraw(k).textures[0], glowTexture.m_pTexture);
        EXPECT_EQ(m_pLog->StateAtDraw(k).state.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
        const float(*v)[4] = m_renderer.m_matView.m;
        // The first two columns of the view matrix are the camera's right and up axes in world
        // space. A square spanned by them faces the camera whatever the shell's own heading is.
        const CVector3 vRight(v[0][0], v[1][0], v[2][0]);
        const CVector3 vUp(v[0][1], v[1][1], v[2][1]);
        // The corners in strip order: upper left, lower left, upper right, lower right. Each lies
        // 15 units from the shell along both axes, so the square is 30 units wide.
        const CVector3 expected[4] = {vPos.Subtract(vRight.Scale(15.0f)).Add(vUp.Scale(15.0f)),
                                      vPos.Subtract(vRight.Scale(15.0f)).Subtract(vUp.Scale(15.0f)),
                                      vPos.Add(vRight.Scale(15.0f)).Add(vUp.Scale(15.0f)),
                                      vPos.Add(vRight.Scale(15.0f)).Subtract(vUp.Scale(15.0f))};
        for (int n = 0; n < 4; ++n)
            EXPECT_NEAR(ShotDistance(ShotVertexAt(glow, n), expected[n]), 0.0f, kShotTolerance) << "corner " << n;
        EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
    }
}

}  // namespace
