// The number glyphs, the control-point markers, the objective beam, the three backgrounds and the
// screenshot frame on the recording device.
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Input.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/renderer/WorldToScreen.h"
#include "game/leveldata/ControlDevice.h"
#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/ControlPointState.h"
#include "game/leveldata/SpriteVertex.h"
#include "render/passes/RenderPasses.h"
#include "render/passes/tests/OverlayTestSupport.h"
#include "render/passes/tests/UiPassFakes.h"

namespace {

using overlay_test::Quad;

// Opaque white with alpha in the top byte, as the vertex colours here are laid out.
constexpr std::uint32_t kMarkerWhite = 0xFFFFFFFFu;

// The glyph a digit quad shows, from its cell in the 32 x 32 atlas of 7 x 10 cells.
int GlyphOf(const Quad& q) {
    // Rounding absorbs the float error of the division. Glyph 5 has u0 = 7/32 and v0 = 10/32,
    // which gives column 1 and row 1, so 1 * 4 + 1 = 5; glyph 10 sits in column 2 of row 2.
    const int nColumn = static_cast<int>(std::lround(q.u0 * 32.0f / 7.0f));
    const int nRow = static_cast<int>(std::lround(q.v0 * 32.0f / 10.0f));
    return nRow * 4 + nColumn;
}

// Sets up what the marker pass asks for: a session, a local soldier in slot 0 on side 0, and a
// separate texture for each picture. AddPoint places points, Frame runs the pass for one time
// step, and the tests then pick out the recorded quads by texture. Fade and highlight live in
// g_ControlPointStates, so they carry over from one Frame to the next.
class MarkerTest : public overlay_test::OverlayFixture {
protected:
    void SetUp() override {
        overlay_test::OverlayFixture::SetUp();
        // Each picture has its own texture because the tests tell markers, digits and labels apart
        // only by the texture bound at the draw.
        m_pNumber = NewTexture();
        m_pArrow = NewTexture();
        m_pLabels = NewTexture();
        overlay_fakes::SetHudPicture(OverlayServices::HudPicture::Number, m_pNumber);
        overlay_fakes::SetHudPicture(OverlayServices::HudPicture::ControlMarker, m_pArrow);
        overlay_fakes::SetHudPicture(OverlayServices::HudPicture::ControlLabels, m_pLabels);
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = 0;
        soldier_fake::Get().slots[0].nSide = 0;
        // The slot has to be filled before SoldierAt(0) is read for the local soldier.
        soldier_list::Slots()[0] = std::make_unique<CChar>();
        g_pLocalChar = soldier_list::SoldierAt(0);
        m_fSavedTime = g_fFrameTime;
    }
    void TearDown() override {
        // The level's list holds raw pointers into m_points, so it is emptied before the points
        // are freed.
        LevelData::ControlPoints.clear();
        g_ControlPointStates.clear();
        m_points.clear();
        g_fFrameTime = m_fSavedTime;
        overlay_test::OverlayFixture::TearDown();
    }
    // A control point whose marker (100 above it) stands at vMarker, owned by nTeam.
    ControlPointState& AddPoint(const CVector3& vMarker, int nTeam) {
        m_points.push_back(std::make_unique<ControlPoint>());
        // The marker is drawn 100 above the point, so the point goes 100 below the position the
        // test asks for.
        m_points.back()->transform.SetPosition(vMarker.x, vMarker.y - 100.0f, vMarker.z);
        m_points.back()->team = nTeam;
        LevelData::ControlPoints.push_back(m_points.back().get());
        g_ControlPointStates.emplace_back();
        // A state finds its point by index, so points and states are added in pairs and cleared
        // together. The returned reference points into g_ControlPointStates and ends when that
        // list is cleared.
        g_ControlPointStates.back().index = static_cast<std::int32_t>(g_ControlPointStates.size() - 1);
        return g_ControlPointStates.back();
    }
    // Projects with the same WorldToScreen function under the fixture's camera, so the tests check
    // offsets from the projected point and not the projection itself.
    CVector4 ScreenOf(const CVector3& p) {
        CVector4 out;
        (void)WorldToScreen(&out, &m_renderer, p);
        return out;
    }
    // Keeps the order of drawing, which the farthest-first checks depend on.
    std::vector<Quad> QuadsWith(const CBaseTexture* pTexture) {
        std::vector<Quad> out;
        for (std::size_t k : DrawsWith(pTexture)) out.push_back(QuadOf(k));
        return out;
    }
    // The pass takes its time step from g_fFrameTime, which moves the fade and the highlight
    // timer. Clearing the log first limits the counts to this one frame.
    void Frame(float fFrameTime) {
        g_fFrameTime = fFrameTime;
        m_pLog->Clear();
        Render::RenderControlPoints();
    }

    CTexture* m_pNumber = nullptr;
    CTexture* m_pArrow = nullptr;
    CTexture* m_pLabels = nullptr;
    // Held by pointer so that a point keeps its address when the vector grows; the level's list
    // stores that address.
    std::vector<std::unique_ptr<ControlPoint>> m_points;
    float m_fSavedTime = 0.0f;
};

// --- Number glyphs ---

TEST_F(MarkerTest, DigitsDropThousandsAndShowZerosByTheRules) {
    // Only the last three digits are shown, so 1005 becomes 0, 0, 5, while a plain 5 stays a
    // single glyph unless leading zeros are asked for. A negative value shows as 0. Glyph 10 is
    // the unit sign, placed after the digits.
    const struct {
        int nValue;
        bool bLeadingZeros;
        bool bUnit;
        std::vector<int> glyphs;
    } cases[] = {
        {5, false, false, {5}},          {5, true, false, {0, 0, 5}},
        {1005, false, false, {0, 0, 5}},  // the hundreds' 0 shows because the value is above 100
        {57, false, false, {5, 7}},      {100, false, false, {1, 0, 0}},
        {10, false, false, {1, 0}},      {-42, false, false, {0}},
        {7, false, true, {7, 10}},       {999, true, true, {9, 9, 9, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nValue);
        m_pLog->Clear();
        DrawDigits(100.0f, 50.0f, c.nValue, c.bLeadingZeros, kMarkerWhite, 1.0f, c.bUnit);
        std::vector<int> glyphs;
        for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k) {
            const Quad q = QuadOf(k);
            // Each glyph starts 7 pixels after the one before, and every quad is moved half a
            // pixel so that texels fall on pixel centres in Direct3D 8. The third glyph therefore
            // starts at 100 + 14 - 0.5 = 113.5.
            EXPECT_NEAR(q.x0, 100.0f + 7.0f * static_cast<float>(k) - 0.5f, 1e-3f);
            EXPECT_NEAR((q.u1 - q.u0) * 32.0f, 7.0f, 1e-3f);
            EXPECT_NEAR((q.v1 - q.v0) * 32.0f, 10.0f, 1e-3f);
            EXPECT_EQ(TextureAt(k), m_pNumber->m_pTexture);
            glyphs.push_back(GlyphOf(q));
        }
        EXPECT_EQ(glyphs, c.glyphs);
    }
}

TEST_F(MarkerTest, DigitsScaleTheirCellsAndAdvance) {
    // 1005 gives three digits, and the unit sign makes four draws. At scale 2 a 7 x 10 cell
    // becomes 14 x 20 and the advance doubles too, so the quads start at 9.5, 23.5, 37.5 and 51.5.
    DrawDigits(10.0f, 20.0f, 1005, false, 0x80FF0000u, 2.0f, true);
    ASSERT_EQ(m_pLog->DrawCount(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const Quad q = QuadOf(k);
        EXPECT_NEAR(q.x0, 10.0f + 14.0f * static_cast<float>(k) - 0.5f, 1e-3f);
        EXPECT_NEAR(q.x1 - q.x0, 14.0f, 1e-3f);
        EXPECT_NEAR(q.y1 - q.y0, 20.0f, 1e-3f);
        EXPECT_EQ(q.dwColour, 0x80FF0000u);
    }
    EXPECT_EQ(GlyphOf(QuadOf(3)), 10);
    overlay_fakes::SetHudPicture(OverlayServices::HudPicture::Number, nullptr);
    m_pLog->Clear();
    DrawDigits(10.0f, 20.0f, 5, false, kMarkerWhite, 1.0f, false);
    EXPECT_EQ(m_pLog->DrawCount(), 0u) << "no glyph picture, no digits";
}

// --- Control-point markers ---

TEST_F(MarkerTest, MarkersAreDrawnFarthestFirst) {
    // The points go in as near, far, middle, so neither the order of adding nor its reverse would
    // pass for the sorted order.
    AddPoint(CVector3(-50.0f, 0.0f, 100.0f), 0);
    AddPoint(CVector3(0.0f, 0.0f, 900.0f), 0);
    AddPoint(CVector3(50.0f, 0.0f, 400.0f), 0);
    Frame(0.02f);
    const std::vector<Quad> markers = QuadsWith(m_pArrow);
    ASSERT_EQ(markers.size(), 3u);
    const float expectedX[3] = {ScreenOf(CVector3(0.0f, 0.0f, 900.0f)).x,
                                ScreenOf(CVector3(50.0f, 0.0f, 400.0f)).x,
                                ScreenOf(CVector3(-50.0f, 0.0f, 100.0f)).x};
    // The middle of the quad plus the half pixel taken off when drawing gives back the projected
    // centre.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR((markers[i].x0 + markers[i].x1) * 0.5f + 0.5f, expectedX[i], 1e-2f);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
}

TEST_F(MarkerTest, OnScreenMarkerHasOwnerColourDistanceAndLabel) {
    // The local soldier is on side 0, so team 0 is the own team. The alpha 0xBF is 191, which is
    // 0.75 x 255 rounded down. fBand is the texel row in the label picture where that owner's
    // labels start.
    const struct {
        const char* szName;
        int nTeam;
        std::uint32_t dwColour;
        float fBand;
    } cases[] = {
        {"own team", 0, 0xBFFFFFFFu, 256.0f},
        {"the other team", 1, 0xBFFF0000u, 64.0f},
        {"nobody", -1, 0xBFBF7F1Eu, 128.0f},
    };
    const CVector3 vMarker(30.0f, -20.0f, 400.0f);  // 500 from the eye: distance 20
    const CVector4 s = ScreenOf(vMarker);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // Starting each case with a fresh point and state keeps fade or timers from the case
        // before out of the result.
        LevelData::ControlPoints.clear();
        g_ControlPointStates.clear();
        AddPoint(vMarker, c.nTeam);
        Frame(0.02f);
        const std::vector<std::size_t> markers = DrawsWith(m_pArrow);
        ASSERT_EQ(markers.size(), 1u);
        const Quad marker = QuadOf(markers[0]);
        // A 16 pixel marker centred on the point starts 8 to its left, and the half pixel makes
        // that 8.5.
        EXPECT_NEAR(marker.x0, s.x - 8.5f, 1e-2f);
        EXPECT_NEAR(marker.y0, s.y - 8.5f, 1e-2f);
        EXPECT_NEAR(marker.x1 - marker.x0, 16.0f, 1e-3f);
        EXPECT_EQ(marker.dwColour, c.dwColour);
        // The marker is added to the picture behind it, while its label further down uses the
        // usual alpha blend.
        EXPECT_EQ(StateAt(markers[0], D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
        const std::vector<Quad> digits = QuadsWith(m_pNumber);
        ASSERT_EQ(digits.size(), 4u);  // "020" and the unit sign
        EXPECT_NEAR(digits[0].x0, s.x - 12.5f, 1e-2f);
        // The digits sit on top of the marker: 8 up to its edge, 10 for the height of a glyph, and
        // the half pixel.
        EXPECT_NEAR(digits[0].y0, s.y - 18.5f, 1e-2f);
        EXPECT_EQ(GlyphOf(digits[1]), 2);
        EXPECT_EQ(digits[0].dwColour, 0xBFFFFFFFu);
        const std::vector<std::size_t> labels = DrawsWith(m_pLabels);
        ASSERT_EQ(labels.size(), 1u);
        const Quad label = QuadOf(labels[0]);
        EXPECT_NEAR(label.x0, s.x - 8.5f, 1e-2f);
        EXPECT_NEAR(label.x1, s.x + 7.5f, 1e-2f);
        EXPECT_NEAR(label.u0 * 256.0f, 0.0f, 1e-3f);  // label 1
        EXPECT_NEAR(label.v0 * 256.0f, c.fBand, 1e-3f);
        EXPECT_EQ(StateAt(labels[0], D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    }
}

TEST_F(MarkerTest, LabelCellFollowsTheNumberInSixteenColumns) {
    // Depth grows with the index, so the last point added is the farthest and its label is drawn
    // first. The cell comes from n - 1: for n = 17 that is column 0 of row 1, 16 texels down, and
    // for n = 16 it is column 15 of row 0, at 15 * 16 = 240.
    for (int i = 0; i < 17; ++i)
        AddPoint(CVector3(static_cast<float>(i) * 10.0f - 80.0f, 0.0f, 300.0f + 10.0f * i), 1);
    Frame(0.02f);
    const std::vector<std::size_t> labels = DrawsWith(m_pLabels);
    ASSERT_EQ(labels.size(), 17u);
    // Farthest first: the 17th point (n = 17) is drawn first: column 0 of the second row of team 1.
    const Quad label = QuadOf(labels[0]);
    EXPECT_NEAR(label.u0 * 256.0f, 0.0f, 1e-3f);
    EXPECT_NEAR(label.v0 * 256.0f, 64.0f + 16.0f, 1e-3f);
    const Quad sixteenth = QuadOf(labels[1]);
    EXPECT_NEAR(sixteenth.u0 * 256.0f, 240.0f, 1e-3f);
    EXPECT_NEAR(sixteenth.v0 * 256.0f, 64.0f, 1e-3f);
}

TEST_F(MarkerTest, HighlightDoublesTheMarkerAndPulsesThreeTimesASecond) {
    ControlPointState& state = AddPoint(CVector3(0.0f, 30.0f, 400.0f), 0);
    state.highlightTimer = 5.0f;
    const CVector4 s = ScreenOf(CVector3(0.0f, 30.0f, 400.0f));
    float fTimer = 5.0f;
    // The middle step is exactly one pulse long. The timer goes 4.95, 4.617, 4.517, which is
    // 14.85, 13.85 and 13.55 pulses, so the first two frames share an alpha of about 24 and the
    // third has about 88.
    for (float fStep : {0.05f, 1.0f / 3.0f, 0.1f}) {
        SCOPED_TRACE(fStep);
        Frame(fStep);
        // The pass counts the timer down before it works out the alpha, so the expected value has
        // to use the reduced timer.
        fTimer -= fStep;
        EXPECT_NEAR(state.highlightTimer, fTimer, 1e-4f);
        const std::vector<Quad> markers = QuadsWith(m_pArrow);
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_NEAR(markers[0].x1 - markers[0].x0, 32.0f, 1e-3f);
        // The factor is three full turns a second, 6 pi. The sine is moved from -1..1 to 0..1 so
        // that it can serve as an alpha.
        const float fAlpha = (std::sin(fTimer * 18.84955592153876f) + 1.0f) * 0.5f;
        // One step of tolerance, because a tiny float difference in the sine can move the
        // rounded-down value to its neighbour.
        EXPECT_NEAR(static_cast<float>(markers[0].dwColour >> 24), std::floor(fAlpha * 255.0f), 1.0f);
        const std::vector<Quad> digits = QuadsWith(m_pNumber);
        ASSERT_EQ(digits.size(), 4u);
        EXPECT_NEAR(digits[0].x1 - digits[0].x0, 14.0f, 1e-3f);  // scale 2
        EXPECT_NEAR(digits[0].x0, s.x - 24.5f, 1e-2f);
        // 16 is half the doubled marker and 20 the height of a glyph at scale 2, so the digits
        // still rest on the marker's top edge.
        EXPECT_NEAR(digits[0].y0, s.y - 16.0f - 20.0f - 0.5f, 1e-2f);
    }
    // The step is longer than the time left. The timer must stop at 0 instead of going negative,
    // and the same frame must already show the plain size and the steady alpha.
    Frame(10.0f);
    EXPECT_FLOAT_EQ(state.highlightTimer, 0.0f);
    const std::vector<Quad> plain = QuadsWith(m_pArrow);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_NEAR(plain[0].x1 - plain[0].x0, 16.0f, 1e-3f);
    EXPECT_EQ(plain[0].dwColour >> 24, 0xBFu);
}

TEST_F(MarkerTest, PointTurningBehindFadesOverHalfASecondAtItsLastPosition) {
    const CVector3 vMarker(60.0f, 0.0f, 300.0f);
    ControlPointState& state = AddPoint(vMarker, 0);
    // While the point is in view each frame stores its screen position; the fading frames below
    // have only that stored position to draw at.
    for (int i = 0; i < 4; ++i) Frame(0.125f);
    EXPECT_FLOAT_EQ(state.fade, 1.0f);
    const CVector4 s = ScreenOf(vMarker);
    EXPECT_FLOAT_EQ(state.screen[0], s.x);
    EXPECT_FLOAT_EQ(state.screen[1], s.y);

    LookBackFrom(CVector3(0.0f, 0.0f, -100.0f));
    // Each eighth of a second takes 0.25 off the fade, and the alpha is 0.75 x fade x 255 rounded
    // down: 143.4, 95.6, 47.8 and 0. The fourth frame still draws its marker, at alpha 0; only the
    // frame after it, which starts with no fade left, draws nothing.
    const std::uint32_t alphas[4] = {143, 95, 47, 0};  // 0.75 x 0.75, 0.5, 0.25, 0
    for (std::uint32_t nAlpha : alphas) {
        SCOPED_TRACE(nAlpha);
        Frame(0.125f);
        const std::vector<Quad> markers = QuadsWith(m_pArrow);
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_EQ(markers[0].dwColour >> 24, nAlpha);
        EXPECT_FLOAT_EQ(state.screen[0], s.x) << "the last position is kept";
        EXPECT_FLOAT_EQ(state.screen[1], s.y);
    }
    Frame(0.125f);
    EXPECT_EQ(m_pLog->DrawCount(), 0u) << "faded out";
    EXPECT_FLOAT_EQ(state.fade, 0.0f);
}

TEST_F(MarkerTest, OutOfSightMarkerKeepsToTheEdgeWithItsDigitsInside) {
    // The marker is pushed from the centre (512, 384) along its direction until it is 8 from an
    // edge. In the last case the direction is (1000, -1000); the top is reached after 376 and the
    // right side only after 504, so the marker lands at (512 + 376, 8). The digits go to the inner
    // side: at the right edge they start at 1016 - 8 - 28, the 28 being four glyphs of 7.
    const struct {
        const char* szName;
        float sx, sy;  // the stored screen position
        float x, y;    // where the marker's centre lands
        float dx, dy;  // where its digits start
    } cases[] = {
        {"right", 2000.0f, 384.0f, 1016.0f, 384.0f, 1016.0f - 8.0f - 28.0f, 384.0f - 4.5f},
        {"left", -1000.0f, 384.0f, 8.0f, 384.0f, 16.0f, 384.0f - 4.5f},
        {"top", 512.0f, -1000.0f, 512.0f, 8.0f, 500.0f, 16.0f},
        {"bottom", 512.0f, 2000.0f, 512.0f, 760.0f, 500.0f, 760.0f - 18.0f},
        {"up and right, the vertical limit nearer", 1512.0f, -616.0f, 888.0f, 8.0f, 876.0f, 16.0f},
    };
    LookBackFrom(CVector3(0.0f, 0.0f, -100.0f));  // the point lies behind
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        LevelData::ControlPoints.clear();
        g_ControlPointStates.clear();
        ControlPointState& state = AddPoint(CVector3(0.0f, 0.0f, 400.0f), 0);
        // The point is never in view in this test, so the fade and the last position are set by
        // hand. One frame of 0.02 s brings the fade down to 0.96.
        state.fade = 1.0f;
        state.screen[0] = c.sx;
        state.screen[1] = c.sy;
        Frame(0.02f);
        const std::vector<Quad> markers = QuadsWith(m_pArrow);
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_NEAR((markers[0].x0 + markers[0].x1) * 0.5f + 0.5f, c.x, 1e-2f);
        EXPECT_NEAR((markers[0].y0 + markers[0].y1) * 0.5f + 0.5f, c.y, 1e-2f);
        EXPECT_EQ(markers[0].dwColour >> 24, 183u);  // 0.75 x 0.96
        const std::vector<Quad> digits = QuadsWith(m_pNumber);
        ASSERT_EQ(digits.size(), 4u);
        EXPECT_NEAR(digits[0].x0, c.dx - 0.5f, 1e-2f);
        EXPECT_NEAR(digits[0].y0, c.dy - 0.5f, 1e-2f);
        // Only the drawn position is limited to the edge. The stored one has to survive, since the
        // direction of the next frame is worked out from it.
        EXPECT_EQ(state.screen[0], c.sx);
    }
    // Stored at the very centre there is no direction to push it in.
    LevelData::ControlPoints.clear();
    g_ControlPointStates.clear();
    // A position equal to the centre leaves a direction of length zero, and the pass must then
    // draw nothing at all.
    ControlPointState& centred = AddPoint(CVector3(0.0f, 0.0f, 400.0f), 0);
    centred.fade = 1.0f;
    centred.screen[0] = 512.0f;
    centred.screen[1] = 384.0f;
    Frame(0.02f);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
}

TEST_F(MarkerTest, MarkersNeedTheInterfaceALevelASoldierAndASession) {
    AddPoint(CVector3(0.0f, 0.0f, 400.0f), 0);
    // Each case takes away exactly one condition, and all four are put back after it, so no case
    // can pass because of the one before.
    const struct {
        const char* szName;
        void (*pfnBreak)();
    } cases[] = {
        {"interface hidden", [] { g_bShowInterface = 0; }},
        {"no level", [] { g_bLevelLoaded.store(0); }},
        {"no local soldier", [] { g_pLocalChar = nullptr; }},
        {"no session", [] { soldier_fake::Get().bSession = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // Kept because one of the cases sets the pointer to null.
        CChar* pLocal = g_pLocalChar;
        c.pfnBreak();
        Frame(0.02f);
        EXPECT_EQ(m_pLog->DrawCount(), 0u);
        g_bShowInterface = 1;
        g_bLevelLoaded.store(1);
        g_pLocalChar = pLocal;
        soldier_fake::Get().bSession = true;
    }
    // With everything in place the same point is drawn, which proves that the empty frames came
    // from the missing conditions.
    Frame(0.02f);
    EXPECT_GT(m_pLog->DrawCount(), 0u);
}

// --- The objective beam ---

TEST_F(MarkerTest, BeamStandsOnlyInModeFourColouredByTheObjective) {
    g_ControlDevice.rayPoint[0] = 10.0f;
    g_ControlDevice.rayPoint[1] = 5.0f;
    g_ControlDevice.rayPoint[2] = 300.0f;
    // States 0 and 1 have colours of their own; 2 and -1 share the remaining one.
    const struct {
        int nState;
        std::uint32_t dwColour;
    } cases[] = {{0, 0xFFFFFF19u}, {1, 0xFF19FF19u}, {2, 0xFFA5BFFFu}, {-1, 0xFFA5BFFFu}};
    // The beam is drawn only in this mode, so it is set before the cases run.
    soldier_fake::Get().nGameMode = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nState);
        g_ControlDevice.state[0] = c.nState;
        m_pLog->Clear();
        RenderBeamMarker();
        ASSERT_EQ(m_pLog->DrawCount(), 1u);
        const auto& draw = m_pLog->Draw(0);
        EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
        // Stride and count are required before the copy, because memcpy reads four whole
        // SpriteVertex records from the recorded bytes.
        ASSERT_EQ(draw.nStride, sizeof(SpriteVertex));
        ASSERT_EQ(draw.nVertices, 4u);
        SpriteVertex v[4];
        std::memcpy(v, draw.upVertices.data(), sizeof v);
        // 20 to each side along the camera's right axis (+x here), 5000 high.
        EXPECT_FLOAT_EQ(v[0].x, -10.0f);
        // The strip starts with the left foot, the left top and the right foot. From a foot at
        // (10, 5) that gives x of 10 - 20 = -10 and 10 + 20 = 30, and a top at 5 + 5000 = 5005.
        EXPECT_FLOAT_EQ(v[0].y, 5.0f);
        EXPECT_FLOAT_EQ(v[1].y, 5005.0f);
        EXPECT_FLOAT_EQ(v[2].x, 30.0f);
        EXPECT_FLOAT_EQ(v[0].v, 1.0f);
        EXPECT_FLOAT_EQ(v[1].v, 0.0f);
        EXPECT_FLOAT_EQ(v[2].u, 1.0f);
        EXPECT_EQ(v[0].color, c.dwColour);
        // The source is multiplied by its own colour and then added, so dark texels add little: a
        // channel of 0.5 adds 0.25.
        EXPECT_EQ(StateAt(0, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCCOLOR));
        EXPECT_EQ(StateAt(0, D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(StateAt(0, D3DRS_ZWRITEENABLE), static_cast<DWORD>(FALSE));
        EXPECT_EQ(StateAt(0, D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
        EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
    }
    soldier_fake::Get().nGameMode = 3;
    m_pLog->Clear();
    RenderBeamMarker();
    EXPECT_EQ(m_pLog->DrawCount(), 0u) << "another game mode";
    // The mode is set back so that the missing session is the only thing left to stop the beam.
    // The log needs no clearing, as the call before drew nothing.
    soldier_fake::Get().nGameMode = 4;
    soldier_fake::Get().bSession = false;
    RenderBeamMarker();
    EXPECT_EQ(m_pLog->DrawCount(), 0u) << "no session";
    // The fixture's TearDown does not touch this global, so the test resets it for those that
    // follow.
    g_ControlDevice = ControlDevice{};
}

// --- Backgrounds ---

class BackgroundTest : public overlay_test::OverlayFixture {
protected:
    // Leaves the flags so that the menu is the background: no level loaded, engine data loaded.
    // Tests that want the splash or the loading screen change a flag. The strip offsets start from
    // 0 because the pass adds to them on each draw.
    void SetUp() override {
        overlay_test::OverlayFixture::SetUp();
        g_bLevelLoaded.store(0);
        g_bEngineDataLoaded.store(1);
        // The tests switch the keyboard layout, which outlives the fixture, so the one in use is
        // kept for TearDown to put back.
        m_hSavedLayout = GetKeyboardLayout(0);
        for (auto& pTile : overlay_fakes::Get().splash) pTile = NewTexture();
        for (auto& pTile : overlay_fakes::Get().loading) pTile = NewTexture();
        overlay_fakes::Get().pRatingMark = NewTexture();
        using OverlayServices::HudPicture;
        for (HudPicture picture : {HudPicture::MenuTile0, HudPicture::MenuTile1, HudPicture::MenuTile2,
                                   HudPicture::MenuTile3, HudPicture::LeftMark, HudPicture::RightMark,
                                   HudPicture::MenuButtons, HudPicture::ScreenShotMark})
            overlay_fakes::SetHudPicture(picture, NewTexture());
        g_fMenuRightStripOffset = g_fMenuLeftStripOffset = 0.0f;
        m_fSavedTime = g_fFrameTime;
    }
    void TearDown() override {
        (void)ActivateKeyboardLayout(m_hSavedLayout, 0);
        g_bEngineDataLoaded.store(0);
        g_fMenuRightStripOffset = g_fMenuLeftStripOffset = 0.0f;
        g_szStatusText[0] = '\0';
        g_fFrameTime = m_fSavedTime;
        overlay_test::OverlayFixture::TearDown();
    }
    static void UseLayout(const char* szLayout) {
        // ActivateKeyboardLayout returns the layout that was active before, or null on failure, so
        // only null is tested. A failed ASSERT here leaves this helper but does not stop the
        // calling test.
        ASSERT_NE(ActivateKeyboardLayout(LoadKeyboardLayoutA(szLayout, 0), 0), nullptr);
    }
    // Returns one quad for each draw in the order of drawing, so the index of a quad also serves
    // for TextureAt and StateAt. The log stays filled afterwards for further searches by texture.
    std::vector<Quad> Draw() {
        m_pLog->Clear();
        Render::RenderBackground();
        std::vector<Quad> quads;
        for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k) quads.push_back(QuadOf(k));
        return quads;
    }
    CBaseTexture* Hud(OverlayServices::HudPicture picture) {
        return overlay_fakes::Get().hud[static_cast<std::size_t>(picture)];
    }

    HKL m_hSavedLayout = nullptr;
    float m_fSavedTime = 0.0f;
};

TEST_F(BackgroundTest, SplashTilesWithTheRatingMarkByLayoutAndAge) {
    // Without engine data the splash is drawn in place of the menu.
    g_bEngineDataLoaded.store(0);
    const struct {
        const char* szName;
        const char* szLayout;
        int nAge;
        std::size_t nDraws;
        // The left texel column of the mark's cell in a picture 512 wide.
        float fMarkU;  // -1: no mark
    } cases[] = {
        {"Korean, adult", "00000412", 18, 6, 61.0f},
        {"Korean, younger", "00000412", 17, 5, 0.0f},
        {"English", "00000409", 18, 4, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        UseLayout(c.szLayout);
        g_nAgeValue = c.nAge;
        const std::vector<Quad> quads = Draw();
        ASSERT_EQ(quads.size(), c.nDraws);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(TextureAt(k), overlay_fakes::Get().splash[k]->m_pTexture);
            // The four tiles fill a 2 x 2 grid row by row: tile 3 has column 1 and row 1, so it
            // starts at (512, 512) less the half pixel.
            EXPECT_NEAR(quads[k].x0, 512.0f * static_cast<float>(k % 2) - 0.5f, 1e-3f);
            EXPECT_NEAR(quads[k].y0, 512.0f * static_cast<float>(k / 2) - 0.5f, 1e-3f);
            EXPECT_NEAR(quads[k].x1 - quads[k].x0, 512.0f, 1e-3f);
            EXPECT_EQ(StateAt(k, D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
        }
        if (c.fMarkU < 0.0f) continue;
        const Quad& mark = quads[4];
        EXPECT_NEAR(mark.x0, 938.5f, 1e-3f);
        EXPECT_NEAR(mark.y0, 16.5f, 1e-3f);
        EXPECT_NEAR(mark.x1 - mark.x0, 60.0f, 1e-3f);
        EXPECT_NEAR(mark.u0 * 512.0f, c.fMarkU, 1e-3f);
        EXPECT_NEAR(mark.u1 * 512.0f, c.fMarkU + 61.0f, 1e-3f);
        EXPECT_NEAR(mark.v1, 1.0f, 1e-4f);
        // Only the adult case has this sixth quad; it comes from a second region of the picture.
        if (c.nDraws == 6) {
            EXPECT_NEAR(quads[5].x0, 595.5f, 1e-3f);
            EXPECT_NEAR(quads[5].y0, 744.5f, 1e-3f);
            EXPECT_NEAR(quads[5].u0 * 512.0f, 120.0f, 1e-3f);
            EXPECT_NEAR(quads[5].v1 * 64.0f, 16.0f, 1e-3f);
        }
    }
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
}

TEST_F(BackgroundTest, SplashTilesScaleWithTheDisplay) {
    g_bEngineDataLoaded.store(0);
    UseLayout("00000409");
    // 800 / 1024 and 600 / 768 are both 0.78125, so a tile of 512 shrinks to 400 and the last one
    // starts at 400 on both axes.
    g_DisplaySettings.m_nWidth = 800;
    g_DisplaySettings.m_nHeight = 600;
    const std::vector<Quad> quads = Draw();
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_NEAR(quads[3].x0, 400.0f - 0.5f, 1e-3f);
    EXPECT_NEAR(quads[3].y0, 400.0f - 0.5f, 1e-3f);
    EXPECT_NEAR(quads[3].x1 - quads[3].x0, 400.0f, 1e-3f);
}

TEST_F(BackgroundTest, LoadingScreenShowsItsTilesAndTheLastLogLine) {
    // The loading flag takes precedence over the menu, although the engine data is loaded as well.
    g_bLevelLoading.store(1);
    std::strcpy(g_szStatusText, "Reading the terrain");
    const std::vector<Quad> quads = Draw();
    ASSERT_EQ(quads.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(TextureAt(k), overlay_fakes::Get().loading[k]->m_pTexture);
    // The text does not show up among the recorded draws but goes through the overlay services,
    // between a begin and an end call. The box from 112 to 912 is centred on the 1024 wide layout.
    EXPECT_EQ(overlay_fakes::Get().calls,
              (std::vector<std::string>{"BeginText", "DrawText Reading the terrain 112 636 912 648 0x220",
                                        "EndText"}));
}

TEST_F(BackgroundTest, MenuButtonsFollowTheLobbyScreensAndTheSession) {
    // The four lower buttons are there in every case. The room list adds 424 and 461 with or
    // without a session; without it, 461 appears only when there is no session and the server list
    // is hidden.
    const struct {
        const char* szName;
        bool bRoomList;
        bool bSession;
        bool bServerList;
        std::vector<float> ys;
    } cases[] = {
        {"server list hidden, no session", false, false, false, {461, 535, 572, 609, 646}},
        {"server list shown", false, false, true, {535, 572, 609, 646}},
        {"room list with a session", true, true, false, {424, 461, 535, 572, 609, 646}},
        {"room list without a session", true, false, false, {424, 461, 535, 572, 609, 646}},
        {"a session without the room list", false, true, false, {535, 572, 609, 646}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        overlay_fakes::Get().bRoomList = c.bRoomList;
        overlay_fakes::Get().bServerList = c.bServerList;
        soldier_fake::Get().bSession = c.bSession;
        (void)Draw();
        std::vector<float> ys;
        for (std::size_t k : DrawsWith(Hud(OverlayServices::HudPicture::MenuButtons))) {
            const Quad q = QuadOf(k);
            ys.push_back(q.y0 + 0.5f);
            EXPECT_NEAR(q.x0, 39.5f, 1e-3f);
            EXPECT_NEAR(q.x1 - q.x0, 126.0f, 1e-3f);
        }
        // An exact comparison works here, because whole numbers and halves of this size have no
        // rounding error as floats.
        EXPECT_EQ(ys, c.ys);
    }
    // The session's second button comes from row 108, the server list's from row 0.
    overlay_fakes::Get().bRoomList = true;
    soldier_fake::Get().bSession = true;
    (void)Draw();
    const std::vector<std::size_t> buttons = DrawsWith(Hud(OverlayServices::HudPicture::MenuButtons));
    ASSERT_EQ(buttons.size(), 6u);
    // The picture rows do not follow the order on screen. They are multiples of 36 texels, one for
    // each kind of button.
    const float rows[6] = {144, 108, 216, 180, 36, 72};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(QuadOf(buttons[i]).v0 * 256.0f, rows[i], 1e-3f);
}

// The selected entry uses the same picture row but starts 126 texels, one button width, further
// right. Entry 4 is the third button drawn, at 572, and the others must stay in the first column.
TEST_F(BackgroundTest, SelectedMenuEntryTakesTheSecondColumn) {
    g_nLobbyMenuIndex = 4;
    (void)Draw();
    const std::vector<std::size_t> buttons = DrawsWith(Hud(OverlayServices::HudPicture::MenuButtons));
    ASSERT_EQ(buttons.size(), 5u);  // 461, 535, 572 (entry 4), 609, 646
    for (std::size_t i = 0; i < buttons.size(); ++i)
        EXPECT_NEAR(QuadOf(buttons[i]).u0 * 256.0f, i == 2 ? 126.0f : 0.0f, 1e-3f);
}

TEST_F(BackgroundTest, MenuTilesAndScrollingStrips) {
    // Each draw moves the strips by the frame time in opposite directions and keeps the fraction:
    // the third step takes the right one from 0.8 to 1.2, which becomes 0.2, and the left one to
    // -0.2.
    const float expected[][2] = {{0.4f, -0.4f}, {0.8f, -0.8f}, {0.2f, -0.2f}, {0.6f, -0.6f}};
    for (const auto& e : expected) {
        g_fFrameTime = 0.4f;
        const std::vector<Quad> quads = Draw();
        EXPECT_NEAR(g_fMenuRightStripOffset, e[0], 1e-5f);
        EXPECT_NEAR(g_fMenuLeftStripOffset, e[1], 1e-5f);
        const std::vector<std::size_t> right = DrawsWith(Hud(OverlayServices::HudPicture::RightMark));
        const std::vector<std::size_t> left = DrawsWith(Hud(OverlayServices::HudPicture::LeftMark));
        ASSERT_EQ(right.size(), 1u);
        ASSERT_EQ(left.size(), 1u);
        const Quad r = QuadOf(right[0]);
        EXPECT_NEAR(r.x0, 1005.5f, 1e-3f);
        EXPECT_NEAR(r.x1 - r.x0, 16.0f, 1e-3f);
        EXPECT_NEAR(r.y1 - r.y0, 768.0f, 1e-3f);
        EXPECT_NEAR(r.v0, e[0], 1e-5f);
        // The texture repeats 24 times down the 768 pixels, 32 pixels for each repeat, and the
        // offset shifts both ends alike so that the strip scrolls without stretching.
        EXPECT_NEAR(r.v1, e[0] + 24.0f, 1e-4f);
        EXPECT_NEAR(QuadOf(left[0]).x0, 7.5f, 1e-3f);
        EXPECT_NEAR(QuadOf(left[0]).v0, e[1], 1e-5f);
    }
    const std::vector<std::size_t> tile = DrawsWith(Hud(OverlayServices::HudPicture::MenuTile3));
    ASSERT_EQ(tile.size(), 1u);
    EXPECT_NEAR(QuadOf(tile[0]).x0, 511.5f, 1e-3f);
    EXPECT_NEAR(QuadOf(tile[0]).y0, 511.5f, 1e-3f);

    g_bLevelLoaded.store(1);
    EXPECT_TRUE(Draw().empty()) << "nothing behind a loaded level";
}

// --- The screenshot frame ---

class ScreenShotFrameTest : public BackgroundTest {
protected:
    // The screenshot frame opens a scene itself, so the one from the base fixture is closed first
    // and its flag cleared to match. Both sets of fakes then write to one timeline.
    void SetUp() override {
        BackgroundTest::SetUp();
        (void)Dev()->EndScene();
        m_bInScene = false;
        soldier_list::Slots()[0] = std::make_unique<CChar>();
        g_pLocalChar = soldier_list::SoldierAt(0);
        ui_pass_fakes::Reset();
        // Each owner call is noted with the number of draws before it.
        overlay_fakes::Get().onCall = [this](const std::string& call) {
            // An entry such as RenderAll@5 means that five draws had been recorded when the call
            // came, which places owner calls among the draws.
            m_timeline.push_back(call + "@" + std::to_string(m_pLog->DrawCount()));
        };
        // This callback gets no argument and reads the newest entry, so the fake has to store the
        // call before it reports it.
        ui_pass_fakes::Get().onCall = [this] {
            m_timeline.push_back(ui_pass_fakes::Get().calls.back() + "@" +
                                 std::to_string(m_pLog->DrawCount()));
        };
    }
    void TearDown() override {
        ui_pass_fakes::Reset();
        // The callback captures this fixture, so it must not outlive it.
        overlay_fakes::Get().onCall = nullptr;
        // The recording device has no depth surface, so the frame's depth clear is refused there;
        // nothing else may be.
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            EXPECT_NE(s.find("Clear: z buffer"), std::string::npos) << s;
        BackgroundTest::TearDown();
    }
    std::vector<std::string> m_timeline;
};

TEST_F(ScreenShotFrameTest, LevelFrameIsSceneCrossHairInterfaceAndMark) {
    g_bLevelLoaded.store(1);
    g_DisplaySettings.m_nWidth = 800;
    g_DisplaySettings.m_nHeight = 600;
    // Markers and gauges would have something to draw, but the screenshot leaves them out.
    ControlPoint point;
    point.transform.SetPosition(0.0f, 0.0f, 300.0f);
    LevelData::ControlPoints.push_back(&point);
    g_ControlPointStates.emplace_back();
    soldier_fake::Get().bSession = true;
    overlay_fakes::SetHudPicture(OverlayServices::HudPicture::ControlMarker, NewTexture());
    m_pLog->Clear();
    Render::RenderScreenShotFrame();
    // The list holds the address of a local variable. It is emptied before the first ASSERT, which
    // could leave the test early and keep a dangling pointer in the list.
    LevelData::ControlPoints.clear();
    g_ControlPointStates.clear();
    // Fog and scene come before the first draw, the interface after the five crosshair draws, and
    // the damage effect last with the frame time of 0.020. Only the mark is drawn after that.
    EXPECT_EQ(m_timeline, (std::vector<std::string>{"ApplyFrameFog@0", "DrawFrameScene@0", "RenderAll@5",
                                                    "DamageEffect.Render 0.020@5"}));
    ASSERT_EQ(m_pLog->DrawCount(), 6u);  // the crosshair's five, then the mark
    EXPECT_EQ(m_pLog->Draw(4).type, D3DPT_POINTLIST);
    const CBaseTexture* pMark = Hud(OverlayServices::HudPicture::ScreenShotMark);
    EXPECT_EQ(TextureAt(5), pMark->m_pTexture);
    const Quad mark = QuadOf(5);
    // The mark is 256 x 128 and sits in the lower right corner of the 800 x 600 display, starting
    // at (543.5, 471.5).
    EXPECT_NEAR(mark.x0, 800.0f - 256.0f - 0.5f, 1e-3f);
    EXPECT_NEAR(mark.y0, 600.0f - 128.0f - 0.5f, 1e-3f);
    EXPECT_NEAR(mark.x1, 799.5f, 1e-3f);
    EXPECT_NEAR(mark.y1, 599.5f, 1e-3f);
    EXPECT_EQ(mark.dwColour, kMarkerWhite);
    EXPECT_EQ(Calls("BeginScene"), 1u);
    EXPECT_EQ(Calls("EndScene"), 1u);
    EXPECT_EQ(Calls("Clear"), 2u);
}

TEST_F(ScreenShotFrameTest, WithoutALevelTheBackgroundComesFirstAndTheMarkUsesTheMenuSize) {
    g_DisplaySettings.m_nWidth = 800;
    g_DisplaySettings.m_nHeight = 600;
    m_pLog->Clear();
    Render::RenderScreenShotFrame();
    ASSERT_FALSE(m_timeline.empty());
    const std::size_t nBackground = m_pLog->DrawCount() - 1;  // everything before the mark
    // The fog call must come after all draws but the last, so the background is complete by then
    // and only the mark follows.
    EXPECT_EQ(m_timeline.front(), "ApplyFrameFog@" + std::to_string(nBackground));
    const Quad mark = QuadOf(m_pLog->DrawCount() - 1);
    // Without a level the mark is placed on the 1024 x 768 layout of the menu, although the
    // display is set to 800 x 600.
    EXPECT_NEAR(mark.x0, 1024.0f - 256.0f - 0.5f, 1e-3f);
    EXPECT_NEAR(mark.y0, 768.0f - 128.0f - 0.5f, 1e-3f);
}

TEST_F(ScreenShotFrameTest, FailingBeginSceneDrawsNothingMore) {
    g_bLevelLoaded.store(1);
    ASSERT_EQ(Dev()->BeginScene(), D3D_OK);  // a scene already open: the frame's own begin fails
    m_pLog->Clear();
    // The frame has to stop as soon as its BeginScene fails: no owner call, no draw, and no
    // EndScene, which would close a scene it did not open. The refused call is taken off the list
    // afterwards, because TearDown accepts only the depth clear there.
    Render::RenderScreenShotFrame();
    (void)Dev()->EndScene();
    (void)texture_test::CInvalidCalls::Take();
    EXPECT_TRUE(m_timeline.empty());
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    EXPECT_EQ(Calls("EndScene"), 1u) << "only the test's own";
}

}  // namespace
