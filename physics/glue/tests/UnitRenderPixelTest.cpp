// Real pixels (gl backend on llvmpipe, offscreen SDL): "CAR_Demo" on the test ground, stepped by the
// frame move, lit by the update pass and drawn by Physic::Render. The sun's colour (the map's
// global ambient, scaled by its diffuse strength) is the colour the car shows, and the shadow
// map's main target holds the car's white silhouette on black. The frames are left in
// test-output/unit-render/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/math/Frustum.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "models/part/PartModelBatch.h"
#include "models/shadow/ShadowMap.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/Tables.h"
#include "physics/glue/UnitRender.h"
#include "physics/glue/VehicleCamera.h"
#include "game/leveldata/LevelFlags.h"
#include "physics/glue/tests/fakes/FrameFakes.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "physics/unit/PhysicUnit.h"

namespace {

using texture_test::CInvalidCalls;

constexpr UINT kSize = 128;
constexpr D3DCOLOR kBackground = 0xFF202040u;  // neither red nor green by the counts below

struct Hues {
    int nRed = 0;
    int nGreen = 0;
};

// Pixels that only the red or only the green channel lights.
Hues CountHues(const std::vector<std::uint32_t>& px) {
    Hues h;
    for (std::uint32_t c : px) {
        const int r = static_cast<int>((c >> 16) & 0xFF);
        const int g = static_cast<int>((c >> 8) & 0xFF);
        const int b = static_cast<int>(c & 0xFF);
        if (r > 60 && g < 30 && b < 30) ++h.nRed;
        if (g > 60 && r < 30 && b < 30) ++h.nGreen;
    }
    return h;
}

class GlUnitRender : public scene_test::DemoTreeScene {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        DemoTreeScene::SetUp();
        frame_fake::Reset();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvUnitRenderPixelTest", kSize, D3DFMT_D16));
        // The application's default states: a white material and unit normals under the model scale.
        D3DMATERIAL8 material{};
        material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        (void)m_renderer.SetMaterial(&material);
        (void)m_renderer.SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);

        // Units built from here on get their part models on this device, as the map loader's do.
        m_pScene->World().m_pApp = &m_renderer;
        m_pScene->World().m_pTextures = &m_textures;
        g_pPhysicWorld = &m_pScene->World();
        g_pCamera = &m_camera;
        g_nVehicleCameraMode = 1;
        g_fPhysicTimeAccumulator = 0.0f;
    }
    void TearDown() override {
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        g_pPhysicWorld = nullptr;
        g_pCamera = nullptr;
        frame_fake::Reset();
        // The units' buffers and the shadow map's targets go before the device.
        DemoTreeScene::TearDown();
        m_shadow.ReleaseTargets();
        m_textures.Clear();
        m_gl.Close(m_renderer);
    }

    // The car as the map loader leaves it: its part models' buffers made on the device.
    CPhysicUnit* AddCar() {
        const float* start = testscene::kDriveStart;
        CPhysicUnit* pCar = Add("CAR_Demo", start[0], start[1] + 2.0f, start[2]);
        if (pCar == nullptr || pCar->GetPartModelBatch() == nullptr) return nullptr;
        EXPECT_EQ(pCar->GetPartModelBatch()->CreateBuffers(&m_renderer), 1);
        // Seen from outside: the scene seats its first unit's rider in the first-person view.
        (void)pCar->SetViewMode(1, 0);
        (void)pCar->GetPartModelBatch()->UpdateAllVertices();
        return pCar;
    }

    // The camera a few car lengths behind and above the unit (or from the direction given),
    // looking at its centre.
    void LookAt(const CPhysicUnit& unit, const CVector3& vFrom = CVector3(0.6f, 0.9f, -1.2f)) {
        float box[6];
        unit.GetAABB(box);
        const CVector3 vCentre((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
        const float fSize = std::sqrt(CVector3(box[3] - box[0], box[4] - box[1], box[5] - box[2]).LengthSq());
        m_camera.m_vEye = vCentre.Add(vFrom.Scale(fSize * 0.6f));
        m_camera.m_vTarget = vCentre;
        m_renderer.m_matView.SetLookAt(m_camera.m_vEye, vCentre, CVector3(0.0f, 1.0f, 0.0f));
        m_renderer.m_matProj.SetPerspectiveFov(0.8f, 1.0f, 1.0f, 10000.0f);
        m_frustum.Build(m_renderer.m_matView, m_renderer.m_matProj);
    }

    // One frame as the client runs it: frame move, update pass, then the units drawn.
    std::vector<std::uint32_t> DrawFrame(const char* szName) {
        m_renderer.m_fElapsedTime = 0.02f;
        EXPECT_EQ(Physic::Framemove(), 1);
        EXPECT_EQ(Physic::Update(0.02f, &m_frustum), 1);
        EXPECT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0),
                  D3D_OK);
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        (void)m_renderer.SetTransform(D3DTS_VIEW, &m_renderer.m_matView);
        (void)m_renderer.SetTransform(D3DTS_PROJECTION, &m_renderer.m_matProj);
        (void)m_renderer.SetRenderState(D3DRS_ZENABLE, TRUE);
        (void)m_renderer.SetRenderState(D3DRS_FOGENABLE, FALSE);
        EXPECT_EQ(Physic::Render(&m_renderer), 1);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        IDirect3DSurface8* pBack = nullptr;
        EXPECT_EQ(m_renderer.m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        return ReadAndSave(pBack, szName, true);
    }

    std::vector<std::uint32_t> ReadAndSave(IDirect3DSurface8* pSurface, const char* szName, bool bRelease) {
        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::d3d::ReadSurfacePixels(pSurface, px, w, h));
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "unit-render";
        std::filesystem::create_directories(dir, ec);
        const std::string path =
            platform::fs::NativeToWindows((dir / (std::string(szName) + ".bmp")).string());
        EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, pSurface, nullptr, nullptr), D3D_OK);
        if (bRelease && pSurface) pSurface->Release();
        return px;
    }

    // The sun straight above, of the hue given; no ambient part, so only the sun lights the car.
    static void SetSun(const CVector3& vHue) {
        GameGlue::MapLightSettings& light = frame_fake::Get().light;
        light.vGlobalAmbient = vHue;
        light.vDiffuse = CVector3(0.75f, 0.75f, 0.75f);
        light.vAmbient = CVector3(0.0f, 0.0f, 0.0f);
        light.vLightDirection = CVector3(0.3f, 1.0f, -0.4f).Normalize();
    }

    CRenderer m_renderer;
    CTextureManager m_textures;
    CCamera m_camera;
    CFrustum m_frustum;
    CShadowMap m_shadow;
    texture_test::CGlRendererWindow m_gl;
};

TEST_F(GlUnitRender, TheDemoCarShowsTheSunsColour) {
    CPhysicUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    LookAt(*pCar);
    g_bMainScenePass = 0;
    SetSun(CVector3(1.0f, 0.0f, 0.0f));
    const Hues red = CountHues(DrawFrame("car-red-sun"));
    EXPECT_EQ(g_UnitVisible[0], 1);
    EXPECT_GT(g_UnitDiffuseColour[0].x, 0.5f);
    // The car covers a good part of the frame, in the sun's red and in no green.
    EXPECT_GT(red.nRed, static_cast<int>(kSize * kSize / 50)) << "red " << red.nRed;
    EXPECT_EQ(red.nGreen, 0);

    SetSun(CVector3(0.0f, 1.0f, 0.0f));
    const Hues green = CountHues(DrawFrame("car-green-sun"));
    EXPECT_GT(green.nGreen, static_cast<int>(kSize * kSize / 50)) << "green " << green.nGreen;
    EXPECT_EQ(green.nRed, 0);
}

// The world box of a drawn node of a model: its stored vertices through the model's world matrix,
// as the batch draws a node that hangs from no bone.
struct Box3 {
    CVector3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    CVector3 Centre() const {
        return CVector3((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
    }
    CVector3 Extent() const { return CVector3(high.x - low.x, high.y - low.y, high.z - low.z); }
};

Box3 DrawnNodeBox(const CPartModel& model, const char* szNode) {
    Box3 box;
    const int nNode = model.m_pMesh->FindNode(szNode);
    EXPECT_GE(nNode, 0) << szNode;
    if (nNode < 0) return box;
    const CMeshNode& node = *model.m_pMesh->m_Nodes[static_cast<std::size_t>(nNode)];
    EXPECT_EQ(node.m_pBone, nullptr) << szNode;
    const CMatrix4& w = model.m_WorldMatrix;
    for (int i = 0; i < node.m_nVertexCount; ++i) {
        const float* p = node.m_pVertices[i].position;
        const float v[3] = {p[0] * w.m[0][0] + p[1] * w.m[1][0] + p[2] * w.m[2][0] + w.m[3][0],
                            p[0] * w.m[0][1] + p[1] * w.m[1][1] + p[2] * w.m[2][1] + w.m[3][1],
                            p[0] * w.m[0][2] + p[1] * w.m[1][2] + p[2] * w.m[2][2] + w.m[3][2]};
        box.low = CVector3(std::min(box.low.x, v[0]), std::min(box.low.y, v[1]), std::min(box.low.z, v[2]));
        box.high =
            CVector3(std::max(box.high.x, v[0]), std::max(box.high.y, v[1]), std::max(box.high.z, v[2]));
    }
    return box;
}

TEST_F(GlUnitRender, TheDemoCarsHullIsDrawnUprightOverItsBody) {
    CPhysicUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    // Settled on its wheels on the test ground, facing +z as it was placed.
    LookAt(*pCar);
    g_bMainScenePass = 0;
    SetSun(CVector3(1.0f, 1.0f, 1.0f));
    for (int i = 0; i < 60; ++i) (void)DrawFrame("car-upright");
    const CPhysicUnitPart* pBody = pCar->GetBodyPart();
    ASSERT_NE(pBody, nullptr);
    ASSERT_NE(pBody->ThirdPersonModel, nullptr);
    float body[6] = {};
    ASSERT_TRUE(pCar->GetBodyBounds(body));
    const Box3 hull = DrawnNodeBox(*pBody->ThirdPersonModel, "CAR_Demo_Hull");
    const Box3 roof = DrawnNodeBox(*pBody->ThirdPersonModel, "CAR_Demo_Glass");
    // The hull is long along the way the body's capsule lies (z), wider than it is tall, and
    // stands over the body's collision shape; the glass sits on top of it.
    const CVector3 size = hull.Extent();
    EXPECT_GT(size.z, 2.0f * size.x) << size.x << " " << size.y << " " << size.z;
    EXPECT_GT(size.x, size.y);
    const CVector3 c = hull.Centre();
    EXPECT_GT(c.x, body[0]);
    EXPECT_LT(c.x, body[3]);
    EXPECT_GT(c.y, body[1]);
    EXPECT_LT(c.y, body[4]);
    EXPECT_GT(c.z, body[2]);
    EXPECT_LT(c.z, body[5]);
    EXPECT_GT(roof.Centre().y, hull.Centre().y + 0.5f * size.y);
    EXPECT_NEAR(roof.Centre().x, c.x, 0.1f);
    // Its underside clears the ground under the wheels' lowest point.
    float low = 1e30f;
    for (const auto& pPart : pCar->Parts) {
        float box[6] = {};
        if (pPart->IsWheel() && pPart->GetBounds(pCar->World->m_fScale, box))
            low = std::min(low, box[1] + 1.0f);
    }
    EXPECT_GT(hull.low.y, low);
    // A side view for the eye (test-output/unit-render/car-upright-side.bmp).
    LookAt(*pCar, CVector3(1.5f, 0.2f, 0.0f));
    (void)DrawFrame("car-upright-side");
}

TEST_F(GlUnitRender, TheShadowMapTargetHoldsTheCarsSilhouette) {
    CPhysicUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    LookAt(*pCar);
    ASSERT_EQ(m_shadow.Create(&m_renderer, 128, 128), 1);
    ASSERT_NE(m_shadow.GetMainTarget(), nullptr);
    frame_fake::Get().pShadowMap = &m_shadow;
    g_bMainScenePass = 1;
    SetSun(CVector3(1.0f, 1.0f, 1.0f));

    (void)DrawFrame("car-with-shadow");
    EXPECT_EQ(frame_fake::Get().nBlobShadows, 1);
    CSurface level;
    ASSERT_EQ(m_shadow.GetMainTarget()->GetSurfaceLevel(0, &level), D3D_OK);
    const std::vector<std::uint32_t> px = ReadAndSave(level.m_pSurface, "car-shadow-target", false);
    ASSERT_FALSE(px.empty());
    int nLit = 0;
    int nDark = 0;
    for (std::uint32_t c : px) {
        if ((c & 0xFF) > 128) ++nLit;
        if ((c & 0xFF) < 16) ++nDark;
    }
    // A silhouette: a good share of the target is the car, and its surroundings stay black.
    const int nTotal = static_cast<int>(px.size());
    EXPECT_GT(nLit, nTotal / 20) << "lit " << nLit << " of " << nTotal;
    EXPECT_GT(nDark, nTotal / 20) << "dark " << nDark << " of " << nTotal;

    // Drawn again outside the main scene pass (into a water target): no shadow is cast.
    g_bMainScenePass = 0;
    (void)DrawFrame("car-outside-the-main-scene");
    g_bMainScenePass = 1;
    EXPECT_EQ(frame_fake::Get().nBlobShadows, 1);
}

}  // namespace
