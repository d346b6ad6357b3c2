#pragma once
// The root of the classes that take messages through a message map (kv/mfc/MessageMap.h).
#include <kv/mfc/MessageMap.h>
#include <kv/mfc/Object.h>

// Notification code of a click (WM_COMMAND's HIWORD of wParam); ON_COMMAND's code as well.
constexpr UINT BN_CLICKED = 0;

class CCmdTarget : public CObject {
public:
    // Runs the first row of the maps (this class's, then its bases') that matches the message; for
    // WM_COMMAND the row must match the code and the id too. False when no row matched.
    bool FindHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

protected:
    CCmdTarget() = default;
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
