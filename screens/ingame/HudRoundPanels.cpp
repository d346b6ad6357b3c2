// The heads-up display's round, score and mission panels.
#include <kv/win32/Time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/math/Rectangle.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "screens/ingame/HudCells.h"
#include "screens/ingame/HudPanelState.h"
#include "screens/ingame/HudWnd.h"

namespace {

using ingame::CCell;

// Draws the round panel with its scores, win markers and side clocks, the counter panel, and the
// mission countdown with its capture pictures. Cells are taken from whichever atlas was bound
// last, so each binding belongs to the draws that follow it and cannot be moved alone. DrawCell is
// given layout coordinates plus the scale factors, while DrawDigits is given positions already
// multiplied by them. DrawRoundInfo and DrawScorePanel only read their view. DrawMissionPanel also
// advances the fade, bar width and tick kept in its state, so a second call within one frame would
// run the animations at double speed.
constexpr int kMissionChannel = 1;
constexpr int kObjectiveKind = 4;
// Bounds the marker loops whatever win count arrives.
constexpr int kMaxMarkedWins = 9;

constexpr CCell kRoundPanelObserver = {0, 457, 315, 52};
constexpr CCell kRoundPanelHalf[2] = {{1, 1, 315, 52}, {1, 55, 315, 52}};
constexpr CCell kMissionModeLabel = {407, 16, 105, 17};
constexpr CCell kModeLabel = {263, 359, 105, 17};
constexpr CCell kOpenMarker = {221, 274, 13, 14};
constexpr CCell kWonMarker = {234, 274, 13, 14};
constexpr float kMarkerY = 78.0f, kMarkerPitch = 16.0f;
constexpr float kTeamAMarkersX = 323.0f, kTeamBMarkersX = 664.0f;
constexpr DWORD kRoundTextFormat = 8;

constexpr CCell kObjectiveBar[2] = {{0, 345, 155, 35}, {156, 345, 155, 35}};
constexpr CCell kObjectiveFrame[2] = {{0, 309, 155, 35}, {156, 309, 155, 35}};
constexpr float kObjectiveBarX[2] = {231.0f, 647.0f}, kObjectiveBarY = 39.0f;
// The values exceed the largest int, and braces reject such a narrowing conversion, so the casts
// must stay.
constexpr int kObjectiveFill[2] = {static_cast<int>(0xC0FFD040u), static_cast<int>(0xC040A0FFu)};
constexpr float kObjectiveClockX[2] = {232.0f, 736.0f}, kObjectiveClockY = 31.0f;
// Serves as both digit size and atlas pitch: digit 7 starts at 7 * 15 = 105, and the colon at 150
// directly follows digit 9. A value of 10 would therefore draw the colon, so callers must pass
// single digits.
constexpr int kClockDigitSide = 15;
constexpr CCell kClockColon = {150, 293, 15, 15};

constexpr CCell kScorePanel = {0, 403, 315, 52};
constexpr CCell kScoreLabelA = {0, 383, 67, 18};
constexpr CCell kScoreLabelB = {67, 383, 67, 18};
constexpr CCell kScoreLabelC = {135, 370, 45, 13};
constexpr CCell kScoreLabelD = {245, 384, 31, 17};

constexpr CCell kClockBackground = {318, 340, 156, 35};
constexpr CCell kClockSeparator = {318, 411, 17, 25};
constexpr int kClockStyle = 4;
constexpr DWORD kSecondMs = 1000;
constexpr CCell kTakenPicture = {0, 157, 212, 95};
constexpr CCell kCapturePicture = {0, 253, 212, 95};
constexpr CCell kCaptureFrame = {0, 391, 216, 38};
constexpr CCell kCaptureFill = {453, 35, 1, 12};
constexpr float kCaptureWidth = 212.0f;

// One 15 x 15 digit of the objective clock, from the bound second atlas.
void DrawClockDigit(int d, float x, float y, float sx, float sy) {
    (void)ingame::DrawCell({kClockDigitSide * d, 293, kClockDigitSide, kClockDigitSide}, x, y, sx, sy);
}

// A style-4 number of the last-minute clock at layout (x, y): below 10 a zero and the digit.
void DrawClockNumber(int nValue, float x, float y, float sx, float sy) {
    // The leading zero is drawn as a number of its own, so 7 reads as 07. The second digit sits 17
    // units further right, or 15 in the group that starts at 550.
    if (nValue >= 0 && nValue < 10) {
        CHudWnd::DrawDigits(0, x * sx, y * sy, sx, sy, kClockStyle, 0, ingame::kOpaqueWhite);
        CHudWnd::DrawDigits(nValue, (x + (x >= 550.0f ? 15.0f : 17.0f)) * sx, y * sy, sx, sy, kClockStyle, 0,
                            ingame::kOpaqueWhite);
        return;
    }
    CHudWnd::DrawDigits(nValue, x * sx, y * sy, sx, sy, kClockStyle, 0, ingame::kOpaqueWhite);
}

// The fade that grows by fRate per second and starts again from 0 after passing 1.
void GrowFade(float* pFade, float fRate) {
    *pFade += fRate * g_fFrameTime;
    // The overshoot is dropped rather than carried over, which keeps the result within 1 for use
    // as an alpha. At rate 2 a cycle lasts about half a second.
    if (*pFade > 1.0f) *pFade = 0.0f;
}

}  // namespace

// The x and y arguments move only the panel, the scores and the mode label. The round text, win
// markers and objective bars stand at fixed layout positions and respond to the scale alone.
void CHudWnd::DrawRoundInfo(CRenderer* pDevice, float x, float y, float sx, float sy,
                            const CHudAtlases& atlases, const CHudRoundView& round) {
    if (pDevice == nullptr || atlases.pMain == nullptr || atlases.pSecond == nullptr) return;
    // The observer's panel lies in the second atlas and the two team halves in the main one, so
    // each branch binds its own. A half other than 0 or 1 draws no panel, but the scores still
    // follow.
    if (round.bObservingNoSoldier) {
        ingame::BindAtlas(pDevice, atlases.pSecond);
        (void)ingame::DrawCell(kRoundPanelObserver, x, y, sx, sy);
    } else if (round.nTeamHalf == 0 || round.nTeamHalf == 1) {
        ingame::BindAtlas(pDevice, atlases.pMain);
        (void)ingame::DrawCell(kRoundPanelHalf[round.nTeamHalf], x, y, sx, sy);
    }
    ingame::BindAtlas(pDevice, atlases.pMain);
    // Without a session both sides show a placeholder score of 100.
    const int nScoreA = round.bSession ? round.nScores[0] : 100,
              nScoreB = round.bSession ? round.nScores[1] : 100;
    DrawDigits(nScoreA, (x + 112.0f) * sx, (y + 11.0f) * sy, sx, sy, 1, 1, ingame::kOpaqueWhite);
    DrawDigits(nScoreB, (x + 167.0f) * sx, (y + 11.0f) * sy, sx, sy, 1, 1, ingame::kOpaqueWhite);
    if (round.nChannelType == kMissionChannel && round.nRoomKind == 0) {
        ingame::BindAtlas(pDevice, atlases.pSecond);
        (void)ingame::DrawCell(kMissionModeLabel, x + 106.0f, y + 34.0f, sx, sy);
    } else {
        (void)ingame::DrawCell(kModeLabel, x + 106.0f, y + 34.0f, sx, sy);
    }

    if (round.nRounds > 1) {
        // The marker count is one less than the wins needed for a majority: 7 rounds need 4 wins
        // and give 3 markers, 5 rounds give 2.
        const int n = (round.nRounds + 1) / 2 - 1;
        // Round 0 leaves out the text but still shows the markers.
        if (round.nRound > 0) {
            char szRound[32];
            std::snprintf(szRound, sizeof szRound, "Round %d", round.nRound);
            // Only the corner is scaled; the box stays 256 by 20 pixels. With sx at 1.5 it runs
            // from 738 to 994.
            CRectangle rc(static_cast<int>(492.0f * sx), static_cast<int>(6.0f * sy),
                          static_cast<int>(492.0f * sx) + 256, static_cast<int>(6.0f * sy) + 20);
            GUI::DrawText(&rc, szRound, g_GUISkin.GetHeadlineFont(), 255, 255, 255, kRoundTextFormat, -1, -1,
                          -1);
        }
        // The mode label may have left the main atlas bound, and both marker cells are in the
        // second.
        ingame::BindAtlas(pDevice, atlases.pSecond);
        // A negative count would lengthen the open row beyond n, so it is raised to 0 first.
        const int w0 = std::clamp(round.nWins[0], 0, kMaxMarkedWins),
                  w1 = std::clamp(round.nWins[1], 0, kMaxMarkedWins);
        // Team A's row is aligned to the right and ends at 371 for n up to 3: with n = 2 it starts
        // at 339. Open markers come first, so wins fill from the end nearest the centre.
        float fX = kTeamAMarkersX + kMarkerPitch * static_cast<float>(3 - n);
        for (int i = 0; i < n - w0; ++i, fX += kMarkerPitch)
            (void)ingame::DrawCell(kOpenMarker, fX, kMarkerY, sx, sy);
        for (int i = 0; i < w0; ++i, fX += kMarkerPitch)
            (void)ingame::DrawCell(kWonMarker, fX, kMarkerY, sx, sy);
        // Team B mirrors this from a fixed left edge, with won markers first, so its wins also
        // grow outward from the centre.
        fX = kTeamBMarkersX;
        for (int i = 0; i < w1; ++i, fX += kMarkerPitch)
            (void)ingame::DrawCell(kWonMarker, fX, kMarkerY, sx, sy);
        for (int i = 0; i < n - w1; ++i, fX += kMarkerPitch)
            (void)ingame::DrawCell(kOpenMarker, fX, kMarkerY, sx, sy);
    }

    if (round.nRoomKind != kObjectiveKind) return;
    ingame::BindAtlas(pDevice, atlases.pSecond);
    const int nSide = round.nObjectiveSide;
    // Elapsed share of the limit: 75 left of 300 gives 0.75, a fill 116.25 units wide. A limit of
    // zero or less gives an empty bar instead of a division by zero, and the clamp covers counters
    // below 0 or above the limit.
    const float fShare = round.nTimeLimitSeconds > 0
                             ? std::clamp(1.0f - static_cast<float>(round.nTimeCounter) /
                                                     static_cast<float>(round.nTimeLimitSeconds),
                                          0.0f, 1.0f)
                             : 0.0f;
    for (int b = 0; b < 2; ++b) {
        (void)ingame::DrawCell(kObjectiveBar[b], kObjectiveBarX[b], kObjectiveBarY, sx, sy);
        // The fill goes between bar and frame so that the frame's edge stays on top. A side other
        // than 0 or 1 matches neither bar and leaves both unfilled.
        if (b == nSide && fShare > 0.0f)
            (void)ingame::DrawCellSized(kObjectiveBar[b], kObjectiveBarX[b], kObjectiveBarY,
                                        static_cast<float>(kObjectiveBar[b].nWidth) * fShare,
                                        static_cast<float>(kObjectiveBar[b].nHeight), sx, sy,
                                        kObjectiveFill[b]);
        (void)ingame::DrawCell(kObjectiveFrame[b], kObjectiveBarX[b], kObjectiveBarY, sx, sy);
    }
    // Past this point the side indexes the clock positions.
    if (nSide != 0 && nSide != 1) return;
    const int nCounter = std::max(round.nTimeCounter, 0);
    // The cap keeps the minutes to two digits. A counter of 754 reads 12:34.
    const int nMinutes = std::min(nCounter / 60, 59), nSeconds = nCounter % 60;
    const float fX = kObjectiveClockX[nSide];
    DrawClockDigit(nMinutes / 10, fX, kObjectiveClockY, sx, sy);
    DrawClockDigit(nMinutes % 10, fX + 15.0f, kObjectiveClockY, sx, sy);
    (void)ingame::DrawCell(kClockColon, fX + 25.0f, kObjectiveClockY, sx, sy);
    DrawClockDigit(nSeconds / 10, fX + 35.0f, kObjectiveClockY, sx, sy);
    DrawClockDigit(nSeconds % 10, fX + 50.0f, kObjectiveClockY, sx, sy);
}

// The panel and its labels come from the second atlas, then the main one is bound for the numbers.
// Counter 1 stands on the left, counter 0 below the middle and the local kills on the right.
void CHudWnd::DrawScorePanel(CRenderer* pDevice, float x, float y, float sx, float sy,
                             const CHudAtlases& atlases, const CHudRoundView& round) {
    if (pDevice == nullptr || atlases.pMain == nullptr || atlases.pSecond == nullptr) return;
    ingame::BindAtlas(pDevice, atlases.pSecond);
    (void)ingame::DrawCell(kScorePanel, x, y, sx, sy);
    (void)ingame::DrawCell(kScoreLabelA, x + 96.0f, y + 10.0f, sx, sy);
    (void)ingame::DrawCell(kScoreLabelB, x + 163.0f, y + 10.0f, sx, sy);
    (void)ingame::DrawCell(kScoreLabelC, x + 137.0f, y + 56.0f, sx, sy);
    (void)ingame::DrawCell(kScoreLabelD, x + 163.0f, y + 70.0f, sx, sy);
    ingame::BindAtlas(pDevice, atlases.pMain);
    DrawDigits(round.nCounters[1], (x + 45.0f) * sx, (y + 10.0f) * sy, sx, sy, 5, 1, ingame::kOpaqueWhite);
    DrawDigits(round.nCounters[0], (x + 120.0f) * sx, (y + 70.0f) * sy, sx, sy, 1, 1, ingame::kOpaqueWhite);
    DrawDigits(round.nLocalKills, (x + 235.0f) * sx, (y + 10.0f) * sy, sx, sy, 5, 1, ingame::kOpaqueWhite);
}

void CHudWnd::DrawMissionPanel(CRenderer* pDevice, float x, float y, float sx, float sy,
                               const CHudAtlases& atlases, CHudMissionState* pMission) {
    if (pDevice == nullptr || pMission == nullptr) return;
    CHudMissionState& m = *pMission;
    // From 60 up the time is a line of text, with 125 split into 2 and 5; below that the graphic
    // clock takes over.
    if (m.nCounter >= 60) {
        char szLine[256];
        std::snprintf(szLine, sizeof szLine, "%s: %d%s %d%s", GetScriptString("m951").c_str(),
                      m.nCounter / 60, GetScriptString("m703").c_str(), m.nCounter % 60,
                      GetScriptString("m408_1").c_str());
        CRectangle rc(static_cast<int>(460.0f * sx), static_cast<int>(85.0f * sy),
                      static_cast<int>(ingame::kLayoutWidth * sx), static_cast<int>(115.0f * sy));
        GUI::DrawText(&rc, szLine, g_GUISkin.GetHeadlineFont(), 255, 255, 255, kRoundTextFormat, -1, -1, -1);
    } else if (atlases.pMain != nullptr && atlases.pSecond != nullptr) {
        const DWORD dwNow = timeGetTime();
        // Unsigned subtraction keeps the elapsed time right when timeGetTime wraps to zero.
        DWORD d = dwNow - m.dwTick;
        // The tick restarts after a full second. This also discards a stale tick left from before
        // the clock appeared, and keeps d from exceeding 1000, where the subtraction for h would
        // wrap.
        if (d > kSecondMs) {
            m.dwTick = dwNow;
            d = dwNow - m.dwTick;
        }
        // The clock's digits lie in the second atlas between its background and its separators,
        // and are drawn with it still bound: at the same place the main atlas holds the top of the
        // weapon bar's frame.
        ingame::BindAtlas(pDevice, atlases.pSecond);
        (void)ingame::DrawCell(kClockBackground, 438.0f, 74.0f, sx, sy);
        (void)ingame::DrawCell(kClockSeparator, 482.0f, 79.0f, sx, sy);
        (void)ingame::DrawCell(kClockSeparator, 533.0f, 79.0f, sx, sy);
        DrawClockNumber(0, 448.0f, 79.0f, sx, sy);
        DrawClockNumber(m.nCounter - 1, 499.0f, 79.0f, sx, sy);
        // Hundredths left in the current second, which is why the seconds beside them show the
        // counter less one: counter 30 with d = 250 reads 29 and 75. At d = 0 the formula would
        // give 100, three digits, so 0 is shown.
        const int h = m.nCounter < 2 || d == 0 ? 0 : static_cast<int>((kSecondMs - d) / 10);
        DrawClockNumber(h, 550.0f, 79.0f, sx, sy);
    }

    if (atlases.pCapture == nullptr) return;
    ingame::BindAtlas(pDevice, atlases.pCapture);
    // A taken point has priority over a capture in progress. Its picture pulses only while the
    // counter is 58 or more; below that the fade is held at 0.
    if (m.bPointTaken) {
        if (m.nCounter < 58)
            m.fFade = 0.0f;
        else
            GrowFade(&m.fFade, 2.0f);
        (void)ingame::DrawCell(kTakenPicture, x, y, sx, sy, ingame::WhiteWithAlpha(m.fFade));
        return;
    }
    if (!m.bCapturing) return;
    // Side 0 in a soldier state below 2 gets the pulsing picture instead of the bar, and its
    // progress is cleared so that the bar later starts empty.
    if (m.nSide == 0 && m.nSoldierState < 2) {
        GrowFade(&m.fFade, 3.0f);
        (void)ingame::DrawCell(kCapturePicture, x, y, sx, sy, ingame::WhiteWithAlpha(m.fFade));
        m.fProgress = 0.0f;
        return;
    }
    if (m.nSide == 0) m.fFade = 0.0f;
    (void)ingame::DrawCell(kCaptureFrame, 405.0f, 518.0f, sx, sy);
    // The width is drawn before it is advanced, so a fresh capture shows the bare frame for one
    // frame.
    if (m.fProgress > 0.0f)
        (void)ingame::DrawCellSized(kCaptureFill, 409.0f, 538.0f, m.fProgress,
                                    static_cast<float>(kCaptureFill.nHeight), sx, sy);
    // Progress is the bar width in layout units, capped at 212. Side 0 fills it in about 6.8
    // seconds, the other in about 11.8.
    m.fProgress = std::min(kCaptureWidth, m.fProgress + (m.nSide == 0 ? 31.0f : 18.0f) * g_fFrameTime);
}
