#pragma once
// The application object as the renderer it derives from, for the option code, which stands below
// the application. The game's frame code defines it (g_pGameApp); tests link a stand-in. Main
// thread only.
class CRenderer;

// The one application object as its renderer; null before start-up and after shut-down.
CRenderer* GetGameRenderer();
