#pragma once
// What the toolkit's tests share: a fixture that leaves the window manager empty before and after
// each case, and a window that records what reached it and can run a hook inside its handler.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/texture/TextureManager.h"
#include "game/services/IMEInput.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/WindowManager.h"

namespace toolkit_test {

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

// The text repeated n times (texts of many two-byte characters).
inline std::string Repeated(const std::string& text, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += text;
    return s;
}

}  // namespace toolkit_test
