#pragma once
// Free functions of the window manager, as far as the option code and the render passes use
// them. The toolkit defines them; tests link recording stand-ins. Main thread only.
#include <kv/base/Win32Types.h>

class CGUIFont;
class CIMEInput;
class CRenderer;
class CRectangle;

namespace GUI {

// The text input object of the main window, or null before the window manager started.
CIMEInput* GetIME();
// The code page of a keyboard layout or language id (its low word counts): 949 Korean,
// 932 Japanese, 1252 English and the other Western languages. Defined in ui/layout.
UINT GetCodePageFromLayout(int nLayout);
// The character set of a keyboard layout: primary language in the low 10 bits of the low word,
// sublanguage in the high 6. 0 (the Western set) for languages without a table row.
BYTE GetCharsetFromLayout(int nLayout);
// The Windows code page of a character set; 1252 for every set without a row (204 included).
UINT GetCodePageFromCharset(BYTE nCharset);

// Draws every top-level window, from the back of the list to the front, each with its children
// after itself; the caller has set the states. Returns 0.
int RenderAll(CRenderer* pDevice);
// Opens text drawing on the device (returns 1) and closes it; DrawText draws nothing outside.
int BeginText(CRenderer* pDevice);
void EndText(CRenderer* pDevice);
// Lays the text out in the rectangle by the format and draws it at once in the colour (components
// 0 to 255); shadow components all 0 or more also set the shadow colour, -1, -1, -1 keeps it.
// Nothing for a null font.
void DrawText(CRectangle* pRect, const char* szText, CGUIFont* pFont, int nRed, int nGreen, int nBlue,
              DWORD dwFormat, int nShadowRed, int nShadowGreen, int nShadowBlue);
// The same at a point: the text laid out from (x, y) in screen pixels.
void DrawTextAt(int x, int y, const char* szText, CGUIFont* pFont, int nRed, int nGreen, int nBlue,
                DWORD dwFormat, int nShadowRed, int nShadowGreen, int nShadowBlue);

}  // namespace GUI
