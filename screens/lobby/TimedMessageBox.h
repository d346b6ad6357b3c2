#pragma once
// The timed message box (g_pTimedMessageBox): a text without buttons that hides itself once it
// has been drawn 5000 ms after its last change of state. Two network handlers show it. The UI
// manager makes it at start and deletes it at exit. Main thread only.
//
// Layout (relative to the box, 430 x 195, "MESSAGE", style 0xd2, id 1201): inner panel (6, 36,
// 425, 166), text (8, 71, 427, 256) style 0x600.
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIStatic.h"

class CTimedMessageBox : public CBaseDlg {
public:
    static constexpr int kBoxId = 1201;
    static constexpr DWORD kBoxStyle = 0xd2;
    static constexpr DWORD kShowMs = 5000;

    CTimedMessageBox();
    ~CTimedMessageBox() override;

    // The base's drawing; 3 when hidden (the clock is then not looked at). A drawn box whose
    // state changed more than 5000 ms ago (GetTickCount, unsigned difference) starts hiding
    // (SetState(0), which restarts the clock, so this happens once).
    int Render(CRenderer* pDevice) override;
    // Notes GetTickCount as the shown time, then the base's: any call restarts the 5000 ms.
    int SetState(int nState) override;
    // The base's (2 when it consumed the command); a click of 10, 9000 or 9001 hides the box.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // Sets the text control's text (cut to 499 bytes on a character boundary); 1. The title, the
    // box's own text, is set with CGUIWindow::SetText.
    int SetText(const char* szText) override;

    // The box and its controls with the device. 0 when the box is not created.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The frame and the inner panel's skin again from the file "tex1" names now.
    void LoadTextures(CRenderer* pDevice);

    [[nodiscard]] DWORD GetShownTime() const { return m_dwShownTime; }
    [[nodiscard]] CGUIStatic& GetTextControl() { return m_Text; }

private:
    CGUIFrameWindow m_Panel;
    CGUIStatic m_Text;
    DWORD m_dwShownTime = 0;
};

// Made by the UI manager at start, null before and after.
extern CTimedMessageBox* g_pTimedMessageBox;
