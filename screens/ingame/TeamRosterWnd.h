#pragma once
// The two team columns shown before the local soldier exists: each occupied room slot's level
// icon, nickname and a value from a per-slot table (the local slot always shows 100), fading in
// over a second. One static object, g_TeamRosterWnd, created hidden by the UI manager; it hides
// itself once the local soldier exists. Unscaled screen pixels. Main thread only.
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CTeamRosterWnd : public CGUIWindow {
public:
    static constexpr int kId = 5300;
    static constexpr int kSlots = 32;
    static constexpr int kLocalValue = 100;
    // The first row's top and the rows' pitch.
    static constexpr int kFirstRowY = 234;
    static constexpr int kRowPitch = 30;

    CTeamRosterWnd();
    ~CTeamRosterWnd() override;

    // The full-screen window (style 5, (0, 0, 1024, 768), id 5300) and its two textures ("tex6"
    // and the level icons of "UI/Temp/Window06.dds"). 0 when the window is not created, else 1.
    using CGUIWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);
    // Loads the two textures again; 1 when both loaded.
    int LoadTextures(CRenderer* pDevice);
    // The base's; hiding (0) also clears the value table and the fade. Returns 1.
    int SetState(int nState) override;
    // 3 when hidden; hides itself and answers 0 once the local soldier exists. Otherwise the side
    // marks, the headers and a row per occupied slot of each team, fading in on g_fFrameTime; the
    // base result.
    int Render(CRenderer* pDevice) override;
    // 2 when the base consumed the notification, otherwise 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The value shown for the room slot; nothing for a slot outside 0..31. Nothing of the game
    // writes one yet.
    void SetSlotValue(int nSlot, int nValue);
    [[nodiscard]] int GetSlotValue(int nSlot) const;
    [[nodiscard]] float GetAlpha() const { return m_fAlpha; }
    // The value table and the fade back to 0 (what the round handlers do when they hide it).
    void Clear();

private:
    // The team's column: its rows from slot nFirst, nCount of them, at the column's left edge.
    void DrawColumn(CRenderer* pDevice, int nFirst, int nCount, int nLeft, int nOwnSlot, int nArgb);

    int m_nPanelTexture = -1;  // "tex6"
    int m_nIconTexture = -1;   // "UI/Temp/Window06.dds", read as a 256 x 256 atlas of level icons
    float m_fAlpha = 0.0f;
    int m_nValues[kSlots] = {};
};

// The one roster, created by the UI manager.
extern CTeamRosterWnd g_TeamRosterWnd;
