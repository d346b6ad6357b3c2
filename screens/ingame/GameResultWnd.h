#pragma once
// The full-screen window that closes a round or a whole game: the room's players ranked by score
// with their counts, level and guild mark, and for the local player the Ridoz and experience won
// with the bonuses that applied; one list (channel type 1, room kind 1) or two team columns. It
// shows itself for a fixed time and then returns the player to the game (between rounds) or
// leaves the game (after the final result), through the same steps as its close buttons. One
// static object, g_GameResultWnd, created hidden by the UI manager; the round handlers fill and
// show it. Main thread only.
#include <kv/base/Win32Types.h>

#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/ImageButton.h"

class CRenderer;

#include "screens/ingame/ResultRows.h"

class CClientSession;
struct CRoomPlayerSlot;

namespace ingame {
struct CRankEntry;
}

class CGameResultWnd : public CGUIWindow {
public:
    static constexpr int kCloseId = 9000;
    // How long the window stays, in milliseconds of timeGetTime.
    static constexpr DWORD kFinalResultMs = 10000;
    static constexpr DWORD kShortRoundMs = 3000;  // between rounds, channel type 1 and room kind 0
    static constexpr DWORD kRoundMs = 10000;      // between rounds elsewhere
    // The row positions: the header and 16 places; position i lies at 154 + 30 i (the header at 164).
    static constexpr int kRowPositions = 17;
    static constexpr int kPlaces = kRowPositions - 1;
    // The seconds after which the buttons, the highlight and the earnings show.
    static constexpr float kRowsSettled = 1.55f;
    // The texts of a room without a session.
    static constexpr int kOfflineCount = 99;
    static constexpr int kOfflineScore = 1500;
    static constexpr int kOfflinePlacesPerTeam = 8;

    // The base, both buttons and the frame; null textures, winning team -1.
    CGameResultWnd();
    // The frame, button 2, button 1, then the base.
    ~CGameResultWnd() override;

    // The window (empty name, style 5, (0, 0, 1024, 768), no parent, id 0), its textures, close
    // button 1 at (819, 707, 985, 735), the earnings frame (20, 675, 999, 757), hidden, and close
    // button 2 at (753, 730, 919, 758), both buttons id 9000 with "tex6" skins. 1.
    using CGUIWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);
    // Loads "tex6", "UI/Temp/Window06.dds", "UI/Temp/Level.dds" and "tex18" again in the Texture
    // folder and gives both buttons the "tex6" file again.
    void LoadTextures(CRenderer* pDevice);
    // The base's; hiding also restarts the slides (elapsed 0). 1.
    int SetState(int nState) override;
    // A click of either button (kind 16, id 9000): the equipment grid's preview freed, the grid,
    // the spawn map and this window hidden, then the leave steps. 2 when the base consumed it.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // The timers first (see RunTimers); then the other battle windows are hidden while this one
    // shows, and the single list or the two team columns drawn. 3 when hidden or closed by the
    // final result's timer; otherwise the base result.
    int Render(CRenderer* pDevice) override;
    // Both buttons to (753, 707, 919, 735) and the frame to (20, 675, 999, 757), times the scales,
    // truncated.
    void Resize(float fScaleX, float fScaleY);
    // The calm ground the window draws under its rows when the world is not behind it.
    void DrawBackdrop(CRenderer* pDevice) const;
    void DrawResults(CRenderer* pDevice, float fScaleX, float fScaleY);
    void DrawResults2(CRenderer* pDevice, float fScaleX, float fScaleY);
    // Up to three small digits of the value at layout (x, y) from the bound "tex6" atlas, 10 x 13
    // cells at (374 + 10 d, 389), each 10 layout pixels further right: hundreds, tens and units of the
    // value's last three digits (a negative value draws as 0). Mode 0 leaves leading zeros out, mode 1 draws
    // them, any other mode leaves their cells blank. The units digit is always drawn.
    static void DrawSmallNumber(CRenderer* pDevice, int nValue, float x, float y, float fScaleX,
                                float fScaleY, int nMode, int nArgb);

    // What the showing handlers store.
    void SetShown(DWORD nShownTime, int nWinningTeam, int nFinalResult);
    [[nodiscard]] DWORD GetShownTime() const { return m_nShownTime; }
    [[nodiscard]] int GetWinningTeam() const { return m_nWinningTeam; }
    [[nodiscard]] int GetFinalResult() const { return m_nFinalResult; }
    [[nodiscard]] float GetElapsed() const { return m_fElapsed; }
    // The time limit before the window closes by itself in its current kind and room.
    [[nodiscard]] DWORD GetTimeLimit() const;
    // The timers at the time nNow (timeGetTime): after the final result's limit the grid and the
    // spawn map are hidden, the level panel shown, this window hidden and the leave steps run
    // (true: nothing more to draw); between rounds after the limit the round restarts (the intro
    // flag set, the grid and the spawn map and this window hidden, the camera at the level's start
    // position, the fade effect triggered) and drawing goes on (false). The difference is unsigned,
    // so a wrap of the clock between show and now counts right.
    bool RunTimers(DWORD nNow);

    CImageButton m_CloseButton1;
    CImageButton m_CloseButton2;
    CGUIFrameWindow m_BottomFrame;

private:
    // The row at layout y of a team column or the list with left edge nLeft.
    void DrawRow(CRenderer* pDevice, const ingame::CRankEntry& entry, int nPlace, float y, int nLeft,
                 int nColumn, float fScaleX, float fScaleY);
    void DrawEarnings(CRenderer* pDevice, float fScaleX, float fScaleY);
    // The title and row slides; the shared start of both layouts.
    void BeginLayout(float* pBlink, float* pX1, float* pX2, float fEnd1, float fEnd2);
    void DrawFinalMarks(CRenderer* pDevice, float fScaleX, float fScaleY);
    static float AdvanceBlinkOf(float* pTimer);

    int m_nDigitsTexture = -1;  // "tex18"
    int m_nPanelTexture = -1;   // "tex6"
    int m_nWindowTexture = -1;  // "UI/Temp/Window06.dds"
    int m_nLevelTexture = -1;   // "UI/Temp/Level.dds"
    DWORD m_nShownTime = 0;
    float m_fElapsed = 0.0f;
    int m_nWinningTeam = -1;
    int m_nFinalResult = 0;
    float m_fListBlink = 0.0f;
    float m_fTeamBlink = 0.0f;
    float m_fBlink = 0.0f;  // the timer of the layout being drawn
    bool m_bCreated = false;
};

// The one result window, created by the UI manager.
extern CGameResultWnd g_GameResultWnd;

namespace ingame {

// The layout y of row position i (0 the header) at the elapsed seconds: below the screen (768)
// until its start (i + 1) * 0.15 s, then sliding up over 0.7 s to its target.
[[nodiscard]] float ResultRowY(int nPosition, float fElapsed);
// The steps that leave a finished game, shared by the close buttons and the final result's timer:
// without a session the game data and the soldiers are cleared here; with one that came in through
// the room entry request, End Game (channel type 1, room kind 0) or the room entry request kind 0
// (other channel types), and a player slot's flag cleared; otherwise End Game and "m851".
void LeaveFinishedGame();
// One line of the local player's earnings: its text, layout position and colour, and the bonus
// icon (0..2 for the rates 20, 30 and 50; -1 none) drawn at (fIconX, 720).
inline constexpr int kMaxEarningsLines = 7;
struct CEarningsLine {
    char szText[512] = {};
    float x = 0.0f, y = 0.0f;
    CRowColour colour;
    int nIcon = -1;
    float fIconX = 0.0f;
};
// The earnings lines in drawing order: the premium bonus, the two item bonuses (only for the rates
// 20, 30 and 50), the Ridoz gained, the timer bonus while the game timer runs, the experience
// gained and the new balance. The count written (at most kMaxEarningsLines).
int BuildEarningsLines(const CClientSession& session, const CRoomPlayerSlot& own, bool bTimerActive,
                       CEarningsLine* pOut);
// The in-game End Game command (type 1, command 9) from the local slot to the room; false without
// a session or when the sender refused it.
bool SendEndGame();

}  // namespace ingame
