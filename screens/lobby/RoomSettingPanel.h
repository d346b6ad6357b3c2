#pragma once
// The room settings panel (g_pRoomSettingPanel, id 700): the narrow window beside the room lobby
// while the player is in a room. Its upper box shows the room (number, title, player limit, lock
// and password, the match line); its lower box the five settings, each a label bar, a value box
// (the map: its picture) and a previous and a next arrow: map (710, 711), game mode (712, 713),
// round setting (716, 717), kill limit (714, 715) and time (718, 719, always hidden). The room
// master's arrows send an in-game command with the new value; the panel's indices change only
// when the server relays it back (the command handlers write the public indices). The close
// button leaves the room. Main thread only.
//
// Layout (relative to the panel, 224 x 659, style 0xd0, placed at (789, 59) by the UI manager):
// inner frame (10, 35, 209, 639) "tex1" (12, 0, 11, 11) borders 5; room box (18, 41, 203, 160) and
// settings box (18, 168, 203, 634) "tex2" (271, 0, 185, 169) borders 92 x 84; map picture frame
// (23, 236, 197, 375); value boxes at x 23..197 of mode 401, round 464, kill limit 527, time 590,
// each 37 high; label bars 20 high at 214, 379, 442, 505, 568; arrows 23 x 25 at x 37 and 160.
#include <string>
#include <vector>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/ImageButton.h"

class CClientSession;
class CRenderer;
struct MapRecord;

class CRoomSettingPanel : public CBaseDlg {
public:
    static constexpr int kPanelId = 700;
    static constexpr DWORD kPanelStyle = 0xd0;
    static constexpr int kFirstArrowId = 710;
    static constexpr int kArrowCount = 10;
    enum : int {
        kPrevMapId = 710,
        kNextMapId = 711,
        kPrevModeId = 712,
        kNextModeId = 713,
        kPrevKillLimitId = 714,
        kNextKillLimitId = 715,
        kPrevRoundId = 716,
        kNextRoundId = 717,
        kPrevTimeId = 718,
        kNextTimeId = 719,
    };
    // The in-game commands the arrows send (type 2, flag 1, the value in iReserve[0]).
    static constexpr int kMapCommand = 51;
    static constexpr int kRoundCommand = 53;
    static constexpr int kKillLimitCommand = 55;
    // A room slot index from this on is an observer's.
    static constexpr int kFirstObserverSlot = 32;
    // The picture cell of each map-list position; a position without a cell shows no picture.
    static constexpr int kPictureCells[6] = {0, 3, 4, 5, 12, 14};
    static constexpr int kCellsPerPicture = 15;
    static constexpr int kPictureTextures = 3;  // "tex39", "tex40", "tex2"

    // Hidden, no controls yet; indices map 0, mode 0, kill limit 4, round 0, time 0; lists empty.
    CRoomSettingPanel();
    // The lists go, the controls in reverse order, then the CBaseDlg part.
    ~CRoomSettingPanel() override;

    // The panel and its controls in the layout's order; the time row hidden; the lists filled; the
    // picture textures loaded. 0 when CBaseDlg::Create fails (nothing else is made), else 1.
    // Called by the UI manager, which then hides the panel and places it.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture of the layout with its texture id looked up again (rectangles kept), the ten
    // tooltips, the picture textures, and the four lists emptied and filled again. The indices
    // stay. Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);

    // Append a copy of the text (null: nothing) to the mode, kill-limit, round or time list.
    void AddModeText(const char* szText);
    void AddKillLimitText(const char* szText);
    void AddRoundText(const char* szText);
    void AddTimeText(const char* szText);

    // The indices set to the defaults of the channel type and the session's game mode: map 0;
    // channel type 1 with game mode 0 gives mode 0, with game mode 1 mode 1, kill limit 2 and the
    // own player's round counter 0 (another game mode keeps mode and kill limit); any other
    // channel type kill limit 4 and mode 2; then round 2 and time 0. Without a session the game
    // mode reads as none.
    void ResetSelection();
    // Arrows 710 to 717 enabled for the room master (true) or disabled; arrows 718, 719 and the
    // time row's label bar and value box disabled either way.
    void EnableMasterControls(bool bMaster);

    // 5 fills the mode list by the channel type (1: two modes, and the kill-limit list by the
    // session's game mode with its row hidden; 2 and 3: three modes) and sets the mode index; any
    // other state leaves the mode list with "m181" alone and mode index 0. Then the base's.
    int SetState(int nState) override;
    // The base's first (2 returns 2). Clicks only: the close button leaves the room (an observer
    // with the room-entry request kind 0, a player with ExitRoom, "ExitRoom error" on the console
    // when that fails); the map arrows send the next allowed map; the kill-limit arrows (mode index
    // 1 or 2) store the new index in the room record and send it; the round arrows (channel type
    // 1, game mode 0) send the new round index. Nothing without a session. Returns 0.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // Runs on every frame, also while hidden: the rows by the mode index (while shown) and the
    // channel type's layout of the rows and of the room lobby's headers, then the base's (3 when
    // hidden), then the room's texts, the labels, the map picture and the values.
    int Render(CRenderer* pDevice) override;

    // Whether map-list position i may be chosen in a room of this kind and game mode, with the
    // room lobby drawing nDrawnPlayers. False for a position outside the list.
    [[nodiscard]] static bool IsMapAllowed(const std::vector<MapRecord>& maps, int i, int nRoomKind,
                                           int nGameMode, int nDrawnPlayers);
    // The first allowed position from nFrom + nStep on, going by nStep (-1 or 1) and taken round
    // at both ends; each position is looked at once at most. -1 when none is allowed or the list
    // is empty.
    [[nodiscard]] static int FindAllowedMap(const std::vector<MapRecord>& maps, int nFrom, int nStep,
                                            int nRoomKind, int nGameMode, int nDrawnPlayers);

    // The room box's lines as Render draws them, from the session (all empty without one). The
    // password shows in the clear to the room master only; every other member sees one "*" per
    // byte.
    struct CRoomLines {
        static constexpr int kBytes = 600;
        char szNumber[16] = {};
        char szTitle[kBytes] = {};
        char szLimit[kBytes] = {};
        char szPassword[kBytes] = {};  // empty for an open room
        const char* szMatch = "";      // the text of "m974" for a match room, else of "m973"
        bool bMatch = false;
    };
    void GetRoomLines(const CClientSession* pSession, CRoomLines& out) const;
    // The map picture of the map index: texture slot (0..2) and the cell's atlas position. False
    // when the index lies outside the map list or the cell table.
    [[nodiscard]] bool GetMapPicture(int& nTextureSlot, int& u, int& v) const;

    [[nodiscard]] const std::vector<std::string>& GetModeList() const { return m_ModeList; }
    [[nodiscard]] const std::vector<std::string>& GetKillLimitList() const { return m_KillLimitList; }
    [[nodiscard]] const std::vector<std::string>& GetRoundList() const { return m_RoundList; }
    [[nodiscard]] const std::vector<std::string>& GetTimeList() const { return m_TimeList; }
    // Arrow 710 + n for n 0..9; null for another id.
    [[nodiscard]] CImageButton* GetArrow(int nId);
    [[nodiscard]] CGUIWindow& GetKillLimitLabel() { return m_KillLimitLabel; }
    [[nodiscard]] CGUIWindow& GetKillLimitBox() { return m_KillLimitBox; }
    [[nodiscard]] CGUIWindow& GetRoundLabel() { return m_RoundLabel; }
    [[nodiscard]] CGUIWindow& GetRoundBox() { return m_RoundBox; }
    [[nodiscard]] CGUIWindow& GetTimeLabel() { return m_TimeLabel; }
    [[nodiscard]] CGUIWindow& GetTimeBox() { return m_TimeBox; }
    [[nodiscard]] int GetPictureTexture(int nSlot) const;

    // The five settings, written directly by the network handlers; nothing keeps them inside
    // their lists, so every reader checks the range.
    int m_nMapIndex = 0;
    int m_nModeIndex = 0;
    int m_nKillLimitIndex = 4;
    int m_nRoundIndex = 0;
    int m_nTimeIndex = 0;

private:
    void CreateControls(CRenderer* pDevice);
    void LoadControlPictures(CRenderer* pDevice);
    void LoadPictureTextures(CRenderer* pDevice);
    void LoadTexts();
    void FillLists();
    void FillModeList(bool bThird);
    void FillKillLimitList(bool bShort);
    // The kill-limit row (label bar, value box, arrows 714 and 715) and the round row shown or hidden.
    void ShowKillLimitRow(bool bShow);
    void ShowRoundRow(bool bShow);
    // The kill-limit row at its low (under the round row) or high (in the round row's place) position.
    void PlaceKillLimitRow(bool bLow);
    // Render's steps 1 and 2.
    void LayoutRowsByMode();
    void LayoutByChannel();
    void LeaveRoom(CClientSession& session);
    void SendSetting(CClientSession& session, int nCommand, int nValue);
    void DrawTexts(CRenderer* pDevice);
    void DrawPictures(CRenderer* pDevice);

    CGUIFrameWindow m_InnerFrame;
    CGUIFrameWindow m_RoomBox;
    CGUIFrameWindow m_SettingsBox;
    CGUIWindow m_MapLabel;
    CGUIWindow m_ModeLabel;
    CGUIWindow m_KillLimitLabel;
    CGUIWindow m_RoundLabel;
    CGUIWindow m_TimeLabel;
    CGUIWindow m_MapFrame;
    CGUIWindow m_ModeBox;
    CGUIWindow m_KillLimitBox;
    CGUIWindow m_RoundBox;
    CGUIWindow m_TimeBox;
    CImageButton m_Arrows[kArrowCount];  // 710 .. 719

    std::vector<std::string> m_ModeList;
    std::vector<std::string> m_KillLimitList;
    std::vector<std::string> m_RoundList;
    std::vector<std::string> m_TimeList;
    int m_nPictureTextures[kPictureTextures] = {-1, -1, -1};

    // The texts Render draws, looked up at load time so a frame builds no string.
    enum : int {
        kTextMapLabel,
        kTextModeLabel,
        kTextRoundLabel,
        kTextKillLimitLabel,
        kTextTimeLabel,
        kTextLimit,
        kTextPlayers,
        kTextLocked,
        kTextPassword,
        kTextMatch,
        kTextNoMatch,
        kTextCount
    };
    std::string m_Texts[kTextCount];
};

// Null until the UI manager makes the panel.
extern CRoomSettingPanel* g_pRoomSettingPanel;
