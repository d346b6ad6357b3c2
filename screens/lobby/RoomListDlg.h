#pragma once
// The room list screen (g_pRoomListDlg, "ROOMLIST", id 300): one page of eight rooms of the
// channel, paging and the waiting-only filter, joining (a locked room through the room password
// box), quick join, the create-room screen, the three channel tabs of the server with a delayed
// switch, and the channel's chat. The screen keeps no rooms of its own: it draws g_RoomListRows,
// which the room-list handlers fill, and sends its requests through g_pClientSession. The paging
// state (page, waiting-only flag, backwards flag) is the session's, so the reply handler places
// the rooms of the page it receives. Main thread only.
//
// Layout (relative to the screen, 545 x 659, style 0x80, placed at (209, 59) by the UI manager;
// every control has an empty name): button bar (0, 26, 545, 79) and separators at x 176 and 367
// of "tex3"; top buttons 59 x 48 at y 29: previous page 320 (x 44), create 301 (113), quick join
// 302 (182), 303 (243), all rooms 310 and waiting rooms 311 (304, one of the two shown), message
// 305 (373), next page 321 (442), pictures of "tex3" with the disabled one of "tex5"; list frame
// (11, 82, 533, 389) and inner frame (22, 104, 503, 386); five column headers at y 85 to 104;
// scroll bar 306 (503, 83, 524, 388); room rows 350 + i (23, 105 + 35 i, 504, 140 + 35 i); chat
// scope tabs 324 and 323 (y 395 to 419); chat list 307 (19, 419, 525, 622); chat input 308 (19,
// 621, 432, 647, at most 55 characters); toggle faces 325 and 322 (432, 622, 525, 646); channel
// tabs 255 to 257 left of the screen, outside its rectangle (x -187 to -16).
#include <kv/base/Win32Types.h>

#include <cstddef>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIListBox.h"
#include "ui/toolkit/GUIScrollBar.h"
#include "ui/toolkit/ImageButton.h"
#include "ui/toolkit/TabButton.h"

class CRenderer;
struct CRoomInfo;

class CRoomListDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 300;
    static constexpr DWORD kScreenStyle = 0x80;
    static constexpr int kChannelTabs = 3;
    static constexpr int kRows = 8;
    enum : int {
        kCreateId = 301,
        kQuickJoinId = 302,
        kButton303Id = 303,
        kMessageId = 305,
        kScrollBarId = 306,
        kChatListId = 307,
        kChatInputId = 308,
        kAllRoomsId = 310,
        kWaitingRoomsId = 311,
        kPreviousPageId = 320,
        kNextPageId = 321,
        kToggleBId = 322,
        kScopeBId = 323,
        kScopeAId = 324,
        kToggleAId = 325,
        kFirstRowId = 350,
        kFirstChannelTabId = 255,
    };
    static constexpr int kChatInputLimit = 55;
    // A channel switch waits this long after the click on another channel tab.
    static constexpr DWORD kChannelSwitchDelayMs = 2000;
    // A refused join blinks the page buttons this long.
    static constexpr float kBlinkSeconds = 5.0f;
    // The right-click menu opens for accounts of this class or more.
    static constexpr int kObserverMenuClass = 5;
    // The menu's entries.
    enum : int { kMenuJoin = 0, kMenuObserve = 1 };
    // The text the chat list shows a line in, at most this wide before it wraps (pixels less than
    // the list's width: its borders, and the scroll bar's column when it has one).
    static constexpr int kChatBorderWidth = 4;
    static constexpr int kChatScrollBarWidth = 20;

    // Hidden, no hovered row, no blink, tab 0 current and requested.
    CRoomListDlg();
    ~CRoomListDlg() override;

    // The screen and its controls as the layout says, with every picture loaded; button 310, the
    // channel tabs and tab 322 hidden; tabs 325 and 324 and the current channel tab selected. 0
    // when the screen is not created (nothing else is then), else 1. Called once by the UI manager.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture and tooltip again as the texture and text ids name them now; the tabs keep the
    // looks of the current channel, chat scope and toggle face. Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);

    // 5: the channel tabs shown once an account is logged in and a channel type chosen, the line
    // "m366" added to the chat in yellow, the chat input focused. 0: the chat emptied, the tabs
    // unlocked and a pending channel switch cancelled. Then the base's, for every state.
    int SetState(int nState) override;
    // Disabled or hidden: 1. Keeps the pointer position; the right-click menu over an occupied row
    // (class 5 or more); then the base's (2 returns 2); then, while the chat input holds the text
    // input object, Return sends the typed line, Up and Down cycle the whisper partner and '"'
    // takes the input object's text. The base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's first (2 returns 2). A double click on an occupied row joins it; clicks on the
    // buttons and tabs. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // The base's (3 when hidden: nothing else happens); then a due channel switch, the blink of the
    // page buttons, the rows' looks and lock icons, the round clock, the column headers, the rows'
    // texts and, over the row under the pointer, the room panel. The base's result.
    int Render(CRenderer* pDevice) override;

    // Adds the text to the chat list in the colour, wrapped to the list's width: every line takes
    // at least one character, a line break (CR, LF or both) at a wrap is dropped, and a two-byte
    // character is never split. Without the interface's normal font the text is one line. The list
    // scrolls to its end.
    void AddChatLine(const char* szText, int r, int g, int b);

    // Starts the blink of the page buttons (a refused join).
    void StartBlink() { m_fBlinkTime = kBlinkSeconds; }

    // What a row shows as its room number ("007", "042", "123"), into the buffer; false (and an
    // empty text) for an empty row.
    [[nodiscard]] static bool FormatRoomNumber(int nRoomNumber, char* szOut, std::size_t nSize);
    // The cell of the map-picture atlas and which of the two atlases ("tex39" 0, "tex40" 1) a map
    // number draws; false when the map number has no picture.
    struct CMapPicture {
        int nAtlas = 0;
        int x = 0, y = 0;
    };
    [[nodiscard]] static bool GetMapPicture(int nMapIndex, CMapPicture& out);

    // The texts the screen draws, looked up when the textures load, so drawing builds no strings.
    enum : int {
        kTextHeader0,  // "m174" to "m178": the five column headers
        kTextWaiting = kTextHeader0 + 5,
        kTextPlaying,
        kTextMatch,
        kTextMode0,  // the row's game mode 0 to 3
        kTextMode1,
        kTextMode2,
        kTextMode3,
        kTextPanelMode2,  // the panel's game mode 2, 0, 3, 1
        kTextPanelMode0,
        kTextPanelMode3,
        kTextPanelMode1,
        kTextCounters,
        kTextPlayers,
        kTextPlayerUnit,
        kTextPanel187,
        kTextPanel189,
        kTextSwitching,
        kTextCount
    };
    static constexpr int kTextBytes = 256;

    // What row i shows: the state text and its colour, the room number, the game mode (null for a
    // mode without a text), "players/limit", and the colour of the texts but the state (255, or 128
    // for a room that is not open). False for an empty row or an index outside the rows.
    struct CRowTexts {
        const char* szState = nullptr;
        int stateColour[3] = {};
        char szNumber[16] = {};
        const char* szMode = nullptr;
        char szPlayers[32] = {};
        int colour[3] = {};
    };
    [[nodiscard]] bool GetRowTexts(int i, CRowTexts& out) const;
    // What the room panel shows of the room beside its title: the game mode (null for none), the
    // counters line, the players line and the map's name (null outside the map list).
    struct CPanelTexts {
        const char* szMode = nullptr;
        char szCounters[kTextBytes + 32] = {};
        char szPlayers[3 * kTextBytes + 40] = {};
        const char* szMapName = nullptr;
    };
    void GetPanelTexts(const CRoomInfo& room, CPanelTexts& out) const;

    [[nodiscard]] int GetHoveredRow() const { return m_nHoveredRow; }
    [[nodiscard]] float GetBlinkTime() const { return m_fBlinkTime; }
    [[nodiscard]] int GetToggleFace() const { return m_nToggleFace; }
    [[nodiscard]] int GetChatScope() const { return m_nChatScope; }
    [[nodiscard]] DWORD GetTabClickTime() const { return m_dwTabClickTime; }
    [[nodiscard]] CImageButton& GetButton(int nId);
    [[nodiscard]] CImageButton& GetRow(int i) { return m_Rows[i]; }
    [[nodiscard]] CTabButton& GetTab(int nId);
    [[nodiscard]] CGUIListBox& GetChatList() { return m_ChatList; }
    [[nodiscard]] CGUIEditBox& GetChatInput() { return m_ChatInput; }

    // The channel tabs, which the server list and the logout keep in step with the channel.
    CTabButton m_ChannelTabs[kChannelTabs];
    int m_nChannelTab = 0;    // 0..2: the tab whose channel the screen shows
    int m_nRequestedTab = 0;  // 0..2: the tab asked for last; the shown one when no switch waits

private:
    static constexpr int kTextures = 4;  // "tex1", "tex5", "tex39", "tex40"
    enum : int { kTexture1 = 0, kTexture5 = 1, kTexture39 = 2, kTexture40 = 3 };

    void CreateControls(CRenderer* pDevice);
    // The pictures of every control (each id's file looked up again), loaded with the device.
    void LoadControlPictures(CRenderer* pDevice);
    void LoadToolTips();
    void LoadScreenTextures(CRenderer* pDevice);
    void LoadTexts();

    // Joins the room (0x7310), or, for a locked one, opens the password box in the mode for the
    // row; bObserve enters as an observer (0x7330) instead.
    void JoinRoom(int nRow, int nRoomNumber, bool bLocked, bool bObserve);
    // The right-click menu over row nRow, opened at (x, y).
    void RunRowMenu(int nRow, int x, int y);
    void SetWaitingOnly(bool bOn);
    void TurnPage(bool bBackwards);
    void ClickChannelTab(int nTab);
    // Render's part of the channel switch: carries out a due switch, or keeps a pending one's looks.
    void UpdateChannelSwitch(CRenderer* pDevice);
    void CarryOutChannelSwitch();
    void SetChannelTitle();
    void OnChatKey(WPARAM vk);

    void RenderBlink();
    void RenderRowLooks(CRenderer* pDevice);
    void RenderTexts(CRenderer* pDevice);
    void RenderRoomPanel(CRenderer* pDevice, const CRoomInfo& room);
    void UpdateHoveredRow();
    [[nodiscard]] bool RowContains(int i, int x, int y);
    // One line of the chat list: the first nLength bytes, cut to whole characters that fit a line.
    void AddChatListLine(const char* p, std::size_t nLength, int r, int g, int b);
    static constexpr std::size_t kChatLineBytes = 512;

    float m_fBlinkTime = 0.0f;
    CGUIFrameWindow m_ButtonBar;
    CGUIWindow m_Separators[2];
    CImageButton m_Create, m_QuickJoin, m_Button303, m_Message, m_AllRooms, m_WaitingRooms, m_PreviousPage,
        m_NextPage;
    CGUIFrameWindow m_ListFrame, m_InnerFrame;
    CGUIFrameWindow m_Headers[5];
    CGUIScrollBar m_ScrollBar;
    CImageButton m_Rows[kRows];
    CGUIListBox m_ChatList;
    CGUIEditBox m_ChatInput;
    int m_nTextures[kTextures] = {-1, -1, -1, -1};  // indices in the interface's texture manager
    int m_nHoveredRow = -1;
    int m_nPointerX = 0, m_nPointerY = 0;
    DWORD m_dwTabClickTime = 0;
    int m_nToggleFace = 0;
    int m_nChatScope = 0;
    CTabButton m_ToggleA, m_ToggleB;  // 325, 322
    CTabButton m_ScopeA, m_ScopeB;    // 324, 323
    char m_szTexts[kTextCount][kTextBytes] = {};
};

// Null until the UI manager makes the screen.
extern CRoomListDlg* g_pRoomListDlg;
