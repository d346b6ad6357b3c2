#include "ui/toolkit/ModalWait.h"

#include <kv/win32/Message.h>

#include "engine/services/GameGlobals.h"
#include "ui/services/MainLoop.h"
#include "ui/toolkit/GUIThread.h"

int GUI::WaitForResult(const int& nResult) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    while (nResult < 0) {
        if (MainLoop() != 0) {
            // Posted, not sent: the quit flag is already set, and the window procedure's answer to
            // WM_CLOSE must not run inside the box's handler.
            (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
            break;
        }
    }
    return nResult;
}
