#pragma once
// The default skin of the toolkit, as far as the option code and the passes use it: the owner of the three
// interface fonts (bold, normal, headline). The toolkit defines it; tests link recording
// stand-ins. Main thread only.
#include <kv/base/Win32Types.h>

class CGUIFont;
class CRenderer;

class CGUISkin {
public:
    // Makes the interface fonts anew for the code page of the current keyboard layout (the
    // Japanese fonts for 932, the Korean ones otherwise), replacing the earlier ones. Returns 1.
    int CreateFonts(CRenderer* pDevice, HWND hWnd);
    // The headline font, which the system message lines use; null before CreateFonts made it.
    [[nodiscard]] CGUIFont* GetHeadlineFont() const;
    // The bold and the normal interface font; null before CreateFonts made them.
    [[nodiscard]] CGUIFont* GetBoldFont() const;
    [[nodiscard]] CGUIFont* GetNormalFont() const;
};

// The one skin, alive for the whole run.
extern CGUISkin g_GUISkin;
