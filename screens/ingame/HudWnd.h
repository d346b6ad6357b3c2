#pragma once
// The heads-up display of a battle: one static window, g_HudWnd, alive for the whole run. It keeps
// what the packet handlers, the game keys and the soldier code feed it during a battle (event
// markers, five message lines, ten chat lines with their senders, the five-entry kill list, the
// weapon-slot bar, the announcement picture), the chat input line with its chat kind, and the
// textures its drawing uses. The UI manager creates it and reloads its textures; the drawing lives
// in its own files. Main thread only; every text is code-page bytes.
#include <string>
#include <vector>

#include "screens/ingame/HudPanelState.h"
#include "screens/ingame/HudRadar.h"
#include "ui/toolkit/GUIWindow.h"

class CBaseTexture;
class CGUIFont;
class CIMEInput;
class CRenderer;
struct CHudAtlases;
struct CHudIndicator;
struct CHudMissionState;
struct CHudRoundView;
struct CHudSoldierView;
struct CHudVehicleView;
struct CHudWeaponBar;

// A marker on the radar and the map: kind 0, 1 or 2 (the caller's), a world point, and the
// seconds it stays (the drawing counts them down from 3.0).
struct CHudEvent {
    short m_nKind = 0;
    float m_vPos[3] = {};
    float m_fTime = 0.0f;
};

// A line colour, 0..255 each.
struct CHudColor {
    int r = 255;
    int g = 255;
    int b = 255;
};

class CHudWnd : public CGUIWindow {
public:
    static constexpr int kId = 5000;
    static constexpr int kMessageLines = 5;
    static constexpr int kChatLines = 10;
    static constexpr int kKillEntries = 5;
    static constexpr int kLineSize = 256;    // 255 bytes of text and the terminator
    static constexpr int kSenderSize = 64;   // 63 bytes and the terminator
    static constexpr int kChatLineSize = 256;
    static constexpr int kWeaponSlots = 8;
    static constexpr int kVehicleIcons = 6;
    static constexpr int kChatMaxChars = 40;  // the input method's limit while the chat is open
    static constexpr int kChatBreakWidth = 490;  // pixels of the headline font per chat piece
    static constexpr float kEventSeconds = 3.0f;
    static constexpr float kAnnouncementSeconds = 3.0f;
    static constexpr float kWeaponBarPickSeconds = 2.0f;  // a slot was named
    static constexpr float kWeaponBarLookSeconds = 6.0f;  // the wheel or the current weapon
    // Chat kinds: to everybody, to the own team, and a third kind that sends nothing in battle.
    static constexpr short kChatAll = 0;
    static constexpr short kChatTeam = 1;
    static constexpr short kChatThird = 2;
    // AddChatText targets.
    static constexpr int kTargetMessages = 0;
    static constexpr int kTargetChat = 1;
    // The display mode a level clear leaves.
    static constexpr short kHudModeAfterClear = 2;

    // Chat closed and empty, white empty lines, ages 0, no entries, null textures, announcement
    // -1, chat kind 0, bar hidden.
    CHudWnd();
    ~CHudWnd() override;

    // &g_HudWnd once Create has run, null before.
    static CHudWnd* GetInstance();

    // The window (empty text, style 5, rectangle 1 x 1 at the origin, no parent, id 5000), its
    // textures, and five empty kill entries. 1; 0 when the base refused the window.
    using CGUIWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);
    // Empties the three page lists and loads every texture again with the texture folder as the
    // current folder (the installation root afterwards). Handles stay null for files that do not
    // load; the interface's texture manager owns them.
    void LoadTextures(CRenderer* pDevice);
    // 5: the chat kind follows the room kind (team chat in a room of kind 1) when a session
    // exists. Any state: the chat closes, giving back the input method's focus. Then the base's.
    int SetState(int nState) override;
    // Opens (limit 40 characters, the input method's text pre-filled with the chat line, native
    // mode, focus here) or closes the chat (native mode off and the focus given back when it is
    // here). 1, or -1 without an input method (nothing changes then).
    int SetChatFocus(bool bOpen);

    // Appends a marker {nKind, the three floats at pPos, 3.0}; nothing for a null point.
    void AddGameEvent(short nKind, const float* pPos);
    // Scrolls the message lines up one and writes the text (cut to 255 bytes at a character
    // boundary) and colour into line 4; the message age becomes 0. 1.
    int AddMessageLine(const char* szText, int nRed, int nGreen, int nBlue);
    // The same scroll for the chat lines and their senders; a sender part "name >>" (at most 63
    // bytes) is split off into the sender and the rest kept as " rest"; a line without ">>" in its
    // first 63 bytes keeps an empty sender and stays whole. The chat age becomes 0. 1.
    int PushChatHistory(const char* szText, int nRed, int nGreen, int nBlue);
    // Breaks the text at 490 pixels of the headline font and at line feeds (CR and LF removed),
    // never leaving more than 255 bytes in a piece nor splitting a double-byte character, dropping
    // a lone lead byte at the end; each piece goes to the message lines (target 0) or the chat
    // lines (target 1); any other target adds nothing. The number of pieces added.
    int AddChatText(const char* szText, int nRed, int nGreen, int nBlue, int nTarget);
    // Drops the oldest kill entry and appends this one; null names are empty. 1.
    int AddKill(const char* szKiller, int nWeapon, const char* szVictim, int nHeadshot, int nKind, int nOwnTeam);
    // Opens or refreshes the weapon-slot bar: a negative slot asks for the slot of the current
    // weapon and shows the bar for 6 s, a slot 0..7 selects it for 2 s. Without a session or a
    // local soldier the bar hides.
    void ShowWeaponBar(int nSlot);
    // The bar's steps once a session and a local soldier are known: while hidden, every slot
    // closes and the bar opens at nSlot, or for a negative nSlot at nCurrentSlot (the slot of the
    // current weapon; negative: the bar stays hidden); while shown, a slot 0..7 becomes the
    // selection. Then the time: 6 s for a negative nSlot, 2 s for a slot.
    void OpenWeaponBar(int nSlot, int nCurrentSlot);
    // The announcement picture nIndex (0..4 of the "tex8" atlas, -1 none): a new index restarts
    // its 3 seconds, the same index leaves the time running.
    void SetAnnouncement(short nIndex);
    // While the chat is open: the chat line becomes the input method's text followed by its
    // composition, cut to the buffer at a character boundary. Nothing while it is closed.
    void RefreshChatLine();
    // The clearing between maps: chat line, message and chat lines (empty, white) with their ages
    // and senders, kill names; the chat closes and the announcement becomes -1.
    void ClearLists();
    // The round values a level clear starts over: the display mode back to 2 and the first-start
    // flag set, which the first round start of the next level tests.
    void ResetRoundValues();

    // Disabled or hidden: 1. The base's routing first (2 returns 2); then Enter, Esc, Up, Down,
    // F1 to F3 and Space, the left button and the wheel act on the chat, the observer's view and
    // the weapon bar. 2 when the chat consumed a key, else the base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // 2 when the base consumed the notification, else 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The frame: the events counted down, the base's Render (its result when hidden or when no
    // game runs; 1 with the display switched off), the idle rule, then every element of the frame's
    // plan (HudFrame.h) between BeginText and EndText, the text scale back to 1 at the end.
    int Render(CRenderer* pDevice) override;
    // Ages the lists (the oldest message line and kill entry drop after 2 s without a new message,
    // the oldest chat line after 4 s) and draws the kill list, the message lines and the chat area
    // at layout (x, y); names coloured by the room kind and the local player.
    void DrawKillAndChatLists(CRenderer* pDevice, float x, float y, float sx, float sy);
    // While the chat is open: the chat kind labels, the input box, the typed text and the input
    // method's composition, and the caret (off 150 ms of every 600).
    void DrawChatInput(CRenderer* pDevice, float x, float y, float sx, float sy);
    // The nickname of an enemy soldier 5000 units ahead of the camera, centred under the crosshair.
    void DrawNameTags(CRenderer* pDevice, float sx, float sy);
    // The radar centred at layout (cx, cy), W x H: the map picture turned about the viewed soldier
    // and masked round, then soldiers, units, flags, events and the own arrow. The selected point
    // (*pSelectedPoint) is cleared when its owner is not the viewed half. Nothing without a viewed
    // soldier; the picture alone for a level box without size.
    static void DrawRadar(CRenderer* pDevice, float cx, float cy, float sx, float sy, float W, float H,
                          const ingame::CHudRadarView& view, const ingame::CHudRadarTextures& textures,
                          short* pSelectedPoint);
    // The whole level north up in the rectangle (x, y, W, H) with units, players, flags and events.
    static void DrawMap(CRenderer* pDevice, float x, float y, float sx, float sy, float W, float H,
                        const ingame::CHudRadarView& view, const ingame::CHudRadarTextures& textures);
    // The textures the radar and the map draw from (the level's overview picture included).
    [[nodiscard]] ingame::CHudRadarTextures RadarTextures() const;
    // The textures the status panels draw from: the window's atlases and pages, and the weapon
    // pictures of the UI manager's weapon atlases (g_WeaponIconTextures).
    [[nodiscard]] CHudAtlases PanelAtlases() const;

    // The slot 0..7 of the own equipment set that holds the weapon of that id; -1 without a
    // session, while observing, without a local soldier or when no slot holds it.
    [[nodiscard]] int FindWeaponSlot(int nWeaponId) const;
    // The weapon bar as the bar panel draws it: shown with a session, a local soldier and not
    // observing; its time, selection and openness; the own set's slots that hold weapons.
    void ReadWeaponBar(CHudWeaponBar* pBar) const;
    // The observer's soldier view: views the next viewable slot after the viewed one within the
    // range the key chooses (Space: all players for an observer; the left button: team 1's half;
    // a player: the own team's half), or no soldier after the last one.
    void ViewNextSoldier(bool bLeftButton);

    // The display state. The drawing reads it; the operations above write it.
    bool m_bChatActive = false;
    char m_szChatLine[kChatLineSize] = {};
    float m_fMessageAge = 0.0f;
    CHudColor m_MessageColors[kMessageLines];
    char m_szMessages[kMessageLines][kLineSize] = {};
    // The kill list: kKillEntries entries once created, oldest first; an empty entry has empty
    // names and zero numbers.
    std::vector<std::string> m_KillVictims;
    std::vector<std::string> m_KillKillers;
    std::vector<int> m_KillWeapons;    // index within the weapon or vehicle kind: the small icon
    std::vector<int> m_KillHeadshots;  // 1 for a head hit
    std::vector<int> m_KillKinds;      // 0 a weapon kill, 1 a vehicle kill
    std::vector<int> m_KillOwnTeam;    // 1 when the killer is on the local player's team
    CBaseTexture* m_pMiniWeaponTex = nullptr;     // "UI/Temp/miniWeapon.dds"
    CBaseTexture* m_pMiniEquipmentTex = nullptr;  // "UI/Temp/MiniEquipment.dds"
    float m_fChatAge = 0.0f;
    CHudColor m_ChatColors[kChatLines];
    char m_szChatTexts[kChatLines][kLineSize] = {};
    char m_szChatSenders[kChatLines][kSenderSize] = {};
    std::vector<CHudEvent> m_Events;
    CBaseTexture* m_pPointTex = nullptr;     // "UI/Temp/point.dds"
    CBaseTexture* m_pCircleTex = nullptr;    // "UI/Temp/circle.dds"
    CBaseTexture* m_pMainAtlas = nullptr;    // "tex12"
    CBaseTexture* m_pTex18Atlas = nullptr;   // "tex18"
    CBaseTexture* m_pVoiceTex = nullptr;     // "UI/Temp/Voice.dds"
    CBaseTexture* m_pLockOnTex = nullptr;    // "InGame\lockon.dds"
    CBaseTexture* m_pLevelTex = nullptr;     // "UI/Temp/Level.dds"
    CBaseTexture* m_pAnnounceAtlas = nullptr;  // "tex8"
    CBaseTexture* m_pTex31Atlas = nullptr;   // "tex31"
    float m_fAnnounceTime = 0.0f;
    short m_nAnnounceIndex = -1;
    short m_nChatKind = kChatAll;
    short m_nHudMode = kHudModeAfterClear;
    bool m_bFirstStart = true;  // set by a level clear, for the next level's first round start
    CBaseTexture* m_pDirectionTex = nullptr;  // "UI/Temp/direction_alpha.dds"
    // Car, tank, helicopter, aeroplane, boat, motorcycle.
    CBaseTexture* m_pVehicleIcons[kVehicleIcons] = {};
    CBaseTexture* m_pFlagSelTex = nullptr;    // "InGame\Flag_Sel.dds"
    CBaseTexture* m_pFlagBTex = nullptr;      // "UI/Temp/Flag_b_s.dds"
    CBaseTexture* m_pFlagATex = nullptr;      // "UI/Temp/Flag_a_s.dds"
    CBaseTexture* m_pFlagNTex = nullptr;      // "UI/Temp/Flag_n_s.dds"
    CBaseTexture* m_pPlayerTex = nullptr;     // "UI/Temp/player.dds"
    CBaseTexture* m_pFlagSpawnTex = nullptr;  // "InGame\Flag_Spawn.dds"
    std::vector<CBaseTexture*> m_EquipIconPages;  // 18 icons a page
    std::vector<CBaseTexture*> m_EquipNamePages;  // 120 names a page
    std::vector<CBaseTexture*> m_WeaponNamePages; // 120 names a page
    float m_fWeaponBarTime = 0.0f;  // seconds left; 0 hidden
    int m_nWeaponBarSel = 0;        // 0..7
    float m_fWeaponBarOpen[kWeaponSlots] = {};  // 0..1 per slot, animated by the drawing

    // The status panels (HudPanelState.h holds what they read). Each draws alone from the values
    // handed in, positions in the 1024 x 768 layout times (sx, sy), from the atlases bound by
    // itself; an element whose cell would lie outside its atlas, or whose texture is missing, is not
    // drawn. Main thread, between GUI::BeginText and GUI::EndText.

    // Up to three digits of the value at screen pixel (x, y) from the bound main atlas: hundreds,
    // tens, units, each advancing x by the cell's width times sx. Padding 0: leading zeros neither
    // drawn nor given room; 1: drawn; other values: not drawn but given room. Style 5 has no
    // hundreds field. A negative value or one wider than its field draws nothing.
    static void DrawDigits(int nValue, float x, float y, float sx, float sy, int nStyle, int nPadding, int nArgb);
    // nCount of nTotal segments (clamped to 0..nTotal) from the bound main atlas, the last of the
    // total drawn wider. Counts from fractions are rounded half away from zero (as lround).
    static void DrawSegmentGauge(float x, float y, float sx, float sy, int nCount, int nTotal);
    static void DrawWeaponPanel(CRenderer* pDevice, float x, float y, float sx, float sy, const CHudAtlases& atlases,
                                const CHudSoldierView& soldier);
    static void DrawSeatWeapons(CRenderer* pDevice, float x, float y, float sx, float sy, const CHudAtlases& atlases,
                                const CHudVehicleView& vehicle);
    static void DrawVehiclePanel(CRenderer* pDevice, float x, float y, float sx, float sy, const CHudAtlases& atlases,
                                 const CHudVehicleView& vehicle);
    static void DrawRoundInfo(CRenderer* pDevice, float x, float y, float sx, float sy, const CHudAtlases& atlases,
                              const CHudRoundView& round);
    static void DrawScorePanel(CRenderer* pDevice, float x, float y, float sx, float sy, const CHudAtlases& atlases,
                               const CHudRoundView& round);
    // The mission clock (and its tick, on the millisecond clock) and the capture picture and bar
    // (their fade and progress, on g_fFrameTime) move on in *pMission.
    static void DrawMissionPanel(CRenderer* pDevice, float x, float y, float sx, float sy, const CHudAtlases& atlases,
                                 CHudMissionState* pMission);
    static void DrawMedicBoxIndicator(CRenderer* pDevice, float x, float y, float sx, float sy,
                                      const CHudAtlases& atlases, const CHudIndicator& indicator);
    // Not drawn in the mission rooms (channel type 1, room kind 0).
    static void DrawCaptureIndicator(CRenderer* pDevice, float x, float y, float sx, float sy,
                                     const CHudAtlases& atlases, const CHudIndicator& indicator,
                                     const CHudRoundView& round);
    static void DrawAmmoBoxIndicator(CRenderer* pDevice, float x, float y, float sx, float sy,
                                     const CHudAtlases& atlases, const CHudIndicator& indicator);
    // The slots open and close on g_fFrameTime in *pBar.
    static void DrawWeaponBar(CRenderer* pDevice, float x, float y, float sx, float sy, const CHudAtlases& atlases,
                              CHudWeaponBar* pBar);

    // The announcement picture from the "tex8" atlas, counted down; the lag warning from the same
    // atlas (nLag: the session's lag value). The lock-on warning with the warned item's name is
    // drawn by DrawLockOnWarning.
    void DrawAnnouncement(CRenderer* pDevice, float sx, float sy);
    void DrawLagWarning(CRenderer* pDevice, float sx, float sy, int nLag);

private:
    // Loads the texture table into the handles and appends the pages.
    void LoadTextureSet(CRenderer* pDevice);
    // The text input's text replaced by code-page bytes (converted with its code page).
    static void ReplaceImeText(CIMEInput& ime, const char* szText);
    // The Enter key: opens the chat, or sends and closes it. 2, or the base's result nBase.
    int OnEnter(int nBase);
    // The mouse wheel: the weapon bar's selection moved one slot and past the empty ones.
    void OnWheel(int nDelta);
    // Closes the chat: native mode off and the focus given back when it is this window.
    void CloseChat();
    // Empties the input method's text and the chat line.
    void ClearChatInput();
    // The message, kill and chat ages moved on by the frame time.
    void AgeLists(float fFrameTime);
    void DrawLockOnWarning(CRenderer* pDevice, float sx, float sy);
    // The room line, or the watched soldier's box and the blinking "observing" text.
    void DrawRoomLine(float sy);
    void DrawObserverBox(CRenderer* pDevice, float sx, float sy);
    bool m_bCreated = false;
    float m_fObservingGrey = 0.0f;  // 0..255, rising by 500 a second
    float m_fLagPhase = 0.0f;       // the lag warning's running second
    ingame::CHudRadarView m_RadarView;  // refilled each frame; keeps its room
    CHudMissionState m_Mission;         // the mission panel's clock and capture bar
};

// The one heads-up display, a static object.
extern CHudWnd g_HudWnd;
