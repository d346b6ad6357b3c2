#pragma once
// The warning box (g_pWarningDlg, "WARNING", style 0x82, id 1200): the box on which the network
// handlers and the lobby screens put a text that ends the player's connection. Its callers set the
// text with CMessageBox::SetText and show and focus it. OK (or Enter while OK is shown) logs out:
// no session, no authentication connection and no lobby screen stay, and the lobby menu bar logs
// in anew. The logout runs at the top of the main loop (ui/services/LoopTop.h), so a box answered
// during another box's wait never ends the session under that box's handler. Cancel only hides
// it. The UI manager makes it at start, places it at (396, 292) and deletes it at exit. Main
// thread only.
//
// Layout (relative to the box, 430 x 215, no title buttons): inner panel (6, 36, 425, 169),
// picture (53, 72, 99, 112), text (115, 55, 393, 139) style 0x600 with the text of "m694" until a
// caller sets another, OK 9000 (83, 178, 210, 206), Cancel 9001 (220, 178, 347, 206).
#include "screens/lobby/MessageBox.h"

class CWarningDlg : public CMessageBox {
public:
    static constexpr int kWarningId = 1200;
    static constexpr DWORD kWarningStyle = 0x82;
    static constexpr int kWarningHeight = 215;
    // The shop's button that its buying steps hide, shown again by the logout.
    static constexpr int kShopBuyButtonId = 1561;

    CWarningDlg();
    ~CWarningDlg() override;

    // The box and its controls as the layout says. 0 when the box is not created.
    using CMessageBox::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture again from the file "tex1" names now, the button texts, and the text of "m694"
    // again in place of a caller's. Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);

    // Disabled or hidden: 1. The base's routing (2 returns 2); Enter while the OK button is shown
    // (focused or not) hides the box and asks for the logout at the loop's top. The base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's first (2 returns 2). OK hides the box, then asks for the logout at the loop's top;
    // Cancel and the close button hide it (and ask for the logout when the lobby connection is
    // gone). 0.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // 5 shows the OK and Cancel buttons first (a caller may have hidden them); then the base's.
    int SetState(int nState) override;

    // The logout, in this order: with a session the quit request (0x6000); the game data and the
    // soldiers cleared; the session reset and deleted; the authentication connection closed and
    // deleted; the message box's OK and Cancel and the shop's button kShopBuyButtonId shown again;
    // the message box, create room screen, game exit box, room lobby, settings panel, room list,
    // user list, result and ready windows, equipment grid (its preview freed), spawn map, room
    // password box and code input box hidden; no channel (g_ChannelType -1); the room list's and
    // the server list's channel tabs back to the first; the quick-select panel hidden. Every step
    // whose object does not exist is skipped, so a second logout changes nothing more.
    static void Logout();
};

// Made by the UI manager at start, null before and after.
extern CWarningDlg* g_pWarningDlg;
