/*
 * Builds a fixed-size window with four child windows as pages and recentres it after each drawing
 * that does not return 3. Create makes the parent first because the pages are created with it as
 * their parent, then gives each page its rectangle and picture from one table row. Picture loads
 * are not checked, so Create can return 1 with a page that has no picture.
 */
#include "ui/toolkit/HelpPages.h"

#include "engine/renderer/Renderer.h"

CHelpPages* g_pHelpPages = nullptr;

namespace {

constexpr DWORD kHelpStyle = 0x80 | CGUIWindow::kStyleTopmost;  // 0x80: not draggable
const CGUIUVRect kHelpWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);

struct CHelpPageRow {
    int l, t, r, b;
    const char* szFile;
    // Only the last row uses a strip: its 116 pixels match the page's width, 628 - 512, so the
    // picture is not stretched sideways.
    int nStripWidth;  // 0: the whole texture; else the pixel strip (0, 0, w, 512) of 512
};
constexpr CHelpPageRow kHelpPageRows[CHelpPages::kPageCount] = {
    {0, 0, 512, 512, "UI/Temp/Help01.dds", 0},
    {0, 0, 512, 512, "UI/Temp/Help02.dds", 0},
    {0, 0, 512, 512, "UI/Temp/Help03.dds", 0},
    {512, 0, 628, 512, "UI/Temp/Help04.dds", 116},
};
// The help window's background: a 6 x 4 pixel corner of the first help picture, stretched.
const CGUIUVRect kHelpCorner(0.0f, 0.0f, 0.01171875f, 0.0078125f);

}  // namespace

CHelpPages::CHelpPages() = default;

CHelpPages::~CHelpPages() = default;

CGUIWindow* CHelpPages::GetPage(int nPage) {
    return nPage >= 1 && nPage <= kPageCount ? &m_Pages[nPage - 1] : nullptr;
}

int CHelpPages::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kWidth, kHeight);
    if (CGUIWindow::Create("", kHelpStyle, &rc, nullptr, 0) == 0) return 0;
    (void)LoadTexture(pDevice, kHelpPageRows[0].szFile, kHelpCorner);
    for (int i = 0; i < kPageCount; ++i) {
        const CHelpPageRow& row = kHelpPageRows[i];
        CRectangle rcPage(row.l, row.t, row.r, row.b);
        (void)m_Pages[i].Create("", kStyleFocusParent, &rcPage, this, 0);
        // A strip of 116 covers u from 0 to 116 / 512 = 0.2265625 and the full height in v.
        const CGUIUVRect uv = row.nStripWidth == 0 ? kHelpWholeTexture : CGUIUVRect(0, 0, row.nStripWidth, 512, 512, 512);
        (void)m_Pages[i].LoadTexture(pDevice, row.szFile, uv);
    }
    return 1;
}

int CHelpPages::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    return CGUIWindow::MsgProc(msg, wParam, lParam);
}

int CHelpPages::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult != 3 && pDevice != nullptr) {
        // The size is read on each call, so a changed back buffer is followed. At 1024 x 768 the
        // corner is ((1024 - 628) / 2, (768 - 512) / 2) = (198, 128). The move comes after the
        // drawing, so a new position shows from the next frame.
        const int nScreenW = static_cast<int>(pDevice->m_d3dsdBackBuffer.Width);
        const int nScreenH = static_cast<int>(pDevice->m_d3dsdBackBuffer.Height);
        (void)MoveWindow((nScreenW - kWidth) / 2, (nScreenH - kHeight) / 2, kWidth, kHeight);
    }
    return nResult;
}
