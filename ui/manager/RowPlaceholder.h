#pragma once
// What stands in a row of the screen set whose screen does not exist: the row has no screen, or
// its creation failed. A screen that shows, hides, focuses or asks about another screen goes
// through UI::GetRowWindow, which hands out this window until the real one is there, so the caller
// needs no test and no change when that screen lands. Main thread only.
#include "ui/manager/UIRows.h"
#include "ui/toolkit/GUIWindow.h"

class CRowPlaceholder : public CGUIWindow {
public:
    // Hidden, unregistered (it is never created, so no list holds it and nothing draws it).
    explicit CRowPlaceholder(UI::EUIRow key);

    // Stays hidden. The first request to show it puts one line on the log's System channel
    // ("no screen in row: ShopDlg"), later ones are silent. Returns 1.
    int SetState(int nState) override;
    // Takes no focus; 0.
    int SetFocus(bool bFocus) override;
    // Nothing is for it: 0.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Draws nothing: 3, as a hidden window.
    int Render(CRenderer* pDevice) override;

    // The next request to show it logs again (the tests' fresh start).
    void ForgetLogged() { m_bLogged = false; }
    [[nodiscard]] bool HasLogged() const { return m_bLogged; }

private:
    UI::EUIRow m_Key;
    bool m_bLogged = false;
};
