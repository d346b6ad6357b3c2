/*
 * Draws the in-game score table in one of three layouts, picked anew in each Render from the
 * channel type and the room kind. Every column takes its rows from RankRoomSlots, then paints
 * background, place, texts and icons row by row, straight from the room's slot table. Textures are
 * kept as handles and bound just before use, because the parts of a row come from different
 * images. Blink timers are members advanced once per drawn frame, before the rows that read them.
 * SetState also switches a screen effect, so showing and hiding must go through it.
 */
#include "screens/ingame/ScoreBoardWnd.h"

#include <algorithm>
#include <cstdio>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "render/effects/DamageEffect.h"
#include "render/services/DamageEffectServices.h"
#include "screens/ingame/GameResultWnd.h"
#include "screens/ingame/HudCells.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/ResultRanking.h"
#include "screens/ingame/ResultRows.h"
#include "soldier/chars/Char.h"
#include "ui/font/GUIText.h"
#include "ui/panels/Levels.h"
#include "ui/panels/PanelFolder.h"
#include "ui/toolkit/WindowManager.h"

CScoreBoardWnd g_ScoreBoardWnd;

namespace {

using ingame::CCell;
using ingame::CRowColour;

constexpr DWORD kStyle = CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleNoBackground;
constexpr const char* kLevelFile = "UI/Temp/Level.dds";
constexpr int kSharedChannel = 1;
constexpr int kWinLoseA = 8;  // room.teamStats: TeamWinLose A and B
// The values read backwards: 0 goes with showing the board and 1 with hiding it.
constexpr int kShowFlag = 0, kHideFlag = 1;
// Placeholder figures for rows drawn while there is no session.
constexpr int kOfflineCount = 99, kOfflineScore = 1500;

constexpr CCell kBar = {0, 497, 512, 15};
constexpr CCell kTitle = {0, 347, 345, 60};
constexpr CCell kHeader = {0, 0, 448, 17};
// The two marks lie side by side in the atlas, 166 wide with one texel between them (0 to 166,
// then 167 on).
constexpr int kSideMarkV = 412, kSideMarkOwnU = 0, kSideMarkOtherU = 167, kSideMarkW = 166, kSideMarkH = 85;
constexpr int kBigDigitW = 47, kBigDigitH = 75, kBigDigitV = 154;
// Set n starts at u = 303 + 34 * n, so the last one, 4, starts at 439.
constexpr int kSetIconU = 303, kSetIconPitch = 34, kSetIconV = 4, kSetIconSide = 28, kSets = 5;
// Left edges of the 448 wide columns: team A covers 21 to 469 and team B 548 to 996 of the 1024
// wide layout.
constexpr int kTeamALeft = 21, kTeamBLeft = 548, kSingleLeft = 295;
constexpr CRowColour kWhite = {255, 255, 255};
constexpr CRowColour kDeadGrey = {80, 80, 80};

int LocalCharIndex() {
    return CharData::GetLocalCharIndex();
}

// The highlighted row: the soldier the client shows, so an observer sees the one it follows.
bool IsHighlighted(int nSlot) {
    return g_pClientSession != nullptr && nSlot == LocalCharIndex();
}

// Slots per team, which is also the first slot of the second team. The limit is clamped before
// halving, so both columns stay inside the slot table; an odd limit rounds down, 15 giving 7.
int TeamHalf() {
    const CClientSession* p = g_pClientSession;
    return p != nullptr ? std::clamp(p->room.playerLimit, 0, kRoomSlots) / 2
                        : CScoreBoardWnd::kOfflinePlaces / 2;
}

void Text(const char* sz, float x, float y, int nWidth, float sx, float sy, const CRowColour& colour) {
    ingame::DrawRowText(sz, x, y, nWidth, sx, sy, colour);
}

// szFormat must consume exactly one int. Output beyond 31 characters is cut off, not written past
// the buffer.
void Number(const char* szFormat, int nValue, float x, float y, int nWidth, float sx, float sy,
            const CRowColour& colour) {
    char sz[32];
    std::snprintf(sz, sizeof sz, szFormat, nValue);
    Text(sz, x, y, nWidth, sx, sy, colour);
}

}  // namespace

CScoreBoardWnd::CScoreBoardWnd() = default;

CScoreBoardWnd::~CScoreBoardWnd() = default;

int CScoreBoardWnd::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, static_cast<int>(ingame::kLayoutWidth), static_cast<int>(ingame::kLayoutHeight));
    if (CGUIWindow::Create("", kStyle, &rc, nullptr, kId) == 0) return 0;
    LoadTextures(pDevice);
    return 1;
}

// The folder scope lives until the function returns, so it spans all four loads. Only handles are
// stored; the drawing code resolves them again and skips level and set icons whose texture is
// null.
void CScoreBoardWnd::LoadTextures(CRenderer* pDevice) {
    const panels::CTextureFolderScope folder;
    m_nPanelTexture = GUI::LoadTexture(pDevice, GetScriptString("tex6").c_str());
    m_nRowTexture = GUI::LoadTexture(pDevice, GetScriptString("tex31").c_str());
    m_nSetTexture = GUI::LoadTexture(pDevice, GetScriptString("tex7").c_str());
    m_nLevelTexture = GUI::LoadTexture(pDevice, kLevelFile);
}

// The effect is triggered on every call with one of these two states, even when the window is in
// that state already. Other states go straight to the base.
int CScoreBoardWnd::SetState(int nState) {
    if (nState == kStateShown) g_DamageEffect.Trigger(DAMAGEEFFECT_BANDS, kShowFlag);
    if (nState == kStateHidden) g_DamageEffect.Trigger(DAMAGEEFFECT_BANDS, kHideFlag);
    return CGUIWindow::SetState(nState);
}

// Only the base's 2 is passed on; any other result becomes 0.
int CScoreBoardWnd::OnCommand(int nKind, int nId, int a, int b) {
    return CGUIWindow::OnCommand(nKind, nId, a, b) == 2 ? 2 : 0;
}

// The channel test comes first, so Teams can be chosen without a session and has to cope with a
// null one. Rounds and Single are returned only with a session present, which is what lets their
// drawing functions dereference g_pClientSession unchecked. Another room kind draws no table.
CScoreBoardWnd::ELayout CScoreBoardWnd::ChooseLayout() {
    if (g_ChannelType != kSharedChannel) return ELayout::Teams;
    const CClientSession* p = g_pClientSession;
    if (p == nullptr) return ELayout::None;
    if (p->room.roomKind == 0) return ELayout::Rounds;
    if (p->room.roomKind == 1) return ELayout::Single;
    return ELayout::None;
}

int CScoreBoardWnd::Render(CRenderer* pDevice) {
    // The result window takes precedence: while it is visible the board closes itself. Going
    // through SetState switches the bands effect off as well, and the next line then returns
    // before anything is drawn.
    if (g_GameResultWnd.IsVisible() != 0 && IsVisible() != 0) (void)SetState(kStateHidden);
    if (m_nState == kStateHidden) return 3;
    const CClientSession* pSession = g_pClientSession;
    // Death of the local soldier closes the board except in room kind 1, where it stays open.
    // Without a session the test is skipped.
    if (pSession != nullptr && pSession->room.roomKind != 1) {
        // The local soldier's state as the screen effects read it (CharData::GetLocalChar).
        if (DamageEffectServices::HasLocalChar() &&
            DamageEffectServices::GetLocalCharMove() == CChar::kMoveDead) {
            (void)SetState(kStateHidden);
            return 3;
        }
    }
    float sx = 1.0f, sy = 1.0f;
    ingame::GetLayoutScale(pDevice, &sx, &sy);
    if (pDevice != nullptr) {
        (void)GUI::BeginText(pDevice);
        // The text scale is a global shared with other text drawing, so it must be back at 1
        // before this function returns. An early return between here and EndText would leave both
        // the scale and the text pass open.
        g_fTextScale = sy;
        switch (ChooseLayout()) {
            case ELayout::Teams:
                DrawTeams(pDevice, sx, sy);
                break;
            case ELayout::Rounds:
                DrawRoundTeams(pDevice, sx, sy);
                break;
            case ELayout::Single:
                DrawSingle(pDevice, sx, sy);
                break;
            case ELayout::None:
                break;
        }
        g_fTextScale = 1.0f;
        GUI::EndText(pDevice);
    }
    return CGUIWindow::Render(pDevice);
}

void CScoreBoardWnd::DrawSideMarks(CRenderer* pDevice, float y, float sx, float sy) {
    const CClientSession* p = g_pClientSession;
    const int nOwn = p != nullptr ? p->ownSlot.slotIndex : -1;
    // The index is checked before the slot table is read; without a valid own slot the marks are
    // drawn as for the other side. When team and sideTeam agree, the cell at u 0 goes to the right
    // (x 726) and the one at u 167 to the left (x 125), otherwise the reverse.
    const bool bOwnSide =
        nOwn >= 0 && nOwn < kRoomSlots && g_RoomSlots[nOwn].team == g_RoomSlots[nOwn].sideTeam;
    // The panel texture stays bound on return, and both callers draw their bar and title from it
    // without binding again.
    ingame::BindUiTexture(pDevice, m_nPanelTexture);
    (void)ingame::DrawCell({bOwnSide ? kSideMarkOwnU : kSideMarkOtherU, kSideMarkV, kSideMarkW, kSideMarkH},
                           726.0f, y, sx, sy);
    (void)ingame::DrawCell({bOwnSide ? kSideMarkOtherU : kSideMarkOwnU, kSideMarkV, kSideMarkW, kSideMarkH},
                           125.0f, y, sx, sy);
}

void CScoreBoardWnd::DrawTeams(CRenderer* pDevice, float sx, float sy) {
    DrawSideMarks(pDevice, 65.0f, sx, sy);
    (void)ingame::DrawCell(kBar, 254.0f, 87.0f, sx, sy);
    (void)ingame::DrawCell(kTitle, 337.0f, 67.0f, sx, sy);
    const int nHalf = TeamHalf();
    // Team 0 must come first: its column advances the blink timer and the second column only reads
    // it. In the other order the two would blink one frame apart.
    DrawScoreColumn(pDevice, 0, nHalf, kTeamALeft, 0, sx, sy);
    DrawScoreColumn(pDevice, nHalf, nHalf, kTeamBLeft, 1, sx, sy);
}

void CScoreBoardWnd::DrawScoreColumn(CRenderer* pDevice, int nFirst, int nCount, int nLeft, int nTeam,
                                     float sx, float sy) {
    const float fLeft = static_cast<float>(nLeft);
    ingame::BindUiTexture(pDevice, m_nPanelTexture);
    (void)ingame::DrawCell(kHeader, fLeft, 165.0f, sx, sy);
    // Advancing the timer in both columns would double the blink speed.
    const float fWeight =
        nTeam == 0 ? ingame::AdvanceBlink(&m_fTeamBlink, g_fFrameTime) : 2.0f * m_fTeamBlink;
    const bool bSession = g_pClientSession != nullptr;
    ingame::CRankEntry entries[ingame::kRankedSlots];
    // The tie test is off without a session, because every row then shows the same placeholder
    // score and would otherwise be liable to share a place.
    const int n = ingame::RankRoomSlots(nFirst, nCount, bSession, entries);
    for (int k = 0; k < n; ++k) {
        const ingame::CRankEntry& entry = entries[k];
        const CRoomPlayerSlot& slot = g_RoomSlots[entry.nSlot];
        const float y = static_cast<float>(kTeamRowY + kRowPitch * k);
        const bool bHighlight = IsHighlighted(entry.nSlot);
        const CRowColour colour = bHighlight ? ingame::HighlightColour(fWeight) : CRowColour{};
        // Bound again for each row, since the level icon of the row before may have left another
        // texture bound.
        ingame::BindUiTexture(pDevice, m_nPanelTexture);
        ingame::DrawRowBackground(fLeft, y, sx, sy, bHighlight, fWeight);
        // An empty slot keeps its background, so the table has the same height however many
        // players are in.
        if (!entry.bOccupied) continue;
        ingame::DrawPlace(pDevice, entry.nRank, fLeft, y, sx, sy, colour);
        const CRoundStats& stats = slot.roundStats;
        // The temporary string behind c_str() lives until the end of this statement, long enough
        // for Text to draw it. Keeping the pointer in a variable would leave it dangling.
        Text(bSession ? slot.profile.nickname : GetScriptString("m407").c_str(), fLeft + 56.0f, y, 152, sx,
             sy, colour);
        Number("%d", bSession ? stats.scoreC : kOfflineCount, fLeft + 210.0f, y, 26, sx, sy, colour);
        Number("%d", bSession ? stats.scoreD : kOfflineCount, fLeft + 238.0f, y, 27, sx, sy, colour);
        Number("%d", bSession ? stats.scoreE : 0, fLeft + 268.0f, y, 50, sx, sy, colour);
        Number("%dp", bSession ? stats.scoreB : kOfflineScore, fLeft + 320.0f, y, nTeam == 1 ? 73 : 65, sx,
               sy, colour);
        if (GUI::GetTexture(m_nLevelTexture) != nullptr) {
            ingame::BindUiTexture(pDevice, m_nLevelTexture);
            // Icon and guild mark take screen coordinates, so the scales are applied here, whereas
            // Text and Number take layout coordinates and scale them inside.
            UI::DrawLevelIcon(UI::GetLevelFromExp(slot.exp), slot.profile, (fLeft + 395.0f) * sx,
                              (y + 3.0f) * sy, sx, sy);
        }
        UI::DrawGuildMark(slot.profile, (fLeft + 30.0f) * sx, (y + 3.0f) * sy, sx, sy);
        Number("%d%%", UI::GetLevelPercent(slot.exp), fLeft + 416.0f, y, nTeam == 1 ? 36 : 38, sx, sy,
               colour);
    }
}

// Needs a session, which ChooseLayout guarantees. The win counts belong to the heads-up display's
// atlas and are left out when that is not loaded; the rest is drawn regardless.
void CScoreBoardWnd::DrawRoundTeams(CRenderer* pDevice, float sx, float sy) {
    const CClientSession& session = *g_pClientSession;
    if (g_HudWnd.m_pTex18Atlas != nullptr) {
        ingame::BindAtlas(pDevice, g_HudWnd.m_pTex18Atlas);
        // Entry 0 is drawn at the left and entry 1 at the right. The digits stand in a strip 47
        // texels apart, so a count of 3 is cut from u = 141.
        const int nWins[2] = {session.room.teamStats[kWinLoseA], session.room.teamStats[kWinLoseA + 1]};
        const float fX[2] = {64.0f, 906.0f};
        // A count outside 0..9 names no digit cell and draws nothing.
        for (int i = 0; i < 2; ++i)
            if (nWins[i] >= 0 && nWins[i] <= 9)
                (void)ingame::DrawCell({nWins[i] * kBigDigitW, kBigDigitV, kBigDigitW, kBigDigitH}, fX[i],
                                       127.0f, sx, sy);
    }
    DrawSideMarks(pDevice, 121.0f, sx, sy);
    (void)ingame::DrawCell(kBar, 254.0f, 112.0f, sx, sy);
    (void)ingame::DrawCell(kTitle, 337.0f, 100.0f, sx, sy);
    const int nHalf = TeamHalf();
    (void)ingame::AdvanceBlink(&m_fRoundBlink, g_fFrameTime);
    // The blink was advanced once just above, so both columns read the same weight and their order
    // does not matter here, unlike in DrawTeams.
    DrawLivingColumn(pDevice, 0, nHalf, kTeamALeft, 0, 223, sx, sy);
    DrawLivingColumn(pDevice, nHalf, nHalf, kTeamBLeft, 1, 223, sx, sy);
}

void CScoreBoardWnd::DrawSingle(CRenderer* pDevice, float sx, float sy) {
    ingame::BindUiTexture(pDevice, m_nPanelTexture);
    (void)ingame::DrawCell(kBar, 254.0f, 112.0f, sx, sy);
    (void)ingame::DrawCell(kTitle, 337.0f, 100.0f, sx, sy);
    (void)ingame::AdvanceBlink(&m_fSingleBlink, g_fFrameTime);
    // One column holds the whole room, so the limit is not halved. Team 0 is passed only for the
    // width of the percentage text.
    DrawLivingColumn(pDevice, 0, std::clamp(g_pClientSession->room.playerLimit, 0, kRoomSlots), kSingleLeft,
                     0, 170, sx, sy);
}

void CScoreBoardWnd::DrawLivingColumn(CRenderer* pDevice, int nFirst, int nCount, int nLeft, int nTeam,
                                      int nHeaderY, float sx, float sy) {
    const float fLeft = static_cast<float>(nLeft);
    // The header position doubles as the layout switch: 170 selects the single layout's blink
    // timer and first row. Moving that header in DrawSingle alone would silently select the round
    // layout's values, so both places must change together.
    const bool bSingle = nHeaderY == 170;
    const float fWeight = 2.0f * (bSingle ? m_fSingleBlink : m_fRoundBlink);
    const int nFirstY = bSingle ? kSingleRowY : kRoundRowY;
    ingame::BindUiTexture(pDevice, m_nRowTexture);
    (void)ingame::DrawCell(kHeader, fLeft, static_cast<float>(nHeaderY), sx, sy);
    ingame::CRankEntry entries[ingame::kRankedSlots];
    // Ties are always tested, since this column is drawn only with a session and the scores are
    // real.
    const int n = ingame::RankRoomSlots(nFirst, nCount, true, entries);
    for (int k = 0; k < n; ++k) {
        const ingame::CRankEntry& entry = entries[k];
        const CRoomPlayerSlot& slot = g_RoomSlots[entry.nSlot];
        const float y = static_cast<float>(nFirstY + kRowPitch * k);
        const bool bHighlight = IsHighlighted(entry.nSlot);
        const CRowColour colour = bHighlight ? ingame::HighlightColour(fWeight) : CRowColour{};
        ingame::BindUiTexture(pDevice, m_nRowTexture);
        ingame::DrawRowBackground(fLeft, y, sx, sy, bHighlight, fWeight);
        if (!entry.bOccupied) continue;
        ingame::DrawPlace(pDevice, entry.nRank, fLeft, y, sx, sy, colour);
        const CRoundStats& stats = slot.roundStats;
        // Health below 1 greys the row's texts. The highlight colour therefore reaches only the
        // place number here, while the blinking background still marks the row.
        const CRowColour text = stats.health < 1 ? kDeadGrey : kWhite;
        Text(slot.profile.nickname, fLeft + 137.0f, y, 185, sx, sy, text);
        const int nSet = stats.branch;
        // A branch outside 0 to 4 has no icon cell; the row is then drawn without one.
        if (nSet >= 0 && nSet < kSets && GUI::GetTexture(m_nSetTexture) != nullptr) {
            ingame::BindUiTexture(pDevice, m_nSetTexture);
            (void)ingame::DrawCell({kSetIconU + kSetIconPitch * nSet, kSetIconV, kSetIconSide, kSetIconSide},
                                   fLeft + 290.0f, y, sx, sy);
        }
        Number("%d", stats.scoreC, fLeft + 341.0f, y, 26, sx, sy, text);
        Number("%d", stats.scoreD, fLeft + 404.0f, y, 27, sx, sy, text);
        if (GUI::GetTexture(m_nLevelTexture) != nullptr) {
            ingame::BindUiTexture(pDevice, m_nLevelTexture);
            UI::DrawLevelIcon(UI::GetLevelFromExp(slot.exp), slot.profile, (fLeft + 81.0f) * sx,
                              (y + 3.0f) * sy, sx, sy);
        }
        UI::DrawGuildMark(slot.profile, (fLeft + 45.0f) * sx, (y + 3.0f) * sy, sx, sy);
        Number("%d%%", UI::GetLevelPercent(slot.exp), fLeft + 103.0f, y, nTeam == 1 ? 36 : 38, sx, sy, text);
    }
}
