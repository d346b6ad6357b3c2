// Real pixels (gl backend on llvmpipe, offscreen SDL): "CAR_Demo" above the test ground, stepped by
// the frame move and drawn by Physic::Render over the ground in flat grey, with the real blob
// shadows set up (the shadow map the glue reaches through GameGlue::GetShadowMap and the receiver
// pass behind GameGlue::DrawBlobShadow). With the sun in the east, the ground west of the car
// darkens in the main scene pass and stays grey outside it; the ground east of the car stays grey.
// The frames are written under test-output/effects/.
#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/math/Frustum.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/GlRenderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "game/options/tests/fakes/OptionSeamFakes.h"
#include "models/part/PartModelBatch.h"
#include "models/shadow/ShadowMap.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/Tables.h"
#include "physics/glue/UnitRender.h"
#include "physics/glue/VehicleCamera.h"
#include "physics/glue/tests/fakes/FrameFakes.h"
#include "physics/services/GlueFrame.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "physics/unit/PhysicUnit.h"
#include "render/effects/BlobShadows.h"
#include "render/effects/Effects.h"
#include "render/effects/tests/LightFrameSupport.h"

namespace {

constexpr UINT kCarFrameSize = 128;
constexpr std::uint32_t kCarGroundGrey = 0xFF606060u;
constexpr int kCarGroundGreyLevel = 0x60;
constexpr float kCarGroundGather = 150.0f;  // the ground drawn around the car, beyond its size

class CarBlobShadowFrame : public scene_test::DemoTreeScene {
protected:
    void SetUp() override {
        DemoTreeScene::SetUp();
        frame_fake::Reset();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvCarBlobShadowPixelTest", kCarFrameSize, D3DFMT_D16));
        ASSERT_NE(g_pSceneTree, nullptr);
        D3DMATERIAL8 material{};
        material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        (void)m_renderer.SetMaterial(&material);
        (void)m_renderer.SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
        m_pScene->World().m_pApp = &m_renderer;
        m_pScene->World().m_pTextures = &m_textures;
        g_pPhysicWorld = &m_pScene->World();
        g_pCamera = &m_camera;
        g_nVehicleCameraMode = 1;
        g_fPhysicTimeAccumulator = 0.0f;
        m_savedLight = g_vLightDirection;
        m_nSavedShadowDetail = g_Option.m_nShadowDetail;
        g_Option.m_nShadowDetail = 2;  // the shadow option on
        options_fake::SetGameRenderer(&m_renderer);
        // The sun in the east and a little south, white, as the map's light and the level's.
        const CVector3 vSun = CVector3(1.0f, 1.2f, 0.0f).Normalize();
        g_vLightDirection = vSun;
        GameGlue::MapLightSettings& light = frame_fake::Get().light;
        light.vGlobalAmbient = CVector3(1.0f, 1.0f, 1.0f);
        light.vDiffuse = CVector3(0.75f, 0.75f, 0.75f);
        light.vAmbient = CVector3(0.0f, 0.0f, 0.0f);
        light.vLightDirection = vSun;
    }
    void TearDown() override {
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        ReleaseBlobShadows();
        options_fake::SetGameRenderer(nullptr);
        g_vLightDirection = m_savedLight;
        g_Option.m_nShadowDetail = m_nSavedShadowDetail;
        g_pPhysicWorld = nullptr;
        g_pCamera = nullptr;
        frame_fake::Reset();
        DemoTreeScene::TearDown();
        m_textures.Clear();
        m_gl.Close(m_renderer);
    }

    // The car placed a few units above the ground at the drive start, its buffers on the device
    // and seen from outside, as the map loader leaves it.
    CPhysicUnit* AddCar() {
        const float* start = testscene::kDriveStart;
        CPhysicUnit* pCar = Add("CAR_Demo", start[0], start[1] + 2.0f, start[2]);
        if (pCar == nullptr || pCar->GetPartModelBatch() == nullptr) return nullptr;
        EXPECT_EQ(pCar->GetPartModelBatch()->CreateBuffers(&m_renderer), 1);
        (void)pCar->SetViewMode(1, 0);
        (void)pCar->GetPartModelBatch()->UpdateAllVertices();
        return pCar;
    }

    // The camera high above the car (fSize its box's diagonal), looking down on it and the ground
    // beyond it on every side.
    void LookDownOn(const CVector3& vCentre, float fSize) {
        m_camera.m_vEye = CVector3(vCentre.x, vCentre.y + 3.5f * fSize, vCentre.z + 1.0f);
        m_camera.m_vTarget = vCentre;
        m_renderer.m_matView.SetLookAt(m_camera.m_vEye, vCentre, CVector3(0.0f, 1.0f, 0.0f));
        m_renderer.m_matProj.SetPerspectiveFov(0.8f, 1.0f, 1.0f, 10000.0f);
        m_frustum.Build(m_renderer.m_matView, m_renderer.m_matProj);
    }

    // Frame moves until the car rests on its wheels, so that two frames differ only by what they draw.
    void Settle() {
        m_renderer.m_fElapsedTime = 0.02f;
        for (int i = 0; i < 100; ++i) EXPECT_EQ(Physic::Framemove(), 1);
    }

    // One frame: frame move and update pass, the ground around vCentre in grey, then the units
    // drawn by the glue. Written as <test><strSuffix>.png; its pixels returned.
    std::vector<std::uint32_t> DrawFrame(const CVector3& vCentre, float fSize, const std::string& strSuffix) {
        m_renderer.m_fElapsedTime = 0.02f;
        EXPECT_EQ(Physic::Framemove(), 1);
        EXPECT_EQ(Physic::Update(0.02f, &m_frustum), 1);
        g_pSceneTree->RangeTest(vCentre, kCarGroundGather + 2.0f * fSize, CSceneHirerachyTree::kRangeTriangles);
        const std::vector<CVector3> ground = g_pSceneTree->m_RangePoints;
        [&] {
            ASSERT_NO_FATAL_FAILURE(light_frame_test::BeginFlatFrame(m_renderer, ground, kCarGroundGrey, true));
        }();
        (void)m_renderer.SetRenderState(D3DRS_LIGHTING, TRUE);
        EXPECT_EQ(Physic::Render(&m_renderer), 1);
        return light_frame_test::EndFrame(m_renderer, light_frame_test::TestFrameName(strSuffix));
    }

    // The frame column a world point lands on.
    float ColumnOf(const CVector3& v) const {
        CMatrix4 viewProj;
        CMatrix4::Multiply(viewProj, m_renderer.m_matView, m_renderer.m_matProj);
        const CVector4 c = viewProj.Transform(v);
        const float fHalf = static_cast<float>(kCarFrameSize) * 0.5f;
        return fHalf + c.x / c.w * fHalf;
    }
    int GreyAt(const std::vector<std::uint32_t>& px, const CVector3& v) const {
        return light_frame_test::GreyAt(m_renderer, px, kCarFrameSize, v);
    }

    CRenderer m_renderer;
    CTextureManager m_textures;
    CCamera m_camera;
    CFrustum m_frustum;
    texture_test::CGlRendererWindow m_gl;
    CVector3 m_savedLight;
    std::int16_t m_nSavedShadowDetail = 0;
};

TEST_F(CarBlobShadowFrame, TheGroundOnTheCarsShadowSideDarkensThroughTheGlue) {
    InitBlobShadows();
    ASSERT_NE(g_pShadowMap, nullptr);
    ASSERT_EQ(GameGlue::GetShadowMap(), g_pShadowMap) << "the glue reaches the one shadow map";
    CPhysicUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    float box[6] = {};
    pCar->GetAABB(box);
    const CVector3 vCentre((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
    const float fSize = std::sqrt(CVector3(box[3] - box[0], box[4] - box[1], box[5] - box[2]).LengthSq());
    LookDownOn(vCentre, fSize);
    const float fGround = testscene::kDriveStart[1] - 1.0f;
    const float fHeight = box[4] - fGround;
    ASSERT_GT(fHeight, 0.5f);
    SCOPED_TRACE(::testing::Message() << "car box x " << box[0] << ".." << box[3] << ", top " << box[4]);
    // West of the car by half the length its top casts, and as far east of it.
    const float fCast = fHeight * g_vLightDirection.x / g_vLightDirection.y;
    const CVector3 vShadowSide(box[0] - 0.5f * fCast, fGround, vCentre.z);
    const CVector3 vSunSide(box[3] + 0.5f * fCast, fGround, vCentre.z);

    Settle();
    g_bMainScenePass = 0;  // as into a water target: no shadow
    const std::vector<std::uint32_t> plain = DrawFrame(vCentre, fSize, "_WithoutShadow");
    EXPECT_EQ(GreyAt(plain, vShadowSide), kCarGroundGreyLevel);
    EXPECT_EQ(GreyAt(plain, vSunSide), kCarGroundGreyLevel);

    g_bMainScenePass = 1;
    const std::vector<std::uint32_t> shaded = DrawFrame(vCentre, fSize, "");
    // Ground pixels (grey without the shadow) that the shadow darkened: west of the car's centre,
    // and east of its box's sun-side face, where the receivers are clipped away.
    const float fCentreColumn = ColumnOf(vCentre);
    const float fSunFaceColumn = ColumnOf(CVector3(box[3], fGround, vCentre.z));
    const bool bWestIsLeft = fSunFaceColumn > fCentreColumn;
    int nWest = 0, nEast = 0;
    for (std::size_t i = 0; i < shaded.size(); ++i) {
        if (((plain[i] >> 8) & 0xFF) != kCarGroundGreyLevel) continue;
        if (static_cast<int>((shaded[i] >> 8) & 0xFF) >= kCarGroundGreyLevel - 10) continue;
        const float fColumn = static_cast<float>(i % kCarFrameSize);
        if ((fColumn < fCentreColumn) == bWestIsLeft) ++nWest;
        if ((fColumn > fSunFaceColumn) == bWestIsLeft) ++nEast;
    }
    EXPECT_GT(nWest, 20) << "the car's shadow side";
    EXPECT_EQ(nEast, 0) << "towards the sun";
    EXPECT_EQ(GreyAt(shaded, vSunSide), kCarGroundGreyLevel) << "towards the sun";
}

}  // namespace
