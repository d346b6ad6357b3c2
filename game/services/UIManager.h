#pragma once
// The UI manager, as far as the option code and the game code use it. The toolkit defines these;
// tests link recording stand-ins. Main thread only.

class CGUIWindow;

namespace UI {

// Reloads the texture-id table of the current code page and every screen's textures and texts.
// Called after a new text table has run.
void LoadUITextures();
// Creates every screen and then sets UiCreated.
void CreateAllUI();
// Deletes every screen.
void DestroyAllUI();
// Moves the window's top-left corner to (x, y) relative to its parent, keeping the size of its
// window rectangle (MoveWindow). -1 for a null window; 1 otherwise, also when MoveWindow refused a
// negative size. Defined in ui/toolkit.
int MoveWindowTo(CGUIWindow* pWindow, int x, int y);

}  // namespace UI

// Set once every screen exists (after UI::CreateAllUI); until then a language switch waits.
extern bool UiCreated;
