#pragma once
// One pass of the client's main loop: pump the session, then either dispatch one window message or
// run one frame. The entry function and the modal boxes call it until it returns 1. Main thread.
#include <cstdint>

#include "ui/services/MainLoop.h"

// Set by the window procedure on a close, destroy or quit message and when the loop removes
// WM_QUIT; never cleared.
extern int16_t g_bQuit;
// The factor of the frame time; 1.0, nothing changes it.
extern float g_fTimeScale;

// MainLoop (ui/services/MainLoop.h), defined here: 1 when the quit flag was set at the start of the
// pass (nothing else happens then), 0 otherwise. Each pass counts as running for the loop-top work
// (ui/services/LoopTop.h): what a pass asks to run at the top of the loop waits until the entry
// function's loop calls RunLoopTopTasks between two passes, however deeply the modal boxes nest.
