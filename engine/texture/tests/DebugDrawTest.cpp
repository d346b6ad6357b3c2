// The debug shapes: their vertex lists and the draws they make on the recording device.
#include <cmath>

#include "engine/texture/DebugDraw.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"

namespace {

using DebugDraw = texture_test::RecordRendererTest;

// Positions are compared within 1e-4 because the circle's points come out of sines and cosines,
// while the colour must match bit for bit.
void ExpectVertex(const CDebugVertex& v, float x, float y, float z, uint32_t dwColor) {
    EXPECT_NEAR(v.m_vPosition.x, x, 1e-4f);
    EXPECT_NEAR(v.m_vPosition.y, y, 1e-4f);
    EXPECT_NEAR(v.m_vPosition.z, z, 1e-4f);
    EXPECT_EQ(v.m_dwColor, dwColor);
}

TEST(DebugShapes, CircleFacesTheCameraAndClosesOnItself) {
    // A view whose right axis is world z and up axis world y (looking along -x).
    CMatrix4 view;
    // Column 0 holds the right axis and column 1 the up axis. Only columns 0 and 2 are rewritten,
    // so the up axis along world y is what the default constructor left in column 1.
    view.m[0][0] = 0;
    // With a radius of 2, the point at angle 0 must lie at z = 30 + 2 = 32. A builder that used
    // this axis without normalising it would put it at 34.
    view.m[2][0] = 2;  // not normalised on purpose
    view.m[0][2] = 1;
    view.m[2][2] = 0;
    CDebugVertex circle[DEBUGCIRCLE_VERTICES];
    BuildDebugCircle(view, CVector3(10, 20, 30), 2.0f, 0x80FF00FFu, circle);
    for (int i = 0; i < DEBUGCIRCLE_VERTICES; ++i) {
        SCOPED_TRACE(i);
        // Thirty vertices span 29 segments, so the divisor is 29: vertex 0 has angle 0 and vertex
        // 29 has the full turn, which is the same point.
        const float a = static_cast<float>(i) * 2.0f * 3.14159265f / 29.0f;
        ExpectVertex(circle[i], 10, 20 + 2 * std::sin(a), 30 + 2 * std::cos(a), 0x80FF00FFu);
    }
    // A line strip does not close by itself, so the last vertex has to repeat the first.
    ExpectVertex(circle[29], circle[0].m_vPosition.x, circle[0].m_vPosition.y, circle[0].m_vPosition.z,
                 0x80FF00FFu);
}

TEST(DebugShapes, BoxAndAxesVertexLists) {
    CDebugVertex faces[2][5];
    CDebugVertex edges[8];
    BuildDebugBox(CVector3(-1, -2, -3), CVector3(4, 5, 6), 0xFF123456u, faces, edges);
    // The outline runs from the corner of least x and greatest y round to the same corner, hence
    // five points for four sides.
    const float face[5][2] = {{-1, 5}, {4, 5}, {4, -2}, {-1, -2}, {-1, 5}};
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(f * 10 + i);
            // Face 0 lies at the box's greatest z and face 1 at its least.
            ExpectVertex(faces[f][i], face[i][0], face[i][1], f == 0 ? 6.0f : -3.0f, 0xFF123456u);
        }
    const float corner[4][2] = {{-1, -2}, {-1, 5}, {4, 5}, {4, -2}};
    for (int e = 0; e < 4; ++e) {
        SCOPED_TRACE(e);
        // The edges join the two faces: pair e occupies entries 2e and 2e + 1 and runs from z = -3
        // to z = 6 at one x, y corner.
        ExpectVertex(edges[2 * e], corner[e][0], corner[e][1], -3, 0xFF123456u);
        ExpectVertex(edges[2 * e + 1], corner[e][0], corner[e][1], 6, 0xFF123456u);
    }

    CDebugVertex axes[6];
    BuildDebugAxes(7.0f, axes);
    ExpectVertex(axes[0], 0, 0, 0, 0xFFFF0000u);
    ExpectVertex(axes[1], 7, 0, 0, 0xFFFF0000u);
    ExpectVertex(axes[2], 0, 0, 0, 0xFF00FF00u);
    ExpectVertex(axes[3], 0, 7, 0, 0xFF00FF00u);
    ExpectVertex(axes[4], 0, 0, 0, 0xFF0000FFu);
    ExpectVertex(axes[5], 0, 0, 7, 0xFF0000FFu);
}

TEST_F(DebugDraw, ShapesDrawTheirPrimitiveKinds) {
    CTexture texture;
    ASSERT_EQ(m_renderer.CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // The texture is bound so that the log can tell a shape that unbinds stage 0 from one that
    // leaves it as it was.
    ASSERT_EQ(m_renderer.SetTexture(0, &texture), D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(DrawDebugCircle(&m_renderer, CVector3(0, 0, 0), 1.0f, 0xFFFFFFFFu), 1);
    EXPECT_EQ(DrawDebugBox(&m_renderer, CVector3(0, 0, 0), CVector3(1, 1, 1), 0xFFFFFFFFu), 1);
    EXPECT_EQ(DrawDebugAxes(&m_renderer, 1.0f), 1);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);

    struct Expected {
        D3DPRIMITIVETYPE type;
        UINT nPrimitives, nVertices;
        bool bTextured;
    };
    // Three calls make five draws, because the box takes three: two face strips of 4 segments and
    // a list of 4 joining edges.
    const Expected expected[] = {
        {D3DPT_LINESTRIP, 29, 30, true},  // the circle leaves the stage alone
        {D3DPT_LINESTRIP, 4, 5, false}, {D3DPT_LINESTRIP, 4, 5, false}, {D3DPT_LINELIST, 4, 8, false},
        {D3DPT_LINELIST, 3, 6, false},
    };
    ASSERT_EQ(m_pLog->DrawCount(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(m_pLog->Draw(k).type, expected[k].type);
        EXPECT_EQ(m_pLog->Draw(k).nPrimitives, expected[k].nPrimitives);
        EXPECT_EQ(m_pLog->Draw(k).nVertices, expected[k].nVertices);
        EXPECT_EQ(m_pLog->StateAtDraw(k).state.fvf, DEBUGVERTEX_FVF);
        EXPECT_EQ(m_pLog->TexturesAtDraw(k)[0] != nullptr, expected[k].bTextured);
    }
    // The statistics add up primitives, not draws, and the column is the primitive type less one
    // because the types start at 1. Strips come to 37 and lists to 7.
    EXPECT_EQ(m_renderer.m_nDrawStats[DRAWSTATS_PRIMITIVE_UP][D3DPT_LINESTRIP - 1], 29 + 4 + 4);
    EXPECT_EQ(m_renderer.m_nDrawStats[DRAWSTATS_PRIMITIVE_UP][D3DPT_LINELIST - 1], 4 + 3);
}

}  // namespace
