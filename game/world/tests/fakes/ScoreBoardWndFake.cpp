// The score board as a recording window (InGameWindowsFake.h): its state changes are recorded and
// reach the window base; it draws and answers notifications as the base does.
#include "game/world/tests/fakes/InGameWindowsFake.h"
#include "screens/ingame/ScoreBoardWnd.h"

CScoreBoardWnd g_ScoreBoardWnd;

CScoreBoardWnd::CScoreBoardWnd() = default;
CScoreBoardWnd::~CScoreBoardWnd() = default;

int CScoreBoardWnd::SetState(int nState) {
    window_fakes::Record("ScoreBoardWnd::SetState " + std::to_string(nState));
    return CGUIWindow::SetState(nState);
}

int CScoreBoardWnd::Render(CRenderer* pDevice) {
    return CGUIWindow::Render(pDevice);
}

int CScoreBoardWnd::OnCommand(int nKind, int nId, int a, int b) {
    return CGUIWindow::OnCommand(nKind, nId, a, b);
}
