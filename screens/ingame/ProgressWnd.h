#pragma once
// A small box (g_ProgressWnd, 350 x 100) with a line of text ("m358") over a bar of 0 to 100,
// filled with one colour of the dialog skin. The UI manager creates it hidden; a click outside it
// or any key hides it again, and the click or key still reaches the windows behind it. Nothing in
// the client shows it yet. Main thread only.
#include <kv/base/Win32Types.h>

#include "ui/toolkit/GUISlider.h"
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CProgressWnd : public CGUIWindow {
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 100;
    // The base leaves mouse messages that no child took unclaimed.
    static constexpr DWORD kStyle = CGUIWindow::kStyleMouseTransparent;

    CProgressWnd();
    // The bar, then the window base.
    ~CProgressWnd() override;

    // The window ((0, 0, 350, 100), no parent, id 0), its background and the bar ((25, 50, 325,
    // 75) in the box, range 0 to 100). 0 when the window is not created, else 1.
    using CGUIWindow::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The background again: "ui/Dialog.dds", texels (10, 10) to (12, 12) of its 512 x 512 image;
    // the text of "m358" looked up again. The base's result.
    int LoadTextures(CRenderer* pDevice);

    // Disabled or hidden: 1. The base's routing (r); then a left or right press outside the box
    // (its edges count as inside) or any key press hides it. r in every case, so the message goes
    // on to the windows behind.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's (background and bar; 3 returns 3), then "m358" centred in the band 15 pixels in
    // from the left, top and right edges, 40 pixels high.
    int Render(CRenderer* pDevice) override;

    [[nodiscard]] CGUISlider& GetBar() { return m_Bar; }

private:
    CGUISlider m_Bar;
    // Looked up with the textures, so drawing builds no string.
    char m_szMessage[256] = {};
};

// The one progress box, created by the UI manager.
extern CProgressWnd g_ProgressWnd;
