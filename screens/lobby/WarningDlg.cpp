#include "screens/lobby/WarningDlg.h"

CWarningDlg* g_pWarningDlg = nullptr;

CWarningDlg::CWarningDlg() = default;

CWarningDlg::~CWarningDlg() = default;

int CWarningDlg::Create(CRenderer* pDevice) {
    return CreateBox(pDevice, "WARNING", kWarningStyle, kWarningId);
}
