#pragma once
// Free functions of the window manager, as far as the option code uses them. The toolkit defines
// them; tests link recording stand-ins. Main thread only.
#include <kv/base/Win32Types.h>

class CIMEInput;

namespace GUI {

// The text input object of the main window, or null before the window manager started.
CIMEInput* GetIME();
// The code page of a keyboard layout or language id (its low word counts): 949 Korean,
// 932 Japanese, 1252 English and the other Western languages.
UINT GetCodePageFromLayout(int nLayout);

}  // namespace GUI
