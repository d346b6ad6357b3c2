/*
 * Defines the password box's global pointer, initially null, and its defaulted constructor and
 * destructor.
 */
#include "screens/lobby/RoomPasswordDlg.h"

CRoomPasswordDlg* g_pRoomPasswordDlg = nullptr;

CRoomPasswordDlg::CRoomPasswordDlg() = default;

CRoomPasswordDlg::~CRoomPasswordDlg() = default;
