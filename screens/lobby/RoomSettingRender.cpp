// The room settings panel's frame: the two layout steps that run on every call (the second also
// while the panel is hidden, so the room lobby beside it gets its headers right), then the room's
// texts, the labels, the pictures and the values.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/UIManager.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/RoomLobbyHeaders.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/WindowText.h"

namespace {

// Both sides of the atlas textures in pixels; every source rectangle in DrawPictures is given in
// pixels against this size.
constexpr int kAtlas = 512;
// Cells sit one pixel apart, so GetMapPicture steps by 147 across and 102 down; three columns end
// at 3 * 147 = 441, inside the 512 of the atlas.
constexpr int kPictureWidth = 146, kPictureHeight = 101;
constexpr int kPictureColumns = 3;
constexpr int kBadgeU = 337, kBadgeV = 464, kBadgeWidth = 29, kBadgeHeight = 14;

// The kill-limit row's places: under the round row (channel type 1, game mode 0) or in its place.
struct CRowPlace {
    // In both places the arrow, box and text keep the same distance from the label (28, 22 and 29
    // pixels), and the low place is 63 pixels under the high one. nTextY is added to the panel's
    // top when the value is drawn; the other three go to MoveWindowTo.
    int nLabelY, nArrowY, nBoxY, nTextY;
};
constexpr CRowPlace kKillLimitLow = {505, 533, 527, 534};
constexpr CRowPlace kKillLimitHigh = {442, 470, 464, 471};

// The game mode of the session's room, -1 without a session.
int SessionGameMode() {
    // The -1 matches neither 0 nor 1, so on channel type 1 without a session LayoutByChannel
    // changes nothing.
    return g_pClientSession != nullptr ? g_pClientSession->room.roomKind : -1;
}

// The indices are written from outside without a range check, so each one has to pass here before
// it picks a string. A negative index is refused before the cast to the unsigned size.
bool IsInList(int nIndex, const std::vector<std::string>& list) {
    return nIndex >= 0 && static_cast<std::size_t>(nIndex) < list.size();
}

}  // namespace

// Moves the label, both arrows and the box. The value's text is no window of its own: DrawTexts
// chooses its Y with a test that must give the same answer as the one that led to bLow here.
void CRoomSettingPanel::PlaceKillLimitRow(bool bLow) {
    const CRowPlace& place = bLow ? kKillLimitLow : kKillLimitHigh;
    (void)UI::MoveWindowTo(&m_KillLimitLabel, 23, place.nLabelY);
    (void)UI::MoveWindowTo(&m_Arrows[kPrevKillLimitId - kFirstArrowId], 37, place.nArrowY);
    (void)UI::MoveWindowTo(&m_Arrows[kNextKillLimitId - kFirstArrowId], 160, place.nArrowY);
    (void)UI::MoveWindowTo(&m_KillLimitBox, 23, place.nBoxY);
}

// Mode indices 2 and 4 bring the kill-limit row up and 3 takes it away; other modes leave it as it
// is. Render calls LayoutByChannel after this, so on channel type 1 that step has the last word.
void CRoomSettingPanel::LayoutRowsByMode() {
    const bool bKillLimitShown = m_KillLimitLabel.IsVisible() != 0;
    if ((m_nModeIndex == 2 || m_nModeIndex == 4) && !bKillLimitShown) ShowKillLimitRow(true);
    if (m_nModeIndex == 3 && bKillLimitShown) ShowKillLimitRow(false);
}

// Rows are placed again on every call, but shown, hidden or refilled only when the label's
// visibility differs from what is wanted, so a settled layout does not rebuild its lists each
// frame. On channel type 1, a game mode other than 0 or 1 leaves everything as it stands.
void CRoomSettingPanel::LayoutByChannel() {
    if (g_ChannelType != 1) {
        // Off channel type 1 the round row is hidden and the kill-limit row takes its place;
        // whether the kill-limit row shows is left to LayoutRowsByMode.
        PlaceKillLimitRow(false);
        RoomLobbyHeaders::ShowHeaderBar(false);
        if (m_RoundLabel.IsVisible() != 0) ShowRoundRow(false);
        return;
    }
    const int nGameMode = SessionGameMode();
    if (nGameMode == 0) {
        RoomLobbyHeaders::ShowHeaderBar(false);
        PlaceKillLimitRow(true);
        if (m_KillLimitLabel.IsVisible() != 0) {
            ShowKillLimitRow(false);
            FillKillLimitList(false);
        }
        if (m_RoundLabel.IsVisible() == 0) ShowRoundRow(true);
    } else if (nGameMode == 1) {
        RoomLobbyHeaders::ShowHeaderBar(true);
        PlaceKillLimitRow(false);
        if (m_KillLimitLabel.IsVisible() == 0) {
            ShowKillLimitRow(true);
            FillKillLimitList(true);
        }
        if (m_RoundLabel.IsVisible() != 0) ShowRoundRow(false);
    }
}

// A 3 from the base class ends the frame before anything of the panel's own is drawn. Pictures
// come before texts because the room number is written over the badge: both use the 29 by 14 area
// at (28, 84).
int CRoomSettingPanel::Render(CRenderer* pDevice) {
    if (IsVisible() != 0) LayoutRowsByMode();
    LayoutByChannel();
    if (CBaseDlg::Render(pDevice) == 3) return 3;
    DrawPictures(pDevice);
    DrawTexts(pDevice);
    return 0;
}

// Finds the texture and the source corner of the chosen map's picture. The outputs count only when
// it returns true, since nTextureSlot may already be written when the slot test fails.
bool CRoomSettingPanel::GetMapPicture(int& nTextureSlot, int& u, int& v) const {
    if (m_nMapIndex < 0 || static_cast<std::size_t>(m_nMapIndex) >= g_MapList.size()) return false;
    // The cell table covers the shipped map list; a longer list has no pictures past it.
    if (m_nMapIndex >= static_cast<int>(std::size(kPictureCells))) return false;
    nTextureSlot = m_nMapIndex / kCellsPerPicture;
    if (nTextureSlot >= kPictureTextures) return false;
    // The cell comes from the table, not from the map index. Cell 5, for example, is column 2 of
    // row 1, which gives u = 147 * 2 = 294 and v = 102 * 1 = 102.
    const int k = kPictureCells[m_nMapIndex];
    u = (kPictureWidth + 1) * (k % kPictureColumns);
    v = (kPictureHeight + 1) * (k / kPictureColumns);
    return true;
}

// Starts from empty lines, so a null session leaves all of them blank. szMatch points into m_Texts
// instead of holding a copy, so the result must not be kept past a change of those texts.
void CRoomSettingPanel::GetRoomLines(const CClientSession* pSession, CRoomLines& out) const {
    out = CRoomLines{};
    if (pSession == nullptr) return;
    const CRoomInfo& room = pSession->room;
    std::snprintf(out.szNumber, sizeof out.szNumber, "%d", pSession->ownSlot.roomNumber);
    toolkit::CopyWindowText(out.szTitle, sizeof out.szTitle, room.title);
    const char* szLimit = m_Texts[kTextLimit].c_str();
    const char* szPlayers = m_Texts[kTextPlayers].c_str();
    if (room.locked != 0)
        std::snprintf(out.szLimit, sizeof out.szLimit, "%s %d %s %s", szLimit, room.playerLimit, szPlayers,
                      m_Texts[kTextLocked].c_str());
    else
        std::snprintf(out.szLimit, sizeof out.szLimit, "%s %d %s", szLimit, room.playerLimit, szPlayers);
    if (room.locked != 0) {
        // The master set the password and hands it out; the other members already are in the room
        // and need not read it, so they see its length only.
        char szShown[kProfileTextBytes];
        // The slot must be non-negative as well as equal, otherwise two unset slots of -1 would
        // make this player the master and show the password.
        const bool bMaster =
            pSession->ownSlot.slotIndex >= 0 && pSession->ownSlot.slotIndex == room.masterSlot;
        // Bounded by the field, so a password without a terminator is not read past its end. The
        // length plus the terminator fits szShown as long as kProfileTextBytes is not smaller than
        // the password field.
        const std::size_t nLength = strnlen(room.password, sizeof room.password - 1);
        if (bMaster) {
            std::memcpy(szShown, room.password, nLength);
        } else {
            std::memset(szShown, '*', nLength);
        }
        szShown[nLength] = '\0';
        char szLine[sizeof out.szPassword];
        std::snprintf(szLine, sizeof szLine, "%s%s", m_Texts[kTextPassword].c_str(), szShown);
        toolkit::CopyWindowText(out.szPassword, sizeof out.szPassword, szLine);
    }
    out.bMatch = room.clanMatchId > 0;
    out.szMatch = out.bMatch ? m_Texts[kTextMatch].c_str() : m_Texts[kTextNoMatch].c_str();
}

void CRoomSettingPanel::DrawPictures(CRenderer* pDevice) {
    if (pDevice == nullptr) return;
    const int L = m_rcWindow.left, T = m_rcWindow.top;
    if (g_pClientSession != nullptr) {
        // The badge is taken from texture slot 2 whatever map is chosen, and is left out while
        // that texture is not there.
        if (CBaseTexture* pBadge = GUI::GetTexture(m_nPictureTextures[2])) {
            (void)pDevice->SetTexture(0, pBadge);
            UI::DrawSprite(static_cast<float>(L + 28), static_cast<float>(T + 84), kBadgeWidth, kBadgeHeight,
                           kBadgeU, kBadgeV, kBadgeWidth, kBadgeHeight, kAtlas, kAtlas, -1);
        }
    }
    int nSlot = 0, u = 0, v = 0;
    // The map picture depends on the map index alone, so it is drawn without a session too.
    if (!GetMapPicture(nSlot, u, v)) return;
    CBaseTexture* pPicture = GUI::GetTexture(m_nPictureTextures[nSlot]);
    if (pPicture == nullptr) return;
    (void)pDevice->SetTexture(0, pPicture);
    UI::DrawSprite(static_cast<float>(L + 37), static_cast<float>(T + 241), kPictureWidth, kPictureHeight,
                   static_cast<float>(u), static_cast<float>(v), kPictureWidth, kPictureHeight, kAtlas,
                   kAtlas, -1);
}

void CRoomSettingPanel::DrawTexts(CRenderer* pDevice) {
    const int L = m_rcWindow.left, T = m_rcWindow.top;
    CGUIFont* pFont = GetFont() != nullptr ? GetFont() : g_GUISkin.GetNormalFont();
    CGUIFont* pBold = g_GUISkin.GetBoldFont();
    // Takes screen coordinates, so callers add the panel's left and top, or pass a rectangle that
    // came from a window.
    auto draw = [&](int l, int t, int r, int b, const char* szText, CGUIFont* pWith, int red, int green,
                    int blue, DWORD dwFormat) {
        CRectangle rc(l, t, r, b);
        GUI::DrawText(&rc, szText, pWith, red, green, blue, dwFormat, -1, -1, -1);
    };
    (void)GUI::BeginText(pDevice);
    if (g_pClientSession != nullptr) {
        CRoomLines lines;
        GetRoomLines(g_pClientSession, lines);
        if (lines.bMatch)
            draw(L + 15, T + 54, L + 144, T + 68, lines.szMatch, pBold, 181, 245, 19, 0x228);
        else
            draw(L + 15, T + 54, L + 144, T + 68, lines.szMatch, pBold, 255, 255, 255, 0x228);
        draw(L + 28, T + 84, L + 57, T + 98, lines.szNumber, pFont, 255, 255, 255, 0x228);
        draw(L + 60, T + 84, L + 197, T + 98, lines.szTitle, pFont, 255, 255, 255, 0x208);
        draw(L + 28, T + 100, L + 197, T + 114, lines.szLimit, pFont, 196, 196, 196, 0x208);
        if (lines.szPassword[0] != '\0')
            draw(L + 28, T + 116, L + 197, T + 130, lines.szPassword, pFont, 196, 196, 196, 0x208);
    }
    // Label texts are placed from each label window's rectangle, so the kill-limit label's text
    // follows when PlaceKillLimitRow moves the window, and a hidden row loses its text.
    const std::pair<CGUIWindow*, int> labels[] = {{&m_MapLabel, kTextMapLabel},
                                                  {&m_ModeLabel, kTextModeLabel},
                                                  {&m_RoundLabel, kTextRoundLabel},
                                                  {&m_KillLimitLabel, kTextKillLimitLabel},
                                                  {&m_TimeLabel, kTextTimeLabel}};
    for (const auto& [pLabel, nText] : labels) {
        if (pLabel->IsVisible() == 0) continue;
        CRectangle rc;
        (void)pLabel->GetWindowRect(&rc);
        draw(rc.left + 15, rc.top, rc.right, rc.bottom, m_Texts[nText].c_str(), pFont, 255, 255, 255, 0x248);
    }
    // Map and mode values need only a valid index; the round, kill-limit and time values below
    // also need their row's label visible.
    if (m_nMapIndex >= 0 && static_cast<std::size_t>(m_nMapIndex) < g_MapList.size())
        draw(L + 60, T + 347, L + 160, T + 370,
             g_MapList[static_cast<std::size_t>(m_nMapIndex)].strName.c_str(), pFont, 255, 255, 255, 0x260);
    if (IsInList(m_nModeIndex, m_ModeList))
        draw(L + 60, T + 408, L + 160, T + 431, m_ModeList[static_cast<std::size_t>(m_nModeIndex)].c_str(),
             pFont, 255, 255, 255, 0x260);
    if (m_RoundLabel.IsVisible() != 0 && IsInList(m_nRoundIndex, m_RoundList))
        draw(L + 60, T + 471, L + 160, T + 494, m_RoundList[static_cast<std::size_t>(m_nRoundIndex)].c_str(),
             pFont, 255, 255, 255, 0x260);
    if (m_KillLimitLabel.IsVisible() != 0 && IsInList(m_nKillLimitIndex, m_KillLimitList)) {
        // The same condition under which LayoutByChannel asks for the low place. If the two
        // differ, the value is drawn 63 pixels away from its box: T + 534 when low, T + 471 when
        // high.
        const bool bLow = g_ChannelType == 1 && SessionGameMode() == 0;
        const int Y = T + (bLow ? kKillLimitLow.nTextY : kKillLimitHigh.nTextY);
        draw(L + 60, Y, L + 160, Y + 23, m_KillLimitList[static_cast<std::size_t>(m_nKillLimitIndex)].c_str(),
             pFont, 255, 255, 255, 0x260);
    }
    if (m_TimeLabel.IsVisible() != 0 && IsInList(m_nTimeIndex, m_TimeList))
        draw(L + 60, T + 597, L + 160, T + 620, m_TimeList[static_cast<std::size_t>(m_nTimeIndex)].c_str(),
             pFont, 255, 255, 255, 0x260);
    GUI::EndText(pDevice);
}
