#pragma once
// The user list screen (g_pUserListDlg), shown and hidden with the room list; its pages are not
// built yet. Main thread only.
#include "ui/toolkit/BaseDlg.h"

class CUserListDlg : public CBaseDlg {
public:
    CUserListDlg();
    ~CUserListDlg() override;
};

// Null until the UI manager makes the screen.
extern CUserListDlg* g_pUserListDlg;
