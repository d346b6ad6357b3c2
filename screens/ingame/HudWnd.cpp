/*
 * Takes in what a battle feeds the display and keeps it in plain members that the drawing reads. A
 * chat text goes through AddChatText, which has it split and hands each piece by way of AddPiece
 * to AddMessageLine or PushChatHistory; both scroll a fixed array so that the newest line is last.
 * The chat input borrows the text input object from GUI::GetIME, and its m_pFocusEdit tells
 * whether this window holds it. Create has to succeed before GetInstance gives the window out.
 */
#include "screens/ingame/HudWnd.h"

#include <kv/base/ThreadRole.h>
#include <kv/text/CodePage.h>

#include <cstring>

#include "game/services/GUI.h"
#include "game/services/IMEInput.h"
#include "game/services/GUISkin.h"
#include "net/session/ClientSession.h"
#include "screens/ingame/HudChatText.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowText.h"

CHudWnd g_HudWnd;

void CHudWnd::ReplaceImeText(CIMEInput& ime, const char* szText) {
    ime.ClearText();
    const int nBytes = static_cast<int>(std::strlen(szText));
    if (nBytes == 0) return;
    // One UTF-16 unit per byte is room enough, so no measuring call is needed. A single-byte
    // letter and one double-byte character are 3 bytes but 2 units, and the resize below trims the
    // spare one.
    std::u16string wide(static_cast<std::size_t>(nBytes), u'\0');
    const int nWide = MultiByteToWideChar(ime.m_nCodePage, 0, szText, nBytes, wide.data(), nBytes);
    // A failed conversion returns 0 and so leaves the input empty.
    wide.resize(static_cast<std::size_t>(nWide > 0 ? nWide : 0));
    ime.m_wstrText = wide;
}

namespace {

// Carries the window, colour and target through the splitter's untyped pointer. It lives on
// AddChatText's stack, so it is valid only during that call.
struct CAddContext {
    CHudWnd* pWnd;
    int r, g, b, nTarget;
};

void AddPiece(void* pContext, const char* szPiece) {
    const CAddContext& c = *static_cast<const CAddContext*>(pContext);
    if (c.nTarget == CHudWnd::kTargetMessages)
        (void)c.pWnd->AddMessageLine(szPiece, c.r, c.g, c.b);
    else
        (void)c.pWnd->PushChatHistory(szPiece, c.r, c.g, c.b);
}

}  // namespace

CHudWnd::CHudWnd() = default;

CHudWnd::~CHudWnd() = default;

CHudWnd* CHudWnd::GetInstance() {
    // The object itself exists from program start, so the flag, not the address, tells whether the
    // window is usable.
    return g_HudWnd.m_bCreated ? &g_HudWnd : nullptr;
}

int CHudWnd::Create(CRenderer* pDevice) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    CRectangle rc(0, 0, 1, 1);
    if (CGUIWindow::Create("", kStyleMouseTransparent | kStyleNoBackground, &rc, nullptr, kId) == 0) return 0;
    LoadTextureSet(pDevice);
    // The six kill lists are parallel: one index is one kill in all of them, so their lengths must
    // stay equal.
    m_KillVictims.assign(kKillEntries, std::string());
    m_KillKillers.assign(kKillEntries, std::string());
    m_KillWeapons.assign(kKillEntries, 0);
    m_KillHeadshots.assign(kKillEntries, 0);
    m_KillKinds.assign(kKillEntries, 0);
    m_KillOwnTeam.assign(kKillEntries, 0);
    m_bCreated = true;
    return 1;
}

void CHudWnd::LoadTextures(CRenderer* pDevice) {
    LoadTextureSet(pDevice);
}

int CHudWnd::SetState(int nState) {
    if (nState == kStateShown) {
        if (const CClientSession* pSession = g_pClientSession)
            m_nChatKind = pSession->room.roomKind == 1 ? kChatTeam : kChatAll;
    }
    CloseChat();
    return CGUIWindow::SetState(nState);
}

int CHudWnd::SetChatFocus(bool bOpen) {
    CIMEInput* pIme = GUI::GetIME();
    // This test precedes the closing branch too, so without a text input m_bChatActive keeps its
    // value even for a close; ClearLists therefore calls CloseChat as well.
    if (pIme == nullptr) return -1;
    if (!bOpen) {
        CloseChat();
        return 1;
    }
    pIme->m_nMaxLength = kChatMaxChars;
    ReplaceImeText(*pIme, m_szChatLine);
    pIme->SetNativeMode(true);
    pIme->m_pFocusEdit = this;
    m_bChatActive = true;
    return 1;
}

void CHudWnd::CloseChat() {
    // Another edit field may hold the focus by now, and it must keep its native mode. The chat
    // line is left alone, so the next opening fills the input with it again.
    if (CIMEInput* pIme = GUI::GetIME(); pIme != nullptr && pIme->m_pFocusEdit == this) {
        pIme->SetNativeMode(false);
        pIme->m_pFocusEdit = nullptr;
    }
    m_bChatActive = false;
}

void CHudWnd::ClearChatInput() {
    if (CIMEInput* pIme = GUI::GetIME()) pIme->ClearText();
    m_szChatLine[0] = 0;
}

void CHudWnd::RefreshChatLine() {
    if (!m_bChatActive) return;
    CIMEInput* pIme = GUI::GetIME();
    if (pIme == nullptr) return;
    std::string line = pIme->GetText();
    line += pIme->GetCompositionText();
    HudText::CopyCut(m_szChatLine, sizeof m_szChatLine, line.c_str());
}

void CHudWnd::AddGameEvent(short nKind, const float* pPos) {
    if (pPos == nullptr) return;
    CHudEvent event;
    event.m_nKind = nKind;
    std::memcpy(event.m_vPos, pPos, sizeof event.m_vPos);
    event.m_fTime = kEventSeconds;
    m_Events.push_back(event);
}

int CHudWnd::AddMessageLine(const char* szText, int nRed, int nGreen, int nBlue) {
    for (int i = 0; i + 1 < kMessageLines; ++i) {
        std::memcpy(m_szMessages[i], m_szMessages[i + 1], kLineSize);
        m_MessageColors[i] = m_MessageColors[i + 1];
    }
    HudText::CopyCut(m_szMessages[kMessageLines - 1], kLineSize, szText);
    m_MessageColors[kMessageLines - 1] = {nRed, nGreen, nBlue};
    // One age serves the whole list, so a new message also prolongs the older ones.
    m_fMessageAge = 0.0f;
    return 1;
}

int CHudWnd::PushChatHistory(const char* szText, int nRed, int nGreen, int nBlue) {
    for (int i = 0; i + 1 < kChatLines; ++i) {
        std::memcpy(m_szChatTexts[i], m_szChatTexts[i + 1], kLineSize);
        std::memcpy(m_szChatSenders[i], m_szChatSenders[i + 1], kSenderSize);
        m_ChatColors[i] = m_ChatColors[i + 1];
    }
    (void)HudText::SplitSender(szText, m_szChatSenders[kChatLines - 1], kSenderSize, m_szChatTexts[kChatLines - 1],
                               kLineSize);
    m_ChatColors[kChatLines - 1] = {nRed, nGreen, nBlue};
    m_fChatAge = 0.0f;
    return 1;
}

int CHudWnd::AddChatText(const char* szText, int nRed, int nGreen, int nBlue, int nTarget) {
    if (nTarget != kTargetMessages && nTarget != kTargetChat) return 0;
    CAddContext context{this, nRed, nGreen, nBlue, nTarget};
    return HudText::SplitChatText(szText, g_GUISkin.GetHeadlineFont(), kChatBreakWidth, &AddPiece, &context);
}

int CHudWnd::AddKill(const char* szKiller, int nWeapon, const char* szVictim, int nHeadshot, int nKind, int nOwnTeam) {
    // A window that was never created still keeps five entries.
    auto push = [](auto& list, auto value) {
        // A full list of five drops its front entry, needs no padding and ends at five again. An
        // empty list gets four default entries in front, then the new one, also five.
        if (!list.empty()) list.erase(list.begin());
        while (list.size() + 1 < static_cast<std::size_t>(kKillEntries)) list.insert(list.begin(), decltype(value){});
        list.push_back(value);
    };
    push(m_KillKillers, std::string(szKiller != nullptr ? szKiller : ""));
    push(m_KillVictims, std::string(szVictim != nullptr ? szVictim : ""));
    push(m_KillWeapons, nWeapon);
    push(m_KillHeadshots, nHeadshot);
    push(m_KillKinds, nKind);
    push(m_KillOwnTeam, nOwnTeam);
    return 1;
}

void CHudWnd::SetAnnouncement(short nIndex) {
    // The comparison has to come before the assignment, or a new index would never restart the
    // time.
    if (nIndex != m_nAnnounceIndex) m_fAnnounceTime = kAnnouncementSeconds;
    m_nAnnounceIndex = nIndex;
}

void CHudWnd::ClearLists() {
    m_szChatLine[0] = 0;
    for (int i = 0; i < kMessageLines; ++i) {
        m_szMessages[i][0] = 0;
        m_MessageColors[i] = CHudColor{};
    }
    m_fMessageAge = 0.0f;
    for (int i = 0; i < kChatLines; ++i) {
        m_szChatTexts[i][0] = 0;
        m_szChatSenders[i][0] = 0;
        m_ChatColors[i] = CHudColor{};
    }
    m_fChatAge = 0.0f;
    // Only the strings are emptied; the entries stay, which keeps the six lists equally long.
    for (std::string& name : m_KillVictims) name.clear();
    for (std::string& name : m_KillKillers) name.clear();
    (void)SetChatFocus(false);
    CloseChat();  // also without a text input
    SetAnnouncement(-1);
}

void CHudWnd::ResetRoundValues() {
    m_nHudMode = kHudModeAfterClear;
    m_bFirstStart = true;
}

int CHudWnd::OnCommand(int nKind, int nId, int a, int b) {
    return CGUIWindow::OnCommand(nKind, nId, a, b) != 0 ? 2 : 0;
}
