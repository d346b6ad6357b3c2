// The equipment grid's window messages: clicks on branches, tabs, slots, list rows and the thumb,
// the wheel and the thumb drag, the right button (turn the preview or remove an item), and the
// branch keys.
#include <kv/win32/Message.h>

#include <cstdio>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GameRenderer.h"
#include "game/tables/ShownItemName.h"
#include "net/services/EquipGrid.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/shop/EquipGridPaint.h"
#include "ui/manager/UIRows.h"
#include "ui/toolkit/GUIThread.h"

namespace {

constexpr int kGridRoomRunning = 2;
// The area of the preview soldier in layout pixels (1024 x 768), where a right press turns it.
constexpr int kPreviewLeft = 30, kPreviewTop = 86, kPreviewRight = 234, kPreviewBottom = 584;
constexpr UINT kRemoveQuestionFlags = 0x33;  // OK and Cancel, with the warning picture

bool InGridRect(const CRectangle& rc, int x, int y) {
    return rc.left <= x && x <= rc.right && rc.top <= y && y <= rc.bottom;
}

// The index of the first rectangle holding (x, y), or -1.
template <int N>
int GridHitIndex(const CRectangle (&rects)[N], int x, int y) {
    for (int i = 0; i < N; ++i)
        if (InGridRect(rects[i], x, y)) return i;
    return -1;
}

// Whether (cx, cy) lies in the preview area, scaled like every layout position.
bool IsInPreviewArea(int cx, int cy) {
    const equip_grid::CGridScale scale = equip_grid::GridScale(GetGameRenderer());
    const float x = static_cast<float>(cx), y = static_cast<float>(cy);
    return kPreviewLeft * scale.sx <= x && x <= kPreviewRight * scale.sx && kPreviewTop * scale.sy <= y &&
           y <= kPreviewBottom * scale.sy;
}

bool IsGridRowShown(UI::EUIRow key) {
    return UI::GetRowWindow(key)->IsVisible() != 0;
}

// The question of the remove confirmation: the item's shown name and the text of "m720".
std::string RemoveQuestion(const ItemData& item) {
    const UINT nCodePage = equip_grid::KeyboardCodePage();
    char szQuestion[CGUIWindow::kTextSize];
    std::snprintf(szQuestion, sizeof szQuestion, "%s %s", ShownItemName(item, nCodePage),
                  GetScriptString("m720").c_str());
    return szQuestion;
}

}  // namespace

int CEquipGrid::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (IsGridRowShown(UI::EUIRow::WebPageDlg) || IsGridRowShown(UI::EUIRow::InventoryDlg)) return 1;
    const int r = CGUIWindow::MsgProc(msg, wParam, lParam);
    if (r == 2) return 2;

    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const int cx = x - m_rcWindow.left, cy = y - m_rcWindow.top;
    const bool bInWindow = IsPointInside(x, y);
    const bool bInPanel = InGridRect(m_rcListPanel, cx, cy);
    // Rows and the thumb answer only once the list of a selected slot has nearly slid out.
    auto listClickable = [this] { return m_nSelectedSlot >= 0 && m_fListSlide >= kListClickSlide; };
    // The row of an open slot under the point, or -1.
    auto openSlotAt = [&]() {
        const int i = GridHitIndex(m_rcSlot, cx, cy);
        return IsSlotOpen(i) ? i : -1;
    };

    switch (msg) {
        case WM_LBUTTONDOWN: {
            m_nThumbDrag = 0;
            if (!bInPanel) m_nSelectedSlot = -1;
            if (const int i = GridHitIndex(m_rcBranch, cx, cy); i >= 0) {
                m_nSelectedSlot = -1;
                if (i != m_nBranch) {
                    m_nBranch = i;
                    (void)RebuildPreview();
                }
                return 2;
            }
            if (const int i = GridHitIndex(m_rcTab, cx, cy); i >= 0) {
                m_nTab = i;
                const CClientSession* pSession = g_pClientSession;
                if (i == 0 && pSession != nullptr && pSession->room.roomState != kGridRoomRunning) {
                    CGUIWindow* pInventory = UI::GetRowWindow(UI::EUIRow::InventoryDlg);
                    (void)pInventory->SetState(kStateShown);
                    (void)pInventory->SetFocus(true);
                }
                return 2;
            }
            if (const int i = openSlotAt(); i >= 0) {
                if (i != m_nSelectedSlot) RestartList();
                (void)SetFocus(true);
                m_nSelectedSlot = i;
                return 2;
            }
            if (listClickable()) {
                if (const int k = GridHitIndex(m_rcListRow, cx, cy); k >= 0) {
                    // The row under the click itself: a click that comes in the same pass as the
                    // move or the wheel that brought the row there finds no hover of a drawn frame.
                    m_nHoverRow = m_nFirstRow + k;
                    (void)BuildList();
                    if (g_pClientSession == nullptr || m_nItemUnderMouse < 0) return 2;
                    m_nClickedRow = m_nFirstRow + k;
                    SendEquip();
                    return 2;
                }
                if (InGridRect(m_rcThumb, cx, cy)) {
                    m_nThumbDrag = 1;
                    m_fDragRest = 0.0f;
                    m_nDragY = cy;
                    return 2;
                }
            }
            if (bInWindow || bInPanel) {
                (void)SetFocus(true);
                return 2;
            }
            return r;
        }
        case WM_LBUTTONUP:
            m_nThumbDrag = 0;
            return r;
        case WM_MOUSEWHEEL: {
            // A list not drawn yet has no rows: its step counts as one row's.
            const float fStep = RowStep();
            if (GET_WHEEL_DELTA_WPARAM(wParam) > 0) {
                m_fDragRest += fStep;
                ScrollUp();
            } else {
                m_fDragRest -= fStep;
                ScrollDown();
            }
            return r;
        }
        case WM_MOUSEMOVE: {
            m_nHoverTab = -1;
            m_nHoverRow = -1;
            m_nHoverSlot = -1;
            if (m_nRotating != 0) {
                // The preview reads the mouse itself while it turns.
            } else if (m_nThumbDrag != 0) {
                const float fStep = RowStep();
                m_fDragRest += static_cast<float>(cy - m_nDragY);
                m_nDragY = cy;
                if (m_fDragRest > fStep) {
                    ScrollDown();
                    m_fDragRest -= fStep;
                } else if (m_fDragRest < -fStep) {
                    ScrollUp();
                    m_fDragRest += fStep;
                }
            } else {
                if (const int i = openSlotAt(); i >= 0) {
                    m_nHoverSlot = i;
                    return 2;
                }
                if (const int i = GridHitIndex(m_rcTab, cx, cy); i >= 0) {
                    m_nHoverTab = i;
                    return 2;
                }
                if (listClickable()) {
                    if (const int k = GridHitIndex(m_rcListRow, cx, cy); k >= 0) {
                        m_nHoverRow = m_nFirstRow + k;
                        return 2;
                    }
                }
            }
            return bInWindow || bInPanel ? 2 : r;
        }
        case WM_RBUTTONDOWN: {
            m_nRotating = 0;
            if (IsInPreviewArea(cx, cy)) {
                m_nRotating = 1;
                // Drops the movement gathered so far, so the turn starts from here.
                DIMOUSESTATE state{};
                if (g_pCamera != nullptr) (void)g_pCamera->GetMouseState(&state);
                return 2;
            }
            if (const int i = openSlotAt(); i >= 0) {
                if (i != m_nSelectedSlot) RestartList();
                (void)SetFocus(true);
                m_nSelectedSlot = -1;
                const CClientSession* pSession = g_pClientSession;
                if (pSession == nullptr || !pSession->HasEquippedItem(m_nBranch, i)) return 2;
                const ItemData* pItem = pSession->equipment[m_nBranch][i].item;
                if (pItem == nullptr) return 2;
                const int nBranch = m_nBranch;
                const std::string strQuestion = RemoveQuestion(*pItem);
                if (CConfirmBox::ShowConfirm(GetGameRenderer(), strQuestion.c_str(), GetScriptString("m721").c_str(),
                                             kRemoveQuestionFlags) != 1)
                    return 2;
                // The wait ran the main loop: the session, the slot or its item may be gone or
                // changed now; only the item the box asked about is taken off.
                SendRemove(nBranch, i, pItem);
                return 2;
            }
            return bInWindow ? 2 : r;
        }
        case WM_RBUTTONUP:
            m_nRotating = 0;
            return r;
        case WM_KEYDOWN:
            if (wParam >= static_cast<WPARAM>('1') && wParam <= static_cast<WPARAM>('5')) {
                const int nBranch = static_cast<int>(wParam - '1');
                m_nSelectedSlot = -1;
                if (nBranch != m_nBranch) {
                    m_nBranch = nBranch;
                    (void)RebuildPreview();
                }
            }
            // Never consumed: the other windows and the game keys see the key too.
            return r;
        default:
            return r;
    }
}
