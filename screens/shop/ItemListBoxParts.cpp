/*
 * Builds the common shell of the item list's boxes and draws a pair of text lines on it. The box
 * must exist before the inner frame, which is created inside it. The text is placed from the box's
 * window rectangle at each draw, so it follows the box when that moves.
 */
#include "screens/shop/ItemListBoxParts.h"

#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "screens/lobby/BoxParts.h"
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIFrameWindow.h"

namespace {

constexpr DWORD kStyle = 0xd2;
constexpr int kId = 2100;
constexpr DWORD kLineFormat = 544;

}  // namespace

int ItemListBoxes::CreateBox(CBaseDlg& box, int nHeight, CGUIFrameWindow& panel, const CRectangle& rcPanel,
                             CRenderer* pDevice) {
    CRectangle rc(0, 0, kBoxWidth, nHeight);
    if (box.Create("", kStyle, &rc, nullptr, kId, pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateInnerPanel(panel, &box, rcPanel, pDevice);
    return 1;
}

void ItemListBoxes::DrawTwoLines(CBaseDlg& box, CRenderer* pDevice, const char* szFirst, const char* szSecond) {
    CRectangle rcBox;
    (void)box.GetWindowRect(&rcBox);
    const int L = rcBox.left, T = rcBox.top;
    // A font set on the box replaces both skin fonts, so the two lines then differ in colour
    // alone.
    CGUIFont* pOwn = box.GetFont();
    (void)GUI::BeginText(pDevice);
    CRectangle rcFirst(L + 50, T + 52, L + 380, T + 100);
    GUI::DrawText(&rcFirst, szFirst, pOwn != nullptr ? pOwn : g_GUISkin.GetBoldFont(), 172, 211, 115, kLineFormat,
                  -1, -1, -1);
    CRectangle rcSecond(L + 50, T + 120, L + 380, T + 168);
    GUI::DrawText(&rcSecond, szSecond, pOwn != nullptr ? pOwn : g_GUISkin.GetNormalFont(), 255, 255, 255,
                  kLineFormat, -1, -1, -1);
    GUI::EndText(pDevice);
}
