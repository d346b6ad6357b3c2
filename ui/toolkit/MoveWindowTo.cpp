#include "game/services/UIManager.h"
#include "ui/toolkit/GUIWindow.h"

int UI::MoveWindowTo(CGUIWindow* pWindow, int x, int y) {
    if (pWindow == nullptr) return -1;
    CRectangle rc;
    (void)pWindow->GetWindowRect(&rc);
    // A refused move (a negative size) still answers 1: the callers place boxes and go on.
    (void)pWindow->MoveWindow(x, y, rc.right - rc.left, rc.bottom - rc.top);
    return 1;
}
