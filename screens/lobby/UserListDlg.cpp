#include "screens/lobby/UserListDlg.h"

CUserListDlg* g_pUserListDlg = nullptr;

CUserListDlg::CUserListDlg() = default;

CUserListDlg::~CUserListDlg() = default;
