// The soldier in the scene on the recording device: the device lights it takes (sun, nearest level
// lights, muzzle light) and gives back, the spawn-protection tint and the render-state lock around
// the tinted draw, the kind of shadow by distance and detail, and the protection counting down
// once per frame however many targets draw the soldier.
#include <kv/d3d8/CallLog.h>
#include <kv/testing/TempInstallTree.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/leveldata/Light.h"
#include "models/shadow/BlobShadow.h"
#include "models/shadow/ShadowMap.h"
#include "render/effects/BlobShadows.h"
#include "render/effects/MuzzleFlash.h"
#include "soldier/chars/tests/SoldierDrawTestSupport.h"
#include "tools/kvcontent/ContentTextures.h"

namespace {

using soldier_test::SoldierDrawFixture;

// Helpers for lighting and render-state checks. Lights are read back from the recording device, so
// a test sees what a draw would really use, not what the soldier believes it has set.
class SoldierDraw : public SoldierDrawFixture {
protected:
    void SetUp() override {
        SoldierDrawFixture::SetUp();
        // The vector points up towards the light; the device wants the direction the light
        // travels, so the sun test expects y = -1.
        nametag_fake::Get().light.vLightDirection = CVector3(0.0f, 1.0f, 0.0f);
        nametag_fake::Get().light.vGlobalAmbient = CVector3(0.5f, 0.5f, 0.5f);
    }
    // The device state now, through a probe triangle of the recording device.
    platform::d3d::CDeviceState Probe() {
        // The device state is recorded per draw, so a small triangle is drawn just to capture it.
        // This adds a draw to the log and changes the vertex shader: finish counting draws or
        // reading the model's own draw before probing.
        const float tri[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        EXPECT_EQ(m_renderer.SetVertexShader(D3DFVF_XYZ), D3D_OK);
        EXPECT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(tri[0])), D3D_OK);
        return m_pLog->StateAtDraw(m_pLog->DrawCount() - 1).state;
    }
    // Each query draws a fresh probe, so the answer is current even when lights changed since the
    // last call.
    bool LightOn(DWORD i) { return (Probe().lightEnabled >> i & 1u) != 0; }
    D3DLIGHT8 LightAt(DWORD i) { return Probe().lights[i]; }
    // Goes straight to the device, so a light found on afterwards was switched on by the code
    // under test and not left by the previous case.
    void AllLightsOff() {
        for (DWORD i = 0; i < 8; ++i) ASSERT_EQ(Dev()->LightEnable(i, FALSE), D3D_OK);
    }
    // Level lights 0..n-1: omni lights at x = 100 k, light 1 a spot light.
    void MakeLevelLights(int n) {
        // Replacing the contents invalidates pointers into the vector. Soldiers keep such pointers
        // in m_Lights, so fill that list only after this call.
        m_levelLights.assign(static_cast<std::size_t>(n), Light{});
        for (int k = 0; k < n; ++k) {
            Light& l = m_levelLights[static_cast<std::size_t>(k)];
            l.type = k == 1 ? Light::kSpot : Light::kOmni;
            // The position and the first falloff both depend on k, so a test can tell from a
            // device slot which level light landed there: slot 3 should show x = 200 and range
            // 402.
            l.transform.SetPosition(100.0f * static_cast<float>(k), 50.0f, 0.0f);
            l.color[0] = 1.0f;
            l.color[1] = 0.5f;
            l.color[2] = 0.25f;
            l.multiplier = 2.0f;
            l.falloff1 = 400.0f + static_cast<float>(k);
        }
    }
    // Counts only calls that reached the device. A state change the renderer held back under its
    // lock leaves no record, and that is how the tint test sees the lock.
    size_t RenderStateCalls(D3DRENDERSTATETYPE state) const {
        size_t n = 0;
        for (const platform::d3d::CCallRecord& c : m_pLog->Calls())
            if (std::strcmp(c.szMethod, "SetRenderState") == 0 && c.a == static_cast<DWORD>(state)) ++n;
        return n;
    }

    // Owns the lights that the soldier's m_Lights entries point at, so it must stay unchanged
    // while they are in use.
    std::vector<Light> m_levelLights;
    int m_nSlot = 3;
};

TEST_F(SoldierDraw, LightsTakeTheSunTheNearestLevelLightsAndTheMuzzleSlot) {
    struct Case {
        const char* szWhat;
        DWORD nMax;
        int nLevelLights;
        bool bFlash;
        // The sun takes slot 0 and the last slot is kept for the muzzle, firing or not, so level
        // lights get the smaller of their count and nMax - 2: 6 of 9 with eight slots, all 3 of 3,
        // and none with two slots.
        int nLevelSlots;  // device slots 1.. that take level lights
    };
    const Case cases[] = {
        {"eight slots, nine lights, firing", 8, 9, true, 6},
        {"eight slots, three lights, not firing", 8, 3, false, 3},
        {"two slots, three lights, firing", 2, 3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        SetMaxLights(c.nMax);
        AllLightsOff();
        CChar& s = Place(CVector3(0.0f, 0.0f, 0.0f));
        s.m_vSunLight = CVector3(0.9f, 0.8f, 0.7f);
        s.m_vAmbient = CVector3(0.1f, 0.2f, 0.3f);
        MakeLevelLights(c.nLevelLights);
        // With the soldier at the origin and the lights at x = 0, 100, 200 and so on, list order
        // is also order of distance.
        for (const Light& l : m_levelLights) s.m_Lights.push_back({&l, 1.0f});
        ASSERT_NE(s.m_pMuzzleFlash[0], nullptr);
        s.m_pMuzzleFlash[0]->m_bActive = c.bFlash ? 1 : 0;

        // The result is the length of the soldier's list, not the number of slots filled: 9 when
        // only six fit, and 3 when none do.
        EXPECT_EQ(s.SetLights(&m_renderer), c.nLevelLights);
        const DWORD n = c.nMax;
        ASSERT_TRUE(LightOn(0));
        const D3DLIGHT8 sun = LightAt(0);
        EXPECT_EQ(sun.Type, D3DLIGHT_DIRECTIONAL);
        EXPECT_FLOAT_EQ(sun.Diffuse.r, 0.9f);
        EXPECT_FLOAT_EQ(sun.Ambient.b, 0.3f);
        EXPECT_FLOAT_EQ(sun.Direction.y, -1.0f) << "towards the ground, away from the light";
        for (int k = 0; k < c.nLevelSlots; ++k) {
            const DWORD i = static_cast<DWORD>(k) + 1;
            ASSERT_TRUE(LightOn(i)) << "slot " << i;
            const D3DLIGHT8 l = LightAt(i);
            EXPECT_FLOAT_EQ(l.Position.x, 100.0f * static_cast<float>(k)) << "list order, slot " << i;
            EXPECT_FLOAT_EQ(l.Range, 400.0f + static_cast<float>(k));
            // This is the linear term of Direct3D's attenuation divisor; at a distance of 100 it
            // adds 5.
            EXPECT_FLOAT_EQ(l.Attenuation1, 0.05f);
            // Global ambient 0.5 x colour x multiplier 2 x 2.
            EXPECT_FLOAT_EQ(l.Diffuse.r, 2.0f);
            EXPECT_FLOAT_EQ(l.Diffuse.g, 1.0f);
            EXPECT_FLOAT_EQ(l.Diffuse.b, 0.5f);
            EXPECT_EQ(l.Type, k == 1 ? D3DLIGHT_SPOT : D3DLIGHT_POINT);
            if (k == 1) {
                EXPECT_FLOAT_EQ(l.Direction.z, -1.0f) << "the spot's own direction, negated";
                // Pi is the widest outer cone Direct3D 8 accepts, so the spot covers the whole
                // half space in front of it.
                EXPECT_FLOAT_EQ(l.Phi, 3.14159265f);
            }
        }
        // Slots between the last level light and the muzzle slot must be dark: 4 to 6 in the
        // second case. The other two cases leave no gap, so the loop does not run.
        for (DWORD i = static_cast<DWORD>(c.nLevelSlots) + 1; i + 1 < n; ++i) EXPECT_FALSE(LightOn(i)) << i;
        if (c.bFlash) {
            ASSERT_TRUE(LightOn(n - 1));
            const D3DLIGHT8 m = LightAt(n - 1);
            EXPECT_EQ(m.Type, D3DLIGHT_POINT);
            EXPECT_FLOAT_EQ(m.Diffuse.r, 1.0f);
            EXPECT_FLOAT_EQ(m.Diffuse.g, 1.0f);
            EXPECT_FLOAT_EQ(m.Diffuse.b, 0.85f);
            EXPECT_FLOAT_EQ(m.Range, 30.0f);
            CVector3 vMuzzle;
            ASSERT_TRUE(s.GetMuzzlePosition(0, &vMuzzle));
            EXPECT_FLOAT_EQ(m.Position.x, vMuzzle.x);
            EXPECT_FLOAT_EQ(m.Position.y, vMuzzle.y);
        } else {
            EXPECT_FALSE(LightOn(n - 1)) << "no flash: the muzzle slot stays off";
        }

        EXPECT_EQ(s.DisableLights(&m_renderer), 1);
        // All eight slots are checked whatever the case's maximum, so a light above a cap of two
        // would also be noticed.
        for (DWORD i = 0; i < 8; ++i) EXPECT_FALSE(LightOn(i)) << i;
    }
}

TEST_F(SoldierDraw, TheMuzzleLightFollowsTheModelInView) {
    CChar& s = Place(CVector3(0.0f, 0.0f, 0.0f));
    CVector3 vThird, vMoved, vFirst;
    ASSERT_TRUE(s.GetMuzzlePosition(0, &vThird));
    // Row 3 holds the translation. Only the model's matrix moves, not m_vPos, which shows that the
    // muzzle is taken from the drawn model.
    s.m_pModel->m_WorldMatrix.m[3][0] = 50.0f;
    ASSERT_TRUE(s.GetMuzzlePosition(0, &vMoved));
    EXPECT_FLOAT_EQ(vMoved.x - vThird.x, 50.0f) << "the third-person model's attachment";
    s.m_nView = CChar::kViewFirstPerson;
    m_pArmsModel->m_WorldMatrix = CMatrix4::Identity();
    m_pArmsModel->m_WorldMatrix.m[3][1] = 1000.0f;
    ASSERT_TRUE(s.GetMuzzlePosition(0, &vFirst));
    // The arms are lifted by 1000; the margin of 100 leaves room for the attachment's own offset
    // from their origin.
    EXPECT_GT(vFirst.y, 900.0f) << "in first person the arms carry the gun";
    EXPECT_FALSE(s.GetMuzzlePosition(2, &vFirst));
}

TEST_F(SoldierDraw, SpawnProtectionTintsTheModelUnderTheLock) {
    struct Case {
        const char* szWhat;
        float fProtect;
        bool bTint;
        DWORD dwFactor;
    };
    const Case cases[] = {
        {"6.75 s left", 6.75f, true, 0x7F1F1F1Fu},
        {"run out", 0.0f, false, 0u},
        {"below 0", -0.5f, false, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CChar& s = Place(CVector3(0.0f, 0.0f, 0.0f));
        // The protection steps before the draw: start one frame's time above the value.
        s.m_fSpawnProtect = c.fProtect + m_renderer.m_fElapsedTime;
        // The countdown runs once per frame, so each case needs a new one. The "run out" case
        // starts at one frame's time and reaches 0 here, so the tint must already be gone in that
        // very frame.
        NextFrame();
        // A marker value that a tinted draw overwrites and an untinted one must leave alone.
        const DWORD dwSavedFactor = 0x01020304u;
        ASSERT_EQ(m_renderer.SetRenderState(D3DRS_TEXTUREFACTOR, dwSavedFactor), D3D_OK);
        // Cleared after the marker is set, so that draw 0 is the model's first and the state
        // counts cover Render alone.
        m_pLog->Clear();
        ASSERT_EQ(s.Render(&m_renderer, &m_nSlot), 1);
        ASSERT_GT(m_pLog->DrawCount(), 0u);
        // The state is taken at the draw itself, because Render puts the stage and lighting back
        // before it returns.
        const platform::d3d::CDeviceState& at = m_pLog->StateAtDraw(0).state;
        EXPECT_EQ(at.rs[D3DRS_LIGHTING], static_cast<DWORD>(TRUE));
        // The model's closing vertex-blend reset is skipped while the lock is raised.
        EXPECT_EQ(RenderStateCalls(D3DRS_VERTEXBLEND), c.bTint ? 0u : 1u) << "the lock around the draw";
        // A lock left raised would go on holding back render states for whatever is drawn next.
        EXPECT_EQ(m_renderer.m_nRenderStateLock, 0) << "the lock is lowered after the draw";
        if (c.bTint) {
            EXPECT_EQ(at.rs[D3DRS_TEXTUREFACTOR], c.dwFactor);
            EXPECT_EQ(at.tss[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_ADD));
            EXPECT_EQ(at.tss[0][D3DTSS_COLORARG2], static_cast<DWORD>(D3DTA_TFACTOR));
            EXPECT_EQ(at.tss[0][D3DTSS_ALPHAARG1], static_cast<DWORD>(D3DTA_TFACTOR));
            // With blending off, the factor's alpha of 7F does not make the soldier see-through;
            // the tint comes only from adding the factor's colour to stage 0.
            EXPECT_EQ(at.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
            EXPECT_EQ(at.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CW));
        } else {
            EXPECT_EQ(at.rs[D3DRS_TEXTUREFACTOR], dwSavedFactor) << "no tint: the factor is untouched";
            EXPECT_EQ(at.tss[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE2X));
        }
        // Afterwards: stage 0 modulates again, lighting is off and every light is out.
        DWORD v = 0;
        ASSERT_EQ(Dev()->GetTextureStageState(0, D3DTSS_COLOROP, &v), D3D_OK);
        EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
        ASSERT_EQ(Dev()->GetTextureStageState(0, D3DTSS_ALPHAARG1, &v), D3D_OK);
        if (c.bTint) {
            EXPECT_EQ(v, static_cast<DWORD>(D3DTA_TEXTURE));
        }
        EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
        EXPECT_EQ(Probe().lightEnabled, 0u);
    }
}

TEST_F(SoldierDraw, OnlyTheLocalAndTheVisibleSoldiersAreDrawn) {
    CChar& s = Place(CVector3(0.0f, 0.0f, 0.0f));
    s.m_bVisible = 0;
    s.m_fSpawnProtect = 3.0f;
    const int nSlot = 4;
    EXPECT_EQ(s.Render(&m_renderer, &nSlot), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    EXPECT_FLOAT_EQ(s.m_fSpawnProtect, 2.98f) << "the countdown runs before the visibility test";
    EXPECT_EQ(s.Render(nullptr, &nSlot), -1);
    EXPECT_EQ(s.Render(&m_renderer, nullptr), -1);
    // m_bVisible is still 0, so being the local soldier is what gets it drawn.
    g_pLocalChar = &s;
    NextFrame();
    EXPECT_EQ(s.Render(&m_renderer, &nSlot), 1) << "the own soldier is always drawn";
}

TEST_F(SoldierDraw, ProtectionCountsDownOncePerFrameWhateverDrawsIt) {
    CChar& s = Place(CVector3(0.0f, 0.0f, 0.0f));
    s.m_fSpawnProtect = 7.0f;
    for (int nFrame = 1; nFrame <= 3; ++nFrame) {
        // One new frame for three draws: if each draw counted, the first frame would end at 6.94
        // instead of 6.98.
        NextFrame();
        g_bMainScenePass = 1;
        (void)s.Render(&m_renderer, &m_nSlot);  // the main scene
        g_bMainScenePass = 0;
        (void)s.Render(&m_renderer, &m_nSlot);  // the water reflection
        g_bMainScenePass = 1;
        (void)s.Render(&m_renderer, &m_nSlot);  // the screenshot
        EXPECT_FLOAT_EQ(s.m_fSpawnProtect, 7.0f - 0.02f * static_cast<float>(nFrame)) << "frame " << nFrame;
    }
}

// The shadow kinds with the real shadow map and blob shadow on the recording device.
class SoldierShadow : public SoldierDraw {
protected:
    void SetUp() override {
        SoldierDraw::SetUp();
        m_pShadowMap = std::make_unique<CShadowMap>();
        ASSERT_EQ(m_pShadowMap->Create(&m_renderer, 256, 256), 1);
        m_pBlob = std::make_unique<CBlobShadow>();
        // The generated blob texture, read from a file of the throw-away installation.
        for (const kvcontent::CTextureRow& row : kvcontent::TextureRows()) {
            if (std::strcmp(row.szName, kBlobShadowTexture) != 0) continue;
            std::string bytes;
            ASSERT_TRUE(kvcontent::MakeTextureFile(row, bytes));
            ASSERT_TRUE(m_tree.WriteFile("blob.dds", bytes));
        }
        const std::string strBlob = m_tree.WindowsRoot() + "\\blob.dds";
        ASSERT_EQ(m_pBlob->LoadTexture(&m_renderer, strBlob.c_str()), 1);
        ASSERT_NE(m_pBlob->GetTexture(), nullptr);
        // The globals only borrow these objects; the fixture's unique_ptrs own them.
        g_pShadowMap = m_pShadowMap.get();
        g_pBlobShadow = m_pBlob.get();
    }
    void TearDown() override {
        // The globals are cleared before their objects are freed, and both objects go before the
        // base fixture is torn down, since they were built on its renderer.
        g_pShadowMap = nullptr;
        g_pBlobShadow = nullptr;
        m_pBlob.reset();
        m_pShadowMap.reset();
        SoldierDraw::TearDown();
    }
    // 2 when the shadow map was drawn into, 1 when only the blob was projected, 0 for no shadow.
    int ShadowKindOfADrawAt(float fDistance) {
        // The camera stands at z = -300 and at the sample point's height, so the distance between
        // them is exactly fDistance: 199 puts the soldier at z = -101.
        CChar& s = Place(CVector3(0.0f, 0.0f, fDistance - 300.0f));
        // The light sample point is 20 above the feet; the camera sits level with it.
        m_camera.SetEye(0.0f, 20.0f, -300.0f);
        NextFrame();
        // Earlier SetRenderTarget calls must go, or a previous case's shadow map would be counted
        // as this one's.
        m_pLog->Clear();
        // The blob's frustum is put back to a known value, so any difference after the draw means
        // the blob was fitted in this draw.
        m_pBlob->m_frustum = m_untouched;
        (void)s.Render(&m_renderer, &m_nSlot);
        for (const platform::d3d::CCallRecord& c : m_pLog->Calls())
            if (std::strcmp(c.szMethod, "SetRenderTarget") == 0) return 2;
        // The blob draws into no target: its Begin fits its frustum around the soldier.
        return std::memcmp(&m_pBlob->m_frustum, &m_untouched, sizeof m_untouched) != 0 ? 1 : 0;
    }

    platform::testing::TempInstallTree m_tree;
    CFrustum m_untouched;
    std::unique_ptr<CShadowMap> m_pShadowMap;
    std::unique_ptr<CBlobShadow> m_pBlob;
};

TEST_F(SoldierShadow, TheKindFollowsDistanceAndDetail) {
    struct Case {
        short nWorldDetailLod;  // LodFactor: 1 at WorldDetail 1, 4 at WorldDetail 0
        float fDistance;
        int nKind;
    };
    // The pairs sit one unit either side of each limit. At factor 1 the map ends at 200 and the
    // blob at 1400; factor 4 divides both, giving 50 and 350.
    const Case cases[] = {
        {1, 150.0f, 2}, {1, 199.0f, 2}, {1, 201.0f, 1}, {1, 1399.0f, 1}, {1, 1401.0f, 0},
        {4, 49.0f, 2},  {4, 51.0f, 1},  {4, 349.0f, 1}, {4, 351.0f, 0},
    };
    g_Option.m_nShadowDetail = 2;
    for (const Case& c : cases) {
        g_Option.m_fLodFactor = static_cast<float>(c.nWorldDetailLod);
        EXPECT_EQ(ShadowKindOfADrawAt(c.fDistance), c.nKind)
            << "lod factor " << c.nWorldDetailLod << ", distance " << c.fDistance;
    }
    // Back to factor 1, where distance 150 gave a shadow map in the first case, so the zeros below
    // come from the pass flag and the absent map alone.
    g_Option.m_fLodFactor = 1.0f;
    g_bMainScenePass = 0;
    EXPECT_EQ(ShadowKindOfADrawAt(150.0f), 0) << "no shadow in the reflection targets";
    g_bMainScenePass = 1;
    // The blob is still set, yet the expected kind is 0: a missing map does not fall back to it.
    // The fixture still owns the map.
    g_pShadowMap = nullptr;
    EXPECT_EQ(ShadowKindOfADrawAt(150.0f), 0) << "no shadow map, no shadow";
}

}  // namespace
