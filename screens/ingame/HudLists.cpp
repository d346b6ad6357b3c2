// The battle display's kill list, message lines and chat area, the chat input line, and the
// pulsing pictures over the middle of the screen (announcements, the lag and lock-on warnings).
#include <kv/win32/Time.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/NetworkSoundHandles.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/IMEInput.h"
#include "net/session/ClientSession.h"
#include "screens/ingame/HudCells.h"
#include "screens/ingame/HudFrame.h"
#include "screens/ingame/HudFrameValues.h"
#include "screens/ingame/HudWarning.h"
#include "screens/ingame/HudWnd.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUIText.h"

namespace {

using ingame::CCell;

constexpr float kMessageSeconds = 2.0f;
constexpr float kChatSeconds = 4.0f;
// Measured text widths do not include this factor, so whatever is placed after a name multiplies
// the width by it as well.
constexpr float kListScale = 0.85f;
constexpr DWORD kListFormat = 588;
constexpr DWORD kLabelFormat = 520;
constexpr DWORD kInputFormat = 584;
constexpr DWORD kCompositionFormat = 328;
constexpr float kLabelGap = 25.0f;
constexpr float kInputWidth = 450.0f, kInputHeight = 30.0f;
constexpr DWORD kInputBox = 0x19000000;
constexpr CCell kHeadshotMark = {318, 457, 23, 37};
constexpr int kMiniCellWidth = 100, kMiniCellHeight = 42, kMiniPerRow = 5;
// The 100 x 42 icon cell at 85 percent, so its proportions are kept.
constexpr float kMiniIconWidth = 85.0f, kMiniIconHeight = 35.7f;
constexpr CCell kLagWarning = {212, 342, 212, 95};
constexpr CCell kLockOnTop = {0, 0, 128, 30};
constexpr CCell kLockOnBottom = {0, 30, 128, 34};
constexpr int kLockOnWidth = 128, kLockOnHeight = 64;
constexpr DWORD kLockOnLineFormat = 0x208 | kTextCentre | kTextShadow;
constexpr int kLagThreshold = 2000;

struct CRgb {
    int r, g, b;
};
constexpr CRgb kOwnBlue = {153, 204, 255};
constexpr CRgb kEnemyRed = {255, 50, 50};
constexpr CRgb kKilledRed = {255, 55, 55};
constexpr CRgb kOtherGreen = {180, 255, 0};

// Scales both corners and cuts them to whole pixels instead of scaling the width, so rectangles
// that touch in layout units also touch on screen. With sx 0.5, x 5 and w 490 the edges are 2 and
// 247.
CRectangle LayoutRect(float x, float y, float w, float h, float sx, float sy) {
    return CRectangle(static_cast<int>(x * sx), static_cast<int>(y * sy), static_cast<int>((x + w) * sx),
                      static_cast<int>((y + h) * sy));
}

void DrawLine(CGUIFont* pFont, const char* szText, float x, float y, float w, float h, float sx, float sy, CRgb c) {
    CRectangle rc = LayoutRect(x, y, w, h, sx, sy);
    GUI::DrawText(&rc, szText, pFont, c.r, c.g, c.b, kListFormat, 0, 0, 0);
}

// ARGB text: the colour's alpha goes through the interface alpha for the one call. With
// bBlackShadow the shadow the format asks for is black (with the same alpha).
void DrawArgbText(CRectangle* pRect, const char* szText, CGUIFont* pFont, DWORD dwArgb, DWORD dwFormat,
                  bool bBlackShadow = false) {
    // The text's alpha is multiplied into the current interface alpha, so it fades along with the
    // display; 0x7F gives 127/255, about half. The saved value has to go back afterwards, or later
    // drawing would be dimmed too.
    const float fSaved = g_fUIAlpha;
    g_fUIAlpha = fSaved * static_cast<float>(dwArgb >> 24) / 255.0f;
    const int nShadow = bBlackShadow ? 0 : -1;
    GUI::DrawText(pRect, szText, pFont, static_cast<int>((dwArgb >> 16) & 0xFF), static_cast<int>((dwArgb >> 8) & 0xFF),
                  static_cast<int>(dwArgb & 0xFF), dwFormat, nShadow, nShadow, nShadow);
    g_fUIAlpha = fSaved;
}

// An empty name never matches, so blank list entries cannot take the local player's colours even
// when the nickname is empty.
bool IsOwnName(const std::string& name) {
    const CClientSession* pSession = g_pClientSession;
    return pSession != nullptr && !name.empty() && name == pSession->ownSlot.profile.nickname;
}

// The killer's and the victim's name colours: in the team-less room kind 1 by who the local player
// is, otherwise by whether the killer is on the local player's team.
void KillColours(int nRoomKind, const std::string& killer, const std::string& victim, bool bOwnTeam, CRgb* pKiller,
                 CRgb* pVictim) {
    // The killer test comes first: if the local player is both killer and victim, the killer's
    // name is blue and the victim's red. With the player in neither role both names are green.
    if (nRoomKind == 1) {
        const bool bKilled = IsOwnName(victim), bKiller = IsOwnName(killer);
        *pKiller = bKiller ? kOwnBlue : (bKilled ? kKilledRed : kOtherGreen);
        *pVictim = bKiller ? kEnemyRed : (bKilled ? kOwnBlue : kOtherGreen);
        return;
    }
    *pKiller = bOwnTeam ? kOwnBlue : kEnemyRed;
    *pVictim = bOwnTeam ? kEnemyRed : kOwnBlue;
}

// The source is weighted by its alpha either way. Additive mode adds it to the picture behind, so
// it can only brighten; otherwise the background is reduced by the same alpha.
void SetAdditive(CRenderer* pDevice, bool bAdditive) {
    (void)pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)pDevice->SetRenderState(D3DRS_DESTBLEND, bAdditive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
}

// A cell of a texture drawn additively with the alpha.
void DrawPulse(CRenderer* pDevice, CBaseTexture* pTexture, const CCell& cell, float x, float y, float sx, float sy,
               float fAlpha, int nWidth = ingame::kAtlasSide, int nHeight = ingame::kAtlasSide) {
    if (pTexture == nullptr) return;
    ingame::BindAtlas(pDevice, pTexture);
    SetAdditive(pDevice, true);
    // Cell coordinates are stretched to the atlas side, as if the texture had that size. For a
    // texture half as wide, u 30 becomes 60. Multiplying before dividing keeps the integer result
    // from losing its fraction early. The size on screen stays that of the unscaled cell.
    const CCell scaled = {cell.u * ingame::kAtlasSide / nWidth, cell.v * ingame::kAtlasSide / nHeight, cell.nWidth,
                          cell.nHeight};
    if (nWidth == ingame::kAtlasSide && nHeight == ingame::kAtlasSide)
        (void)ingame::DrawCell(cell, x, y, sx, sy, ingame::WhiteWithAlpha(fAlpha));
    else
        (void)ingame::DrawCellSized({scaled.u, scaled.v, cell.nWidth * ingame::kAtlasSide / nWidth,
                                     cell.nHeight * ingame::kAtlasSide / nHeight},
                                    x, y, static_cast<float>(cell.nWidth), static_cast<float>(cell.nHeight), sx, sy,
                                    ingame::WhiteWithAlpha(fAlpha));
    // Ordinary blending is put back here, since whatever is drawn next would otherwise be added to
    // the picture.
    SetAdditive(pDevice, false);
}

}  // namespace

// Old lines leave by being pushed out: past the limit a blank entry is added. Kills and message
// lines share one age and scroll together after 2 seconds, chat has its own after 4. Nothing here
// sets an age back, so blanks are added on each call while it stays above its limit.
void CHudWnd::AgeLists(float fFrameTime) {
    m_fMessageAge += fFrameTime;
    if (m_fMessageAge > kMessageSeconds) {
        (void)AddKill("", 0, "", 0, 0, 0);
        (void)AddMessageLine("", 1, 1, 1);
    }
    m_fChatAge += fFrameTime;
    if (m_fChatAge > kChatSeconds) (void)PushChatHistory("", 1, 1, 1);
}

void CHudWnd::DrawKillAndChatLists(CRenderer* pDevice, float x, float y, float sx, float sy) {
    // Ageing comes before the device test, so lines run out even in frames that cannot draw.
    AgeLists(g_fFrameTime);
    if (pDevice == nullptr) return;
    CGUIFont* pFont = g_GUISkin.GetHeadlineFont();
    const CClientSession* pSession = g_pClientSession;
    const int nRoomKind = pSession != nullptr ? pSession->room.roomKind : 0;
    g_fTextScale = kListScale;
    const std::size_t nKills = m_KillVictims.size();
    for (int i = 0; i < kKillEntries; ++i) {
        const float yi = y + 5.0f + 25.0f * static_cast<float>(i);
        const CHudColor& mc = m_MessageColors[i];
        DrawLine(pFont, m_szMessages[i], x + 5.0f, yi + 160.0f, 490.0f, 15.0f, sx, sy, {mc.r, mc.g, mc.b});
        // The message line of this row is already drawn. Only the kill half is skipped, because
        // the kill lists may hold fewer entries than there are rows.
        if (static_cast<std::size_t>(i) >= nKills) continue;
        const std::string& killer = m_KillKillers[i];
        const std::string& victim = m_KillVictims[i];
        CRgb killerColour{}, victimColour{};
        KillColours(nRoomKind, killer, victim, m_KillOwnTeam[i] != 0, &killerColour, &victimColour);
        DrawLine(pFont, killer.c_str(), x + 5.0f, yi, 490.0f, 25.0f, sx, sy, killerColour);
        if (victim.empty()) continue;
        // Converts the killer's width from screen pixels to layout units, since DrawLine and
        // DrawCellSized scale by sx again. A measured 200 at sx 1.25 gives 200 * 0.85 / 1.25 =
        // 136.
        const float w = static_cast<float>(GUI::GetTextWidth(pFont, killer.c_str())) * kListScale / sx;
        // A negative number falls back to the first icon. Number 7 lies in column 2, row 1, so its
        // cell starts at 200, 42.
        const int n = m_KillWeapons[i] < 0 ? 0 : m_KillWeapons[i];
        const CCell icon = {kMiniCellWidth * (n % kMiniPerRow), kMiniCellHeight * (n / kMiniPerRow), kMiniCellWidth,
                            kMiniCellHeight};
        if (CBaseTexture* pIcons = m_KillKinds[i] == 1 ? m_pMiniEquipmentTex : m_pMiniWeaponTex) {
            ingame::BindAtlas(pDevice, pIcons);
            (void)ingame::DrawCellSized(icon, x + 10.0f + w, yi - 5.0f, kMiniIconWidth, kMiniIconHeight, sx, sy);
        }
        // The icon covers 10 to 95 units after the killer's name and the victim follows at 110. A
        // headshot mark at 105 is 23 wide, so the victim then moves on to 140, even if the mark's
        // texture is absent.
        float fVictimX = x + 110.0f + w;
        if (m_KillHeadshots[i] != 0) {
            if (m_pTex18Atlas != nullptr) {
                ingame::BindAtlas(pDevice, m_pTex18Atlas);
                (void)ingame::DrawCell(kHeadshotMark, x + 105.0f + w, yi - 5.0f, sx, sy);
            }
            fVictimX = x + 140.0f + w;
        }
        DrawLine(pFont, victim.c_str(), fVictimX, yi, 490.0f, 25.0f, sx, sy, victimColour);
    }
    for (int i = 0; i < kChatLines; ++i) {
        // A line is skipped only when sender and text are both empty. With a sender, the line's
        // colour goes to the name and the text is white; without one, the text itself takes the
        // colour.
        if (m_szChatTexts[i][0] == 0 && m_szChatSenders[i][0] == 0) continue;
        const float yi = y + 280.0f + 20.0f * static_cast<float>(i);
        const CHudColor& c = m_ChatColors[i];
        if (m_szChatSenders[i][0] != 0) {
            DrawLine(pFont, m_szChatSenders[i], x, yi, 490.0f, 20.0f, sx, sy, {c.r, c.g, c.b});
            const float w = static_cast<float>(GUI::GetTextWidth(pFont, m_szChatSenders[i])) * kListScale / sx;
            DrawLine(pFont, m_szChatTexts[i], x + w, yi, 490.0f, 20.0f, sx, sy, {255, 255, 255});
        } else {
            DrawLine(pFont, m_szChatTexts[i], x, yi, 490.0f, 20.0f, sx, sy, {c.r, c.g, c.b});
        }
    }
    // The scale is a global, and DrawChatInput measures its labels and text with whatever value it
    // finds there, so the list scale must not stay behind.
    g_fTextScale = sy;
}

void CHudWnd::DrawChatInput(CRenderer* pDevice, float x, float y, float sx, float sy) {
    if (!m_bChatActive || pDevice == nullptr) return;
    const bool bCaret = ingame::IsCaretOn(timeGetTime());
    CGUIFont* pFont = g_GUISkin.GetHeadlineFont();
    const CClientSession* pSession = g_pClientSession;
    const int nRoomKind = pSession != nullptr ? pSession->room.roomKind : 0;
    // Room kind 1 shows no labels while the chat goes to everybody. In its other chat modes the
    // loop leaves out the everybody label.
    if (!(nRoomKind == 1 && m_nChatKind == kChatAll)) {
        static const char* const kLabels[3] = {"m405", "m406", "m406_1"};
        float fLabelX = x;
        for (short k = 0; k < 3; ++k) {
            const std::string label = GetScriptString(kLabels[k]);
            const float w = static_cast<float>(GUI::GetTextWidth(pFont, label.c_str())) * g_fTextScale / sx;
            if (nRoomKind == 1 && k == kChatAll) {
                fLabelX += w + kLabelGap;  // the everybody label keeps its room only after the team label
                continue;
            }
            // In room kind 1 the team label is pinned to the left edge, whatever has been added to
            // fLabelX before it.
            const float fAt = nRoomKind == 1 && k == kChatTeam ? x : fLabelX;
            CRectangle rc = LayoutRect(fAt, y + 30.0f, w + kLabelGap, 20.0f, sx, sy);
            DrawArgbText(&rc, label.c_str(), pFont, k == m_nChatKind ? 0xFFFFFF00u : 0x7FFFFF00u, kLabelFormat);
            fLabelX += w + kLabelGap;
        }
    }
    CRectangle box = LayoutRect(x, y, kInputWidth, kInputHeight, sx, sy);
    (void)GUI::FillRect(pDevice, box, kInputBox);
    RefreshChatLine();
    CIMEInput* pIme = GUI::GetIME();
    // The input-method object's text takes precedence; m_szChatLine is used only when there is no
    // such object.
    const std::string text = pIme != nullptr ? std::string(pIme->GetText()) : std::string(m_szChatLine);
    const std::string composition = pIme != nullptr ? std::string(pIme->GetCompositionText()) : std::string();
    GUI::DrawText(&box, text.c_str(), pFont, 255, 255, 255, kInputFormat, -1, -1, -1);
    // The box is already in screen pixels, so the width is scaled by the text scale but not
    // divided by sx as for the labels.
    const int nEnd = box.left + static_cast<int>(static_cast<float>(GUI::GetTextWidth(pFont, text.c_str())) * g_fTextScale);
    CRectangle after(nEnd, box.top, box.right, box.bottom);
    // Unfinished composition text blinks with the caret: black with white as its second colour
    // while the caret is on, plain white while it is off. It starts where the entered text ends.
    if (bCaret) {
        if (!composition.empty())
            GUI::DrawText(&after, composition.c_str(), pFont, 0, 0, 0, kCompositionFormat, 255, 255, 255);
        const int nHeight = GUI::GetFontHeight(pFont, text.c_str());
        // Centres the caret in the box: at sy 1 a font height of 16 leaves (30 - 16) / 2 = 7
        // pixels above it.
        const int nTop = box.top + (static_cast<int>(kInputHeight * sy) - nHeight) / 2;
        (void)GUI::MoveTo(pDevice, nEnd, nTop);
        (void)GUI::LineTo(pDevice, nEnd, nTop + nHeight, 0xFFFFFFFF);
    } else if (!composition.empty()) {
        GUI::DrawText(&after, composition.c_str(), pFont, 255, 255, 255, kInputFormat, -1, -1, -1);
    }
}

void CHudWnd::DrawAnnouncement(CRenderer* pDevice, float sx, float sy) {
    if (m_nAnnounceIndex < 0) {
        m_fAnnounceTime = 0.0f;
        return;
    }
    // The time counts down and also drives the pulse. An index set without a time longer than the
    // current frame is cleared here before it is ever drawn.
    m_fAnnounceTime -= g_fFrameTime;
    if (m_fAnnounceTime <= 0.0f) {
        m_fAnnounceTime = 0.0f;
        m_nAnnounceIndex = -1;
        return;
    }
    // Pictures lie two to a row in 212 x 95 cells, so index 3 is at 212, 95. Index 4 is twice as
    // high and starts 47 units further up, which keeps its middle at about the same height, 515.
    const int k = m_nAnnounceIndex;
    const float fAlpha = ingame::PulseAlpha(m_fAnnounceTime);
    if (k == 4)
        DrawPulse(pDevice, m_pAnnounceAtlas, {0, 190, 212, 190}, 406.0f, 420.0f, sx, sy, fAlpha);
    else
        DrawPulse(pDevice, m_pAnnounceAtlas, {212 * (k % 2), 95 * (k / 2), 212, 95}, 406.0f, 467.0f, sx, sy, fAlpha);
}

void CHudWnd::DrawLagWarning(CRenderer* pDevice, float sx, float sy, int nLag) {
    // The phase runs on even while no warning shows. Taking off the whole part keeps it below 1
    // after a long frame too: 3.4 becomes 0.4.
    m_fLagPhase += g_fFrameTime;
    if (m_fLagPhase >= 1.0f) m_fLagPhase -= std::floor(m_fLagPhase);
    // Integer division: 4001 still gives 2000 and draws nothing, 4002 is the first value that
    // shows the warning.
    if (nLag / 2 <= kLagThreshold) return;
    DrawPulse(pDevice, m_pAnnounceAtlas, kLagWarning, 406.0f, 467.0f, sx, sy, ingame::PulseAlpha(m_fLagPhase));
}

void CHudWnd::DrawLockOnWarning(CRenderer* pDevice, float sx, float sy) {
    // The warning pulses while the game-event handler's timed sample plays, four times a second
    // over the seconds the sound manager has left of it.
    if (g_nTimedSoundHandle.load() < 0 || !(g_fTimedSoundTime > 0.0f)) return;
    // The fraction falls from 1 to 0 as the time runs down, then jumps back: 0.6 seconds left
    // gives 2.4, so alpha 0.4.
    const float f = 4.0f * g_fTimedSoundTime;
    const float fAlpha = f - std::floor(f);
    // The sign is drawn in two strips, 30 and 34 high. The second starts at 484 + 30 = 514, so
    // they join without a gap.
    DrawPulse(pDevice, m_pLockOnTex, kLockOnTop, 448.0f, 484.0f, sx, sy, fAlpha, kLockOnWidth, kLockOnHeight);
    DrawPulse(pDevice, m_pLockOnTex, kLockOnBottom, 448.0f, 514.0f, sx, sy, fAlpha, kLockOnWidth, kLockOnHeight);
    // Room for the name plus 128 bytes of script text; snprintf cuts a longer line and still
    // terminates it.
    char szLine[kHudWarningNameBytes + 128] = {};
    (void)std::snprintf(szLine, sizeof szLine, "%s%s", g_szHudWarningName, GetScriptString("m893").c_str());
    const int nWidth = static_cast<int>(static_cast<float>(pDevice->m_d3dsdBackBuffer.Width));
    CRectangle rc(0, static_cast<int>(560.0f * sy), nWidth, static_cast<int>(580.0f * sy));
    // Moves the pulse into the top byte, where DrawArgbText reads it: 0.4 becomes 102, or 0x66.
    // Line and sign therefore fade together.
    const DWORD dwAlpha = static_cast<DWORD>(fAlpha * 255.0f) << 24;
    // Centred across the screen under the sign, as the line is meant to stand (the top-left format
    // alone would put it at the screen's left edge, far from the warning it belongs to), with a
    // black shadow: its pale pink reads over the sky, the grass and a light road alike.
    DrawArgbText(&rc, szLine, g_GUISkin.GetHeadlineFont(), dwAlpha | 0xFFCCCC, kLockOnLineFormat, true);
}
