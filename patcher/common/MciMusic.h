#pragma once
// CMciMusic: the updater dialog's record of a background tune. The program plays no tune, so
// nothing opens a device into it: its identifier stays 0 for the dialog's lifetime.
#include <kv/base/Win32Types.h>

using MCIDEVICEID = UINT;

class CMciMusic {
public:
    MCIDEVICEID m_wDeviceID = 0;
};
