#include "screens/lobby/CreateRoomDlg.h"

CCreateRoomDlg* g_pCreateRoomDlg = nullptr;

CCreateRoomDlg::CCreateRoomDlg() = default;

CCreateRoomDlg::~CCreateRoomDlg() = default;
