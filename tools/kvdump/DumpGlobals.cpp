// The one game global the physics code reads, for the dump program: it has no window, so the
// physics log lines go nowhere.
#include "engine/services/GameGlobals.h"

HWND g_hMainWnd = nullptr;
