#pragma once
// The exit box (g_pExitDlg, "EXIT", id 1300): a question whose OK leaves the room, or ends a game
// that runs without the lobby (LeaveSteps::LeaveRoom). Nothing shows it yet; the game exit box is
// its kind that the game keys show. The UI manager makes it at start, places it at (396, 292) and
// deletes it at exit. Main thread only.
//
// Layout: the lobby box's (LobbyBox.h), the text of "m229" with style 0xa00.
#include "screens/lobby/LobbyBox.h"

class CExitDlg : public CLobbyBox {
public:
    static constexpr int kExitId = 1300;

    CExitDlg();
    ~CExitDlg() override;

    // The box and its controls. 0 when the box is not created.
    using CLobbyBox::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture and text again (the text of this box's text id). Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);

    // The base's first (2 returns 2). OK runs the leave action and hides the box; Cancel and the
    // close button hide it. The base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;

protected:
    // The leave action (LeaveSteps::LeaveRoom), then the box hidden.
    void Leave();

    const char* m_szTextId = "m229";  // the text LoadTextures sets again
};

// Made by the UI manager at start, null before and after.
extern CExitDlg* g_pExitDlg;
