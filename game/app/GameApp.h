#pragma once
// The client's application object, as far as the option code uses it: the Direct3D framework
// with its device and the device's capabilities. The game's frame code completes the class and
// the entry function creates the one instance; tests make their own. Main thread only.
#include "engine/renderer/Renderer.h"

class CGameApp : public CRenderer {};

// The one application object; null before start-up and after shut-down.
extern CGameApp* g_pGameApp;
