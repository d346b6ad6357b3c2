#pragma once
// The room lobby screen (g_pRoomLobbyDlg, "ROOMLOBBY", id 600): the players of the room in two
// team columns of 16 slot positions each, the room's buttons (ready or start, invite, kick, leave,
// hold), the two team headers and the room chat below them. It keeps no copy of the room: every
// frame the slot pass draws what the session's room record, its own slot and g_RoomSlots hold now.
// Created hidden by the UI manager; the room handlers show it, set the highlights and the master
// mode. Main thread only.
//
// Layout (relative to the screen, 577 x 659, style 0x80, placed at (209, 59) by the UI manager),
// in creation order: button bar (0, 26, 577, 79) framed from "tex3" (180, 433, 53, 53); separators
// at x 87 and 279; hold 609 (154, 29); ready 601 and start 602 (24, 29), start hidden; invite 603
// (93, 29); kick 605 (215, 29); leave 606 (285, 29), all 59 x 48; player area (16, 86, 563, 420);
// chat label back, chat rule and its end; chat list 307 (16, 450, 562, 615); chat input 308 (16,
// 614, 562, 640), 60 characters; team headers 607 (18, 88, 288, 125) and 608 (289, 88, 559, 125);
// the two team frames; slot back p and slot button 650 + p for p = 0 to 31 (SlotRect); the five
// header bar pieces; the few- and many-players indicators (424, 95, 548, 120), hidden; the hold
// badge (144, 22, 181, 35) of "tex10"; the selection marker (20, 127, 153, 163).
//
// Slot positions and room slots: half = the room's player limit / 2 (kRoomSlots / 2 without a
// session). Room slot s < half shows at position s, the others at s - half + 16; positions half to
// 15 and 16 + half to 31 stay hidden. The limit comes from the server: it is clamped to 0..32 and
// rounded down to an even number before it is halved, so no position or g_RoomSlots index leaves
// its table and the two columns stay the same height.
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIListBox.h"
#include "ui/toolkit/ImageButton.h"

class CClientSession;
class CRenderer;

class CRoomLobbyDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 600;
    static constexpr int kWidth = 577;
    static constexpr int kHeight = 659;
    static constexpr int kPositions = 32;
    static constexpr int kTeamPositions = 16;
    static constexpr int kReadyId = 601;
    static constexpr int kStartId = 602;
    static constexpr int kInviteId = 603;
    static constexpr int kKickId = 605;
    static constexpr int kLeaveId = 606;
    static constexpr int kFirstTeamId = 607;
    static constexpr int kSecondTeamId = 608;
    static constexpr int kHoldId = 609;
    static constexpr int kFirstSlotId = 650;
    static constexpr int kChatListId = 307;
    static constexpr int kChatInputId = 308;
    static constexpr int kChatMaxLength = 60;
    static constexpr int kAtlasSide = 512;
    // The slot buttons' pictures in "tex1": not highlighted, highlighted (ready) and disabled.
    static constexpr int kSlotPictureX = 241;
    static constexpr int kSlotPlainY = 255;
    static constexpr int kSlotReadyY = 329;
    static constexpr int kSlotDisabledY = 218;
    static constexpr int kSlotWidth = 132;
    static constexpr int kSlotHeight = 36;

    // Hidden, no slot selected, both textures unloaded, hold flag and drawn players 0.
    CRoomLobbyDlg();
    ~CRoomLobbyDlg() override;

    // The screen and its controls in the layout's order, the start button and both indicators
    // hidden, the team headers for team 0, every slot not highlighted, no slot selected, the
    // master ("tex4") and level ("UI/Temp/Level.dds") textures loaded and the image list started
    // with "tex13" as a 512 x 512 image. 0 when the screen is not created (nothing else is then),
    // else 1. Called once, by the UI manager.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every skin, picture and tooltip text again as the texture and text ids name them now (the
    // atlas rectangles kept), the team headers for team 0 and both textures again. Called only by
    // the UI manager.
    void LoadTextures(CRenderer* pDevice);

    // The room master sees the start button, the others the ready button.
    void SetMasterMode(bool bMaster);
    // 0 <= nPosition < 32: the selected slot and the marker over that position's button; any other
    // value changes nothing.
    void SelectSlot(int nPosition);
    // The ready highlight of a room slot's button (its four pictures, the normal one applied at
    // once). Nothing without a session, for a slot outside 0..31 or one from the clamped limit on.
    void SetSlotHighlight(int nRoomSlot, bool bOn);
    // The team headers for the local player's team: 0 the first, 1 the second; any other value
    // (a player without a team) changes nothing.
    void SetModeLayout(int nTeam);

    // True: the header bar's pieces shown and the two team headers hidden; false: the opposite.
    // Only what differs changes. The settings panel chooses by the channel and the game mode.
    void ShowHeaderBar(bool bShow);

    // A chat or system line in the chat list in the colour (0 to 255), wrapped to the list's width
    // in the normal UI font (522 pixels): every line takes at least one character, both bytes of a
    // double-byte one; a carriage return and line feed at a break are dropped. Without the font the
    // text is one line. The list then shows its end.
    void AddChatLine(const char* szText, int r, int g, int b);
    // 5: the line of "m366" in yellow, the chat input focused and the automatic ready counted from
    // now; 0: the chat emptied. Then the base's.
    int SetState(int nState) override;
    // The return from a round to the room the player never left: shown as by SetState(5), the chat
    // input focused and the automatic ready counted from now, but without a further "m366" line: the
    // chat kept its lines through the round, and the greeting belongs to entering the room.
    int ShowAfterRound();
    // Disabled or hidden: 1. The base's first (2 at once). Enter while the chat input has the
    // input's focus sends its text as chat (nothing for an empty one), empties it and consumes the
    // key (2); Up and Down step the whisper partner of a whisper line; '"' takes the text input
    // object's text. Otherwise the base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's first (2 at once); clicks only: ready 601, start 602, invite 603, kick 605, leave
    // 606, team 607 and 608, hold 609 and the slots 650 to 681 (RoomLobbyCommands.cpp). 0.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // The base frame, the idle leave, the indicators, the pulse, the automatic ready, the slot
    // colours, the round clock, the hold button, the slots, the chat label and the hold line
    // (RoomLobbyRender.cpp). Without a session the steps that read it are left out (the logout
    // deletes the session while this screen still fades out). 3 when hidden.
    int Render(CRenderer* pDevice) override;

    // The slot pass's arithmetic, pure. The player limit as the mapping uses it: clamped to
    // 0..kPositions and rounded down to an even number.
    [[nodiscard]] static int UsableLimit(int nPlayerLimit);
    // Half of the usable limit of the session's room, kTeamPositions without a session.
    [[nodiscard]] static int HalfOf(const CClientSession* pSession);
    // The position of room slot s, or -1 when s is not below 2 x nHalf (nHalf 0..16).
    [[nodiscard]] static int PositionOfRoomSlot(int nRoomSlot, int nHalf);
    // The room slot of a position: itself below 16, else position + half - 16; -1 for a position
    // outside 0..31 or one the room does not use.
    [[nodiscard]] static int RoomSlotOfPosition(int nPosition, int nHalf);
    // Slot position p's rectangle relative to the screen: columns of eight from (20, 127), 132 x 36,
    // the third and fourth columns 6 pixels further right.
    [[nodiscard]] static CRectangle SlotRect(int nPosition);
    // The pulse colour of a phase: ARGB (255, 255, l, l), l = (frac(2 x phase) x 0.4 + 0.6) x 255.
    [[nodiscard]] static DWORD PulseColour(float fPhase);

    // The pulse's phase, 0 to 1; it gains the frame time every frame (set for tests).
    [[nodiscard]] float GetPulsePhase() const { return m_fPulsePhase; }
    void SetPulsePhase(float fPhase) { m_fPulsePhase = fPhase; }
    [[nodiscard]] int GetSelectedSlot() const { return m_nSelectedSlot; }
    [[nodiscard]] int GetDrawnPlayers() const { return m_nDrawnPlayers; }
    [[nodiscard]] int GetHoldFlag() const { return m_nHold; }
    [[nodiscard]] DWORD GetLastReadyTime() const { return m_dwLastReadyTime; }
    void SetLastReadyTime(DWORD dwTime) { m_dwLastReadyTime = dwTime; }
    void SetHoldFlag(int nHold) { m_nHold = nHold; }

    [[nodiscard]] CImageButton& GetSlotButton(int nPosition) { return m_SlotButtons[nPosition]; }
    [[nodiscard]] CGUIWindow& GetSlotBack(int nPosition) { return m_SlotBacks[nPosition]; }
    [[nodiscard]] CGUIWindow& GetSelectionMarker() { return m_SelectionMarker; }
    [[nodiscard]] CImageButton& GetReadyButton() { return m_Ready; }
    [[nodiscard]] CImageButton& GetStartButton() { return m_Start; }
    [[nodiscard]] CImageButton& GetHoldButton() { return m_Hold; }
    [[nodiscard]] CImageButton& GetTeamHeader(int nTeam) { return m_TeamHeaders[nTeam]; }
    // True while the header bar stands in the team headers' place (ShowHeaderBar(true)).
    [[nodiscard]] bool IsHeaderBarShown() { return m_HeaderBar[0].IsVisible() != 0; }
    [[nodiscard]] CGUIWindow& GetIndicator(bool bMany) { return bMany ? m_ManyPlayers : m_FewPlayers; }
    [[nodiscard]] CGUIWindow& GetHoldBadge() { return m_HoldBadge; }
    [[nodiscard]] CGUIListBox& GetChatList() { return m_ChatList; }
    [[nodiscard]] CGUIEditBox& GetChatInput() { return m_ChatInput; }
    // The interface texture indices of the master frame and the level icons (-1: not loaded).
    [[nodiscard]] int GetMasterTexture() const { return m_nMasterTexture; }
    [[nodiscard]] int GetLevelTexture() const { return m_nLevelTexture; }

private:
    // Loads "tex4" and "UI/Temp/Level.dds" through the interface's texture manager (from the
    // Texture folder) and gives the thread its root folder back.
    void LoadSlotTextures(CRenderer* pDevice);
    // Loads the image of "tex13" into the image list (from the Texture folder), once per name.
    void LoadClockImage();
    void LoadTooltips();
    // The texts the frame draws, looked up at creation and at each texture reload.
    void LoadTexts();
    // The room command record (zero-filled, flag 1, the own slot and room) sent as an in-game
    // command; nothing without a session.
    void SendRoomCommand(int nType, int nCommand, int nReserve0, bool bWithUserId);
    void Kick();
    void Leave();
    void Invite();
    // Render's automatic ready and its hold button.
    void AutoReady(const CClientSession& session);
    void ShowHoldButton(const CClientSession& session);
    void DrawLabels();
    // The slot pass (RoomLobbySlots.cpp): the pulse advanced by the frame time; the slot buttons'
    // colours; the occupied slots drawn (master frame, level icon, guild mark, nickname) and
    // counted, the unused positions hidden.
    void AdvancePulse();
    void ColourSlots(const CClientSession& session, DWORD dwPulse);
    void DrawSlots(CRenderer* pDevice, const CClientSession& session, DWORD dwPulse);
    void DrawSlot(CRenderer* pDevice, const CClientSession& session, int nRoomSlot, int nPosition,
                  DWORD dwPulse);

    CGUIFrameWindow m_ButtonBar;
    CGUIWindow m_Separators[2];
    CImageButton m_Ready;
    CImageButton m_Start;
    CImageButton m_Invite;
    CImageButton m_Kick;
    CImageButton m_Leave;
    CGUIFrameWindow m_PlayerArea;
    CGUIWindow m_ChatLabelBack;
    CGUIWindow m_ChatRule, m_ChatRuleEnd;
    CGUIListBox m_ChatList;
    CGUIEditBox m_ChatInput;
    CImageButton m_TeamHeaders[2];
    CGUIFrameWindow m_TeamFrames[2];
    CGUIWindow m_SlotBacks[kPositions];
    CImageButton m_SlotButtons[kPositions];
    CGUIWindow m_SelectionMarker;
    int m_nSelectedSlot = -1;
    // Indices into the interface's texture manager rather than texture pointers: the manager is
    // made anew on a language switch, and an index that no longer names a texture gives null.
    int m_nMasterTexture = -1;
    int m_nLevelTexture = -1;
    DWORD m_dwLastReadyTime = 0;
    CGUIWindow m_HeaderBar[5];
    CGUIWindow m_FewPlayers, m_ManyPlayers;
    CImageButton m_Hold;
    CGUIWindow m_HoldBadge;
    int m_nHold = 0;
    int m_nDrawnPlayers = 0;
    float m_fPulsePhase = 0.0f;
    char m_szHoldOn[kTextSize] = {};   // "m952"
    char m_szHoldOff[kTextSize] = {};  // "m952_1"
};

// The automatic ready switch of the room lobby ("/ar" switches it); on at start. Main thread.
extern bool g_bAutoReady;

// Null until the UI manager makes the screen.
extern CRoomLobbyDlg* g_pRoomLobbyDlg;
