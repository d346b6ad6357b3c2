#pragma once
// The text input object, as far as the option code uses it: the code page in which it hands out
// typed text. The toolkit defines the rest; tests link recording stand-ins. Main thread only.
#include <cstdint>

class CGUIWindow;

class CIMEInput {
public:
    // The control whose text is being edited, or null. Controls set and clear it; a window that
    // hides itself clears it when the control is its direct child.
    CGUIWindow* m_pFocusEdit = nullptr;
    // Code page of the active keyboard layout (949 Korean, 932 Japanese, 1252 English...).
    uint16_t m_nCodePage = 0;
    // Set while an edit field has the input focus (a key-down then clicks).
    bool m_bActiveEdit = false;
};
