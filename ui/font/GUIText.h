#pragma once
// The interface's text and line drawing beside the calls of game/services/GUI.h (BeginText,
// EndText, DrawText, DrawTextAt): measuring with a font, untextured rectangles and lines, and
// the globals every text drawing reads. Main thread only.
#include <kv/base/ThreadRole.h>
#include <kv/base/Win32Types.h>

class CGUIFont;
class CRectangle;
class CRenderer;

// Set by GUI::BeginText, cleared by GUI::EndText; DrawText and DrawTextAt draw nothing while null.
extern CRenderer* g_pGUITextDevice;
// The opacity of every colour DrawText and DrawTextAt build (1.0 outside fades).
extern float g_fUIAlpha;
// The scale DrawText and DrawTextAt pass to the font (1.0 outside single larger texts).
extern float g_fTextScale;
// The start of the next GUI::LineTo.
extern int g_nCurrentPointX;
extern int g_nCurrentPointY;
// The thread that draws interface text: the one that ran static initialisation.
extern platform::ThreadRole g_GUITextThread;

namespace GUI {

// The font data's width of the text at scale 1; 0 for a null font or text.
int GetTextWidth(CGUIFont* pFont, const char* szText);
// The font's line height (its greatest glyph height); the text is not looked at. 0 for a null font.
int GetFontHeight(CGUIFont* pFont, const char* szText);
// CGUIFont::GetBreakIndex; 0 for a null font.
int GetBreakIndex(CGUIFont* pFont, const char* szText, int nLimit);
// Fills the rectangle with one untextured colour (textures of stages 0 and 1 cleared). Returns 1.
int FillRect(CRenderer* pDevice, const CRectangle& rect, DWORD dwColor);
// Sets the current point. Returns 1.
int MoveTo(CRenderer* pDevice, int x, int y);
// Draws a line from the current point to (x, y) in the colour and moves the point there. Returns 1.
int LineTo(CRenderer* pDevice, int x, int y, DWORD dwColor);

}  // namespace GUI
