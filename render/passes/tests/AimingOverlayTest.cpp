// The aiming overlays on the recording device: the soldier crosshair and when it gives way, the
// scope picture, the aircraft sight's ladder, gauges and heading tape, the lock-on frame and the
// engage gauges over the bomb targets.
#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/renderer/WorldToScreen.h"
#include "engine/sound/SoundEmitter.h"
#include "game/leveldata/BombSite.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/unit/tests/PlainUnit.h"
#include "render/passes/Overlays.h"
#include "render/passes/tests/OverlayTestSupport.h"
#include "soldier/chars/models/CharModel.h"

namespace {

using overlay_test::Quad;

// Checks the aiming overlays by drawing them on a recording device and reading back the vertices,
// textures and render states of each draw. The fixtures put soldiers, units, bomb sites and fake
// pictures into the globals the overlays read, and their TearDown clears what they added. Most
// tests set the globals, clear the log, draw once and compare. Expected positions come from a 1024
// x 768 screen, often with the half-pixel shift of Direct3D 8, or from projecting a world point
// with ScreenOf.
constexpr float kAimPi = 3.14159265358979f;
constexpr std::uint32_t kAimWhite = 0xFFFFFFFFu;

// The tolerance is absolute and inclusive, in the unit of the values compared.
bool AimNear(float a, float b, float fTolerance = 1e-3f) {
    return std::fabs(a - b) <= fTolerance;
}

// Adds a local soldier, a ridden unit and screen projection to the shared overlay fixture. A test
// picks PutLocal for a bare soldier or PutBuilt for one with models.
class AimingOverlayTest : public overlay_test::OverlayFixture {
protected:
    // The globals set by these tests are cleared before the base fixture takes down its own part.
    void TearDown() override {
        g_BombSites.clear();
        g_fLockOnBlink = 0.0f;
        overlay_test::OverlayFixture::TearDown();
    }
    // The slot owns the soldier. A second call for the same slot destroys the first one, so the
    // global pointer is taken anew each time.
    CChar& PutLocal(int nSlot) {
        soldier_list::Slots()[static_cast<std::size_t>(nSlot)] = std::make_unique<CChar>();
        g_pLocalChar = soldier_list::SoldierAt(nSlot);
        return *g_pLocalChar;
    }
    // The fixture's soldier with both models, moved into the slot.
    CChar& PutBuilt(int nSlot) {
        (void)Build();
        // m_char is empty after the move, so from here the soldier must be reached through the
        // slot.
        soldier_list::Slots()[static_cast<std::size_t>(nSlot)] = std::move(m_char);
        return *soldier_list::SoldierAt(nSlot);
    }
    // A unit of the kind whose seat 0 drives (a sight seat in an aircraft) and seat 1 does not; the
    // local soldier rides it in seat nSeat, which is also the unit's local seat.
    void Ride(CChar& soldier, int nKind, int nSeat) {
        m_pUnit = std::make_unique<unit_test::CTestUnit>(nullptr, nKind);
        m_pUnit->Info = std::make_unique<CPhysicInfo>();
        // Seat 0 gets 1 and seat 1 gets 0, which makes the first the driver's and the second a
        // passenger's.
        for (int nControls : {1, 0}) {
            auto pSeat = std::make_unique<CRideSeatInfo>();
            pSeat->m_nControlsVehicle = nControls;
            m_pUnit->Info->m_seats.push_back(std::move(pSeat));
        }
        m_pUnit->LocalSeat = nSeat;
        // The soldier, the unit and the global must agree on the ride, so the stance, unit and
        // seat are set together.
        soldier.m_nStance = CChar::kStanceRiding;
        soldier.m_pRideUnit = m_pUnit.get();
        soldier.m_nRideSeat = nSeat;
        g_pLocalRideUnit = m_pUnit.get();
    }
    // The screen point of a world point under the fixture's camera.
    CVector4 ScreenOf(const CVector3& p) {
        CVector4 out;
        (void)WorldToScreen(&out, &m_renderer, p);
        return out;
    }

    // Owns the ridden unit. The soldier and g_pLocalRideUnit hold plain pointers to it, and a
    // further Ride replaces it.
    std::unique_ptr<unit_test::CTestUnit> m_pUnit;
};

// --- The soldier crosshair ---

TEST_F(AimingOverlayTest, ZeroGapGivesFourSegmentsTouchingTheRedCentre) {
    PutLocal(0);
    Render::RenderCrossHair();
    ASSERT_EQ(m_pLog->DrawCount(), 5u);
    struct Segment {
        float x0, y0, x1, y1;
    };
    // The arms are 10 pixels long and come in the order left, right, top, bottom. With no gap each
    // has one end at the centre (512, 384).
    const Segment expected[4] = {
        {502, 384, 512, 384}, {512, 384, 522, 384}, {512, 374, 512, 384}, {512, 384, 512, 394}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(m_pLog->Draw(k).type, D3DPT_LINELIST);
        const auto v = VerticesOf(k);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_FLOAT_EQ(v[0].x, expected[k].x0);
        EXPECT_FLOAT_EQ(v[0].y, expected[k].y0);
        EXPECT_FLOAT_EQ(v[1].x, expected[k].x1);
        EXPECT_FLOAT_EQ(v[1].y, expected[k].y1);
        // White at three quarters opacity: 0xBF is 191 of 255.
        EXPECT_EQ(v[0].color, 0xBFFFFFFFu);
        EXPECT_EQ(StateAt(k, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
        EXPECT_EQ(StateAt(k, D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
        EXPECT_EQ(StateAt(k, D3DRS_ALPHATESTENABLE), static_cast<DWORD>(FALSE));
        EXPECT_EQ(TextureAt(k), nullptr);
    }
    // The centre point is the fifth draw, after the four arms, and is opaque red.
    EXPECT_EQ(m_pLog->Draw(4).type, D3DPT_POINTLIST);
    const auto centre = VerticesOf(4);
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_FLOAT_EQ(centre[0].x, 512.0f);
    EXPECT_FLOAT_EQ(centre[0].y, 384.0f);
    EXPECT_EQ(centre[0].color, 0xFFFF0000u);
    // StateAt looks at the state during a draw; this looks at what remains afterwards.
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
}

TEST_F(AimingOverlayTest, TheGapMovesEachSegmentOutward) {
    PutLocal(0);
    // The gap shifts both ends of an arm: the left one runs from 496 to 506 and the bottom one
    // from 390 to 400.
    g_fCrosshairSpread = 6.0f;
    Render::RenderCrossHair();
    ASSERT_EQ(m_pLog->DrawCount(), 5u);
    EXPECT_FLOAT_EQ(VerticesOf(0)[0].x, 512.0f - 16.0f);
    EXPECT_FLOAT_EQ(VerticesOf(0)[1].x, 512.0f - 6.0f);
    EXPECT_FLOAT_EQ(VerticesOf(3)[0].y, 384.0f + 6.0f);
    EXPECT_FLOAT_EQ(VerticesOf(3)[1].y, 384.0f + 16.0f);
}

// One row of the visibility table. Five draws mean the whole crosshair and 0 means none of it.
struct CrossHairCase {
    const char* szName;
    bool bShow;
    bool bZoomed;
    std::int16_t nStance;
    std::int16_t nMove;
    int nUnitKind;  // -1 on foot
    int nSeat;
    int nVehicleView;
    bool bLevel;
    std::size_t nDraws;
};

TEST_F(AimingOverlayTest, CrossHairGivesWayByTheRules) {
    // The first row shows the crosshair, and the other rows each depart from it in a condition or
    // in the ride. In an aircraft the pilot's seat loses the crosshair but the passenger's keeps
    // it, and a tank driver keeps it too.
    const CrossHairCase cases[] = {
        {"on foot", true, false, CChar::kStanceStand, CChar::kMoveStill, -1, 0, 1, true, 5},
        {"hidden by the update", false, false, CChar::kStanceStand, CChar::kMoveStill, -1, 0, 1, true, 0},
        {"scope zoom on", true, true, CChar::kStanceStand, CChar::kMoveStill, -1, 0, 1, true, 0},
        {"on a ladder", true, false, CChar::kStanceLadder, CChar::kMoveStill, -1, 0, 1, true, 0},
        {"dead", true, false, CChar::kStanceStand, CChar::kMoveDead, -1, 0, 1, true, 0},
        {"no level", true, false, CChar::kStanceStand, CChar::kMoveStill, -1, 0, 1, false, 0},
        {"helicopter pilot, view 2", true, false, CChar::kStanceStand, CChar::kMoveStill, kUnitHelicopter, 0,
         2, true, 0},
        {"helicopter pilot, view 1: the sight instead (none for a unit without a body)", true, false,
         CChar::kStanceStand, CChar::kMoveStill, kUnitHelicopter, 0, 1, true, 0},
        {"aeroplane pilot, cockpit view", true, false, CChar::kStanceStand, CChar::kMoveStill, kUnitAirplane,
         0, 0, true, 0},
        {"helicopter passenger", true, false, CChar::kStanceStand, CChar::kMoveStill, kUnitHelicopter, 1, 1,
         true, 5},
        {"tank driver", true, false, CChar::kStanceStand, CChar::kMoveStill, kUnitTank, 0, 1, true, 5},
    };
    for (const CrossHairCase& c : cases) {
        SCOPED_TRACE(c.szName);
        CharData::Clear();
        // The previous row may have left a ridden unit here, which would turn an on-foot row into
        // a ride.
        g_pLocalRideUnit = nullptr;
        CChar& local = PutLocal(3);
        if (c.nUnitKind >= 0) Ride(local, c.nUnitKind, c.nSeat);
        // Ride has already set the riding stance, and the row's own stance must not overwrite it.
        if (local.m_nStance != CChar::kStanceRiding) local.m_nStance = c.nStance;
        local.m_nMove = c.nMove;
        g_bShowCrosshair = c.bShow;
        g_bZoomed = c.bZoomed;
        g_nVehicleViewMode = c.nVehicleView;
        g_bLevelLoaded.store(c.bLevel ? 1 : 0);
        // An atlas is supplied, so the pilot row with view 1 draws nothing because its unit has no
        // body and not because the picture is absent.
        overlay_fakes::Get().pSightAtlas = NewTexture();
        m_pLog->Clear();
        Render::RenderCrossHair();
        EXPECT_EQ(m_pLog->DrawCount(), c.nDraws);
    }
}

// --- The scope picture ---

TEST_F(AimingOverlayTest, ScopePictureCoversTheScreenTexturedOrNot) {
    CTexture* pScope = NewTexture();
    // Both casts are needed to give the list a single element type. The null entry checks that the
    // picture is drawn without a texture as well.
    for (CBaseTexture* pTexture : {static_cast<CBaseTexture*>(pScope), static_cast<CBaseTexture*>(nullptr)}) {
        SCOPED_TRACE(pTexture != nullptr ? "textured" : "untextured");
        // Putting zoom on for each round keeps the two rounds independent.
        g_bZoomed = true;
        (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        m_pLog->Clear();
        DrawScopeOverlay(pTexture);
        ASSERT_EQ(m_pLog->DrawCount(), 1u);
        EXPECT_EQ(m_pLog->Draw(0).type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(m_pLog->Draw(0).nPrimitives, 2u);
        const Quad q = QuadOf(0);
        // The quad is shifted by half a pixel, so it runs from -0.5 to 1023.5 and texel centres
        // meet pixel centres.
        EXPECT_FLOAT_EQ(q.x0, -0.5f);
        EXPECT_FLOAT_EQ(q.y0, -0.5f);
        EXPECT_FLOAT_EQ(q.x1, 1023.5f);
        EXPECT_FLOAT_EQ(q.y1, 767.5f);
        EXPECT_FLOAT_EQ(q.u1, 1.0f);
        EXPECT_FLOAT_EQ(q.v1, 1.0f);
        EXPECT_EQ(q.dwColour, kAimWhite);
        EXPECT_EQ(TextureAt(0), pTexture != nullptr ? pScope->m_pTexture : nullptr);
        EXPECT_EQ(StateAt(0, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
        // Blending stays on for what is drawn after it; depth testing comes back.
        EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
        EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    }
    // The texture is still there, so the empty log can only come from the zoom flag.
    g_bZoomed = false;
    m_pLog->Clear();
    DrawScopeOverlay(pScope);
    EXPECT_EQ(m_pLog->DrawCount(), 0u) << "no picture without the zoom";
}

// --- The aircraft sight ---

// The sight's draws whose atlas rectangle starts at texel row v (a 512-texel atlas), by x.
std::vector<Quad> SightRow(const std::vector<Quad>& quads, float v) {
    // The sight's parts are told apart by their atlas row, since they share one texture. Sorting
    // by x makes the result independent of the drawing order.
    std::vector<Quad> out;
    for (const Quad& q : quads)
        if (AimNear(q.v0 * 512.0f, v, 0.01f)) out.push_back(q);
    std::sort(out.begin(), out.end(), [](const Quad& a, const Quad& b) { return a.x0 < b.x0; });
    return out;
}

// Gives the sight tests an atlas and turns each recorded draw into a quad.
class AircraftSightTest : public AimingOverlayTest {
protected:
    // Returns one quad per draw, so an index into the result is also the index for StateAt,
    // TextureAt and VerticesOf.
    std::vector<Quad> Draw(const Overlay::SightValues& values) {
        overlay_fakes::Get().pSightAtlas = m_pAtlas;
        m_pLog->Clear();
        Overlay::DrawAircraftSight(values);
        std::vector<Quad> quads;
        for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k) quads.push_back(QuadOf(k));
        return quads;
    }
    // The digits a gauge shows, read from the glyphs' atlas columns.
    static std::string GaugeDigits(const std::vector<Quad>& glyphs) {
        std::string s;
        // Digit glyphs are 15 texels apart from column 272: a glyph at column 377 gives (377 -
        // 272) / 15 = 7. Rounding absorbs the error of the normalised coordinate.
        for (const Quad& q : glyphs)
            s += static_cast<char>('0' + static_cast<int>(std::lround((q.u0 * 512.0f - 272.0f) / 15.0f)));
        return s;
    }
    CTexture* m_pAtlas = nullptr;
    void SetUp() override {
        AimingOverlayTest::SetUp();
        m_pAtlas = NewTexture();
    }
};

TEST_F(AircraftSightTest, PanelIsAdditiveOnTheAtlasAndPutsTheStatesBack) {
    const std::vector<Quad> quads = Draw({});
    // Guards the fixed indices used in these tests: draw 0 is the aircraft symbol and draw 3 is
    // the horizon bar.
    ASSERT_GT(quads.size(), 3u);
    for (std::size_t k = 0; k < quads.size(); ++k) {
        EXPECT_EQ(TextureAt(k), m_pAtlas->m_pTexture);
        EXPECT_EQ(StateAt(k, D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(StateAt(k, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
    }
    // The aircraft symbol in the middle of the 322 x 250 panel.
    const float ox = (1024 - 322) / 2;
    // The panel's corner is (351, 259), so the symbol is expected at (491.5, 363.5).
    const float oy = (768 - 250) / 2;
    EXPECT_FLOAT_EQ(quads[0].x0, ox + 141.0f - 0.5f);
    EXPECT_FLOAT_EQ(quads[0].y0, oy + 105.0f - 0.5f);
    EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));

    overlay_fakes::Get().pSightAtlas = nullptr;
    m_pLog->Clear();
    Overlay::DrawAircraftSight({});
    EXPECT_EQ(m_pLog->DrawCount(), 0u) << "no atlas, no sight";
}

TEST_F(AircraftSightTest, BankTurnsTheLadderAtMostFiftyDegrees) {
    // Past 90 degrees the bank is folded back and then held at 50: 170 gives 10, while 120 gives
    // 60 and so 50. Negative banks mirror this.
    const struct {
        float fBank;
        float fTurn;
    } cases[] = {{0.0f, 0.0f},    {30.0f, 30.0f},  {-30.0f, -30.0f},
                 {120.0f, 50.0f}, {170.0f, 10.0f}, {-120.0f, -50.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fBank);
        Overlay::SightValues values;
        values.attitude.fBank = c.fBank;
        (void)Draw(values);
        // The horizon bar is the fourth draw: bottom-left, top-left, bottom-right, top-right.
        const auto v = VerticesOf(3);
        ASSERT_EQ(v.size(), 4u);
        // Screen y runs down: a positive turn about the screen's z axis lifts the bar's right end.
        const float fAngle = std::atan2(v[0].y - v[2].y, v[2].x - v[0].x) * 180.0f / kAimPi;
        EXPECT_NEAR(fAngle, c.fTurn, 1e-3f);
        // The length must stay 164 at each bank, which shows a pure turn without stretching.
        EXPECT_NEAR(std::hypot(v[2].x - v[0].x, v[2].y - v[0].y), 164.0f, 1e-3f);
        // Vertex 1 is the bar's top-left corner, so its coordinates give the start of the bar's
        // atlas rectangle.
        EXPECT_NEAR(v[1].u * 512.0f, 272.0f, 1e-3f);
        EXPECT_NEAR(v[1].v * 512.0f, 296.0f, 1e-3f);
    }
}

TEST_F(AircraftSightTest, PitchMovesTheLadderFoldedPastNinetyAndHeldAtSeventy) {
    // Draws the sight afresh for a pitch and returns the top of the horizon bar. Bank stays at its
    // default, so the bar is level and its top edge measures the shift.
    auto horizonTop = [&](float fPitch) {
        Overlay::SightValues values;
        values.attitude.fPitch = fPitch;
        (void)Draw(values);
        return QuadOf(3).y0;
    };
    const float fLevel = horizonTop(0.0f);
    EXPECT_NEAR(horizonTop(36.0f) - fLevel, 50.0f, 1e-3f);  // 36 / 90 x 125
    EXPECT_NEAR(horizonTop(-36.0f) - fLevel, -50.0f, 1e-3f);
    // 100 folds to 80, and 80 is held at 70, so these two lines check the fold with the limit and
    // the limit alone.
    EXPECT_NEAR(horizonTop(100.0f), horizonTop(70.0f), 1e-4f);
    EXPECT_NEAR(horizonTop(80.0f), horizonTop(70.0f), 1e-4f);
    // -170 folds to -10, which is inside the limit, so here the fold is seen by itself.
    EXPECT_NEAR(horizonTop(-170.0f), horizonTop(-10.0f), 1e-4f);
}

TEST_F(AircraftSightTest, RungsFillTheLadderWithCountingLabels) {
    const std::vector<Quad> quads = Draw({});
    // Level: rungs at -39, -78, -117 above and +39, +78, +117 below the horizon.
    EXPECT_EQ(SightRow(quads, 285.0f).size(), 3u);
    // The two rung pictures lie in different atlas rows, three draws each.
    EXPECT_EQ(SightRow(quads, 307.0f).size(), 3u);
    const std::vector<Quad> labels = SightRow(quads, 438.0f);
    // Six rungs and the horizon make seven bars, hence 14 labels.
    ASSERT_EQ(labels.size(), 14u);  // two per bar
    std::vector<int> columns;
    for (const Quad& q : labels) columns.push_back(static_cast<int>(std::lround(q.u0 * 512.0f)));
    std::sort(columns.begin(), columns.end());
    // The label columns step by 15 texels. The horizon's number appears twice, and each of the
    // next three appears four times: two ends on the rung above and two on the one below.
    EXPECT_EQ(columns,
              (std::vector<int>{212, 212, 227, 227, 227, 227, 242, 242, 242, 242, 257, 257, 257, 257}));
}

TEST_F(AircraftSightTest, GaugesShowThreeDigitsHeldTo999) {
    // Values are cut to whole numbers, not rounded: 87.6 reads 087. A height of 0 over a base of
    // 200 counts as 100 units, and 100 x 0.0425 = 4.25 reads 004.
    const struct {
        const char* szName;
        float fSpeed;
        float fHeight;
        const char* szSpeed;
        const char* szAltitude;
    } cases[] = {
        {"plain", 87.6f, 0.0f, "087", "004"},
        {"too fast", 1234.0f, 0.0f, "999", "004"},
        {"below the base", 0.0f, -5000.0f, "000", "000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        Overlay::SightValues values;
        values.nSpeed = Overlay::SightGauge(c.fSpeed);
        values.nAltitude = Overlay::SightAltitude(c.fHeight, false, 0.0f, 200.0f);
        const std::vector<Quad> digits = SightRow(Draw(values), 319.0f);
        // Both gauges use the same glyph row. After the sort by x the first three digits are the
        // speed and the last three the altitude.
        ASSERT_EQ(digits.size(), 6u);
        EXPECT_EQ(GaugeDigits({digits.begin(), digits.begin() + 3}), c.szSpeed);
        EXPECT_EQ(GaugeDigits({digits.begin() + 3, digits.end()}), c.szAltitude);
        const float ox = (1024 - 322) / 2;
        // The panel starts at x = 351, which puts the speed at 351.5 and the altitude at 627.5.
        EXPECT_FLOAT_EQ(digits[0].x0, ox + 1.0f - 0.5f);
        EXPECT_FLOAT_EQ(digits[3].x0, ox + 277.0f - 0.5f);
    }
}

TEST_F(AircraftSightTest, AltitudeReadsTheTerrainBaseLiterallyAndTheWaterPlainly) {
    // Without water: (height - base x -0.5) x 0.042517...; with water: (height - level) x the same.
    EXPECT_EQ(Overlay::SightAltitude(1000.0f, false, 0.0f, 200.0f), 46);   // 1100 x 0.0425
    // With water the base of 200 plays no part: 1000 - 300 = 700, and 29.76 is cut to 29.
    EXPECT_EQ(Overlay::SightAltitude(1000.0f, true, 300.0f, 200.0f), 29);  // 700 x 0.0425
    // -200 + 100 is below zero and is held at 0; the next line exceeds the scale and is held at
    // 999.
    EXPECT_EQ(Overlay::SightAltitude(-200.0f, false, 0.0f, 200.0f), 0);
    EXPECT_EQ(Overlay::SightAltitude(100000.0f, false, 0.0f, 0.0f), 999);
    EXPECT_EQ(Overlay::SightGauge(-3.0f), 0);
    EXPECT_EQ(Overlay::SightGauge(998.9f), 998);
}

TEST_F(AircraftSightTest, HeadingTapeClipsItsLettersToTheBand) {
    Overlay::SightValues values;
    values.nHeading = 73;  // a = 6.49: the north-east letter (index 1) crosses the left edge
    const std::vector<Quad> letters = SightRow(Draw(values), 466.0f);
    // Letters stand four tape units apart at 30 pixels a unit. At 6.49 the letter at 4 is cut by
    // the left edge, the one at 8 is whole, and the one at 12 falls past the right edge.
    ASSERT_EQ(letters.size(), 2u);
    const float ox = (1024 - 322) / 2;
    const float a = 73.0f / 360.0f * 32.0f;
    // Where the letter would start if it were not cut: 512 + 30 x (4 - 6.489) - 13 = 424.33. The
    // band starts at 436, so 11.67 of its 26 pixels are lost.
    const float fUnclipped = ox + 161.0f + 30.0f * (4.0f - a) - 13.0f;
    const float fCut = ox + 85.0f - fUnclipped;
    // Makes sure the chosen heading really cuts the letter; otherwise the checks below would prove
    // nothing about clipping.
    ASSERT_GT(fCut, 0.0f);
    EXPECT_NEAR(letters[0].x0, ox + 85.0f - 0.5f, 1e-3f);
    EXPECT_NEAR(letters[0].x1 - letters[0].x0, 26.0f - fCut, 1e-3f);
    // The texture start moves by the same amount as the screen edge, so the letter is cut off and
    // not squeezed.
    EXPECT_NEAR(letters[0].u0 * 512.0f, 212.0f + 26.0f + fCut, 1e-2f);
    EXPECT_NEAR((letters[0].u1 - letters[0].u0) * 512.0f, 26.0f - fCut, 1e-2f);
    EXPECT_NEAR(letters[1].x1 - letters[1].x0, 26.0f, 1e-3f);
    EXPECT_NEAR(letters[1].u0 * 512.0f, 212.0f + 52.0f, 1e-2f);
    // The band covers panel x 85 to 237, and no letter may reach outside it on either side.
    for (const Quad& q : letters) {
        EXPECT_GE(q.x0, ox + 85.0f - 0.5f - 1e-3f);
        EXPECT_LE(q.x1, ox + 237.0f - 0.5f + 1e-3f);
    }
}

// A rotation about an axis, in degrees.
CQuaternion Turn(const CVector3& vAxis, float fDegrees) {
    // SetRotationAxis is given radians, hence the conversion.
    CQuaternion q;
    q.SetRotationAxis(vAxis, fDegrees * kAimPi / 180.0f);
    return q;
}
// A body in level flight with its nose along +z: its up axis (x) turned to +y, its nose (-y) to +z.
CQuaternion LevelFlight() {
    // The right-hand operand of Multiply acts first: the turn about z brings the up axis to +y,
    // then the turn about y brings the nose to +z.
    return Turn(CVector3(0.0f, 1.0f, 0.0f), -90.0f).Multiply(Turn(CVector3(0.0f, 0.0f, 1.0f), 90.0f));
}

TEST(AircraftAttitudeTest, BankAndPitchAreZeroInLevelFlightAndFollowTheBody) {
    // Each row applies one turn about a world axis after LevelFlight. North is +z and east is +x,
    // so a turn of 90 about y gives heading 90.
    const struct {
        const char* szName;
        CQuaternion rotation;
        float fBank;
        float fPitch;
        int nHeading;
    } cases[] = {
        {"level", LevelFlight(), 0.0f, 0.0f, 360},
        {"nose up 20", Turn(CVector3(1.0f, 0.0f, 0.0f), -20.0f).Multiply(LevelFlight()), 0.0f, 20.0f, 360},
        {"nose down 35", Turn(CVector3(1.0f, 0.0f, 0.0f), 35.0f).Multiply(LevelFlight()), 0.0f, -35.0f, 360},
        {"rolled one way", Turn(CVector3(0.0f, 0.0f, 1.0f), 30.0f).Multiply(LevelFlight()), -30.0f, 0.0f,
         360},
        {"rolled the other", Turn(CVector3(0.0f, 0.0f, 1.0f), -30.0f).Multiply(LevelFlight()), 30.0f, 0.0f,
         360},
        {"heading east", Turn(CVector3(0.0f, 1.0f, 0.0f), 90.0f).Multiply(LevelFlight()), 0.0f, 0.0f, 90},
        {"heading west", Turn(CVector3(0.0f, 1.0f, 0.0f), -90.0f).Multiply(LevelFlight()), 0.0f, 0.0f, 270},
        {"heading south", Turn(CVector3(0.0f, 1.0f, 0.0f), 180.0f).Multiply(LevelFlight()), 0.0f, 0.0f, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        const Overlay::Attitude attitude = Overlay::AttitudeOf(c.rotation);
        EXPECT_NEAR(attitude.fBank, c.fBank, 0.05f);
        EXPECT_NEAR(attitude.fPitch, c.fPitch, 0.05f);
        const int nHeading = Overlay::HeadingOf(c.rotation);
        // 0 and 360 name the same direction, and rounding may land on either side of north.
        // Elsewhere a difference of one degree is accepted.
        EXPECT_TRUE(nHeading == c.nHeading || (c.nHeading == 360 && nHeading == 0) ||
                    std::abs(nHeading - c.nHeading) <= 1)
            << nHeading;
    }
}

// --- The lock-on frame ---

TEST_F(AimingOverlayTest, LockedTargetGetsTheBlinkingFrameAndFullBar) {
    // A meter above 1 checks that the bar stops at its full width of 130.
    g_fLockOnMeter = 1.2f;
    g_bLockedOn = true;
    g_nLockOnMode = 7;      // no such kind: the origin
    g_fLockOnBlink = 1.1f;  // 280 & 0xFF: alpha 24
    CTexture* pLockOn = NewTexture();
    overlay_fakes::SetHudPicture(OverlayServices::HudPicture::LockOn, pLockOn);
    DrawLockOnOverlay();
    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    const CVector4 s = ScreenOf(CVector3());
    const Quad frame = QuadOf(0);
    EXPECT_NEAR(frame.x0, s.x - 15.5f, 1e-3f);
    EXPECT_NEAR(frame.y0, s.y - 15.5f, 1e-3f);
    EXPECT_NEAR(frame.x1 - frame.x0, 126.0f, 1e-3f);
    EXPECT_NEAR(frame.y1 - frame.y0, 62.0f, 1e-3f);
    EXPECT_NEAR(frame.u0 * 128.0f, 1.0f, 1e-3f);
    EXPECT_NEAR(frame.v0 * 128.0f, 44.0f, 1e-3f);
    // 1.1 x 255 = 280.5, cut to 280; its low byte is 24, or 0x18. The bar below has the same alpha
    // with a red colour.
    EXPECT_EQ(frame.dwColour, 0x18FFFFFFu);
    EXPECT_EQ(TextureAt(0), pLockOn->m_pTexture);
    const Quad bar = QuadOf(1);
    EXPECT_EQ(TextureAt(1), nullptr);
    EXPECT_NEAR(bar.x1 - bar.x0, 130.0f, 1e-3f);
    EXPECT_NEAR(bar.y0, s.y + 49.5f, 1e-3f);
    EXPECT_EQ(bar.dwColour, 0x18FF4C4Cu);
    // The blink value grows by 3 per second of frame time.
    EXPECT_FLOAT_EQ(g_fLockOnBlink, 1.1f + 3.0f * g_fFrameTime);
    EXPECT_TRUE(nametag_fake::Get().headlines.empty()) << "no progress text once locked";
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));

    // The blink's alpha is a saw tooth of the growing value.
    g_fLockOnBlink = 2.0f;  // 510 & 0xFF = 254
    m_pLog->Clear();
    DrawLockOnOverlay();
    // 2.0 x 255 = 510, whose low byte is 254, or 0xFE: the alpha wraps round instead of stopping
    // at 255.
    EXPECT_EQ(QuadOf(0).dwColour, 0xFEFFFFFFu);
}

TEST_F(AimingOverlayTest, AimingShowsTheGreenProgressAndItsText) {
    g_fLockOnMeter = 0.5f;
    CTexture* pLockOn = NewTexture();
    overlay_fakes::SetHudPicture(OverlayServices::HudPicture::LockOn, pLockOn);
    DrawLockOnOverlay();
    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    const CVector4 s = ScreenOf(CVector3());
    const Quad frame = QuadOf(0);
    // While aiming, the frame is the smaller picture at atlas texel (1, 1), 41 pixels wide. The
    // locked frame starts at (1, 44).
    EXPECT_NEAR(frame.x1 - frame.x0, 41.0f, 1e-3f);
    EXPECT_NEAR(frame.u0 * 128.0f, 1.0f, 1e-3f);
    EXPECT_NEAR(frame.v0 * 128.0f, 1.0f, 1e-3f);
    EXPECT_EQ(frame.dwColour, kAimWhite);
    const Quad bar = QuadOf(1);
    // Half of the full 130.
    EXPECT_NEAR(bar.x1 - bar.x0, 65.0f, 1e-3f);
    EXPECT_EQ(bar.dwColour, 0xBF00FF00u);
    const auto& headlines = nametag_fake::Get().headlines;
    ASSERT_EQ(headlines.size(), 1u);
    EXPECT_EQ(headlines[0].strText, "Targeting..50%");
    EXPECT_NEAR(headlines[0].x, s.x + 20.0f, 1e-3f);
    EXPECT_NEAR(headlines[0].y, s.y + 30.0f, 1e-3f);
    EXPECT_EQ(headlines[0].nFlags, 0x208u);
    EXPECT_EQ(headlines[0].nColour, 0xBF00FF00u);
    // The text is queued first and needs one flush to appear, so the overlay must issue exactly
    // one.
    EXPECT_EQ(nametag_fake::Get().nFlushes, 1);
    EXPECT_FLOAT_EQ(g_fLockOnBlink, 0.0f) << "the blink only runs while locked";

    g_fLockOnMeter = 0.0f;
    m_pLog->Clear();
    DrawLockOnOverlay();
    EXPECT_EQ(m_pLog->DrawCount(), 0u) << "nothing without progress";
}

TEST_F(AimingOverlayTest, LockOnFrameSitsOverTheTargetSoldierOrTheOrigin) {
    CChar& target = PutBuilt(9);
    target.m_pModel->m_WorldMatrix = CMatrix4::Identity();
    target.m_pModel->m_WorldMatrix.m[3][0] = 40.0f;
    target.m_pModel->m_WorldMatrix.m[3][1] = -10.0f;
    // The aim point is the model's position plus this offset: (40, -10 + 25, 0) = (40, 15, 0).
    target.m_vLightOffset = CVector3(0.0f, 25.0f, 0.0f);
    const CVector4 soldier = ScreenOf(CVector3(40.0f, 15.0f, 0.0f));
    const CVector4 origin = ScreenOf(CVector3());
    // The two points must lie well apart on screen, or a wrong target could pass as the right one.
    ASSERT_GT(std::fabs(soldier.x - origin.x), 10.0f);
    // Mode 1 looks up a soldier's slot and mode 0 a unit. Whatever cannot be found falls back to
    // the origin and does not hide the overlay.
    const struct {
        const char* szName;
        int nMode;
        int nTarget;
        const CVector4* pExpected;
    } cases[] = {
        {"the soldier in slot 9", 1, 9, &soldier},   {"an empty slot", 1, 10, &origin},
        {"a slot outside the room", 1, 40, &origin}, {"a negative slot", 1, -3, &origin},
        {"a unit the world lacks", 0, 5, &origin},   {"an unknown kind", 2, 9, &origin},
    };
    g_fLockOnMeter = 0.25f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        g_nLockOnMode = c.nMode;
        g_nLockOnTarget = c.nTarget;
        // The headlines are kept apart from the device log, so both have to be cleared for each
        // row.
        nametag_fake::Get().headlines.clear();
        m_pLog->Clear();
        DrawLockOnOverlay();
        ASSERT_EQ(nametag_fake::Get().headlines.size(), 1u);
        // No picture is set here, so the position is read from the progress text, which sits 20
        // right of and 30 below the target point.
        EXPECT_NEAR(nametag_fake::Get().headlines[0].x, c.pExpected->x + 20.0f, 1e-2f);
        EXPECT_NEAR(nametag_fake::Get().headlines[0].y, c.pExpected->y + 30.0f, 1e-2f);
        // Without the lock-on picture only the bar is drawn.
        EXPECT_EQ(m_pLog->DrawCount(), 1u);
    }
}

// --- The engage gauges ---

class EngageGaugeTest : public AimingOverlayTest {
protected:
    void SetUp() override {
        AimingOverlayTest::SetUp();
        // Two separate textures let DrawsWith tell the marker's draws from the digits'.
        m_pBomb = NewTexture();
        m_pNumber = NewTexture();
        overlay_fakes::SetHudPicture(OverlayServices::HudPicture::Bomb, m_pBomb);
        overlay_fakes::SetHudPicture(OverlayServices::HudPicture::Number, m_pNumber);
    }
    void TearDown() override {
        // The global list points into m_sites, so it is emptied before the sites are destroyed.
        g_BombSites.clear();
        m_sites.clear();
        AimingOverlayTest::TearDown();
    }
    // Stores the site in m_sites and lists it in g_BombSites. Progress runs from 0 to 10, so 5
    // means 50 percent.
    BombSite& AddSite(const CVector3& vPosition, bool bPlanted, float fProgress) {
        m_sites.push_back(std::make_unique<BombSite>());
        BombSite& site = *m_sites.back();
        site.x = vPosition.x;
        site.y = vPosition.y;
        site.z = vPosition.z;
        site.flag = bPlanted ? 1 : 0;
        site.time = fProgress;
        g_BombSites.push_back(&site);
        return site;
    }
    CTexture* m_pBomb = nullptr;
    CTexture* m_pNumber = nullptr;
    // Sites are held by pointer so that their addresses, which g_BombSites keeps, survive the
    // vector's growth.
    std::vector<std::unique_ptr<BombSite>> m_sites;
};

TEST_F(EngageGaugeTest, MarkerAndDistanceOverTheTarget) {
    AddSite(CVector3(0.0f, 0.0f, 400.0f), false, 0.0f);  // 500 units from the eye: 20
    Render::RenderEngageGauges();
    // The gauge is anchored 20 units above the site.
    const CVector4 s = ScreenOf(CVector3(0.0f, 20.0f, 400.0f));
    const std::vector<std::size_t> markers = DrawsWith(m_pBomb);
    ASSERT_EQ(markers.size(), 1u);
    const Quad marker = QuadOf(markers[0]);
    EXPECT_NEAR(marker.x0, s.x - 15.5f, 1e-3f);
    EXPECT_NEAR(marker.y0, s.y - 15.5f, 1e-3f);
    EXPECT_NEAR(marker.x1 - marker.x0, 41.0f, 1e-3f);
    EXPECT_NEAR(marker.u0 * 128.0f, 1.0f, 1e-3f);
    // The rectangle runs from texel 1 to 129, one past the 128-texel width, and is shrunk to 41
    // pixels.
    EXPECT_NEAR(marker.u1 * 128.0f, 129.0f, 1e-3f);
    EXPECT_EQ(marker.dwColour, kAimWhite);
    const std::vector<std::size_t> digits = DrawsWith(m_pNumber);
    // The distance is padded to three digits: 500 units show as 020, or one for every 25 units.
    ASSERT_EQ(digits.size(), 4u);  // "020" and the unit sign
    EXPECT_NEAR(QuadOf(digits[0]).x0, s.x - 10.5f, 1e-3f);
    EXPECT_NEAR(QuadOf(digits[0]).y0, s.y - 15.5f, 1e-3f);
    EXPECT_NEAR(QuadOf(digits[1]).u0 * 32.0f, 14.0f, 1e-3f);  // glyph 2
    EXPECT_NEAR(QuadOf(digits[3]).v0 * 32.0f, 20.0f, 1e-3f);  // glyph 10, the unit sign
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
}

TEST_F(EngageGaugeTest, ProgressTextOnlyBetweenOneAndNinetyEightPercent) {
    // Both sides of each limit: 9.85 gives 98 and is shown, 9.9 gives 99 and is not; 0.1 gives 1
    // and is shown, 0.05 gives less than 1 and is not.
    const struct {
        float fProgress;
        const char* szText;  // null: none
    } cases[] = {{9.85f, " Engageing..98%"}, {9.9f, nullptr},           {0.05f, nullptr},
                 {0.1f, " Engageing..1%"},   {5.0f, " Engageing..50%"}, {10.0f, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fProgress);
        // Leaves one site per row. Earlier ones stay alive in m_sites but are no longer drawn.
        g_BombSites.clear();
        nametag_fake::Reset();
        AddSite(CVector3(0.0f, 0.0f, 200.0f), true, c.fProgress);
        Render::RenderEngageGauges();
        const auto& headlines = nametag_fake::Get().headlines;
        if (c.szText == nullptr) {
            EXPECT_TRUE(headlines.empty());
            continue;
        }
        ASSERT_EQ(headlines.size(), 1u);
        const CVector4 s = ScreenOf(CVector3(0.0f, 20.0f, 200.0f));
        EXPECT_EQ(headlines[0].strText, c.szText);
        EXPECT_NEAR(headlines[0].x, s.x - 50.0f, 1e-3f);
        EXPECT_NEAR(headlines[0].y, s.y - 30.0f, 1e-3f);
        EXPECT_EQ(headlines[0].nFlags, 0x20u);
        EXPECT_EQ(headlines[0].nColour, 0xFFFF0000u);
        EXPECT_EQ(nametag_fake::Get().nFlushes, 1);
    }
}

TEST_F(EngageGaugeTest, PlantedBombBeepsInRedAndAnIdleOneIsSilent) {
    SoundDesc desc{};
    CSoundEmitter planted(desc, nullptr, CVector3(0.0f, 0.0f, 300.0f), false);
    CSoundEmitter idle(desc, nullptr, CVector3(50.0f, 0.0f, 300.0f), false);
    // Start values that differ from both outcomes, so the checks below show that the gauges wrote
    // the emitters.
    planted.m_fRadius = idle.m_fRadius = 123.0f;
    planted.m_fMinDistance = idle.m_fMinDistance = 45.0f;
    AddSite(CVector3(0.0f, 0.0f, 300.0f), true, 0.0f).pBeep = &planted;
    AddSite(CVector3(50.0f, 0.0f, 300.0f), false, 0.0f).pBeep = &idle;
    Render::RenderEngageGauges();
    EXPECT_FLOAT_EQ(planted.m_fRadius, 1000.0f);
    EXPECT_FLOAT_EQ(planted.m_fMinDistance, 300.0f);
    // Silence is made by a zero radius and a zero minimum distance.
    EXPECT_FLOAT_EQ(idle.m_fRadius, 0.0f);
    EXPECT_FLOAT_EQ(idle.m_fMinDistance, 0.0f);
    const std::vector<std::size_t> markers = DrawsWith(m_pBomb);
    ASSERT_EQ(markers.size(), 2u);
    // Markers are drawn in the order the sites were added, so the planted one comes first.
    EXPECT_EQ(QuadOf(markers[0]).dwColour, 0xFFFF0000u);
    EXPECT_EQ(QuadOf(markers[1]).dwColour, kAimWhite);
}

TEST_F(EngageGaugeTest, TargetBehindTheCameraOrHiddenInterfaceDrawsNothing) {
    // A progress of 5 would bring up the text as well for a planted site, so the absence of
    // headlines is checked too.
    AddSite(CVector3(0.0f, 0.0f, -400.0f), false, 5.0f);  // behind the eye at z -100
    Render::RenderEngageGauges();
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    EXPECT_TRUE(nametag_fake::Get().headlines.empty());

    g_BombSites.clear();
    // This site is in front of the camera, so only the hidden interface can keep it from being
    // drawn.
    AddSite(CVector3(0.0f, 0.0f, 400.0f), false, 5.0f);
    g_bShowInterface = 0;
    Render::RenderEngageGauges();
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    // Set back so that the flag does not carry over into later tests.
    g_bShowInterface = 1;
}

}  // namespace
