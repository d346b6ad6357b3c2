#pragma once
// Soldier drawing tests: a soldier on the generated meshes with the recording seams of the session,
// the tags and the map's lights, the device's eight lights stored as the application stores them,
// a camera matrix pair on an 800 x 600 screen, a scene begun, and the globals the drawing reads put back after
// every test.
#include <kv/d3d8/D3D8.h>

#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "models/renderstate/SharedRenderStates.h"
#include "soldier/chars/NameTagTimers.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/services/fakes/NameTagFake.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace soldier_test {

class SoldierDrawFixture : public SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        soldier_fake::Reset();
        nametag_fake::Reset();
        g_NameTagTimers.Reset();
        m_savedOption = g_Option;
        m_pSavedCamera = g_pCamera;
        g_pCamera = &m_camera;
        g_pLocalChar = nullptr;
        g_bMainScenePass = 1;
        SetMaxLights(8);
        // The camera at (0, 30, -300) looks at the origin, on an 800 x 600 screen.
        m_camera.SetEye(0.0f, 30.0f, -300.0f);
        m_renderer.m_matView.SetLookAt(CVector3(0.0f, 30.0f, -300.0f), CVector3(0.0f, 20.0f, 0.0f),
                                       CVector3(0.0f, 1.0f, 0.0f));
        m_renderer.m_matProj.SetPerspectiveFov(1.0471976f, 0.75f, 1.0f, 5000.0f);
        m_renderer.m_d3dsdBackBuffer.Width = 800;
        m_renderer.m_d3dsdBackBuffer.Height = 600;
        m_renderer.m_nFrameNumber = 1;
        m_renderer.m_fElapsedTime = 0.02f;
        // The soldiers are drawn inside the scene.
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)m_renderer.EndScene();
        g_pLocalChar = nullptr;
        g_pCamera = m_pSavedCamera;
        g_Option = m_savedOption;
        g_bMainScenePass = 1;
        SetMaxLights(8);
        g_NameTagTimers.Reset();
        nametag_fake::Reset();
        soldier_fake::Reset();
        SoldierFixture::TearDown();
    }
    static void SetMaxLights(DWORD n) {
        D3DCAPS8 caps{};
        caps.MaxActiveLights = n;
        (void)StoreDeviceCaps(&caps);
    }
    // A soldier standing at the point, in third person, seen (m_bVisible) and out of protection.
    CChar& Place(const CVector3& v) {
        CChar& c = Build();
        c.m_nView = CChar::kViewThirdPerson;
        c.m_bVisible = 1;
        c.m_fSpawnProtect = 0.0f;
        c.m_vPos = v;
        c.m_pModel->m_WorldMatrix = CMatrix4::Identity();
        c.m_pModel->m_WorldMatrix.m[3][0] = v.x;
        c.m_pModel->m_WorldMatrix.m[3][1] = v.y;
        c.m_pModel->m_WorldMatrix.m[3][2] = v.z;
        return c;
    }
    // The next frame of the renderer.
    void NextFrame() { ++m_renderer.m_nFrameNumber; }

    CCamera m_camera;
    CCamera* m_pSavedCamera = nullptr;
    GameOption m_savedOption;
};

}  // namespace soldier_test
