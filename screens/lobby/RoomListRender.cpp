// What the room list draws every frame (the page buttons' blink, the rows, the lock icons, the
// round clock, the column headers and the room panel of the row under the pointer) and its chat
// lines.
#include <kv/base/Win32Types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "net/session/RoomRecords.h"
#include "screens/lobby/RoomListDlg.h"
#include "ui/font/GUIFont.h"
#include "ui/panels/GameTimerPanel.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/WindowText.h"

namespace {

// Side in texels of the square atlases; Sprite passes it for both width and height, so the source
// rectangles below are in texels of a 512 x 512 texture.
constexpr int kAtlas = 512;
constexpr DWORD kDimmedRow = 0xD8D8D8D8u;
// The map number picks the atlas: 0 to 14 draw from the first, 15 and up from the second.
constexpr int kMapPicturesPerAtlas = 15;
// The cell is one texel larger each way than the picture drawn from it, which keeps neighbouring
// pictures apart. Three columns take 441 texels and five rows 510, within the 512 of the atlas.
constexpr int kMapCellWidth = 147, kMapCellHeight = 102;
constexpr int kMapPictureWidth = 146, kMapPictureHeight = 101;

// Indexed by the text enum of CRoomListDlg, so both lists must change together and in the same
// order. A missing entry would still compile and leave a null id at the end.
constexpr const char* kTextIds[CRoomListDlg::kTextCount] = {
    "m174", "m175", "m176", "m177", "m178", "m179", "m180", "m974", "m181_3", "m966", "m181", "m182",
    "m183", "m184_1", "m184", "m184_2", "m185", "m186", "m305_1", "m187", "m189", "m944_4"};

// One piece of the room panel's background: the atlas rectangle of "tex1" and where it is drawn,
// relative to the panel's corner, in what size.
struct CPanelPiece {
    int u, v, uw, vh;
    int x, y, w, h;
};
// Nine pieces, three by three: the corners keep their size, while the one-texel middle pieces are
// stretched to 372 across and 113 down. Together they cover 382 x 165 pixels.
constexpr CPanelPiece kPanelPieces[] = {
    {271, 436, 5, 27, 0, 0, 5, 27},      {276, 436, 1, 27, 5, 0, 372, 27},      {307, 436, 5, 27, 377, 0, 5, 27},
    {271, 463, 5, 1, 0, 27, 5, 113},     {276, 463, 1, 1, 5, 27, 372, 113},     {307, 463, 5, 1, 377, 27, 5, 113},
    {271, 463, 5, 25, 0, 140, 5, 25},    {276, 463, 1, 25, 5, 140, 372, 25},    {307, 463, 5, 25, 377, 140, 5, 25},
};

// The byte length of the character at p: a byte with the high bit set and a byte after it form
// one character; a lead byte that ends the text stands alone.
int CharLength(const char* p) {
    // Counting a lead byte at the end of the text as two would carry callers past the terminator.
    return (static_cast<unsigned char>(p[0]) & 0x80u) != 0 && p[1] != '\0' ? 2 : 1;
}

void Sprite(float x, float y, float w, float h, int u, int v, int uw, int vh) {
    UI::DrawSprite(x, y, w, h, static_cast<float>(u), static_cast<float>(v), static_cast<float>(uw),
                   static_cast<float>(vh), kAtlas, kAtlas, -1);
}

}  // namespace

bool CRoomListDlg::FormatRoomNumber(int nRoomNumber, char* szOut, std::size_t nSize) {
    if (nSize == 0) return false;
    // Emptied before the check for -1, the mark of an empty row, so a caller that ignores the
    // result still has a valid string.
    szOut[0] = '\0';
    if (nRoomNumber == -1) return false;
    const char* szFormat = nRoomNumber >= 100 ? "%d" : nRoomNumber >= 10 ? "0%d" : "00%d";
    std::snprintf(szOut, nSize, szFormat, nRoomNumber);
    return true;
}

bool CRoomListDlg::GetMapPicture(int nMapIndex, CMapPicture& out) {
    if (nMapIndex < 0 || nMapIndex >= kMapPictureCount) return false;
    const int nPicture = g_MapPictureIndex[nMapIndex];
    // The table's value gives the cell, counted along rows of three. A value of 18 gives 2 + 1 =
    // cell 3, the first of the second row, at x 0 and y 102. The atlas comes from the map number
    // instead, not from this value.
    const int nCell = nPicture % 16 + nPicture / 16;
    out.nAtlas = nMapIndex / kMapPicturesPerAtlas;
    out.x = kMapCellWidth * (nCell % 3);
    out.y = kMapCellHeight * (nCell / 3);
    return true;
}

// GetRowTexts and GetPanelTexts hand out pointers into these buffers, so a reload changes the text
// behind pointers obtained earlier.
void CRoomListDlg::LoadTexts() {
    for (int n = 0; n < kTextCount; ++n)
        toolkit::CopyWindowText(m_szTexts[n], kTextBytes, GetScriptString(kTextIds[n]).c_str());
}

bool CRoomListDlg::GetRowTexts(int i, CRowTexts& out) const {
    // Cleared first, so a false result leaves null pointers and empty strings rather than the
    // texts of the row asked for before.
    out = CRowTexts{};
    if (i < 0 || i >= kRows) return false;
    const CRoomInfo& room = g_RoomListRows[i];
    if (!FormatRoomNumber(room.roomNumber, out.szNumber, sizeof out.szNumber)) return false;
    const int c = room.roomFlag != 0 ? 255 : 128;
    for (int& component : out.colour) component = c;
    // A clan match goes before the room state, and its colour stays the same when the room is not
    // open; only the other texts of the row are then dimmed.
    if (room.clanMatchId > 0) {
        out.szState = m_szTexts[kTextMatch];
        out.stateColour[0] = 181;
        out.stateColour[1] = 245;
        out.stateColour[2] = 19;
    } else {
        // Any state other than 1 is shown as playing.
        out.szState = m_szTexts[room.roomState == 1 ? kTextWaiting : kTextPlaying];
        for (int& component : out.stateColour) component = c;
    }
    constexpr int kModeTexts[4] = {kTextMode0, kTextMode1, kTextMode2, kTextMode3};
    out.szMode = room.roomKind >= 0 && room.roomKind < 4 ? m_szTexts[kModeTexts[room.roomKind]] : nullptr;
    std::snprintf(out.szPlayers, sizeof out.szPlayers, "%d/%d", room.roomExtra, room.playerLimit);
    return true;
}

void CRoomListDlg::GetPanelTexts(const CRoomInfo& room, CPanelTexts& out) const {
    out = CPanelTexts{};
    // Indexed by roomKind. The enum lists the panel's modes in the order 2, 0, 3, 1, so adding
    // roomKind to the first of them would pick the wrong text.
    constexpr int kModeTexts[4] = {kTextPanelMode0, kTextPanelMode1, kTextPanelMode2, kTextPanelMode3};
    out.szMode = room.roomKind >= 0 && room.roomKind < 4 ? m_szTexts[kModeTexts[room.roomKind]] : nullptr;
    std::snprintf(out.szCounters, sizeof out.szCounters, "%s%d : %d", m_szTexts[kTextCounters], room.teamStats[0],
                  room.teamStats[1]);
    std::snprintf(out.szPlayers, sizeof out.szPlayers, "%s%d%s/%d%s", m_szTexts[kTextPlayers], room.roomExtra,
                  m_szTexts[kTextPlayerUnit], room.playerLimit, m_szTexts[kTextPlayerUnit]);
    // The sign is tested before the cast, since a negative index would turn into a huge one. The
    // name points into g_MapList and holds only as long as that entry is unchanged.
    if (room.mapIndex >= 0 && static_cast<std::size_t>(room.mapIndex) < g_MapList.size())
        out.szMapName = g_MapList[static_cast<std::size_t>(room.mapIndex)].strName.c_str();
}

// The base goes first because its result decides whether the rest runs. The texts go last, so that
// the room panel, drawn at their end, lies over the rows, the lock icons and the clock.
int CRoomListDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    // While the screen is hidden the blink time does not run down and a due channel switch is not
    // carried out.
    if (nResult == 3) return 3;
    UpdateChannelSwitch(pDevice);
    RenderBlink();
    RenderRowLooks(pDevice);
    CGameTimerPanel* pClock = CGameTimerPanel::GetInstance();
    pClock->SetLayout(CGameTimerPanel::kLayoutLobby);
    pClock->Render(pDevice);
    RenderTexts(pDevice);
    return nResult;
}

void CRoomListDlg::RenderBlink() {
    // Used as it stands once the time has run out, which gives the page buttons their full look
    // back after the last fade.
    DWORD dwColour = kDefaultColor;
    if (m_fBlinkTime > 0.0f) {
        m_fBlinkTime -= g_fFrameTime;
        // The buttons fade out twice a second: the alpha is the fraction of each half second left.
        const float x = 2.0f * m_fBlinkTime;
        // With 4.75 seconds left, x is 9.5 and n is 9, so the alpha is 0.5 * 255, cut to 127.
        const int n = static_cast<int>(x);
        const int nAlpha = static_cast<int>((x - static_cast<float>(n)) * 255.0f);
        // The subtraction above may have taken the time to zero or below; the default colour then
        // ends the blink in this same frame.
        if (m_fBlinkTime > 0.0f && nAlpha >= 0 && nAlpha <= 255)
            dwColour = static_cast<DWORD>(nAlpha) << 24 | 0xFFFFFFu;
    }
    (void)m_NextPage.SetColor(dwColour);
    (void)m_PreviousPage.SetColor(dwColour);
}

void CRoomListDlg::RenderRowLooks(CRenderer* pDevice) {
    bool bBound = false;
    for (int i = 0; i < kRows; ++i) {
        const CRoomInfo& room = g_RoomListRows[i];
        // An empty row is passed over, so its button keeps the colour it was last given.
        if (room.roomNumber == -1) continue;
        (void)m_Rows[i].SetColor(room.roomFlag != 0 ? kDefaultColor : kDimmedRow);
        // Without a device the row colours are still set and only the lock icons are left out.
        if (room.locked == 0 || pDevice == nullptr) continue;
        // The texture is bound at the first locked row and serves the later ones, so nothing
        // inside this loop may bind another. A page without locked rooms binds none.
        if (!bBound) {
            (void)pDevice->SetTexture(0, GUI::GetTexture(m_nTextures[kTexture1]));
            bBound = true;
        }
        CRectangle rc;
        (void)m_Rows[i].GetWindowRect(&rc);
        Sprite(static_cast<float>(rc.left + 323), static_cast<float>(rc.top + 7), 20.0f, 20.0f, 178, 488, 20, 20);
    }
}

// Worked out anew each time the texts are drawn, because the list handlers can fill or empty a row
// while the pointer stays still.
void CRoomListDlg::UpdateHoveredRow() {
    m_nHoveredRow = -1;
    for (int i = 0; i < kRows; ++i)
        if (g_RoomListRows[i].roomNumber != -1 && RowContains(i, m_nPointerX, m_nPointerY)) {
            m_nHoveredRow = i;
            return;
        }
}

void CRoomListDlg::RenderTexts(CRenderer* pDevice) {
    // A font set on the dialog itself replaces both the bold and the normal one of the skin.
    CGUIFont* pBold = m_pFont != nullptr ? m_pFont : g_GUISkin.GetBoldFont();
    CGUIFont* pNormal = m_pFont != nullptr ? m_pFont : g_GUISkin.GetNormalFont();
    (void)GUI::BeginText(pDevice);
    for (int n = 0; n < 5; ++n) {
        CRectangle rc;
        (void)m_Headers[n].GetWindowRect(&rc);
        GUI::DrawText(&rc, m_szTexts[kTextHeader0 + n], pBold, 206, 157, 43, 0x260, -1, -1, -1);
    }
    for (int i = 0; i < kRows; ++i) {
        CRowTexts texts;
        // False for an empty row, which then draws no text at all.
        if (!GetRowTexts(i, texts)) continue;
        CRectangle rcRow;
        (void)m_Rows[i].GetWindowRect(&rcRow);
        const int L = rcRow.left, T = rcRow.top;
        const int* c = texts.colour;
        // The columns are offsets from the row's own corner, so the texts follow the row button
        // wherever the screen is placed.
        CRectangle rcState(L + 6, T + 4, L + 48, T + 32);
        GUI::DrawText(&rcState, texts.szState, pNormal, texts.stateColour[0], texts.stateColour[1],
                      texts.stateColour[2], 0x260, -1, -1, -1);
        CRectangle rcNumber(L + 51, T + 4, L + 85, T + 31);
        GUI::DrawText(&rcNumber, texts.szNumber, pNormal, c[0], c[1], c[2], 0x260, -1, -1, -1);
        CRectangle rcTitle(L + 97, T + 4, L + 345, T + 31);
        GUI::DrawText(&rcTitle, g_RoomListRows[i].title, pNormal, c[0], c[1], c[2], 0x240, -1, -1, -1);
        if (texts.szMode != nullptr) {
            CRectangle rcMode(L + 358, T + 4, L + 418, T + 31);
            GUI::DrawText(&rcMode, texts.szMode, pNormal, c[0], c[1], c[2], 0x260, -1, -1, -1);
        }
        CRectangle rcPlayers(L + 431, T + 4, L + 467, T + 31);
        GUI::DrawText(&rcPlayers, texts.szPlayers, pNormal, c[0], c[1], c[2], 0x260, -1, -1, -1);
    }
    UpdateHoveredRow();
    // The panel draws texts too, so it has to come before EndText. A return added between
    // BeginText and EndText would leave the pair open.
    if (m_nHoveredRow >= 0) RenderRoomPanel(pDevice, g_RoomListRows[m_nHoveredRow]);
    GUI::EndText(pDevice);
}

void CRoomListDlg::RenderRoomPanel(CRenderer* pDevice, const CRoomInfo& room) {
    // The panel hangs 16 pixels below the pointer position, and everything in it is placed
    // relative to this corner.
    const int X = m_nPointerX, Y = m_nPointerY + 16;
    const auto fx = [X](int dx) { return static_cast<float>(X + dx); };
    const auto fy = [Y](int dy) { return static_cast<float>(Y + dy); };
    if (pDevice != nullptr) {
        (void)pDevice->SetTexture(0, GUI::GetTexture(m_nTextures[kTexture1]));
        for (const CPanelPiece& p : kPanelPieces)
            Sprite(fx(p.x), fy(p.y), static_cast<float>(p.w), static_cast<float>(p.h), p.u, p.v, p.uw, p.vh);
        (void)pDevice->SetTexture(0, GUI::GetTexture(m_nTextures[kTexture5]));
        // The frame is 148 x 120. The map picture sits one pixel inside it and ends at 138, which
        // leaves the strip from 139 to 156 for the map's name.
        Sprite(fx(17), fy(36), 148.0f, 120.0f, 241, 156, 148, 120);
        CMapPicture picture;
        if (GetMapPicture(room.mapIndex, picture)) {
            (void)pDevice->SetTexture(0, GUI::GetTexture(m_nTextures[picture.nAtlas == 0 ? kTexture39 : kTexture40]));
            Sprite(fx(18), fy(37), static_cast<float>(kMapPictureWidth), static_cast<float>(kMapPictureHeight),
                   picture.x, picture.y, kMapPictureWidth, kMapPictureHeight);
        }
        // Only states 1 and 2 have a picture here. "tex1" is bound again because the frame and the
        // map picture came from other textures.
        if (room.roomState == 1 || room.roomState == 2) {
            (void)pDevice->SetTexture(0, GUI::GetTexture(m_nTextures[kTexture1]));
            Sprite(fx(326), fy(6), 50.0f, 17.0f, room.roomState == 1 ? 374 : 425, 471, 50, 17);
        }
    }
    CGUIFont* pBold = m_pFont != nullptr ? m_pFont : g_GUISkin.GetBoldFont();
    CPanelTexts texts;
    GetPanelTexts(room, texts);
    CRectangle rcTitle(X + 4, Y + 4, X + 322, Y + 24);
    GUI::DrawText(&rcTitle, room.title, pBold, 217, 217, 217, 0x248, -1, -1, -1);
    if (texts.szMapName != nullptr) {
        CRectangle rcMap(X + 17, Y + 139, X + 165, Y + 156);
        GUI::DrawText(&rcMap, texts.szMapName, pBold, 162, 162, 162, 0x260, -1, -1, -1);
    }
    // One line of the right-hand column, 17 pixels high at steps of 18. A null text draws nothing
    // and its place stays empty, so the lines below do not move up.
    const auto line = [&](int nTop, const char* szText, int r, int g, int b) {
        if (szText == nullptr) return;
        CRectangle rc(X + 174, Y + nTop, X + 371, Y + nTop + 17);
        GUI::DrawText(&rc, szText, pBold, r, g, b, 0x248, -1, -1, -1);
    };
    line(43, texts.szMode, 171, 171, 171);
    line(61, texts.szCounters, 171, 171, 171);
    line(79, texts.szPlayers, 181, 245, 19);
    line(97, m_szTexts[kTextPanel187], 171, 171, 171);
    line(115, m_szTexts[kTextPanel189], 171, 171, 171);
}

void CRoomListDlg::AddChatLine(const char* szText, int r, int g, int b) {
    const char* p = szText != nullptr ? szText : "";
    CRectangle rcList;
    (void)m_ChatList.GetRect(&rcList);
    // For the list of the layout, 506 pixels wide, this gives 502, or 482 with a scroll bar.
    int nWidth = rcList.right - rcList.left - kChatBorderWidth;
    if ((m_ChatList.GetStyle() & CGUIListBox::kStyleNoScrollBar) == 0) nWidth -= kChatScrollBarWidth;
    const CGUIFont* pFont = g_GUISkin.GetNormalFont();
    bool bForced = false;  // the last line was one character cut off without a line end
    while (pFont != nullptr && *p != '\0') {
        const int i = pFont->GetBreakIndex(p, nWidth);
        // A negative index ends the wrapping, and the rest of the text goes in as one line after
        // the loop.
        if (i < 0) break;
        // Held to the text's length, so the looks at p[nNext] below never go past the terminator.
        std::size_t nShown = std::min(static_cast<std::size_t>(i), std::strlen(p));
        std::size_t nNext = nShown;
        // CR is tested before LF, so a CR LF pair counts as one break. A break right at the start
        // gives nShown 0 but nNext above 0, which adds an empty line and still moves on.
        if (p[nNext] == '\r') ++nNext;
        if (p[nNext] == '\n') ++nNext;
        // Not even the first character fits and no line ends here: it takes a line of its own,
        // or the text would never get shorter.
        bForced = nNext == 0;
        if (bForced) nShown = nNext = static_cast<std::size_t>(CharLength(p));
        AddChatListLine(p, nShown, r, g, b);
        p += nNext;
    }
    // Adds what is left, and one empty line for null or empty text. After a forced character that
    // used up the text nothing is added, or an empty line would follow it.
    if (*p != '\0' || !bForced) AddChatListLine(p, std::strlen(p), r, g, b);
    (void)m_ChatList.ScrollTo(CGUIListBox::kScrollToLast);
}

void CRoomListDlg::AddChatListLine(const char* p, std::size_t nLength, int r, int g, int b) {
    char szLine[kChatLineBytes];
    std::size_t n = 0;
    // Whole characters only, as many as the line holds.
    while (n < nLength) {
        const std::size_t nChar = static_cast<std::size_t>(CharLength(p + n));
        // The >= keeps a byte for the terminator: after 510 bytes a two-byte character no longer
        // fits, while a single byte does. A character that would reach beyond nLength is dropped
        // whole.
        if (n + nChar > nLength || n + nChar >= sizeof szLine) break;
        n += nChar;
    }
    std::memcpy(szLine, p, n);
    szLine[n] = '\0';
    (void)m_ChatList.AddColorString(szLine, r, g, b);
}
