#include "screens/lobby/RoomListDlg.h"

CRoomListDlg* g_pRoomListDlg = nullptr;

CRoomListDlg::CRoomListDlg() = default;

CRoomListDlg::~CRoomListDlg() = default;
