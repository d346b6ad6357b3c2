#pragma once
// The warning box (g_pWarningDlg, "WARNING", style 0x82, id 1200): the box on which the network
// handlers and the lobby screens put a text that ends the player's connection. Its callers set the
// text with CMessageBox::SetText and show and focus it. It has the message box's layout, buttons
// and answers; its own layout and the logout on OK come with the exit and quit boxes. The UI
// manager makes it at start and deletes it at exit. Main thread only.
#include "screens/lobby/MessageBox.h"

class CWarningDlg : public CMessageBox {
public:
    static constexpr int kWarningId = 1200;
    static constexpr DWORD kWarningStyle = 0x82;

    CWarningDlg();
    ~CWarningDlg() override;

    // The box ("WARNING", style 0x82: in front, not draggable, no close button) with the message
    // box's controls. 0 when the box is not created.
    int Create(CRenderer* pDevice);
};

// Made by the UI manager at start, null before and after.
extern CWarningDlg* g_pWarningDlg;
