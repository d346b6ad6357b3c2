#pragma once
// The room password box (g_pRoomPasswordDlg), which the room list opens for a locked room: the
// row of the room list page it is for and whether it joins the room or enters it as an observer.
// Its controls and requests are not built yet. Main thread only.
#include "ui/toolkit/BaseDlg.h"

class CRoomPasswordDlg : public CBaseDlg {
public:
    CRoomPasswordDlg();
    ~CRoomPasswordDlg() override;

    int m_nRowIndex = -1;  // the row of g_RoomListRows whose room the box is for; -1 none
    int m_nMode = 0;       // 0 join the room, 1 enter it as an observer
};

// Null until the UI manager makes the box.
extern CRoomPasswordDlg* g_pRoomPasswordDlg;
