#pragma once
// The nickname box (g_pChangeNickDlg): the player types the nickname the account is to carry. The
// login answer opens it for an account without a nickname (mode 0: the name goes to the
// authentication server); the inventory's name-change item opens it in item mode (any other mode:
// the name goes with that item to the lobby server). OK checks the name with the nickname rule
// first; Enter does what OK does; Cancel and the close button only hide it. The UI manager
// makes it at start, places it at (396, 292) and deletes it at exit. Main thread only.
//
// Layout (relative to the box, 430 x 195, "MESSAGE", style 0xd2, id 1400): inner panel (6, 36,
// 425, 149), text (50, 65, 380, 111) style 0x600 with the text of "m347" until a caller sets
// another, name input (70, 105, 360, 125) of at most 16 characters, OK 9000 (83, 158, 210, 186)
// with the text of "m156", Cancel 9001 (220, 158, 347, 186) with the text of "m157".
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

class CChangeNickDlg : public CBaseDlg {
public:
    static constexpr int kBoxId = 1400;
    static constexpr DWORD kBoxStyle = 0xd2;
    static constexpr int kNameMaxLength = 16;
    static constexpr int kModeAuthentication = 0;
    static constexpr int kModeItem = 1;
    // The request kind of an item use that carries a text (the name-change item's).
    static constexpr int kItemUseKind = 1111;

    CChangeNickDlg();
    ~CChangeNickDlg() override;

    // The box and its controls in the order of the layout, the name's maximum length and mode 0.
    // 0 when the box is not created (nothing else is).
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The frame's, inner panel's and buttons' pictures again from the file "tex1" names now, the
    // text of "m347" on the text control, the button texts from "m156" and "m157", and mode 0 (a
    // language switch or a device reset ends an item use that was waiting for its name).
    void LoadTextures(CRenderer* pDevice);

    // 5 gives the name input the focus (so typing goes to it); then the base's.
    int SetState(int nState) override;
    // The base's first (2 at once when it consumed the command). Clicks: OK checks and sends the
    // name (see SendName); Cancel and the close button hide the box. The base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // Disabled or hidden: 1. The base's first (2 at once). Enter while the box has the focus does
    // what OK does, as in every box of the lobby that has an OK. The base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The login answer's opening: the text on the text control, shown and focused; the mode stays.
    void Open(const char* szText);
    // The inventory's (and the refused item reply's) opening: the text (null keeps the shown one),
    // item mode, shown and focused.
    void OpenForItem(const char* szText);

    [[nodiscard]] int GetMode() const { return m_nMode; }
    void SetMode(int nMode) { m_nMode = nMode; }
    [[nodiscard]] CGUIStatic& GetTextControl() { return m_Text; }
    [[nodiscard]] CGUIEditBox& GetNameInput() { return m_NameInput; }

private:
    // OK: a name the nickname rule refuses shows "m348", empties the input and keeps the box,
    // sending nothing. Mode 0 sends it to the authentication server when that connection exists
    // (CAuthConnection::SendText, 0x1101) and hides the box either way. Item mode sends the item
    // use 1111 for the inventory's selected entry of the other items (its position in the account's
    // list, the first position of its code there, 0, 0, its code, the name) and hides the box; without a
    // session, a selection or an entry there it shows "m348" and keeps the box instead (the player sees the
    // use did not happen).
    void SendName();
    // The item mode's request; false when there is no session, no selection or no entry there.
    bool SendItemUse(const char* szName);
    // The text of "m348" on the text control.
    void ShowRefusal();

    CGUIFrameWindow m_Panel;
    CGUIStatic m_Text;
    CGUIEditBox m_NameInput;
    CImageButton m_Ok;
    CImageButton m_Cancel;
    int m_nMode = kModeAuthentication;
};

// Made by the UI manager at start, null before and after.
extern CChangeNickDlg* g_pChangeNickDlg;
