#pragma once
// The reconnect box (g_pReconnectDlg, id 1204, the text of "m719" as its caption): its OK drops the
// session and opens a new authentication connection, keeping the session's reconnect key so that
// the new login comes back to the same server. It hides itself after 5 seconds shown. Nothing
// shows it yet. The UI manager makes it at start, places it at (396, 292) and deletes it at exit.
// Main thread only.
//
// The reconnect waits 5000 ms on the main thread between hiding the screens and deleting the
// session (Sleep: no frame is drawn, no packet pumped meanwhile). A caller that starts showing
// this box must turn that wait into a timed state first.
//
// Layout: the lobby box's (LobbyBox.h), an empty text at (120, 71, 388, 123) with style 0x600.
#include "screens/lobby/LobbyBox.h"

class CReconnectDlg : public CLobbyBox {
public:
    static constexpr int kReconnectId = 1204;
    static constexpr float kShownSeconds = 5.0f;
    static constexpr DWORD kReconnectWaitMs = 5000;

    CReconnectDlg();
    ~CReconnectDlg() override;

    // The box and its controls. 0 when the box is not created.
    using CLobbyBox::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture again and the caption of "m719" again; the text stays. Called by the UI
    // manager.
    void LoadTextures(CRenderer* pDevice);

    // Disabled or hidden: 1. The base's routing (2 returns 2); Enter then only hides the box. The
    // base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's; then the time shown: 0 while hidden, else it grows by g_fFrameTime and past
    // kShownSeconds goes back to 0 and the box hides itself. The base's result.
    int Render(CRenderer* pDevice) override;
    // 5 acts as 0 while showing is not allowed; then the base's.
    int SetState(int nState) override;
    // The base's first (2 returns 2). OK reconnects; Cancel and the close button hide the box. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The reconnect, in this order: with a session, the login record takes its reconnect key and
    // the key's top byte (arithmetic shift by 56) as the server's number, the quit request goes
    // out, the game data and soldiers are cleared, the help pages and the room screens are hidden
    // (LeaveSteps::HideRoomScreens), the thread waits kReconnectWaitMs and the session is reset
    // and deleted; then the authentication connection is closed and deleted, a new one is made
    // and opened (its chosen host, the authentication port, the main window) unless it is open
    // already, and the box hides.
    void Reconnect();

    [[nodiscard]] float GetShownTime() const { return m_fShownTime; }
    void AllowShowing(bool bAllow) { m_nShowAllowed = bAllow ? 1 : 0; }

private:
    int16_t m_nShowAllowed = 1;
    float m_fShownTime = 0.0f;
};

// Made by the UI manager at start, null before and after.
extern CReconnectDlg* g_pReconnectDlg;
