#pragma once
// The room list screen (g_pRoomListDlg, "ROOMLIST"), as far as it exists yet: the screen with its
// title and its three channel tabs (ids 255 to 257, channel types 1 to 3) with the tab shown and
// the tab asked for, which the server list keeps in step with the channel it connects to. Its rooms,
// chat and requests are not built yet. Main thread only.
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/TabButton.h"

class CRoomListDlg : public CBaseDlg {
public:
    static constexpr int kChannelTabs = 3;

    CRoomListDlg();
    ~CRoomListDlg() override;

    CTabButton m_ChannelTabs[kChannelTabs];
    int m_nChannelTab = 0;    // 0..2: the tab whose channel the screen shows
    int m_nRequestedTab = 0;  // 0..2: the tab asked for last; the shown one when no switch waits
};

// Null until the UI manager makes the screen.
extern CRoomListDlg* g_pRoomListDlg;
