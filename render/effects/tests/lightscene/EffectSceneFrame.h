#pragma once
// The fixture the pixel tests of this folder share: the regression scene on the demo tree, drawn
// through a real gl device (llvmpipe under offscreen SDL) on a square frame with a D16 depth buffer
// that is also the game renderer. TearDown fails the test on any invalid device call.
#include <kv/d3d8/D3D8.h>

#include <string>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/GlRenderer.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace scene_test {

class EffectSceneFrame : public DemoTreeScene {
protected:
    // Opens the device on a window of class szClass, nSize pixels a side. Under
    // ASSERT_NO_FATAL_FAILURE from the deriving SetUp.
    void OpenFrame(const char* szClass, UINT nSize) {
        DemoTreeScene::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, szClass, nSize, D3DFMT_D16));
        ASSERT_NE(g_pSceneTree, nullptr);
        effects_test::SetGameRenderer(&m_renderer);
    }
    void TearDown() override {
        effects_test::SetGameRenderer(nullptr);
        effects_test::ClearView();
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        DemoTreeScene::TearDown();
    }

    // The renderer's view from vEye towards vAt, and the projection out to fFar.
    void LookAt(const CVector3& vEye, const CVector3& vAt, float fFar = 2000.0f) {
        CMatrix4 view;
        view.SetLookAt(vEye, vAt, CVector3(0.0f, 1.0f, 0.0f));
        effects_test::LookThrough(m_renderer, view, fFar);
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
};

}  // namespace scene_test
