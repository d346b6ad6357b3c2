#pragma once
// The full-screen table of the room's players that the score key calls up during a battle, in the
// layout of the room: teams with scores (layout T, every channel type but 1), teams with living
// state and equipment set (layout R, channel type 1, room kind 0) or one list (layout S, channel
// type 1, room kind 1). Showing and hiding it pairs with the screen effect of kind 2. One static
// object, g_ScoreBoardWnd, created hidden by the UI manager; the score reply shows it. Main thread
// only.
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CScoreBoardWnd : public CGUIWindow {
public:
    static constexpr int kId = 5100;
    enum class ELayout { None, Teams, Rounds, Single };
    // The first row's layout y of each layout, and the rows' pitch.
    static constexpr int kTeamRowY = 184;
    static constexpr int kRoundRowY = 243;
    static constexpr int kSingleRowY = 190;
    static constexpr int kRowPitch = 30;
    // Places without a session: 16, 8 a team.
    static constexpr int kOfflinePlaces = 16;

    CScoreBoardWnd();
    ~CScoreBoardWnd() override;

    // The window (empty name, style 5, (0, 0, 1024, 768), no parent, id 5100) and its textures. 1;
    // 0 when the base refused the window.
    using CGUIWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);
    // "tex6", "tex31", "tex7" and "UI/Temp/Level.dds" again from the Texture folder.
    void LoadTextures(CRenderer* pDevice);
    // 5 starts the kind 2 screen effect with flag 0, 0 with flag 1, other states none; then the
    // base's.
    int SetState(int nState) override;
    // Hides itself while the round result shows, and outside rooms of kind 1 when the local
    // soldier is dead (3). Otherwise the layout of the room, then the children; the base result.
    int Render(CRenderer* pDevice) override;
    // 2 when the base consumed the notification, otherwise 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The layout of the channel type and the session's room (none for channel type 1 without a
    // session or with a room kind other than 0 and 1).
    [[nodiscard]] static ELayout ChooseLayout();

private:
    void DrawTeams(CRenderer* pDevice, float sx, float sy);
    void DrawRoundTeams(CRenderer* pDevice, float sx, float sy);
    void DrawSingle(CRenderer* pDevice, float sx, float sy);
    // Layouts R and S share their rows: a column of nCount slots from nFirst at the left edge.
    void DrawLivingColumn(CRenderer* pDevice, int nFirst, int nCount, int nLeft, int nTeam, int nFirstY,
                          float sx, float sy);
    void DrawScoreColumn(CRenderer* pDevice, int nFirst, int nCount, int nLeft, int nTeam, float sx,
                         float sy);
    void DrawSideMarks(CRenderer* pDevice, float y, float sx, float sy);

    int m_nPanelTexture = -1;  // "tex6"
    int m_nRowTexture = -1;    // "tex31"
    int m_nSetTexture = -1;    // "tex7"
    int m_nLevelTexture = -1;  // "UI/Temp/Level.dds"
    float m_fTeamBlink = 0.0f;
    float m_fRoundBlink = 0.0f;
    float m_fSingleBlink = 0.0f;
};

// The one score board, created by the UI manager.
extern CScoreBoardWnd g_ScoreBoardWnd;
