/*
 * Turns a mouse release on the lobby background into a menu action. OnLobbyMenuClick first rules
 * out the states in which the menu is not usable, then finds the row under the point, plays the
 * click and runs that row's action. The helpers work on shared global screens and on rows of the
 * UI manager, and most actions depend on which of these are shown. Row 1 has two meanings: it
 * opens the shop for a player with a session and starts a login for one without.
 */
#include "screens/lobby/LobbyMenu.h"

#include <atomic>
#include <cstdint>

#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/UIManager.h"
#include "net/services/EquipGrid.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/SessionEndpoints.h"
#include "screens/lobby/LoginDlg.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "ui/console/Console.h"
#include "ui/manager/UIRows.h"
#include "ui/toolkit/ImagePopup.h"

namespace {

constexpr int kEffectList = 0;
constexpr int kClickSound = 120;
constexpr int kHelpPicture = 1;
constexpr int kEquipGridX = 209, kEquipGridY = 59;

using UI::EUIRow;

// A null window counts as not shown, so callers can pass the global screen pointers before those
// screens exist.
bool IsShown(CGUIWindow* pWindow) {
    return pWindow != nullptr && pWindow->IsVisible() != 0;
}

void Hide(CGUIWindow* pWindow) {
    if (pWindow != nullptr) (void)pWindow->SetState(CGUIWindow::kStateHidden);
}

void ShowAndFocus(CGUIWindow* pWindow) {
    if (pWindow == nullptr) return;
    (void)pWindow->SetState(CGUIWindow::kStateShown);
    (void)pWindow->SetFocus(true);
}

bool IsShopShown() {
    return IsShown(UI::GetRowWindow(EUIRow::ShopDlg));
}

// The first row holding the point, edges included; -1 for none. A row not filled yet holds
// nothing.
int FindMenuRow(int x, int y) {
    // Rows are tried in order, so a point on an edge shared by two rows belongs to the lower
    // index.
    for (int i = 0; i < kLobbyMenuRegionCount; ++i) {
        const CRectangle& r = g_LobbyMenuRects[i];
        // Without this test an all-zero rectangle would take a click at (0, 0), because the edges
        // are included.
        if (r.right <= r.left) continue;
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return i;
    }
    return -1;
}

void OpenTraining() {
    // The room list being shown is the sign that the player stands in the lobby; from any other
    // screen the click has no effect beyond its sound.
    if (!IsShown(g_pRoomListDlg)) return;
    (void)UI::GetRowWindow(EUIRow::TrainingDlg)->SetState(CGUIWindow::kStateShown);
    Hide(g_pRoomListDlg);
    Hide(g_pUserListDlg);
    Hide(UI::GetRowWindow(EUIRow::InvitationDlg));
}

void OpenShop() {
    for (CGUIWindow* pWindow : {UI::GetRowWindow(EUIRow::TrainingDlg), static_cast<CGUIWindow*>(g_pRoomListDlg),
                                static_cast<CGUIWindow*>(g_pUserListDlg)})
        if (IsShown(pWindow)) Hide(pWindow);
    CGUIWindow* pGrid = UI::GetRowWindow(EUIRow::EquipGrid);
    (void)UI::MoveWindowTo(pGrid, kEquipGridX, kEquipGridY);
    // The preview is rebuilt before the grid is shown, so that the grid does not appear with an
    // old one.
    if (CEquipGrid* pEquipGrid = CEquipGrid::GetInstance()) pEquipGrid->RebuildPreview();
    (void)pGrid->SetState(CGUIWindow::kStateShown);
    ShowAndFocus(UI::GetRowWindow(EUIRow::ShopDlg));
}

// A fresh authentication connection for a new login; the old one, if any, goes first.
void StartLogin() {
    // An open session must not get a second login beside it, and a warning has to be answered
    // first.
    if (IsShown(g_pWarningDlg) || g_pClientSession != nullptr) return;
    // The old connection is deleted before the global pointer is overwritten; otherwise nothing
    // would be left to delete it by.
    DeleteAuthConnection();
    g_pAuthConnection = NewAuthConnection();
    if (g_nLoginMode == 1) {
        const char* szHost =
            g_pAuthConnection->hostChoice != 0 ? g_pAuthConnection->hostSlot2 : g_pAuthConnection->hostSlot1;
        // A failed connection stays until the next click replaces it.
        (void)g_pAuthConnection->Open(szHost, g_SessionEndpoints.authPort, g_hMainWnd);
    } else if (g_nLoginMode == 0 && !IsShown(g_pServerListDlg)) {
        // In mode 0 the new connection stays unopened here: CLoginDlg::LogIn fills in the id and
        // password and opens it.
        ShowAndFocus(g_pLoginDlg);
    }
}

}  // namespace

int OnLobbyMenuClick(WPARAM, LPARAM lParam) {
    if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0 ||
        g_bLevelLoading.load(std::memory_order_acquire) != 0 ||
        g_bLevelLoaded.load(std::memory_order_acquire) != 0)
        return 0;
    if (g_pConsole != nullptr && g_pConsole->IsVisible() != 0) return 1;
    // The cast to 16 signed bits keeps positions left of or above the window negative: 0xFFFF
    // becomes -1, not 65535.
    const int x = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)));
    const int nRow = FindMenuRow(x, y);
    if (nRow < 0) return 0;
    (void)PlaySound2D(kEffectList, kClickSound, false);

    switch (nRow) {
        case 0:
            OpenTraining();
            break;
        case 1:
            // With a session and the shop already shown this goes to StartLogin, which returns at
            // once because of the session.
            if (g_pClientSession != nullptr && !IsShopShown()) {
                if (IsShown(UI::GetRowWindow(EUIRow::RoomLobbyDlg))) return 1;
                OpenShop();
            } else {
                StartLogin();
            }
            break;
        case 4:
            if (!IsShopShown()) {
                g_ImagePopup.Show(CGUIWindow::kStateShown, kHelpPicture);
                (void)g_ImagePopup.SetFocus(true);
            }
            break;
        case 5:
            if (!IsShopShown()) ShowAndFocus(UI::GetRowWindow(EUIRow::OptionDlg));
            break;
        case 6:
            if (!IsShopShown()) ShowAndFocus(UI::GetRowWindow(EUIRow::QuitDlg));
            break;
        default:
            break;
    }
    return 0;
}
