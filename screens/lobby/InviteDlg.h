#pragma once
// The invite box (g_pInviteDlg): the room lobby copies a text into it and shows it; the player
// types the nickname of the player to invite, and OK or Enter sends the invitation (0x7350) with
// the nickname, or "NULL" for none, and the text of "m350", then hides the box. Nothing reports a
// refused request. The UI manager makes it at start and deletes it at exit. Main thread only.
//
// Layout (relative to the box, 430 x 271, the text of "m349", style 0xd2, id 1203): inner panel (6,
// 36, 425, 224), nickname input (87, 90, 341, 112, at most 20 characters), OK 9000 (152, 234, 279,
// 262) with the text of "m156". Render writes the text of "m351" above and below the message
// buffer's text, which runs on below the box's bottom edge.
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/ImageButton.h"

class CInviteDlg : public CBaseDlg {
public:
    static constexpr int kBoxId = 1203;
    static constexpr DWORD kBoxStyle = 0xd2;
    static constexpr int kNicknameMaxLength = 20;
    static constexpr int kMessageBytes = 256;

    CInviteDlg();
    ~CInviteDlg() override;

    // Disabled or hidden: 1. Otherwise the base's routing (2 at once when it consumed the
    // message); Enter sends the invitation as OK does, whichever control has the focus. The base's
    // result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's drawing (3 when hidden); then the texts of the file's top, in the normal UI font.
    // The base's result.
    int Render(CRenderer* pDevice) override;
    // Showing (5) gives the nickname input the focus. Then the base's.
    int SetState(int nState) override;
    // The base's first (2 at once when it consumed the command). A click of OK sends the invitation
    // (see the file's top); Cancel and the close button hide the box. The base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The box and its controls with the device. 0 when the box is not created (nothing else is).
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The frame's, inner panel's and OK button's pictures again from the file "tex1" names now, the
    // caption from "m349", the OK text and the texts Render draws.
    void LoadTextures(CRenderer* pDevice);
    // The room lobby's opening: the text copied into the message buffer (cut to 255 bytes on a
    // character boundary; null is empty), the box shown and focused.
    void Open(const char* szMessage);

    // The text the opener copied in; drawn by Render.
    char m_szMessage[kMessageBytes] = {};

    [[nodiscard]] CGUIEditBox& GetNicknameInput() { return m_NicknameInput; }
    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }

private:
    // OK and Enter: the invitation sent when a session exists, the box hidden.
    void SendInvitation();
    // The texts of "m351" and "m350", looked up at creation and at each texture reload.
    void LoadTexts();

    CGUIFrameWindow m_Panel;
    CImageButton m_Ok;
    CGUIEditBox m_NicknameInput;
    char m_szPrompt[kMessageBytes] = {};
    char m_szInviteText[kMessageBytes] = {};
};

// Made by the UI manager at start, null before and after.
extern CInviteDlg* g_pInviteDlg;
