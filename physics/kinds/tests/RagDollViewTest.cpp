// The ragdoll's debug view on the recording device: a box and an axis cross per limb at the
// limb's render matrix, unlit and over everything, with the states put back afterwards.
#include "engine/texture/tests/RecordRenderer.h"
#include "physics/kinds/tests/KindsTestSupport.h"

namespace {

using RagDollView = texture_test::RecordRendererFixture<kinds_test::KindsWorld>;

TEST_F(RagDollView, OneBoxAndAxisCrossPerLimbThenLightingAndDepthTestBack) {
    auto* pRagDoll = kinds_test::AddTransientKind<CRagDollUnit>(*m_pWorld, kinds_test::RagDollBytes());
    ASSERT_NE(pRagDoll, nullptr);
    // Activation has to come before the stepping, since a ragdoll never activated falls asleep on
    // its first step.
    ASSERT_NE(m_pWorld->ActivateRagDoll(0), nullptr);
    StepFor(200);
    // Fills the render matrices that the draws are compared with, so it must run after the last
    // step and before Render.
    m_pWorld->InterpolateAllPartMatrices(0.5f);
    CMatrix4 before = CMatrix4::Identity();
    // A world matrix that is not the identity, so the identity found at the end can only have been
    // set during the drawing.
    before.m[3][0] = 7.0f;
    ASSERT_EQ(m_renderer.SetTransform(D3DTS_WORLD, &before), D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(pRagDoll->Render(&m_renderer, 0), 1);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);

    const std::size_t nParts = pRagDoll->Parts.size();
    ASSERT_EQ(m_pLog->DrawCount(), 4 * nParts);
    // The four draws of one limb in order: two closed outlines of four segments, the four edges
    // joining them into a box, and the three axis lines.
    const struct {
        D3DPRIMITIVETYPE type;
        UINT nPrimitives;
    } shapes[4] = {{D3DPT_LINESTRIP, 4}, {D3DPT_LINESTRIP, 4}, {D3DPT_LINELIST, 4}, {D3DPT_LINELIST, 3}};
    for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k) {
        SCOPED_TRACE(k);
        // Four draws belong to each limb, so draw 6 is shape 2 of limb 1.
        const CPhysicUnitPart& part = *pRagDoll->Parts[k / 4];
        EXPECT_EQ(m_pLog->Draw(k).type, shapes[k % 4].type);
        EXPECT_EQ(m_pLog->Draw(k).nPrimitives, shapes[k % 4].nPrimitives);
        const auto& state = m_pLog->StateAtDraw(k).state;
        EXPECT_EQ(state.rs[D3DRS_LIGHTING], static_cast<DWORD>(FALSE));
        EXPECT_EQ(state.rs[D3DRS_ZENABLE], static_cast<DWORD>(FALSE));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(state.world.m[r][c], part.RenderMatrix.m[r][c]);
    }
    // Limbs at different places: the view follows each one.
    EXPECT_NE(m_pLog->StateAtDraw(0).state.world.m[3][1], m_pLog->StateAtDraw(4).state.world.m[3][1]);
    // Both states were off at every draw, so finding them on here shows that Render turned them
    // back on.
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
    D3DMATRIX world{};
    ASSERT_EQ(Dev()->GetTransform(D3DTS_WORLD, &world), D3D_OK);
    // The world transform ends as the identity, not as the matrix set before the call, so a caller
    // that needs its own must set it again.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(world.m[r][c], r == c ? 1.0f : 0.0f);
}

}  // namespace
