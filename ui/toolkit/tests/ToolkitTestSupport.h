#pragma once
// What the toolkit's tests share: a fixture that leaves the window manager empty before and after
// each case, a window that records what reached it and can run a hook inside its handler, and the
// skin's fonts made from a test font file.
#include <gtest/gtest.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"
#include "game/services/GUISkin.h"
#include "game/services/IMEInput.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/WindowManager.h"

class CRenderer;

namespace toolkit_test {

// The renderer GetGameRenderer (game/services/GameRenderer.h) answers in the toolkit's test
// program: null unless a case sets it, and set back to null by that case.
extern CRenderer* g_pTestGameRenderer;

// Empties the window list, the texture manager and the text input object around each case.
template <class Base>
class ManagerResetFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        Reset();
    }
    void TearDown() override {
        Reset();
        Base::TearDown();
    }
    static void Reset() {
        GUI::g_GUIWindowList.clear();
        GUI::g_pGUITextureManager.reset();
        GUI::g_pIMEInput = nullptr;
    }
};
using ManagerResetTest = ManagerResetFixture<::testing::Test>;

// A window that counts the messages it was offered and, when set, runs onMessage (before the base
// routing) and answers nForcedResult instead of the base's result.
class CProbeWindow : public CGUIWindow {
public:
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        ++m_nMessages;
        if (onMessage) onMessage(msg);
        const int nBase = CGUIWindow::MsgProc(msg, wParam, lParam);
        return nForcedResult >= 0 ? nForcedResult : nBase;
    }
    int m_nMessages = 0;
    int nForcedResult = -1;
    std::function<void(UINT)> onMessage;
};

// Creates w as a window with the rectangle (l, t, r, b); ASSERTs the creation.
inline void MakeWindow(CGUIWindow& w, int l, int t, int r, int b, DWORD dwStyle = 0, CGUIWindow* pParent = nullptr,
                       int nId = 0) {
    CRectangle rc(l, t, r, b);
    ASSERT_EQ(w.Create("window", dwStyle, &rc, pParent, nId), 1);
}

// The lParam of a mouse message at (x, y).
inline LPARAM MouseAt(int x, int y) {
    return static_cast<LPARAM>((static_cast<unsigned>(y) << 16) | (static_cast<unsigned>(x) & 0xFFFFu));
}

// The skin's three fonts (bold, normal, headline) from one font file's bytes, made in a temporary
// installation under the English keyboard layout, drawing on pDevice (none: they only measure);
// ASSERTs that the normal font loaded. Fonts made with a device must be replaced before it goes.
inline void MakeSkinFontsFrom(const std::string& fontFile, CRenderer* pDevice = nullptr) {
    platform::testing::TempInstallTree tree;
    for (const char* szName : {"Data/Dodum13.fnt", "Data/Dodum13_b.fnt", "Data/HYHeadLineM13.fnt"})
        ASSERT_TRUE(tree.WriteFile(szName, fontFile));
    const std::string strSavedDir = platform::fs::GetThreadDirectory();
    ASSERT_EQ(SetupDataFolders(), 1);
    const HKL previous = ActivateKeyboardLayout(LoadKeyboardLayoutA("00000409", 0), 0);
    const int nCreated = g_GUISkin.CreateFonts(pDevice, nullptr);
    ActivateKeyboardLayout(previous, 0);
    // The fonts are read; the temporary installation goes, and so does the data manager's mount
    // of it, so that the next case of the process can mount its own.
    (void)g_DataManager.finalize();
    platform::fs::SetThreadDirectory(strSavedDir);
    ASSERT_EQ(nCreated, 1);
    ASSERT_NE(g_GUISkin.GetNormalFont(), nullptr);
}

// The text repeated n times (texts of many two-byte characters).
inline std::string Repeated(const std::string& text, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += text;
    return s;
}

// The interface pass's states as the client sets them before the windows draw: the texels' colour
// and alpha modulated by the vertices', blending by alpha, no depth test.
inline void SetInterfacePassStates(CRenderer& r) {
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetRenderState(D3DRS_ZENABLE, FALSE);
}

}  // namespace toolkit_test
