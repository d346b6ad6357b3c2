#pragma once
// The quit box (g_pQuitDlg, "QUIT", id 1100): the game keys and the lobby menu bar show it; its OK
// (or Enter while it has the focus) tells the lobby server that the player quits, when there is a
// session, and closes the main window, session or not. The UI manager makes it at start, places it
// at (396, 292) and deletes it at exit. Main thread only.
//
// Layout: the lobby box's (LobbyBox.h), the text of "m231" with style 0xa00.
#include "screens/lobby/LobbyBox.h"

class CQuitDlg : public CLobbyBox {
public:
    static constexpr int kQuitId = 1100;

    CQuitDlg();
    ~CQuitDlg() override;

    // The box and its controls. 0 when the box is not created.
    using CLobbyBox::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture and text again. Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);

    // Disabled or hidden: 1. The base's routing (2 returns 2); Enter while the box has the focus
    // quits as OK does. The base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's first (2 returns 2). OK quits; Cancel and the close button hide the box. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // 5 shows the OK and Cancel buttons first; then the base's.
    int SetState(int nState) override;

private:
    // With a session the quit request (0x6000, not checked), then WM_CLOSE sent to the main
    // window, then the box hidden.
    void Quit();
};

// Made by the UI manager at start, null before and after.
extern CQuitDlg* g_pQuitDlg;
