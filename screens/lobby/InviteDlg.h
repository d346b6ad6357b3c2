#pragma once
// The invite box (g_pInviteDlg), as far as the room lobby opens it: its nickname input, its
// request and its layout are the invite box's own work and not built yet. Main thread only.
#include "ui/toolkit/BaseDlg.h"

class CInviteDlg : public CBaseDlg {
public:
    static constexpr int kMessageBytes = 256;

    CInviteDlg();
    ~CInviteDlg() override;

    // The room lobby's opening: the text copied into the message buffer (cut to 255 bytes on a
    // character boundary; null is empty), the box shown and focused.
    void Open(const char* szMessage);

    char m_szMessage[kMessageBytes] = {};
};

// Made by the UI manager at start, null before and after.
extern CInviteDlg* g_pInviteDlg;
