#pragma once
// The bar at the bottom of the lobby screens: the local player's level icon, level number,
// experience percentage, nickname and the current server's name, the bonus icon of the login, and
// the rating banner at the top of the screen for players under 18. A 1024 x 768 frame placed at
// (0, 723), so that only its top 45 pixels are on the screen. One static object, g_LevelPanel.
// Main thread only.
#include "ui/toolkit/GUIFrameWindow.h"

class CRenderer;

class CLevelPanel : public CGUIFrameWindow {
public:
    static constexpr int kId = 40000;
    // The age from which no rating banner is shown.
    static constexpr int kBannerAge = 18;

    CLevelPanel();
    ~CLevelPanel() override;

    // A disabled or hidden panel returns 1; otherwise the base's dispatch.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The frame, then the banner (age below 18) and, while a session exists, the bonus icon, the
    // plate with its ornament, the percentage, the level icon, the nickname, the server line and
    // the level number. 3 when hidden.
    int Render(CRenderer* pDevice) override;
    // The base's.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // Creates the frame (borders 23 and 22, style 0, the rectangle (0, 0, 1024, 768), no parent,
    // id 40000) and loads its pictures; 0 when the frame is not created, else 1.
    using CGUIFrameWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);
    // The frame's skin from "tex2", the four textures ("tex2", the level icons, the banner and
    // "tex1") with the Texture folder as the thread's folder (the previous one restored), and the
    // server line's ending (the text of "m346"). 1 when all four textures loaded.
    int LoadTextures(CRenderer* pDevice);

    // Create succeeded: the panel is one of the window manager's windows.
    [[nodiscard]] bool IsCreated() const { return m_bCreated; }

private:
    void DrawBarPictures(CRenderer* pDevice, int nX, int nY, int nLevel);
    void DrawBarTexts(int nX, int nY, int nExp, int nLevel);

    int m_nFrameTexture = -1;      // "tex2": the frame, plate and ornament
    int m_nLevelTexture = -1;      // "UI/Temp/Level.dds"
    int m_nBannerTexture = -1;     // "UI/Temp/15.dds"
    int m_nInterfaceTexture = -1;  // "tex1": the bonus icon
    bool m_bCreated = false;
    char m_szServerEnding[128] = {};
};

// The one level panel, created by the UI manager.
extern CLevelPanel g_LevelPanel;
