#pragma once
// The quick select: an in-game panel for a killed player. The ` key opens and closes it; while it
// is open the keys 1 to 5 choose one of five equipment sets (0 to 4) for the next life, make it the
// equipment grid's current set and tell the room through an in-game command. Closed, only a
// blinking hint is drawn. Made by the UI manager into g_pQuickSelectPanel. Main thread only.
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CQuickSelectPanel : public CGUIWindow {
public:
    static constexpr int kId = 40999;
    static constexpr int kSets = 5;
    // The in-game command that tells the room the chosen set (in iReserve[0]).
    static constexpr int kSetCommand = 100;

    CQuickSelectPanel();
    ~CQuickSelectPanel() override;

    // A disabled or hidden panel returns 1. Otherwise the base's dispatch; then, while the
    // heads-up display's chat line is not active, WM_KEYDOWN of ` opens or closes the panel and,
    // while it is open, 1 to 5 choose a set (ChooseSet). Returns what the base returned.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The hint (closed) or the plate with the chosen set's number and label (open), from the
    // "tex7" atlas, scaled to the back buffer (a height of 1024 counts as 960). 3 when hidden.
    int Render(CRenderer* pDevice) override;
    // Shown: the chosen set becomes the equipment grid's current one (0 without a grid). Hidden:
    // the panel closes. Then the base's.
    int SetState(int nState) override;

    // Creates the window (style 5: mouse-transparent, no background; the rectangle (0, 0, 299,
    // 108), no parent, id 40999), loads the "tex7" texture; set 0, closed. 0 when not created.
    using CGUIWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);
    // Loads the "tex7" texture again with the Texture folder as the thread's folder (the previous
    // one restored). 1 when it loaded.
    int LoadTextures(CRenderer* pDevice);

    // Chooses set nSet (0 to 4) for the local player: nothing without a session or for another
    // value. The grid's current set becomes nSet and its selected slot -1, its preview rebuilt
    // when the set changed; then the in-game command goes to the room (a refused send is not
    // reported). The panel stays open.
    void ChooseSet(int nSet);

    [[nodiscard]] int GetSelected() const { return m_nSelected; }
    [[nodiscard]] bool IsOpen() const { return m_nOpen != 0; }
    // The hint's ramp: grows by 3 x frame time every closed frame and is never reset.
    [[nodiscard]] float GetHintTime() const { return m_fHintTime; }

private:
    int m_nSetTexture = -1;  // "tex7", an index of the interface's texture manager
    int m_nSelected = 0;
    int m_nOpen = 0;
    float m_fHintTime = 0.0f;
};

// The one quick select, made by the UI manager; null before.
extern CQuickSelectPanel* g_pQuickSelectPanel;
