// Real pixels (gl backend on llvmpipe, offscreen SDL) of the decals in the regression scene: the
// demo tree's test ground and its crate drawn in one flat grey, a bullet hole shot onto the crate's
// face and a scorch mark onto the ground through the scene's tree, with the installed decal
// pictures. Each shows its surface group's colour where it was shot and the grey stays grey beside
// them. The frame is written under test-output/effects/.
#include <kv/d3d8/D3D8.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/math/Frustum.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/LevelDrawables.h"
#include "render/effects/DecalManager.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/effects/tests/LightFrameSupport.h"
#include "render/effects/tests/lightscene/EffectSceneFrame.h"

namespace decal_scene_test {

constexpr UINT kDecalFrameSize = 96;
constexpr std::uint32_t kDecalFrameGrey = 0xFF404040u;

// The pixel (0xAARRGGBB) that the world point lands on under the renderer's view and projection.
std::uint32_t PixelAt(const CRenderer& r, const std::vector<std::uint32_t>& px, const CVector3& v) {
    CMatrix4 viewProj;
    CMatrix4::Multiply(viewProj, r.m_matView, r.m_matProj);
    const CVector4 c = viewProj.Transform(v);
    const float fHalf = static_cast<float>(kDecalFrameSize) * 0.5f;
    const float fCol = fHalf + c.x / c.w * fHalf, fRow = fHalf - c.y / c.w * fHalf;
    if (!(c.w > 0.0f && fCol >= 0.0f && fCol < 2.0f * fHalf && fRow >= 0.0f && fRow < 2.0f * fHalf)) {
        ADD_FAILURE() << "outside the frame: " << v.x << " " << v.y << " " << v.z;
        return 0;
    }
    return px[static_cast<std::size_t>(fRow) * kDecalFrameSize + static_cast<std::size_t>(fCol)];
}

int Red(std::uint32_t p) {
    return static_cast<int>((p >> 16) & 0xFF);
}
int Green(std::uint32_t p) {
    return static_cast<int>((p >> 8) & 0xFF);
}
int Blue(std::uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

class DecalSceneFrame : public scene_test::EffectSceneFrame {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFrame("KvDecalScenePixelTest", kDecalFrameSize));
        m_vSavedAmbient = g_vGlobalAmbient;
    }
    void TearDown() override {
        g_pCamera = nullptr;
        g_vGlobalAmbient = m_vSavedAmbient;
        EffectSceneFrame::TearDown();
    }

    CCamera m_camera;
    CVector3 m_vSavedAmbient;
};

TEST_F(DecalSceneFrame, ABulletHoleOnTheCrateAndAScorchOnTheGroundShowTheirColours) {
    std::unique_ptr<CTextureManager> pTextures(CreateTextureManager());
    CDecalManager decals;
    ASSERT_EQ(decals.LoadTextures(&m_renderer, pTextures.get()), 1);
    ASSERT_NE(decals.Kind(6).pTexture, nullptr) << "the installed decal pack's pictures";
    ASSERT_NE(decals.Kind(22).pTexture, nullptr);
    g_vGlobalAmbient = CVector3(0.5f, 0.5f, 0.5f);  // doubled by the pass: the pictures' own colours

    const CVector3 crate(testscene::kCratePosition[0], testscene::kCratePosition[1], testscene::kCratePosition[2]);
    const CVector3 vEye(crate.x + 10.0f, 14.0f, crate.z + 45.0f);
    const CVector3 vAt(crate.x, 8.0f, crate.z);
    LookAt(vEye, vAt);
    m_camera.SetEye(vEye.x, vEye.y, vEye.z);
    g_pCamera = &m_camera;

    // The bullet hole (the first metal picture, blue) where the line of sight meets the crate.
    CSceneHirerachyTree& tree = *g_pSceneTree;
    tree.RayTrace(vEye, vAt.Add(vAt.Subtract(vEye)), CSceneHirerachyTree::kRayTriangle);
    ASSERT_TRUE(tree.m_bHit);
    ASSERT_EQ(tree.m_pHitItem->kind, CSceneItem::kKindStandardMesh);
    const CVector3 vHole = tree.m_vHitPoint;
    ASSERT_EQ(decals.AddDecal(vHole, tree.m_vHitNormal, tree.m_nTriangleId, tree.m_pHitItem, 6, 2.5f), 1);
    // The scorch (the first dirt picture, green) on the ground to the right of the crate.
    const CVector3 vAbove(crate.x + 18.0f, 50.0f, crate.z + 22.0f);
    tree.RayTrace(vAbove, vAbove.Subtract({0.0f, 100.0f, 0.0f}), CSceneHirerachyTree::kRayTriangle);
    ASSERT_TRUE(tree.m_bHit);
    ASSERT_EQ(tree.m_pHitItem->kind, CSceneItem::kKindTerrainCell);
    const CVector3 vScorch = tree.m_vHitPoint;
    ASSERT_EQ(decals.AddDecal(vScorch, tree.m_vHitNormal, tree.m_nTriangleId, tree.m_pHitItem, 22, 0.2f), 1);
    ASSERT_GE(decals.Decals().size(), 2u);

    // The frame's culling marks what is seen; the decals draw over the flat level.
    tree.FrustumTest(g_Frustum.planes);
    tree.RangeTest(crate, 200.0f, CSceneHirerachyTree::kRangeTriangles);
    ASSERT_NO_FATAL_FAILURE(light_frame_test::BeginFlatFrame(m_renderer, tree.m_RangePoints, kDecalFrameGrey, true));
    EXPECT_GT(decals.Render(&m_renderer), 0);
    const std::vector<std::uint32_t> px =
        light_frame_test::EndFrame(m_renderer, light_frame_test::TestFrameName());

    const std::uint32_t hole = PixelAt(m_renderer, px, vHole);
    EXPECT_GT(Blue(hole), 0x90) << std::hex << hole;
    EXPECT_LT(Red(hole), 0x60) << std::hex << hole;
    const std::uint32_t scorch = PixelAt(m_renderer, px, vScorch);
    EXPECT_GT(Green(scorch), 0x80) << std::hex << scorch;
    EXPECT_LT(Red(scorch), 0x60) << std::hex << scorch;
    EXPECT_LT(Blue(scorch), 0x60) << std::hex << scorch;
    // Beside the marks the level keeps its grey.
    EXPECT_EQ(PixelAt(m_renderer, px, vScorch.Add({-30.0f, 0.0f, 0.0f})) & 0xFFFFFFu, kDecalFrameGrey & 0xFFFFFFu);
}

}  // namespace decal_scene_test
