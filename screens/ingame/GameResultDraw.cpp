// The round result's two layouts, its rows, the local player's earnings and the small digits.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "screens/ingame/GameReadyWnd.h"
#include "screens/ingame/GameResultWnd.h"
#include "screens/ingame/HudCells.h"
#include "screens/ingame/ResultRanking.h"
#include "screens/ingame/ResultRows.h"
#include "ui/font/GUIText.h"
#include "ui/panels/GameTimerPanel.h"
#include "ui/panels/Levels.h"
#include "ui/toolkit/WindowManager.h"

namespace {

using ingame::CCell;
using ingame::CRowColour;

constexpr float kPi = 3.14159265358979f;
// Both clocks run on m_fElapsed in seconds: the titles use this one, the rows use kRowStart for
// their stagger and kRowSlide for their travel.
constexpr float kTitleSlide = 0.25f;
constexpr float kRowStart = 0.15f;
constexpr float kRowSlide = 0.7f;
constexpr float kFlash = 0.1f;
constexpr int kTitleWidth = 166;
constexpr int kHeaderTarget = 164;
constexpr int kFirstRowTarget = 154;
constexpr int kRowPitch = 30;
constexpr int kWinLoseA = 8;  // room.teamStats: TeamWinLose A and B

constexpr CCell kBar = {0, 497, 512, 15};
constexpr CCell kListTitle = {0, 127, 126, 40};
constexpr CCell kListBannerOwn = {42, 169, 279, 68};
constexpr CCell kListBannerOther = {0, 277, 337, 73};
constexpr CCell kFinalMarkLeft = {0, 0, 225, 51};
constexpr CCell kFinalMarkRight = {0, 51, 303, 51};
constexpr CCell kHeader = {0, 0, 448, 17};
constexpr CCell kPlainRow = {0, 20, 448, 27};
constexpr CCell kFlashRow = {0, 50, 448, 27};
constexpr CCell kPremiumIcon = {319, 464, 26, 15};
constexpr CCell kOutcomeWon = {0, 127, 345, 110};
constexpr CCell kOutcomeLost = {0, 237, 345, 110};
constexpr int kSideMarkV = 412, kSideMarkOwnU = 0, kSideMarkOtherU = 167, kSideMarkW = 166, kSideMarkH = 85;
constexpr int kBigDigitW = 47, kBigDigitH = 75, kBigDigitV = 154;

constexpr int kListLeft = 268, kTeamALeft = 21, kTeamBLeft = 548;
constexpr int kColumnList = 0, kColumnA = 1, kColumnB = 2;
// Indexed by kColumnList, kColumnA and kColumnB. The icon stands just right of the 448 wide row
// for the list (268 + 448 = 716) and team A, but left of the row for team B, where 518 + 26 ends
// at 544, before the row's edge at 548.
constexpr int kPremiumX[3] = {716, 471, 518};

constexpr CRowColour kWhite = {255, 255, 255};
constexpr CRowColour kGreen = {15, 255, 15};
constexpr CRowColour kRed = {255, 0, 0};
constexpr unsigned kEarningsFormat = 588;
constexpr int kEarningsHeight = 27;
constexpr int kEarningsWidth = 500;  // the lines may reach past the screen's right edge
// The position in this array is the index BonusIndex returns and kBonusIconU is read with, so both
// arrays must keep the same order: 30 is index 1 and takes the icon at u 261.
constexpr int kBonusRates[3] = {20, 30, 50};
constexpr int kBonusIconU[3] = {234, 261, 288};

// Eases a linear fraction from 0 to 1 along a quarter cosine: 0 gives 0, 0.5 gives about 0.707 and
// 1 gives 1, so a slide starts fast and slows into its target. Callers keep the fraction within
// 0..1; beyond 1 the value would fall again.
float Slide(float fFraction) {
    return std::cos((1.0f - fFraction) * kPi / 2.0f);
}

bool HasSession() {
    return g_pClientSession != nullptr;
}

// Without a session the result is -1, which SlotOrNull turns into a null pointer.
int OwnSlotIndex() {
    const CClientSession* p = g_pClientSession;
    return p != nullptr ? p->ownSlot.slotIndex : -1;
}

// The range test comes before the array access because the index is taken from session data;
// callers must handle the null result.
const CRoomPlayerSlot* SlotOrNull(int nSlot) {
    return nSlot >= 0 && nSlot < kRoomSlots ? &g_RoomSlots[nSlot] : nullptr;
}

// One round is the answer without a session, which also makes DrawFinalMarks return at once.
int Rounds() {
    const CClientSession* p = g_pClientSession;
    return p != nullptr ? ingame::RoundsOfChoice(p->room.ruleA) : 1;
}

int CurrentRound() {
    const CClientSession* p = g_pClientSession;
    return p != nullptr ? p->room.optionA : 1;
}

bool TimerPanelActive() {
    const CGameTimerPanel* p = CGameTimerPanel::GetInstance();
    return p != nullptr && p->IsActive();
}

void Bind(CRenderer* pDevice, int nTexture) {
    ingame::BindUiTexture(pDevice, nTexture);
}

// The index of 20, 30 or 50 among the bonus rates for a rate as the session sums it; -1 for any
// other rate.
int BonusIndex(float fRate) {
    // The cast truncates and the match must be exact: a rate of 0.5 becomes 50 and gives index 2,
    // while 0.25 becomes 25 and gives -1, so no bonus line is built for it.
    const int r = static_cast<int>(fRate * 100.0f);
    for (int i = 0; i < 3; ++i)
        if (kBonusRates[i] == r) return i;
    return -1;
}

// A 64-bit sum of a balance and a gain that cannot overflow: held at the type's ends.
std::int64_t SaturatedSum(std::int64_t a, std::int64_t b) {
    std::int64_t n = 0;
    // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
    // which end of the range was passed.
    if (__builtin_add_overflow(a, b, &n)) return b > 0 ? INT64_MAX : INT64_MIN;
    return n;
}

// The side marks of the team layouts: the own image at x2 when the local slot's team is its side.
void DrawSideMarks(float x1, float x2, float y, float sx, float sy) {
    // With no valid local slot the side counts as not its own, so the image at u 167 goes to x2
    // and the one at u 0 to x1.
    const CRoomPlayerSlot* pOwn = SlotOrNull(OwnSlotIndex());
    const bool bOwnSide = pOwn != nullptr && pOwn->team == pOwn->sideTeam;
    const CCell near = {bOwnSide ? kSideMarkOwnU : kSideMarkOtherU, kSideMarkV, kSideMarkW, kSideMarkH};
    const CCell far = {bOwnSide ? kSideMarkOtherU : kSideMarkOwnU, kSideMarkV, kSideMarkW, kSideMarkH};
    (void)ingame::DrawCell(near, x2, y, sx, sy);
    (void)ingame::DrawCell(far, x1, y, sx, sy);
}

}  // namespace

namespace ingame {

// Position 0 is the header and ranked place k uses position k + 1. Position 1 starts at 0.3 s with
// target 184; at 0.65 s it is halfway through its time, the eased fraction is about 0.707, and y
// is 0.293 * 768 + 0.707 * 184, about 355.
float ResultRowY(int nPosition, float fElapsed) {
    const float fTarget = nPosition == 0 ? static_cast<float>(kHeaderTarget)
                                         : static_cast<float>(kFirstRowTarget + kRowPitch * nPosition);
    const float fStart = static_cast<float>(nPosition + 1) * kRowStart;
    if (fElapsed < fStart) return kLayoutHeight;
    // Capping the time at kRowSlide holds the fraction at 1 afterwards, so the row rests on its
    // target.
    const float u = std::min(fElapsed - fStart, kRowSlide);
    const float g = Slide(u / kRowSlide);
    return (1.0f - g) * kLayoutHeight + g * fTarget;
}

}  // namespace ingame

// Draws from whatever texture is bound, so the caller must bind the panel atlas first; the device
// argument is not used.
void CGameResultWnd::DrawSmallNumber(CRenderer*, int nValue, float x, float y, float fScaleX, float fScaleY,
                                     int nMode, int nArgb) {
    const int v = std::max(nValue, 0);
    // Only the last three digits survive: 1234 gives 2, 3 and 4.
    const int nDigits[3] = {v % 1000 / 100, v % 100 / 10, v % 10};
    for (int i = 0; i < 3; ++i) {
        // The tens digit is a leading zero only when the hundreds digit is zero too, so 305 keeps
        // its middle zero.
        const bool bLeadingZero = i == 0 ? nDigits[0] == 0 : (i == 1 && nDigits[0] == 0 && nDigits[1] == 0);
        // For the value 7, mode 0 draws the digit at x itself, mode 1 draws 007, and other modes
        // skip two cells and draw the 7 at x + 20.
        if (i < 2 && bLeadingZero && nMode != 1) {
            if (nMode != 0) x += 10.0f;  // a blank cell
            continue;
        }
        const CCell cell = {374 + 10 * nDigits[i], 389, 10, 13};
        (void)ingame::DrawCell(cell, x, y, fScaleX, fScaleY, nArgb);
        x += 10.0f;
    }
}

// Advances the clocks for the frame, so a layout calls it once and before anything that reads
// m_fElapsed or m_fBlink. The first title comes in from the right edge at 1024, the second from
// -166, fully left of the screen. For the list at 0.125 s the eased fraction is 0.707, which puts
// them at about 540 and 231 on their way to 340 and 395.
void CGameResultWnd::BeginLayout(float* pBlink, float* pX1, float* pX2, float fEnd1, float fEnd2) {
    // Each layout has its own blink timer; the copy in m_fBlink lets DrawRow highlight without
    // knowing which layout is being drawn.
    m_fBlink = AdvanceBlinkOf(pBlink);
    m_fElapsed += g_fFrameTime;
    if (m_fElapsed < kTitleSlide) {
        const float f = Slide(m_fElapsed / kTitleSlide);
        *pX1 = (1.0f - f) * ingame::kLayoutWidth + f * fEnd1;
        *pX2 = f * fEnd2 - (1.0f - f) * kTitleWidth;
    } else {
        *pX1 = fEnd1;
        *pX2 = fEnd2;
    }
}

float CGameResultWnd::AdvanceBlinkOf(float* pTimer) {
    return ingame::AdvanceBlink(pTimer, g_fFrameTime);
}

void CGameResultWnd::DrawFinalMarks(CRenderer* pDevice, float sx, float sy) {
    // This return leaves the bound texture as it was, while the path below leaves the digits atlas
    // bound. Callers therefore bind the texture they need afterwards.
    if (Rounds() <= 1 || GUI::GetTexture(m_nDigitsTexture) == nullptr) return;
    Bind(pDevice, m_nDigitsTexture);
    // The marks appear only when the current round equals the number of rounds, that is in the
    // last one.
    if (CurrentRound() == Rounds()) {
        (void)ingame::DrawCell(kFinalMarkLeft, 246.0f, 32.0f, sx, sy);
        (void)ingame::DrawCell(kFinalMarkRight, 481.0f, 32.0f, sx, sy);
    }
}

void CGameResultWnd::DrawResults(CRenderer* pDevice, float sx, float sy) {
    (void)GUI::BeginText(pDevice);
    // The text scale is a global shared with other text drawing, so it is set for this layout and
    // put back to 1 before the method ends.
    g_fTextScale = sy;
    float x1 = 0.0f, x2 = 0.0f;
    BeginLayout(&m_fListBlink, &x1, &x2, 340.0f, 395.0f);
    Bind(pDevice, m_nPanelTexture);
    (void)ingame::DrawCell(kBar, 234.0f, 50.0f, sx, sy);
    (void)ingame::DrawCell(kListTitle, x2 + 10.0f, 33.0f, sx, sy);
    // How the server marks the winner of a one-list game: the local slot against team A's wins.
    const CClientSession* pSession = g_pClientSession;
    const bool bOwnBanner =
        pSession != nullptr && pSession->ownSlot.slotIndex == pSession->room.teamStats[kWinLoseA];
    (void)ingame::DrawCell(bOwnBanner ? kListBannerOwn : kListBannerOther, x1, 84.0f, sx, sy);
    DrawFinalMarks(pDevice, sx, sy);
    // DrawFinalMarks may have switched to the digits atlas, and the header cell lies in the panel
    // atlas.
    Bind(pDevice, m_nPanelTexture);
    (void)ingame::DrawCell(kHeader, static_cast<float>(kListLeft), ingame::ResultRowY(0, m_fElapsed), sx, sy);

    // The clamp keeps a player limit from the room data within g_RoomSlots. Without a session the
    // limit is 0, so the ranking is asked for no slots.
    const int nLimit = pSession != nullptr ? std::clamp(pSession->room.playerLimit, 0, kRoomSlots) : 0;
    ingame::CRankEntry entries[ingame::kRankedSlots];
    const int n = ingame::RankRoomSlots(0, nLimit, HasSession(), entries);
    // The list has row positions for 16 places; a larger room shows its first 16.
    for (int k = 0; k < std::min(n, kPlaces); ++k)
        DrawRow(pDevice, entries[k], k, ingame::ResultRowY(k + 1, m_fElapsed), kListLeft, kColumnList, sx,
                sy);
    g_fTextScale = 1.0f;
    GUI::EndText(pDevice);
}

// Unlike the single list, this layout also draws the local player's earnings.
void CGameResultWnd::DrawResults2(CRenderer* pDevice, float sx, float sy) {
    (void)GUI::BeginText(pDevice);
    g_fTextScale = sy;
    float x1 = 0.0f, x2 = 0.0f;
    BeginLayout(&m_fTeamBlink, &x1, &x2, 65.0f, 726.0f);
    const CClientSession* pSession = g_pClientSession;
    Bind(pDevice, m_nPanelTexture);
    DrawSideMarks(x1, x2, 65.0f, sx, sy);
    // An observer has no side of its own in the result, so the won or lost banner is left out. A
    // player whose slot index is out of range gets the lost banner, because bWon needs a valid
    // slot.
    if (pSession != nullptr && pSession->observer == 0) {
        const CRoomPlayerSlot* pOwn = SlotOrNull(pSession->ownSlot.slotIndex);
        const bool bWon = pOwn != nullptr && pOwn->team == m_nWinningTeam;
        (void)ingame::DrawCell(bWon ? kOutcomeWon : kOutcomeLost, 337.0f, 38.0f, sx, sy);
    }
    if (Rounds() > 1 && pSession != nullptr) {
        DrawFinalMarks(pDevice, sx, sy);
        // Bound here as well because DrawFinalMarks returns before its own bind when the digits
        // texture is missing.
        Bind(pDevice, m_nDigitsTexture);
        // The count picks the cell by its horizontal offset: 3 wins start at u 3 * 47 = 141.
        const int nWinsA = pSession->room.teamStats[kWinLoseA],
                  nWinsB = pSession->room.teamStats[kWinLoseA + 1];
        // A count outside 0..9 names no digit cell and draws nothing.
        if (nWinsA >= 0 && nWinsA <= 9)
            (void)ingame::DrawCell({nWinsA * kBigDigitW, kBigDigitV, kBigDigitW, kBigDigitH}, 245.0f, 70.0f,
                                   sx, sy);
        if (nWinsB >= 0 && nWinsB <= 9)
            (void)ingame::DrawCell({nWinsB * kBigDigitW, kBigDigitV, kBigDigitW, kBigDigitH}, 907.0f, 70.0f,
                                   sx, sy);
    }
    // Team A takes the first half of the slots and team B the second: a limit of 16 gives slots 0
    // to 7 and 8 to 15. Without a session each column asks for 8 places.
    const int nHalf = pSession != nullptr ? std::clamp(pSession->room.playerLimit, 0, kRoomSlots) / 2
                                          : kOfflinePlacesPerTeam;
    ingame::CRankEntry entries[ingame::kRankedSlots];
    const bool bTieTest = HasSession();
    for (int nTeam = 0; nTeam < 2; ++nTeam) {
        const int nLeft = nTeam == 0 ? kTeamALeft : kTeamBLeft;
        // Needed on each pass, since the digits atlas may still be bound from the round counts.
        Bind(pDevice, m_nPanelTexture);
        (void)ingame::DrawCell(kHeader, static_cast<float>(nLeft), ingame::ResultRowY(0, m_fElapsed), sx, sy);
        const int n = ingame::RankRoomSlots(nTeam * nHalf, nHalf, bTieTest, entries);
        for (int k = 0; k < std::min(n, kPlaces); ++k)
            DrawRow(pDevice, entries[k], k, ingame::ResultRowY(k + 1, m_fElapsed), nLeft,
                    nTeam == 0 ? kColumnA : kColumnB, sx, sy);
        // Runs between the two columns because DrawEarnings tests whether m_BottomFrame is
        // visible, and the DrawRow calls for team A have just had their chance to change that.
        if (nTeam == 0) DrawEarnings(pDevice, sx, sy);
    }
    g_fTextScale = 1.0f;
    GUI::EndText(pDevice);
}

// Draws one ranked place, from the background up to the text. It also drives the window's
// controls: while the rows slide it hides the bottom frame and close button 1, and once they have
// settled it may show the frame. The entry's slot number must be a valid index into g_RoomSlots.
void CGameResultWnd::DrawRow(CRenderer* pDevice, const ingame::CRankEntry& entry, int nPlace, float y,
                             int nLeft, int nColumn, float sx, float sy) {
    const CRoomPlayerSlot& slot = g_RoomSlots[entry.nSlot];
    const float fLeft = static_cast<float>(nLeft);
    // The icon has its own texture, so it is drawn before the panel atlas is bound for the
    // background. The occupied test keeps a flag left in an empty slot from showing.
    if (entry.bOccupied && slot.premium == 1 && GUI::GetTexture(m_nWindowTexture) != nullptr) {
        Bind(pDevice, m_nWindowTexture);
        (void)ingame::DrawCell(kPremiumIcon, static_cast<float>(kPremiumX[nColumn]), y + 3.0f, sx, sy);
    }
    Bind(pDevice, m_nPanelTexture);
    CRowColour colour;
    if (m_fElapsed > kRowsSettled) {
        if (entry.nSlot == OwnSlotIndex()) {
            colour = ingame::HighlightColour(m_fBlink);
            ingame::DrawRowBackground(fLeft, y, sx, sy, true, m_fBlink);
        } else {
            (void)ingame::DrawCell(kPlainRow, fLeft, y, sx, sy);
            // Between rounds m_nFinalResult is 0 and the frame is not shown here, so DrawEarnings
            // has nothing to draw.
            if (m_nFinalResult != 0) (void)m_BottomFrame.SetState(kStateShown);
        }
    } else {
        (void)m_BottomFrame.SetState(kStateHidden);
        (void)m_CloseButton1.SetState(kStateHidden);
        (void)ingame::DrawCell(kPlainRow, fLeft, y, sx, sy);
        // A flash as the row arrives.
        const float f = m_fElapsed - (static_cast<float>(nPlace + 2) * kRowStart + kRowSlide);
        // f counts from the moment the row reaches its target. Place 0 starts at 0.3 s and arrives
        // at 1.0 s, so it flashes until 1.1 s. Place 3 arrives at 1.45 s and ends its flash at
        // 1.55 s, just as kRowsSettled closes this branch.
        if (f > 0.0f && f < kFlash) {
            // The factor 10 is the inverse of kFlash, so the alpha falls from 255 to 0 over the
            // flash; at f = 0.05 it is 127. The shift into the top byte is done unsigned because
            // an alpha of 128 or more would not fit a signed int.
            const int nAlpha = static_cast<int>((1.0f - 10.0f * f) * 255.0f) & 0xFF;
            (void)ingame::DrawCell(kFlashRow, fLeft, y, sx, sy,
                                   static_cast<int>((static_cast<unsigned>(nAlpha) << 24) | 0xFFFFFFu));
        }
    }
    // An empty place keeps its background but gets no text or icons; the panel atlas is still
    // bound at this point.
    if (!entry.bOccupied) return;

    // Without a session the row shows the placeholder name and the kOffline values instead of the
    // slot's own.
    const bool bSession = HasSession();
    ingame::DrawPlace(pDevice, entry.nRank, fLeft, y, sx, sy, colour);
    char sz[64];
    ingame::DrawRowText(bSession ? slot.profile.nickname : GetScriptString("m407").c_str(), fLeft + 56.0f, y,
                        152, sx, sy, colour);
    const CRoundStats& stats = slot.roundStats;
    std::snprintf(sz, sizeof sz, "%d", bSession ? stats.scoreC : kOfflineCount);
    ingame::DrawRowText(sz, fLeft + 210.0f, y, 26, sx, sy, colour);
    std::snprintf(sz, sizeof sz, "%d", bSession ? stats.scoreD : kOfflineCount);
    ingame::DrawRowText(sz, fLeft + 238.0f, y, 27, sx, sy, colour);
    std::snprintf(sz, sizeof sz, "%d", bSession ? stats.scoreE : 0);
    ingame::DrawRowText(sz, fLeft + 268.0f, y, 50, sx, sy, colour);
    const bool bTimer = TimerPanelActive();
    std::snprintf(sz, sizeof sz, "%dp", bSession ? stats.scoreB : kOfflineScore);
    // While the timer panel is active the score moves left, from 320 to 298 or 299, to make room
    // for the red +50% at 331.
    const float fScoreX = !bTimer ? fLeft + 320.0f : fLeft + (nColumn == kColumnB ? 298.0f : 299.0f);
    ingame::DrawRowText(sz, fScoreX, y, nColumn == kColumnB ? 73 : 65, sx, sy, colour);
    if (bTimer) ingame::DrawRowText("+50%", fLeft + 331.0f, y, 73, sx, sy, kRed);
    if (GUI::GetTexture(m_nLevelTexture) != nullptr) {
        Bind(pDevice, m_nLevelTexture);
        // These helpers take screen pixels, so the position is multiplied by the scales here,
        // whereas DrawCell and DrawRowText are handed layout coordinates.
        UI::DrawLevelIcon(UI::GetLevelFromExp(slot.exp), slot.profile, (fLeft + 395.0f) * sx, (y + 3.0f) * sy,
                          sx, sy);
    }
    UI::DrawGuildMark(slot.profile, (fLeft + 30.0f) * sx, (y + 3.0f) * sy, sx, sy);
    std::snprintf(sz, sizeof sz, "%d%%", UI::GetLevelPercent(slot.exp));
    ingame::DrawRowText(sz, fLeft + 416.0f, y, 38, sx, sy, colour);
    // Leaves the panel atlas bound for the caller, whatever the icon and text calls above have
    // bound.
    Bind(pDevice, m_nPanelTexture);
}

namespace ingame {

// Only fills in data and draws nothing; DrawEarnings does the drawing. The array must hold
// kMaxEarningsLines entries, since Add does not check: premium, two bonuses, gain, timer,
// experience and balance make 7 when all of them apply.
int BuildEarningsLines(const CClientSession& session, const CRoomPlayerSlot& own, bool bTimerActive,
                       CEarningsLine* pOut) {
    int n = 0;
    auto Add = [&](float x, float y, const CRowColour& colour) -> CEarningsLine& {
        CEarningsLine& line = pOut[n++];
        line.x = x;
        line.y = y;
        line.colour = colour;
        // Set on each line so that a reused array carries no old icon; fIconX matters only when an
        // icon is set.
        line.nIcon = -1;
        return line;
    };
    if (session.premiumFlag != 0) {
        CEarningsLine& line = Add(544.0f, 698.0f, kGreen);
        std::snprintf(line.szText, sizeof line.szText, "%s +100%%", GetScriptString("m855").c_str());
    }
    // A rate of 0.3 gives index 1, and that index later selects the icon. A rate with index -1
    // adds no line.
    const int nBonus1 = BonusIndex(session.bonusRate1), nBonus2 = BonusIndex(session.bonusRate2);
    const struct {
        int nIndex;
        const char* szText;
        float fTextX, fIconX;
    } bonuses[2] = {{nBonus1, "m950", 524.0f, 620.0f}, {nBonus2, "m950_1", 650.0f, 733.0f}};
    for (const auto& bonus : bonuses) {
        if (bonus.nIndex < 0) continue;
        CEarningsLine& line = Add(bonus.fTextX, 715.0f, kGreen);
        std::snprintf(line.szText, sizeof line.szText, "%s", GetScriptString(bonus.szText).c_str());
        line.nIcon = bonus.nIndex;
        line.fIconX = bonus.fIconX;
    }
    const std::int64_t nGained = own.roundStats.earned;
    // Ridoz are 64-bit: printed whole, not cut to their low 32 bits.
    CEarningsLine& gained = Add(53.0f, 698.0f, kWhite);
    std::snprintf(gained.szText, sizeof gained.szText, "%s : %" PRId64 " Ridoz %s",
                  GetScriptString("m854").c_str(), nGained, GetScriptString("m857").c_str());
    if (bTimerActive) {
        CEarningsLine& bonus = Add(280.0f, 698.0f, kRed);
        std::snprintf(bonus.szText, sizeof bonus.szText, "+50%%");
    }
    // The experience line turns green for the premium flag or the first bonus; the second bonus
    // does not affect its colour.
    CEarningsLine& exp = Add(68.0f, 720.0f, session.premiumFlag != 0 || nBonus1 >= 0 ? kGreen : kWhite);
    std::snprintf(exp.szText, sizeof exp.szText, "%s : %d Exp%s", GetScriptString("m856").c_str(),
                  own.roundStats.scoreA, GetScriptString("m857").c_str());
    CEarningsLine& balance = Add(350.0f, 698.0f, kWhite);
    // The figure is the session's balance plus this round's gain, for example 1000 and 250 show
    // 1250, and it stops at the 64-bit limit instead of wrapping.
    std::snprintf(balance.szText, sizeof balance.szText, "%s Ridoz : %" PRId64 " Ridoz",
                  GetScriptString("m858").c_str(), SaturatedSum(session.ownSlot.ridoz, nGained));
    return n;
}

}  // namespace ingame

void CGameResultWnd::DrawEarnings(CRenderer* pDevice, float sx, float sy) {
    const CClientSession* pSession = g_pClientSession;
    // The frame's visibility is the switch for the whole block: DrawRow shows it only for a final
    // result after the rows have settled.
    if (m_BottomFrame.IsVisible() == 0 || pSession == nullptr) return;
    const CRoomPlayerSlot* pOwn = SlotOrNull(pSession->ownSlot.slotIndex);
    if (pOwn == nullptr) return;
    ingame::CEarningsLine lines[ingame::kMaxEarningsLines];
    const int n = ingame::BuildEarningsLines(*pSession, *pOwn, TimerPanelActive(), lines);
    int nIconTexture = -1;
    for (int i = 0; i < n; ++i) {
        const ingame::CEarningsLine& line = lines[i];
        ingame::DrawLayoutText(line.szText, line.x, line.y, kEarningsWidth, kEarningsHeight, sx, sy,
                               line.colour, kEarningsFormat);
        if (line.nIcon < 0) continue;
        // Requested only when a line carries an icon, and the handle is then kept for the second
        // bonus line of this call.
        if (nIconTexture < 0) nIconTexture = GUI::LoadTexture(pDevice, GetScriptString("tex1").c_str());
        // A missing icon texture costs only the icon; the line's text has already been drawn.
        if (GUI::GetTexture(nIconTexture) == nullptr) continue;
        Bind(pDevice, nIconTexture);
        (void)ingame::DrawCell({kBonusIconU[line.nIcon], 489, 26, 15}, line.fIconX, 720.0f, sx, sy);
    }
    // Puts the panel atlas back after a possible switch to the icon texture.
    Bind(pDevice, m_nPanelTexture);
}
