#pragma once
// The help pages (g_pHelpPages): a window holding the four help pictures, which keeps itself
// centred on the screen. Created hidden by the UI manager; nothing shows it yet. Main thread only.
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CHelpPages : public CGUIWindow {
public:
    static constexpr int kWidth = 628;
    static constexpr int kHeight = 512;
    static constexpr int kPageCount = 4;

    CHelpPages();
    ~CHelpPages() override;

    // Disabled or hidden: 1; otherwise the base's routing.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's drawing; when shown, the window is then moved to the middle of the back buffer.
    int Render(CRenderer* pDevice) override;

    // The help window (style 0x82, (0, 0, 628, 512), no parent, id 0; a 6 x 4 corner of
    // "UI/Temp/Help01.dds" stretched as its background) and its four pages: pages 1 to 3 on top of
    // each other at (0, 0, 512, 512) with the whole of "UI/Temp/Help01.dds" to "Help03.dds", page 4
    // at (512, 0, 628, 512) with the 116-pixel-wide left strip of "UI/Temp/Help04.dds". The pages
    // pass the focus to the help window (style 8). 0 when the help window could not be created.
    using CGUIWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);

    // Page 1 to 4; null for another number.
    [[nodiscard]] CGUIWindow* GetPage(int nPage);

private:
    CGUIWindow m_Pages[kPageCount];
};

// The help pages, made by the UI manager at start; null before.
extern CHelpPages* g_pHelpPages;
