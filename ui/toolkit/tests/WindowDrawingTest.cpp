// Drawing on the recording device: the background quad's vertices, format and stride, the order
// of parents and children, the styles and states that leave drawing out, and the frame at which a
// moved window's hit rectangle follows.
#include <kv/win32/Message.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/texture/tests/RecordRenderer.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

using toolkit_test::CProbeWindow;
using toolkit_test::MakeWindow;
using toolkit_test::MouseAt;

// Matches the recorded vertex layout byte for byte: seven four-byte fields make 28 bytes, the
// stride the first test expects, so Vertices can copy records straight into it. Reordering or
// widening a field breaks every check on positions and colours.
struct QuadVertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

class WindowDrawingTest : public texture_test::RecordRendererFixture<toolkit_test::ManagerResetTest> {
protected:
    // One frame of GUI::RenderAll; the draws it made.
    void DrawFrame() {
        // The log keeps counting from frame to frame, so the mark must be taken before the scene
        // begins; Vertices and DrawsThisFrame both count from it.
        m_nFirstDraw = m_pLog->DrawCount();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        // EXPECT rather than ASSERT: a failed RenderAll is reported, yet EndScene still runs and
        // closes the scene.
        EXPECT_EQ(GUI::RenderAll(&m_renderer), 0);
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    }
    [[nodiscard]] std::size_t DrawsThisFrame() const { return m_pLog->DrawCount() - m_nFirstDraw; }
    // Copies out the vertices of the k-th draw since the last DrawFrame, k starting at 0.
    [[nodiscard]] std::vector<QuadVertex> Vertices(std::size_t k) const {
        const platform::d3d::CDrawRecord& d = m_pLog->Draw(m_nFirstDraw + k);
        // The elements start zeroed, so a vertex whose bytes the record lacks reads as zeros.
        std::vector<QuadVertex> out(d.nVertices);
        for (std::size_t i = 0; i < out.size() && (i + 1) * sizeof(QuadVertex) <= d.upVertices.size(); ++i)
            std::memcpy(&out[i], d.upVertices.data() + i * d.nStride, sizeof(QuadVertex));
        return out;
    }
    // The colours of this frame's draws, in draw order (each quad's first vertex).
    [[nodiscard]] std::vector<std::uint32_t> DrawColours() const {
        std::vector<std::uint32_t> colours;
        // at(0) throws for a draw without vertices, which fails the test instead of reading past
        // the end.
        for (std::size_t k = 0; k < DrawsThisFrame(); ++k) colours.push_back(Vertices(k).at(0).color);
        return colours;
    }

    std::size_t m_nFirstDraw = 0;
};

TEST_F(WindowDrawingTest, AWindowIsOneStripOfTwoPrimitivesAtHalfPixelEdges) {
    CProbeWindow w;
    MakeWindow(w, 10, 20, 110, 70);
    (void)w.SetColor(0x80336699u);
    (void)w.SetUV(CGUIUVRect(0.25f, 0.5f, 0.75f, 1.0f));
    DrawFrame();
    // Stops the test here if nothing was drawn, since the lines below index this frame's first
    // draw.
    ASSERT_EQ(DrawsThisFrame(), 1u);
    const platform::d3d::CDrawRecord& d = m_pLog->Draw(m_nFirstDraw);
    EXPECT_STREQ(d.szMethod, "DrawPrimitiveUP");
    EXPECT_EQ(d.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(d.nPrimitives, 2u);
    EXPECT_EQ(d.nStride, 28u);
    EXPECT_EQ(m_pLog->ShadersAtDraw(m_nFirstDraw)[0], 0x144u);
    EXPECT_EQ(m_pLog->TexturesAtDraw(m_nFirstDraw)[0], nullptr) << "texture -1: the colour alone";
    const std::vector<QuadVertex> v = Vertices(0);
    ASSERT_EQ(v.size(), 4u);
    struct Corner {
        float x, y, u, v;
    };
    // Strip order: the first three corners make one triangle, the last three the other. Each edge
    // is the window's coordinate less 0.5, so left 10 gives 9.5 and bottom 70 gives 69.5.
    const Corner expected[4] = {{9.5f, 69.5f, 0.25f, 1.0f},    // bottom-left
                                {9.5f, 19.5f, 0.25f, 0.5f},    // top-left
                                {109.5f, 69.5f, 0.75f, 1.0f},  // bottom-right
                                {109.5f, 19.5f, 0.75f, 0.5f}}; // top-right
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.5f) << i;
        EXPECT_FLOAT_EQ(v[i].rhw, 1.0f) << i;
        EXPECT_EQ(v[i].color, 0x80336699u) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << i;
    }
}

TEST_F(WindowDrawingTest, ParentsDrawBeforeChildrenAndStylesAndStatesLeaveQuadsOut) {
    // One distinct colour per window, so the list of drawn colours tells which windows were drawn
    // and in what order.
    constexpr std::uint32_t kParent = 0xFF000001u, kFront = 0xFF000002u, kBack = 0xFF000003u, kOther = 0xFF000004u;
    struct Case {
        const char* szWhat;
        DWORD dwParentStyle;
        int nParentState, nFrontState;
        std::vector<std::uint32_t> draws;
    };
    const Case cases[] = {
        {"the parent, then its children back to front, then the window in front", 0, 5, 5,
         {kParent, kBack, kFront, kOther}},
        {"style 0x4 draws only the children", CGUIWindow::kStyleNoBackground, 5, 5, {kBack, kFront, kOther}},
        {"state 0 draws nothing, children included", 0, 0, 5, {kOther}},
        {"a hidden child is left out alone", 0, 5, 0, {kParent, kBack, kOther}},
    };
    for (const Case& c : cases) {
        Reset();
        CProbeWindow other, parent, front, back;
        // Created first, so it is in front of parent and its colour comes last in every case;
        // front precedes back among the children for the same reason.
        MakeWindow(other, 0, 0, 4, 4);
        MakeWindow(parent, 0, 0, 8, 4, c.dwParentStyle);
        MakeWindow(front, 1, 1, 2, 2, 0, &parent);
        MakeWindow(back, 2, 2, 3, 3, 0, &parent);
        (void)parent.SetColor(kParent);
        (void)front.SetColor(kFront);
        (void)back.SetColor(kBack);
        (void)other.SetColor(kOther);
        (void)parent.SetState(c.nParentState);
        (void)front.SetState(c.nFrontState);
        // Called directly for its result alone: 3 for a parent in state 0, otherwise 0, even when
        // the style omits the background. It runs before DrawFrame takes its mark, so it cannot
        // add to the draws compared below.
        EXPECT_EQ(parent.Render(nullptr), c.nParentState == 0 ? 3 : 0) << c.szWhat;
        DrawFrame();
        EXPECT_EQ(DrawColours(), c.draws) << c.szWhat;
    }
}

TEST_F(WindowDrawingTest, AMovedWindowIsHitAtItsOldPlaceUntilTheNextFrame) {
    CProbeWindow parent, child;
    MakeWindow(parent, 0, 0, 50, 50);
    MakeWindow(child, 10, 10, 20, 20, 0, &parent);
    // MoveWindow takes a position and a size, unlike MakeWindow's corners: the new rectangle is
    // (100, 100, 150, 150).
    EXPECT_EQ(parent.MoveWindow(100, 100, 50, 50), 1);
    EXPECT_EQ(parent.MsgProc(WM_MOUSEMOVE, 0, MouseAt(5, 5)), 1) << "still the old rectangle";
    EXPECT_EQ(parent.MsgProc(WM_MOUSEMOVE, 0, MouseAt(120, 120)), 0);
    CRectangle rc;
    (void)child.GetWindowRect(&rc);
    EXPECT_EQ(rc.left, 10);
    DrawFrame();
    EXPECT_EQ(parent.MsgProc(WM_MOUSEMOVE, 0, MouseAt(5, 5)), 0);
    EXPECT_EQ(parent.MsgProc(WM_MOUSEMOVE, 0, MouseAt(120, 120)), 1);
    (void)child.GetWindowRect(&rc);
    // The child's offset of 10 is added to the parent's new left edge, 100; its bottom is likewise
    // 100 + 20.
    EXPECT_EQ(rc.left, 110) << "the child follows its parent in the same frame";
    EXPECT_EQ(rc.bottom, 120);
    // Draw 0 is the parent's quad and draw 1 the child's; v[1] is the top-left corner, 110 - 0.5 =
    // 109.5.
    const std::vector<QuadVertex> v = Vertices(1);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[1].x, 109.5f);
    EXPECT_FLOAT_EQ(v[1].y, 109.5f);
}

TEST_F(WindowDrawingTest, NegativeAndZeroSizesAreRefused) {
    CProbeWindow w, flat;
    // Top and bottom are both 5, so the height is zero while the width is 20.
    CRectangle rc(5, 5, 25, 5);
    EXPECT_EQ(flat.Create("flat", 0, &rc, nullptr, 7), 0);
    EXPECT_TRUE(GUI::g_GUIWindowList.empty()) << "a window of zero height stays unregistered";
    MakeWindow(w, 0, 0, 10, 10);
    EXPECT_EQ(w.MoveWindow(3, 4, -1, 5), 0);
    EXPECT_EQ(w.MoveWindow(3, 4, 5, -1), 0);
    // Right lies left of left, a width of -10.
    CRectangle back(10, 10, 0, 20);
    EXPECT_EQ(w.SetRect(&back), 0);
    (void)w.GetRect(&rc);
    EXPECT_EQ(rc.right, 10) << "a refused move leaves the rectangle";
    // 0x7FFFFFF0 + 0x100 would exceed the largest int, 0x7FFFFFFF.
    EXPECT_EQ(w.MoveWindow(0x7FFFFFF0, 0, 0x100, 1), 0) << "a corner past the int range";
    // A move may shrink a window to zero size, though Create refuses a zero height.
    EXPECT_EQ(w.MoveWindow(3, 4, 0, 0), 1);
    (void)w.GetRect(&rc);
    // GetRect shows the move at once, with no frame drawn, whereas GetWindowRect in the test above
    // waits for one.
    EXPECT_EQ(rc.left, 3);
    EXPECT_EQ(rc.bottom, 4);
}

}  // namespace
