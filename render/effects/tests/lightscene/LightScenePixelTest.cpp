// Real pixels (gl backend on llvmpipe, offscreen SDL) of the projected lights and the blob-shadow
// receivers in the regression scene: the demo tree's test ground and its crate, gathered from the
// scene's tree as the game gathers them and drawn in one flat grey with a depth buffer, then the
// light or the shadow over them. A light just east of the crate brightens the crate's east face
// and leaves its west face as it was; a box above the ground west of the crate darkens the ground
// below it and not the ground towards the sun. The frames are written under test-output/effects/.
#include <kv/d3d8/D3D8.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/math/Frustum.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/options/GameOption.h"
#include "render/effects/AttenuationLights.h"
#include "render/effects/BlobShadows.h"
#include "render/effects/Effects.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/effects/tests/LightFrameSupport.h"
#include "render/effects/tests/lightscene/EffectSceneFrame.h"

namespace {

constexpr UINT kSceneFrameSize = 96;
constexpr std::uint32_t kSceneGrey = 0xFF404040u;
constexpr int kSceneGreyLevel = 0x40;
constexpr float kSceneGatherRadius = 200.0f;  // the level drawn around the crate
const CVector3 kCrate(testscene::kCratePosition[0], testscene::kCratePosition[1],
                      testscene::kCratePosition[2]);
constexpr float kCrateHalf = 8.0f;  // the demo crate: 16 units a side, standing on the ground
constexpr float kCrateHeight = 16.0f;

class LightSceneFrame : public scene_test::EffectSceneFrame {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFrame("KvLightScenePixelTest", kSceneFrameSize));
        m_savedLight = g_vLightDirection;
        m_nSavedDetail = g_Option.m_nEffectDetail;
    }
    void TearDown() override {
        ReleaseBlobShadows();
        g_pCamera = nullptr;
        g_vLightDirection = m_savedLight;
        g_Option.m_nEffectDetail = m_nSavedDetail;
        EffectSceneFrame::TearDown();
    }

    // The camera at vEye looking at vAt, as the frame sets it: the renderer's matrices, the
    // frustum the lights are tested against and the eye their distance is measured from.
    void LookAt(const CVector3& vEye, const CVector3& vAt) {
        EffectSceneFrame::LookAt(vEye, vAt);
        m_camera.SetEye(vEye.x, vEye.y, vEye.z);
        g_pCamera = &m_camera;
    }

    // Clears to black and draws the level's triangles around the crate in flat grey, depth-tested.
    void BeginSceneFrame() {
        g_pSceneTree->RangeTest(kCrate, kSceneGatherRadius, CSceneHirerachyTree::kRangeTriangles);
        ASSERT_NO_FATAL_FAILURE(
            light_frame_test::BeginFlatFrame(m_renderer, g_pSceneTree->m_RangePoints, kSceneGrey, true));
    }
    // Ends the frame, writes it as <test><strSuffix>.png and returns its pixels.
    std::vector<std::uint32_t> EndSceneFrame(const std::string& strSuffix) {
        return light_frame_test::EndFrame(m_renderer, light_frame_test::TestFrameName(strSuffix));
    }
    // The grey level of the pixel the world point lands on under the current view.
    int GreyAt(const std::vector<std::uint32_t>& px, const CVector3& v) const {
        return light_frame_test::GreyAt(m_renderer, px, kSceneFrameSize, v);
    }

    CCamera m_camera;
    CVector3 m_savedLight;
    std::int16_t m_nSavedDetail = 0;
};

TEST_F(LightSceneFrame, ALightBesideTheCrateBrightensItsNearFaceAndNotItsFarFace) {
    std::unique_ptr<CTextureManager> pTextures(CreateTextureManager());
    CAttenuationLights lights;
    ASSERT_EQ(lights.LoadTextures(&m_renderer, pTextures.get()), 1);
    ASSERT_NE(lights.m_pRadialTexture, nullptr) << "the installed sprite pack's falloff pictures";
    ASSERT_NE(lights.m_pDepthTexture, nullptr);
    g_Option.m_nEffectDetail = 2;
    // Five units east of the crate's east face at half its height; the falloff reaches 15 units.
    const CVector3 vLight(kCrate.x + kCrateHalf + 5.0f, kCrateHeight * 0.5f, kCrate.z);
    const CVector3 vCrateMiddle(kCrate.x, kCrateHeight * 0.5f, kCrate.z);
    const CVector3 vNearFace(kCrate.x + kCrateHalf, kCrateHeight * 0.5f, kCrate.z + 2.0f);
    const CVector3 vFarFace(kCrate.x - kCrateHalf, kCrateHeight * 0.5f, kCrate.z + 2.0f);

    LookAt(CVector3(kCrate.x + 70.0f, 30.0f, kCrate.z + 20.0f), vCrateMiddle);  // from the east
    ASSERT_EQ(lights.AddLight(1.0f, &vLight, 24.0f), 1);
    ASSERT_NO_FATAL_FAILURE(BeginSceneFrame());
    EXPECT_GT(lights.Render(&m_renderer), 0);
    const std::vector<std::uint32_t> east = EndSceneFrame("_FromTheEast");
    EXPECT_GT(GreyAt(east, vNearFace), kSceneGreyLevel + 80) << "the face towards the light";
    EXPECT_EQ(GreyAt(east, CVector3(kCrate.x + 30.0f, 0.0f, kCrate.z - 25.0f)), kSceneGreyLevel)
        << "the ground beyond the light's sphere";

    LookAt(CVector3(kCrate.x - 70.0f, 30.0f, kCrate.z + 20.0f), vCrateMiddle);  // from the west
    ASSERT_NO_FATAL_FAILURE(BeginSceneFrame());
    EXPECT_GT(lights.Render(&m_renderer), 0);
    const std::vector<std::uint32_t> west = EndSceneFrame("_FromTheWest");
    EXPECT_EQ(GreyAt(west, vFarFace), kSceneGreyLevel) << "the face away from the light";
}

TEST_F(LightSceneFrame, ABoxAboveTheGroundDarkensTheGroundBelowItAndNotOnItsSunSide) {
    InitBlobShadows();
    g_vLightDirection = CVector3(1.0f, 1.0f, 0.0f).Normalize();  // the sun in the east
    // A box hovering over the ground west of the crate, seen from straight above.
    const CVector3 vBox(kCrate.x - 60.0f, 20.0f, kCrate.z);
    LookAt(CVector3(vBox.x, 150.0f, vBox.z + 1.0f), CVector3(vBox.x, 0.0f, vBox.z));
    ASSERT_NO_FATAL_FAILURE(BeginSceneFrame());
    // The receivers in their own shadow colour (stage 0 left selecting the diffuse), blended.
    (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)m_renderer.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)m_renderer.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ASSERT_EQ(DrawBlobShadow(&m_renderer, vBox, CVector3(8.0f, 8.0f, 8.0f), 100.0f), 1);
    const std::vector<std::uint32_t> px = EndSceneFrame("");
    EXPECT_LT(GreyAt(px, CVector3(vBox.x, 0.0f, vBox.z)), kSceneGreyLevel - 20) << "below the box";
    EXPECT_LT(GreyAt(px, CVector3(vBox.x - 40.0f, 0.0f, vBox.z)), kSceneGreyLevel - 20) << "its shadow side";
    EXPECT_EQ(GreyAt(px, CVector3(vBox.x + 45.0f, 0.0f, vBox.z)), kSceneGreyLevel) << "towards the sun";
}

}  // namespace
