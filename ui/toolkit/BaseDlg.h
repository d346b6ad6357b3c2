#pragma once
// The base of the game's screens and dialogs (the lobby, shop and training screens), as far as
// the room flows use it. The toolkit defines it; until it lands the client links the absent
// definition (game/absent), and tests link recording stand-ins. Main thread only.
#include "ui/toolkit/GUIWindow.h"

class CBaseDlg : public CGUIWindow {
public:
    // Shows (5) or hides (0) the dialog at once, without the fade SetState runs.
    void SetStateImmediate(int nState);
};
