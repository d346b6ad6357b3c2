// The heads-up display as a recording window (InGameWindowsFake.h): it is never made in these
// tests, so GetInstance answers null and the window procedure finds no display; its drawing and
// input are the window base's.
#include "game/world/tests/fakes/InGameWindowsFake.h"
#include "screens/ingame/HudWnd.h"

#include <utility>

namespace {

std::vector<std::string>& Store() {
    static std::vector<std::string> calls;
    return calls;
}

}  // namespace

std::vector<std::string> window_fakes::Calls() {
    return Store();
}

void window_fakes::Record(std::string call) {
    Store().push_back(std::move(call));
}

void window_fakes::Reset() {
    Store().clear();
}

CHudWnd g_HudWnd;

CHudWnd::CHudWnd() = default;
CHudWnd::~CHudWnd() = default;

CHudWnd* CHudWnd::GetInstance() {
    return nullptr;
}

int CHudWnd::SetState(int nState) {
    return CGUIWindow::SetState(nState);
}

int CHudWnd::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CGUIWindow::MsgProc(msg, wParam, lParam);
}

int CHudWnd::OnCommand(int nKind, int nId, int a, int b) {
    return CGUIWindow::OnCommand(nKind, nId, a, b);
}

int CHudWnd::Render(CRenderer* pDevice) {
    return CGUIWindow::Render(pDevice);
}

int CHudWnd::AddMessageLine(const char* szText, int nRed, int nGreen, int nBlue) {
    window_fakes::Record("HudWnd::AddMessageLine " + std::string(szText != nullptr ? szText : "") + " " +
                         std::to_string(nRed) + " " + std::to_string(nGreen) + " " + std::to_string(nBlue));
    return 1;
}

void CHudWnd::SetAnnouncement(short nIndex) {
    window_fakes::Record("HudWnd::SetAnnouncement " + std::to_string(nIndex));
}

void CHudWnd::ClearLists() {
    window_fakes::Record("HudWnd::ClearLists");
}

void CHudWnd::ResetRoundValues() {
    window_fakes::Record("HudWnd::ResetRoundValues");
}
