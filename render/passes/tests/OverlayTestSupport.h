#pragma once
// What the overlay and marker tests share: a 1024 x 768 back buffer and display on the recording
// device inside a scene, the soldier list, a camera, recorded owners, and readers of the screen
// quads the overlays passed to the device.
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector4.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/Resources.h"
#include "engine/services/CharData.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "physics/services/GlueGame.h"
#include "render/effects/ScreenVertex.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/tests/OverlayFakes.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/fakes/NameTagFake.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace overlay_test {

inline constexpr float kScreenWidth = 1024.0f;
inline constexpr float kScreenHeight = 768.0f;

// A quad as the device got it: the smallest and largest position and texture coordinate of its
// vertices, and the first vertex's colour.
struct Quad {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    std::uint32_t dwColour = 0;
};

class OverlayFixture : public soldier_test::SoldierFixture {
protected:
    void SetUp() override {
        soldier_test::SoldierFixture::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
        overlay_fakes::Reset();
        soldier_fake::Reset();
        nametag_fake::Reset();
        CharData::Clear();
        m_renderer.m_d3dsdBackBuffer.Width = static_cast<UINT>(kScreenWidth);
        m_renderer.m_d3dsdBackBuffer.Height = static_cast<UINT>(kScreenHeight);
        m_savedDisplay = g_DisplaySettings;
        g_DisplaySettings.m_nWidth = static_cast<int>(kScreenWidth);
        g_DisplaySettings.m_nHeight = static_cast<int>(kScreenHeight);
        g_pCamera = &m_camera;
        g_bLevelLoaded.store(1);
        g_bShowInterface = 1;
        g_bShowCrosshair = true;
        g_bZoomed = false;
        g_fCrosshairSpread = 0.0f;
        g_nVehicleViewMode = 1;
        g_fLockOnMeter = 0.0f;
        g_bLockedOn = false;
        g_nLockOnTarget = -1;
        g_nLockOnMode = -1;
        LookFrom(CVector3(0.0f, 0.0f, -100.0f));
        ASSERT_EQ(Dev()->BeginScene(), D3D_OK);
        m_bInScene = true;
    }
    void TearDown() override {
        if (m_bInScene) (void)Dev()->EndScene();
        g_bLevelLoaded.store(0);
        g_bLevelLoading.store(0);
        g_pLocalChar = nullptr;
        g_pLocalRideUnit = nullptr;
        g_pCamera = nullptr;
        g_DisplaySettings = m_savedDisplay;
        CharData::Clear();
        effects_test::ClearView();
        effects_test::SetGameRenderer(nullptr);
        overlay_fakes::Reset();
        soldier_fake::Reset();
        nametag_fake::Reset();
        soldier_test::SoldierFixture::TearDown();
    }
    // The camera at vEye looking down +z (far 5000), its view in the renderer and in g_Frustum.
    void LookFrom(const CVector3& vEye) {
        m_camera.m_vEye = vEye;
        m_camera.m_vTarget = vEye.Add(CVector3(0.0f, 0.0f, 1.0f));
        CMatrix4 view = CMatrix4::Identity();
        view.m[3][0] = -vEye.x;
        view.m[3][1] = -vEye.y;
        view.m[3][2] = -vEye.z;
        effects_test::LookThrough(m_renderer, view, 5000.0f);
    }
    // The camera turned round: at vEye looking down -z.
    void LookBackFrom(const CVector3& vEye) {
        m_camera.m_vEye = vEye;
        m_camera.m_vTarget = vEye.Add(CVector3(0.0f, 0.0f, -1.0f));
        CMatrix4 view = CMatrix4::Identity();
        view.m[0][0] = -1.0f;
        view.m[2][2] = -1.0f;
        view.m[3][0] = vEye.x;
        view.m[3][1] = -vEye.y;
        view.m[3][2] = vEye.z;
        effects_test::LookThrough(m_renderer, view, 5000.0f);
    }
    // A 1 x 1 texture on the device, owned by the fixture.
    CTexture* NewTexture() {
        IDirect3DTexture8* p = nullptr;
        EXPECT_EQ(Dev()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &p), D3D_OK);
        m_textures.push_back(std::make_unique<CTexture>());
        m_textures.back()->Attach(p);
        return m_textures.back().get();
    }
    // The screen vertices of draw k.
    std::vector<ScreenVertex> VerticesOf(std::size_t k) const {
        const auto& draw = m_pLog->Draw(k);
        std::vector<ScreenVertex> out(draw.nVertices);
        if (draw.nStride == sizeof(ScreenVertex) &&
            draw.upVertices.size() >= out.size() * sizeof(ScreenVertex))
            std::memcpy(out.data(), draw.upVertices.data(), out.size() * sizeof(ScreenVertex));
        return out;
    }
    Quad QuadOf(std::size_t k) const {
        const std::vector<ScreenVertex> v = VerticesOf(k);
        Quad q;
        if (v.empty()) return q;
        q = {v[0].x, v[0].y, v[0].x, v[0].y, v[0].u, v[0].v, v[0].u, v[0].v, v[0].color};
        for (const ScreenVertex& p : v) {
            q.x0 = std::min(q.x0, p.x);
            q.y0 = std::min(q.y0, p.y);
            q.x1 = std::max(q.x1, p.x);
            q.y1 = std::max(q.y1, p.y);
            q.u0 = std::min(q.u0, p.u);
            q.v0 = std::min(q.v0, p.v);
            q.u1 = std::max(q.u1, p.u);
            q.v1 = std::max(q.v1, p.v);
        }
        return q;
    }
    // The texture bound to stage 0 at draw k.
    const IDirect3DBaseTexture8* TextureAt(std::size_t k) const { return m_pLog->TexturesAtDraw(k)[0]; }
    DWORD StateAt(std::size_t k, D3DRENDERSTATETYPE state) const {
        return m_pLog->StateAtDraw(k).state.rs[state];
    }
    // The draws whose stage-0 texture is pTexture, in order.
    std::vector<std::size_t> DrawsWith(const CBaseTexture* pTexture) const {
        std::vector<std::size_t> out;
        for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k)
            if (TextureAt(k) == pTexture->m_pTexture) out.push_back(k);
        return out;
    }

    CCamera m_camera;
    CDisplaySettings m_savedDisplay;
    std::vector<std::unique_ptr<CTexture>> m_textures;
    bool m_bInScene = false;
};

}  // namespace overlay_test
