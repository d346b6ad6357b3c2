/*
 * Draws the room's slots as two columns, reading the occupants from g_RoomSlots and the player
 * limit from the session on each frame, so only the value table and the fade are kept here. Render
 * drives the work: it checks for the local soldier, advances the fade, draws the shared marks and
 * headers, then calls DrawColumn once for each half of the limit. The fade reaches the cells
 * through the colour and is also published in g_fUIAlpha, which must be put back to 1 afterwards.
 * Hiding through SetState clears values and fade, so the next showing starts transparent.
 */
#include "screens/ingame/TeamRosterWnd.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "screens/ingame/HudCells.h"
#include "soldier/chars/Char.h"
#include "ui/font/GUIText.h"
#include "ui/panels/Levels.h"
#include "ui/panels/PanelFolder.h"
#include "ui/toolkit/WindowManager.h"

CTeamRosterWnd g_TeamRosterWnd;

namespace {

constexpr DWORD kStyle = CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleNoBackground;
constexpr const char* kIconFile = "UI/Temp/Window06.dds";
constexpr int kIconAtlasSide = 256;
constexpr int kIconCell = 22;
constexpr int kIconsPerRow = 5;
constexpr ingame::CCell kMarkA = {0, 412, 166, 85};
constexpr ingame::CCell kMarkB = {167, 412, 166, 85};
constexpr ingame::CCell kHeader = {0, 80, 241, 17};
constexpr ingame::CCell kRowBackground = {0, 100, 241, 27};
constexpr int kColumnA = 21, kColumnB = 272;
constexpr int kHeaderY = 214;
constexpr int kRowHeight = 27;
constexpr DWORD kTextFormat = 612;
constexpr int kHighlightR = 245, kHighlightG = 199, kHighlightB = 19;

}  // namespace

CTeamRosterWnd::CTeamRosterWnd() = default;

CTeamRosterWnd::~CTeamRosterWnd() = default;

int CTeamRosterWnd::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, static_cast<int>(ingame::kLayoutWidth), static_cast<int>(ingame::kLayoutHeight));
    if (CGUIWindow::Create("", kStyle, &rc, nullptr, kId) == 0) return 0;
    (void)LoadTextures(pDevice);
    return 1;
}

// An index of -1 means a failed load. Create ignores this result, and drawing skips the cells
// whose texture is null, so the names and values can appear without them.
int CTeamRosterWnd::LoadTextures(CRenderer* pDevice) {
    // This must stay a named local: a temporary would be destroyed before the first load.
    const panels::CTextureFolderScope folder;
    m_nPanelTexture = GUI::LoadTexture(pDevice, GetScriptString("tex6").c_str());
    m_nIconTexture = GUI::LoadTexture(pDevice, kIconFile);
    return m_nPanelTexture != -1 && m_nIconTexture != -1 ? 1 : 0;
}

int CTeamRosterWnd::SetState(int nState) {
    (void)CGUIWindow::SetState(nState);
    // Only hiding clears; setting a shown state again keeps the values and does not restart the
    // fade.
    if (nState == kStateHidden) Clear();
    return 1;
}

int CTeamRosterWnd::OnCommand(int nKind, int nId, int a, int b) {
    return CGUIWindow::OnCommand(nKind, nId, a, b) == 2 ? 2 : 0;
}

void CTeamRosterWnd::SetSlotValue(int nSlot, int nValue) {
    if (nSlot >= 0 && nSlot < kSlots) m_nValues[nSlot] = nValue;
}

int CTeamRosterWnd::GetSlotValue(int nSlot) const {
    return nSlot >= 0 && nSlot < kSlots ? m_nValues[nSlot] : 0;
}

void CTeamRosterWnd::Clear() {
    std::fill(std::begin(m_nValues), std::end(m_nValues), 0);
    m_fAlpha = 0.0f;
}

int CTeamRosterWnd::Render(CRenderer* pDevice) {
    if (m_nState == kStateHidden) return 3;
    // Tested before the base draws, so nothing of the roster appears on the frame in which the
    // soldier is found.
    if (CharData::GetLocalChar() != nullptr) {
        (void)SetState(kStateHidden);
        return 0;
    }
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    // With frames of 0.25 seconds the alpha goes 0.25, 0.5, 0.75, 1, and the minimum stops a long
    // frame from passing 1.
    if (m_fAlpha < 1.0f) m_fAlpha = std::min(1.0f, m_fAlpha + g_fFrameTime);
    if (pDevice == nullptr) return nResult;

    const int nArgb = ingame::WhiteWithAlpha(m_fAlpha);
    // Shared with other drawing code, so every path from here on must reach the reset to 1 and the
    // matching EndText.
    g_fUIAlpha = m_fAlpha;
    (void)GUI::BeginText(pDevice);
    if (GUI::GetTexture(m_nPanelTexture) != nullptr) {
        ingame::BindUiTexture(pDevice, m_nPanelTexture);
        (void)ingame::DrawCell(kMarkA, 310.0f, 115.0f, 1.0f, 1.0f, nArgb);
        (void)ingame::DrawCell(kMarkB, 59.0f, 115.0f, 1.0f, 1.0f, nArgb);
        (void)ingame::DrawCell(kHeader, kColumnA, kHeaderY, 1.0f, 1.0f, nArgb);
        (void)ingame::DrawCell(kHeader, kColumnB, kHeaderY, 1.0f, 1.0f, nArgb);
    }
    if (const CClientSession* pSession = g_pClientSession) {
        // A limit outside the slots' table lists no more rows than the table has.
        const int nHalf = std::clamp(pSession->room.playerLimit, 0, kSlots) / 2;
        DrawColumn(pDevice, 0, nHalf, kColumnA, pSession->ownSlot.slotIndex, nArgb);
        DrawColumn(pDevice, nHalf, nHalf, kColumnB, pSession->ownSlot.slotIndex, nArgb);
    }
    g_fUIAlpha = 1.0f;
    GUI::EndText(pDevice);
    return nResult;
}

void CTeamRosterWnd::DrawColumn(CRenderer* pDevice, int nFirst, int nCount, int nLeft, int nOwnSlot, int nArgb) {
    CGUIFont* pFont = g_GUISkin.GetBoldFont();
    for (int k = 0; k < nCount; ++k) {
        const int nSlot = nFirst + k;
        const CRoomPlayerSlot& slot = g_RoomSlots[nSlot];
        // The row's height comes from k, so a free slot leaves a gap and the others keep their
        // places: k = 3 is always at 234 + 30 * 3 = 324.
        if (slot.slotIndex < 0) continue;
        const int y = kFirstRowY + kRowPitch * k;
        const bool bOwn = nSlot == nOwnSlot;
        const int nValue = bOwn ? kLocalValue : m_nValues[nSlot];
        const bool bHighlight = bOwn || nValue > 99;
        if (GUI::GetTexture(m_nPanelTexture) != nullptr) {
            // Bound again for each row, because the icon of the row before replaces it.
            ingame::BindUiTexture(pDevice, m_nPanelTexture);
            (void)ingame::DrawCell(kRowBackground, static_cast<float>(nLeft), static_cast<float>(y), 1.0f, 1.0f,
                                   nArgb);
        }
        if (GUI::GetTexture(m_nIconTexture) != nullptr) {
            ingame::BindUiTexture(pDevice, m_nIconTexture);
            const int nLevel = UI::GetLevelFromExp(slot.exp);
            // Cells run left to right, five to a row: level 13 is column 3 of row 2, at texel (66,
            // 44).
            const ingame::CCell icon = {(nLevel % kIconsPerRow) * kIconCell, (nLevel / kIconsPerRow) * kIconCell,
                                        kIconCell, kIconCell};
            (void)ingame::DrawCell(icon, static_cast<float>(nLeft + 2), static_cast<float>(y + 3), 1.0f, 1.0f, nArgb,
                                   kIconAtlasSide);
        }
        const int r = bHighlight ? kHighlightR : 255, g = bHighlight ? kHighlightG : 255,
                  b = bHighlight ? kHighlightB : 255;
        // The name takes 27 to 179 and the value 181 to 241 from the column's left edge, which
        // together end at the right edge of the 241-pixel background.
        CRectangle rcName(nLeft + 27, y, nLeft + 179, y + kRowHeight);
        GUI::DrawText(&rcName, slot.profile.nickname, pFont, r, g, b, kTextFormat, 0, 0, 0);
        char szValue[16];
        std::snprintf(szValue, sizeof szValue, "%d", nValue);
        CRectangle rcValue(nLeft + 181, y, nLeft + 241, y + kRowHeight);
        GUI::DrawText(&rcValue, szValue, pFont, r, g, b, kTextFormat, 0, 0, 0);
    }
}
