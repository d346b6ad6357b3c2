#pragma once
// The UI manager, as far as the option code and the game code use it. The UI manager
// (ui/manager) defines these, UI::MoveWindowTo the toolkit; tests link recording stand-ins. Main
// thread only.

class CGUIWindow;

namespace UI {

// Reloads every texture of the interface for the current keyboard layout: the texture-id table of
// its code page, the interface's textures under their old indices, the shared icon atlases and
// every screen's pictures. Called after a new text table has run.
void LoadUITextures();
// Creates every screen of the interface once, at start, and then sets g_bUICreated. Returns 1.
int CreateAllUI();
// Deletes every screen made on the heap and clears its global, at exit. Returns 1.
int DestroyAllUI();
// Moves the window's top-left corner to (x, y) relative to its parent, keeping the size of its
// window rectangle (MoveWindow). -1 for a null window; 1 otherwise, also when MoveWindow refused a
// negative size. Defined in ui/toolkit.
int MoveWindowTo(CGUIWindow* pWindow, int x, int y);

}  // namespace UI

// Set once every screen exists (after UI::CreateAllUI); until then a language switch waits.
extern bool g_bUICreated;
