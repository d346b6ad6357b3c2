#pragma once
// The room password box (g_pRoomPasswordDlg): the room list opens it for a locked room of its page
// with a row and a mode; the player types the room's password and OK sends the join (mode 0) or
// the entry as an observer (mode 1). The join replies hide it, as do Cancel and the close button;
// Enter does not press OK here. The UI manager makes it at start and deletes it at exit. Main
// thread only.
//
// Layout (relative to the box, 430 x 143, "WARNING", style 0xd2, id 1400): inner panel (6, 36, 425,
// 96), label "PASSWORD" (77, 55, 193, 77), password input 504 (195, 55, 353, 77, at most 18
// characters, every byte drawn as "*"), OK 9000 (83, 105, 210, 133) with the text of "m156", Cancel
// 9001 (220, 105, 347, 133) with the text of "m157".
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

class CRoomPasswordDlg : public CBaseDlg {
public:
    static constexpr int kBoxId = 1400;
    static constexpr DWORD kBoxStyle = 0xd2;
    static constexpr int kPasswordInputId = 504;
    static constexpr int kPasswordMaxLength = 18;
    // The one-line look of the default edit style, masked: a room's secret is never drawn.
    static constexpr DWORD kPasswordInputStyle = CGUIEditBox::kStyleDefault | CGUIEditBox::kStylePassword;
    static constexpr BYTE kModeJoin = 0;
    static constexpr BYTE kModeObserve = 1;

    CRoomPasswordDlg();
    ~CRoomPasswordDlg() override;

    // Showing (5) takes the room number and the locked flag of the row of g_RoomListRows the row
    // index names (none for a row index outside the page), so OK joins the room the player saw when
    // the box opened even when the page is refilled meanwhile. Then the base's.
    int SetState(int nState) override;
    // The base's first (2 at once when it consumed the command). Clicks: Cancel and the close
    // button hide the box; OK with an empty input shows the confirmation box with "m232" and waits
    // for it (nothing is sent, the row index stays); OK with a password sends, when the row index
    // is 0 or more and the box holds a room, the join (mode 0) or the observer entry (mode 1) with
    // the room number taken when the box opened, writes "JoinRoom Packet Send Fail!" to the console
    // when the request is refused or there is no session, and sets the row index to -1. The box
    // stays open. The base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The box and its controls with the device. 0 when the box is not created (nothing else is).
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The frame's, inner panel's and buttons' pictures again from the file "tex1" names now, and
    // the button texts from "m156" and "m157". Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);
    // The room list's opening: the row (of g_RoomListRows) and the mode, shown and focused.
    void Open(int nRowIndex, BYTE byMode);

    // The row of g_RoomListRows the box is for; -1 for none (after construction and after an OK
    // with a password).
    int m_nRowIndex = -1;
    // kModeJoin or kModeObserve.
    BYTE m_byMode = kModeJoin;

    // The room number and locked flag of the row when the box was last shown; -1 and 0 for none.
    [[nodiscard]] int GetRoomNumber() const { return m_nRoomNumber; }
    [[nodiscard]] BYTE GetRoomLocked() const { return m_byRoomLocked; }
    [[nodiscard]] CGUIEditBox& GetPasswordInput() { return m_PasswordInput; }
    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }
    [[nodiscard]] CImageButton& GetCancelButton() { return m_Cancel; }

private:
    // OK: the checks and the request described at OnCommand.
    void SendPassword();

    CGUIFrameWindow m_Panel;
    CGUIStatic m_Label;
    CGUIEditBox m_PasswordInput;
    CImageButton m_Ok;
    CImageButton m_Cancel;
    int m_nRoomNumber = -1;
    BYTE m_byRoomLocked = 0;
};

// Made by the UI manager at start, null before and after.
extern CRoomPasswordDlg* g_pRoomPasswordDlg;
