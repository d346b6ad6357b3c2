#pragma once
// The game exit box (g_pGameExitDlg, "EXIT", id 1000): the game keys show it during a round with a
// text of their own on its text control ("m230_1" or "m230_2") and hide it again; its OK (or
// Enter while it has the focus) leaves the room as the exit box's does. It stays in the middle of
// the back buffer while shown. The UI manager makes it at start, places it at (396, 292) and
// deletes it at exit. Main thread only.
//
// Layout: the lobby box's (LobbyBox.h), the text of "m230" with style 0x600.
#include "screens/lobby/ExitDlg.h"

class CGameExitDlg : public CExitDlg {
public:
    static constexpr int kGameExitId = 1000;

    CGameExitDlg();
    ~CGameExitDlg() override;

    // The box and its controls. 0 when the box is not created.
    using CExitDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);

    // Disabled or hidden: 1. The base's routing (2 returns 2); Enter while the box has the focus
    // runs the leave action. The base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's; while shown, the box then moves to the middle of the back buffer (each half
    // truncated toward zero), keeping 430 x 195. The base's result.
    int Render(CRenderer* pDevice) override;
};

// Made by the UI manager at start, null before and after.
extern CGameExitDlg* g_pGameExitDlg;
