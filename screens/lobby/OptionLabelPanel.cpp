/*
 * Draws the captions of the options screen's selected page, asking the parent screen for
 * everything anew on each draw: the tab picks rows from the control table, and each row's control
 * gives the position.
 */
#include "screens/lobby/OptionLabelPanel.h"

#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "screens/lobby/OptionDlg.h"

COptionLabelPanel::COptionLabelPanel() = default;

COptionLabelPanel::~COptionLabelPanel() = default;

int COptionLabelPanel::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    auto* pScreen = dynamic_cast<COptionDlg*>(GetParent());
    CGUIFont* pFont = g_GUISkin.GetNormalFont();
    // The cast gives null under any other parent; the base has drawn by then.
    if (pScreen == nullptr || pFont == nullptr) return nResult;
    const int nTab = pScreen->GetTabCtrl().GetCurSel();
    (void)GUI::BeginText(pDevice);
    for (int nRow = 0; nRow < kOptionControlCount; ++nRow) {
        if (kOptionControlTable[nRow].nPage != nTab) continue;
        CRectangle rc;
        (void)pScreen->GetControl(nRow).GetWindowRect(&rc);
        // A control with its top at 140 is captioned at 120.
        GUI::DrawTextAt(rc.left, rc.top - kLabelLift, pScreen->GetLabelText(nRow), pFont, 255, 255, 255, kLabelFormat,
                        -1, -1, -1);
    }
    GUI::EndText(pDevice);
    return nResult;
}
