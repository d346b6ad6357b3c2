#pragma once
// The heads-up display, as far as the window procedure uses it. The in-game screens define it;
// until they land the client links the absent definition (game/absent). Main thread only.

class CRenderer;
struct CHudAtlases;
struct CHudMissionState;
struct CHudRoundView;
struct CHudSoldierView;
struct CHudVehicleView;
struct CHudWeaponBar;
struct CHudIndicator;

class CHudWnd {
public:
    // The one HUD window, or null while it does not exist.
    static CHudWnd* GetInstance();
    // Scrolls the message list by one line and adds the text in the colour.
    void AddMessageLine(const char* szText, int nRed, int nGreen, int nBlue, int nFlag);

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
};
