#pragma once
// The create room screen (g_pCreateRoomDlg), which the room list shows in its place; its form and
// request are not built yet. Main thread only.
#include "ui/toolkit/BaseDlg.h"

class CCreateRoomDlg : public CBaseDlg {
public:
    CCreateRoomDlg();
    ~CCreateRoomDlg() override;
};

// Null until the UI manager makes the screen.
extern CCreateRoomDlg* g_pCreateRoomDlg;
