#pragma once
// What the tests of the skinned controls share: a parent that records its children's
// notifications, rectangle and texture-coordinate checks, and a fixture on the recording renderer
// with the skin's three atlases loaded as interface textures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "ui/toolkit/GUIDialog.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace toolkit_test {

// A parent that records the notifications of its children.
class CCommandRecorder : public CGUIWindow {
public:
    struct CCommand {
        int nKind, nId, a, b;
        bool operator==(const CCommand&) const = default;
    };
    int OnCommand(int nKind, int nId, int a, int b) override {
        commands.push_back({nKind, nId, a, b});
        return 0;
    }
    std::vector<CCommand> commands;
};

inline std::ostream& operator<<(std::ostream& os, const CCommandRecorder::CCommand& c) {
    return os << "(" << c.nKind << ", " << c.nId << ", " << c.a << ", " << c.b << ")";
}

// One mouse message at a screen position.
struct ControlsMouse {
    UINT msg;
    int x, y;
};

inline CRectangle RectOf(CGUIWindow& w) {
    CRectangle rc;
    (void)w.GetRect(&rc);
    return rc;
}

inline void ExpectRect(const CRectangle& rc, int l, int t, int r, int b, const std::string& what) {
    EXPECT_EQ(rc.left, l) << what;
    EXPECT_EQ(rc.top, t) << what;
    EXPECT_EQ(rc.right, r) << what;
    EXPECT_EQ(rc.bottom, b) << what;
}

inline void ExpectUV(const CGUIUVRect& uv, int x0, int y0, int x1, int y1, int nAtlas, const std::string& what) {
    const float s = static_cast<float>(nAtlas);
    EXPECT_FLOAT_EQ(uv.m_fTopLeftU, static_cast<float>(x0) / s) << what;
    EXPECT_FLOAT_EQ(uv.m_fTopLeftV, static_cast<float>(y0) / s) << what;
    EXPECT_FLOAT_EQ(uv.m_fBottomLeftU, static_cast<float>(x0) / s) << what;
    EXPECT_FLOAT_EQ(uv.m_fBottomLeftV, static_cast<float>(y1) / s) << what;
    EXPECT_FLOAT_EQ(uv.m_fTopRightU, static_cast<float>(x1) / s) << what;
    EXPECT_FLOAT_EQ(uv.m_fTopRightV, static_cast<float>(y0) / s) << what;
    EXPECT_FLOAT_EQ(uv.m_fBottomRightU, static_cast<float>(x1) / s) << what;
    EXPECT_FLOAT_EQ(uv.m_fBottomRightV, static_cast<float>(y1) / s) << what;
}

// The recording renderer around an empty window manager; no dialog drag left over.
class SkinnedControlsTest : public texture_test::RecordRendererFixture<ManagerResetTest> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        GUI::ClearDialogDrag();
    }
    void TearDown() override {
        GUI::ClearDialogDrag();
        RecordRendererFixture::TearDown();
    }
    // The three skin atlases as loaded UI textures (one texel each), so state changes find them.
    void LoadSkinTextures() {
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        for (const char* szName : {"ui/Button.dds", "ui/Dialog.dds", "UI/Temp/Window.dds"}) {
            auto* pTexture = new CTexture;
            ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
            ASSERT_GE(GUI::g_pGUITextureManager->AddEntry(pTexture, D3DPOOL_MANAGED, szName, ""), 0);
        }
    }
    static int Send(CGUIWindow& w, const ControlsMouse& m) {
        return w.MsgProc(m.msg, 0, MouseAt(m.x, m.y));
    }
};

}  // namespace toolkit_test
