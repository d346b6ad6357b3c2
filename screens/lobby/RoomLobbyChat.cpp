// The room lobby's chat and keys: word-wrapped lines into the chat list, what showing and hiding
// do to it, and Enter, the whisper keys and '"' on the chat input.
#include <kv/text/CodePage.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include <cstring>
#include <string>

#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/IMEInput.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "ui/font/GUIFont.h"
#include "ui/panels/ChatInput.h"

namespace {

constexpr int kChatTextBytes = 512;
constexpr int kListInnerMargin = 4;
constexpr int kScrollBarWidth = 20;

// The bytes of the character at p: two for a lead byte with a second byte behind it, else one.
int CharacterBytes(const char* p) {
    return IsDBCSLeadByte(static_cast<BYTE>(p[0])) && p[1] != '\0' ? 2 : 1;
}

}  // namespace

void CRoomLobbyDlg::AddChatLine(const char* szText, int r, int g, int b) {
    const char* p = szText != nullptr ? szText : "";
    CRectangle rc;
    (void)m_ChatList.GetRect(&rc);
    int nWidth = rc.right - rc.left - kListInnerMargin;
    if ((m_ChatList.GetStyle() & CGUIListBox::kStyleNoScrollBar) == 0) nWidth -= kScrollBarWidth;
    // Without the font nothing can be measured: the text stays one line (the list cuts it).
    if (const CGUIFont* pFont = g_GUISkin.GetNormalFont()) {
        for (;;) {
            int i = pFont->GetBreakIndex(p, nWidth);
            if (i < 0) break;
            int nLineEnd = i;
            if (p[i] == '\r') ++i;
            if (p[i] == '\n') ++i;
            // A glyph wider than the list breaks before itself: it goes on a line of its own, or
            // the loop would never move on.
            if (i == 0) nLineEnd = i = CharacterBytes(p);
            (void)m_ChatList.AddColorString(std::string(p, static_cast<std::size_t>(nLineEnd)).c_str(), r, g,
                                            b);
            p += i;
        }
    }
    (void)m_ChatList.AddColorString(p, r, g, b);
    (void)m_ChatList.ScrollTo(CGUIListBox::kScrollToLast);
}

int CRoomLobbyDlg::SetState(int nState) {
    if (nState == kStateShown) {
        (void)m_ChatList.AddColorString(GetScriptString("m366").c_str(), 255, 255, 0);
        (void)m_ChatInput.SetFocus(true);
        m_dwLastReadyTime = GetTickCount();
    } else if (nState == kStateHidden) {
        (void)m_ChatList.ResetContent();
    }
    return CBaseDlg::SetState(nState);
}

int CRoomLobbyDlg::ShowAfterRound() {
    (void)m_ChatInput.SetFocus(true);
    m_dwLastReadyTime = GetTickCount();
    return CBaseDlg::SetState(kStateShown);
}

int CRoomLobbyDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int r = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (r == 2) return 2;
    const bool bInputFocus = m_ChatInput.HasIMEFocus() != 0;
    if (msg == WM_KEYDOWN) {
        if (wParam == VK_RETURN) {
            if (!bInputFocus) return r;
            char szText[kChatTextBytes] = {};
            static_assert(kChatTextBytes >= CGUIEditBox::kMaxTextLength,
                          "GetEditText writes up to the box's length");
            (void)m_ChatInput.GetEditText(szText);
            (void)m_ChatInput.SetEditText("");
            if (szText[0] != '\0') (void)UI::SendChat(szText, 0);
            return 2;
        }
        if ((wParam == VK_UP || wParam == VK_DOWN) && bInputFocus) {
            char szText[kChatTextBytes] = {};
            (void)m_ChatInput.GetEditText(szText);
            if (szText[0] != '\0' && (wParam == VK_UP ? UI::PrevWhisperName(szText, sizeof szText)
                                                      : UI::NextWhisperName(szText, sizeof szText)) != 0)
                (void)m_ChatInput.SetEditText(szText);
        }
        return r;
    }
    if (msg == WM_CHAR && wParam == '"' && bInputFocus) {
        CIMEInput* pIme = GUI::GetIME();
        const char* szIme = pIme != nullptr ? pIme->GetText() : nullptr;
        if (szIme != nullptr && szIme[0] != '\0') (void)m_ChatInput.SetEditText(szIme);
    }
    return r;
}
