// The spawn map's own operations as the window base's, for the network tests, which never draw or
// click it. A test program that links the in-game screens takes the real ones instead.
#include "net/services/SpawnMapWnd.h"

CSpawnMapWnd::CSpawnMapWnd() = default;
CSpawnMapWnd::~CSpawnMapWnd() = default;

int CSpawnMapWnd::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CGUIWindow::MsgProc(msg, wParam, lParam);
}

int CSpawnMapWnd::Render(CRenderer* pDevice) {
    return CGUIWindow::Render(pDevice);
}
