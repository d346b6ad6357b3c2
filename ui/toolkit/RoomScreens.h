#pragma once
// The room lobby screen and the room settings panel, made by the UI manager at start.
#include "ui/toolkit/GUIWindow.h"

class CRoomLobbyDlg : public CGUIWindow {
public:
    CRoomLobbyDlg();
    ~CRoomLobbyDlg() override;
};

class CRoomSettingPanel : public CGUIWindow {
public:
    CRoomSettingPanel();
    ~CRoomSettingPanel() override;
};

// Null until the UI manager has made the screens.
extern CRoomLobbyDlg* g_pRoomLobbyDlg;
extern CRoomSettingPanel* g_pRoomSettingPanel;
