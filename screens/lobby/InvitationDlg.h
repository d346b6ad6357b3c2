#pragma once
// The invitation box (g_pInvitationDlg): another player invites this one into a room; the
// invitation handler stores the room number and the room's password in the box, gives it its title,
// its kind's icon and the text, and shows it. OK joins that room; Enter, Cancel and the close
// button only close it, and it closes by itself after 7 seconds of frame time. While the accept
// flag (the chat's "/i") is 0 the box cannot be shown. The password is kept only for the join: it
// is never drawn, and it is wiped when the box hides and after the join is sent. The UI manager
// makes the box at start and deletes it at exit. Main thread only.
//
// Layout (relative to the box, 430 x 195, the text of "m865", style 0xd2, id 1202): inner panel (6,
// 36, 425, 149), icon 1 (53, 72, 99, 112; "tex1" 70, 0, 46, 40), message (120, 71, 388, 123) style
// 0x600, OK 9000 (83, 158, 210, 186) with the text of "m156", Cancel 9001 (220, 158, 347, 186) with
// the text of "m157", icon 2 (43, 62, 107, 126; "tex4" 382, 172, 64, 64), hidden when made.
#include <kv/base/Win32Types.h>

#include <cstdint>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

class CInvitationDlg : public CBaseDlg {
public:
    static constexpr int kBoxId = 1202;
    static constexpr DWORD kBoxStyle = 0xd2;
    static constexpr int kPasswordBytes = 256;
    // Seconds of frame time after which a shown box hides itself.
    static constexpr float kShownSeconds = 7.0f;

    CInvitationDlg();
    // The stored password is wiped.
    ~CInvitationDlg() override;

    // Disabled or hidden: 1. Otherwise the base's routing (2 at once when it consumed the
    // message); Enter hides the box without joining. The base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // A hidden box sets the invitation time to 0. Then the base's drawing (3 when hidden); a drawn
    // box adds g_fFrameTime to the invitation time and, past 7 seconds, sets it to 0 and hides
    // itself. The base's result.
    int Render(CRenderer* pDevice) override;
    // Showing (5) while the accept flag is 0 hides instead. Hiding wipes the stored password. Then
    // the base's.
    int SetState(int nState) override;
    // The base's first (2 at once when it consumed the command). A click of OK sends the join with
    // the stored room number and password when a session exists, wipes the password and hides the
    // box; Cancel and the close button hide it. The base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // The message control's text (cut to 499 bytes on a character boundary; null is empty); 1 (true).
    // The title stays.
    int SetText(const char* szText) override;

    // The box and its controls with the device. 0 when the box is not created (nothing else is).
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The frame's, inner panel's, icon 1's and the buttons' pictures again from the file "tex1"
    // names now, and the button texts. Icon 2 keeps the picture it was made with.
    void LoadTextures(CRenderer* pDevice);

    // What the invitation handler stores before it shows the box: the room number as it came, and
    // the password, cut to 255 bytes on a character boundary (null is empty).
    void SetInvitation(int nRoomNumber, const char* szPassword);
    // The kind's icon: icon 1 for a room invitation (kind 0), icon 2 for any other kind.
    void ShowKindIcon(int nKind);
    // Overwrites the stored password with zeros.
    void WipePassword();

    // The room of the invitation (-1 before the first).
    int m_nRoomNumber = -1;
    // The room's password as the invitation brought it; zeros when none is kept.
    char m_szPassword[kPasswordBytes] = {};
    // 1 (at start): invitations are shown; 0: the box stays hidden.
    int16_t m_nAccept = 1;

    [[nodiscard]] CGUIWindow& GetIcon1() { return m_Icon1; }
    [[nodiscard]] CGUIWindow& GetIcon2() { return m_Icon2; }
    [[nodiscard]] CGUIStatic& GetTextControl() { return m_Text; }
    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }
    [[nodiscard]] CImageButton& GetCancelButton() { return m_Cancel; }

private:
    CGUIFrameWindow m_Panel;
    CGUIWindow m_Icon1;
    CGUIStatic m_Text;
    CImageButton m_Ok;
    CImageButton m_Cancel;
    CGUIWindow m_Icon2;
};

// Made by the UI manager at start, null before and after.
extern CInvitationDlg* g_pInvitationDlg;
// Seconds the invitation box has been shown (0 at start, and while it is hidden).
extern float g_fInvitationTime;
