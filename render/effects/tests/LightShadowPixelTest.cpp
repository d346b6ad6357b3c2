// Real pixels (gl backend on llvmpipe, offscreen SDL) of the projected lights and the blob-shadow
// receivers over flat grey ground seen from above: a light with the content writer's falloff
// pictures brightens the ground brightest at its centre, darker towards its edge, and leaves the
// ground beyond its sphere alone, whatever stage states the caller left; a box above the ground
// darkens the ground on its shadow side and not on its sun side. The frames are written under
// test-output/effects/.
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/tests/SceneTestLevel.h"
#include "engine/camera/Camera.h"
#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/math/Frustum.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/GlRenderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/options/GameOption.h"
#include "render/effects/AttenuationLights.h"
#include "render/effects/BlobShadows.h"
#include "render/effects/Effects.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/effects/tests/LightFrameSupport.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace {

constexpr UINT kLightFrameSize = 64;
constexpr float kLightEyeHeight = 300.0f;  // the frame spans 600 units of ground
constexpr std::uint32_t kLightGroundGrey = 0xFF404040u;
const CVector3 kLightGroundCentre(512.0f, 0.0f, 512.0f);
constexpr float kLightGroundRadius = 400.0f;  // the ground drawn around the centre

class LightShadowGlFrame : public datafs_test::InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvLightShadowPixelTest", kLightFrameSize,
                                          D3DFMT_UNKNOWN, D3DCREATE_HARDWARE_VERTEXPROCESSING));
        scene_test::MakeTerrain(m_terrain, {2, 2, 32, 32, 16.0f}, [](float, float) { return 0.0f; });
        scene_test::AddAllCells(m_tree, m_terrain);
        (void)m_tree.Generate();
        g_pSceneTree = &m_tree;
        m_savedLight = g_vLightDirection;
        // Looking straight down at the ground's centre: right +x, up +z, forward -y.
        CMatrix4 view;
        view.m[0][0] = 1.0f, view.m[0][1] = 0.0f, view.m[0][2] = 0.0f;
        view.m[1][0] = 0.0f, view.m[1][1] = 0.0f, view.m[1][2] = -1.0f;
        view.m[2][0] = 0.0f, view.m[2][1] = 1.0f, view.m[2][2] = 0.0f;
        view.m[3][0] = -kLightGroundCentre.x;
        view.m[3][1] = -kLightGroundCentre.z;
        view.m[3][2] = kLightEyeHeight;
        effects_test::LookThrough(m_renderer, view, 1000.0f);
        m_camera.SetEye(kLightGroundCentre.x, kLightEyeHeight, kLightGroundCentre.z);
        g_pCamera = &m_camera;
        effects_test::SetGameRenderer(&m_renderer);
    }
    void TearDown() override {
        ReleaseBlobShadows();
        effects_test::SetGameRenderer(nullptr);
        g_pSceneTree = nullptr;
        g_pCamera = nullptr;
        g_vLightDirection = m_savedLight;
        effects_test::ClearView();
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        InstallFixture::TearDown();
    }

    // Clears to black and draws the ground within kLightGroundRadius of the centre in flat grey.
    void BeginGroundFrame() {
        m_tree.RangeTest(kLightGroundCentre, kLightGroundRadius, CSceneHirerachyTree::kRangeTriangles);
        ASSERT_NO_FATAL_FAILURE(
            light_frame_test::BeginFlatFrame(m_renderer, m_tree.m_RangePoints, kLightGroundGrey, false));
    }
    std::vector<std::uint32_t> EndFrame() {
        return light_frame_test::EndFrame(m_renderer, light_frame_test::TestFrameName());
    }
    // The grey level where the ground point (x, z) lands.
    static int GreyAt(const std::vector<std::uint32_t>& px, float x, float z) {
        const float fHalf = kLightFrameSize / 2.0f;
        const auto col =
            static_cast<std::size_t>(fHalf + (x - kLightGroundCentre.x) / kLightEyeHeight * fHalf);
        const auto row =
            static_cast<std::size_t>(fHalf - (z - kLightGroundCentre.z) / kLightEyeHeight * fHalf);
        return static_cast<int>((px.at(row * kLightFrameSize + col) >> 8) & 0xFF);
    }
    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CTerrain m_terrain;
    CSceneHirerachyTree m_tree;
    CCamera m_camera;
    CVector3 m_savedLight;
};

TEST_F(LightShadowGlFrame, ALightFallsOffFromItsCentreAndLightsNothingBeyondItsSphere) {
    // The falloff pictures as the content writer packs them, loaded the way the game loads them.
    WritePack("Texture/sprite.fpk", {{"Sprite\\AttenuationXY.dds", formats::WriteFalloffPicture(true)},
                                     {"Sprite\\AttenuationZ.dds", formats::WriteFalloffPicture(false)}});
    Install();
    std::unique_ptr<CTextureManager> pTextures(CreateTextureManager());
    CAttenuationLights lights;
    ASSERT_EQ(lights.LoadTextures(&m_renderer, pTextures.get()), 1);
    ASSERT_NE(lights.m_pRadialTexture, nullptr);
    ASSERT_NE(lights.m_pDepthTexture, nullptr);
    g_Option.m_nEffectDetail = 2;
    const float fRadius = 200.0f;
    const CVector3 vLight(480.0f, 10.0f, 540.0f);
    ASSERT_EQ(lights.AddLight(1.0f, &vLight, fRadius), 1);
    // The ground leaves stage 0 reading its colour and stage 1 off, as a caller outside the scene
    // passes may: the light must still sample both falloff pictures.
    ASSERT_NO_FATAL_FAILURE(BeginGroundFrame());
    EXPECT_GT(lights.Render(&m_renderer), 0);
    DWORD dwStage1 = 0;
    EXPECT_EQ(m_renderer.m_pd3dDevice->GetTextureStageState(1, D3DTSS_COLOROP, &dwStage1), D3D_OK);
    EXPECT_EQ(dwStage1, static_cast<DWORD>(D3DTOP_DISABLE)) << "the caller's stage 1 comes back";
    const std::vector<std::uint32_t> px = EndFrame();
    const int nGround = static_cast<int>((kLightGroundGrey >> 8) & 0xFF);
    const float fUnitsPerPixel = 2.0f * kLightEyeHeight / static_cast<float>(kLightFrameSize);

    // Outward from the centre along the four screen axes, pixel by pixel to the sphere's edge: the
    // brightness never rises, and between the bright centre and the bare ground it passes through
    // several levels (a ramp, not a disc cut out at one brightness).
    const int nCentre = GreyAt(px, vLight.x, vLight.z);
    EXPECT_GT(nCentre, nGround + 120);
    const float afAxes[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& axis : afAxes) {
        std::vector<int> ray;
        for (float d = 0.0f; d <= fRadius; d += fUnitsPerPixel)
            ray.push_back(GreyAt(px, vLight.x + axis[0] * d, vLight.z + axis[1] * d));
        std::string strRay;
        for (int g : ray) strRay += std::to_string(g) + " ";
        SCOPED_TRACE("along (" + std::to_string(axis[0]) + ", " + std::to_string(axis[1]) + "): " + strRay);
        for (std::size_t i = 1; i < ray.size(); ++i) EXPECT_LE(ray[i], ray[i - 1] + 1) << i;
        EXPECT_EQ(ray.back(), nGround);
        std::vector<int> ramp;
        for (int g : ray)
            if (g > nGround + 4 && g < nCentre - 4 && std::find(ramp.begin(), ramp.end(), g) == ramp.end())
                ramp.push_back(g);
        EXPECT_GE(ramp.size(), 3u);
    }
    // Every pixel whose ground point lies beyond the sphere keeps the ground's grey.
    int nLitBeyond = 0;
    for (UINT row = 0; row < kLightFrameSize; ++row)
        for (UINT col = 0; col < kLightFrameSize; ++col) {
            const float x =
                kLightGroundCentre.x + (static_cast<float>(col) + 0.5f) * fUnitsPerPixel - kLightEyeHeight;
            const float z =
                kLightGroundCentre.z + kLightEyeHeight - (static_cast<float>(row) + 0.5f) * fUnitsPerPixel;
            if (std::hypot(x - vLight.x, z - vLight.z) <= fRadius) continue;
            if (std::hypot(x - kLightGroundCentre.x, z - kLightGroundCentre.z) > kLightGroundRadius - 20.0f)
                continue;  // the frame's corners lie beyond the ground drawn
            if (static_cast<int>((px[row * kLightFrameSize + col] >> 8) & 0xFF) != nGround) ++nLitBeyond;
        }
    EXPECT_EQ(nLitBeyond, 0);
}

TEST_F(LightShadowGlFrame, ABoxDarkensTheGroundOnItsShadowSideAndNotOnItsSunSide) {
    InitBlobShadows();  // the blob picture is not installed: the receivers alone, drawn untextured
    g_vLightDirection = CVector3(1.0f, 1.0f, 0.0f).Normalize();  // the sun in the east
    ASSERT_NO_FATAL_FAILURE(BeginGroundFrame());
    light_frame_test::SelectDiffuse(m_renderer);
    (void)m_renderer.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)m_renderer.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const CVector3 vBox(512.0f, 20.0f, 512.0f);
    ASSERT_EQ(DrawBlobShadow(&m_renderer, vBox, CVector3(8.0f, 8.0f, 8.0f), 100.0f), 1);
    const std::vector<std::uint32_t> px = EndFrame();
    const int nGround = static_cast<int>((kLightGroundGrey >> 8) & 0xFF);
    EXPECT_LT(GreyAt(px, 470.0f, 512.0f), nGround - 20);  // west of the box: in its shadow
    EXPECT_LT(GreyAt(px, 512.0f, 512.0f), nGround - 20);  // below it
    EXPECT_EQ(GreyAt(px, 560.0f, 512.0f), nGround);       // east, towards the sun
    EXPECT_EQ(GreyAt(px, 380.0f, 512.0f), nGround);       // beyond the query radius
}

}  // namespace
