#pragma once
// Free functions of the window manager, as far as the option code uses them. The toolkit defines
// them; tests link recording stand-ins. Main thread only.
#include <kv/base/Win32Types.h>

class CIMEInput;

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

}  // namespace GUI
