#pragma once
// The confirmation box: a modal question built for one call of ShowConfirm, shown in front of
// everything, answered and destroyed. While it is up it consumes every message, so the windows
// behind it take no input. Main thread only.
//
// Layout (relative to the box, 430 x 195, empty name, style 2, id 20000; the title bar shows the
// title): inner panel (6, 36, 425, 149); with flags 0x10 or 0x20 the picture (53, 72, 99, 112) and
// the text (120, 71, 420, 151), else the text (42, 71, 420, 151), style 0x400; with flags bit 0 OK
// 9000 (83, 158, 210, 186) and Cancel 9001 (220, 158, 347, 186), else OK alone (146, 158, 273,
// 186).
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

class CConfirmBox : public CBaseDlg {
public:
    static constexpr int kBoxId = 20000;
    static constexpr DWORD kBoxStyle = kStyleTopmost;
    static constexpr UINT kFlagCancel = 0x1;
    static constexpr UINT kFlagPictures = 0x30;

    // Hidden, result -1, no controls created.
    CConfirmBox();
    ~CConfirmBox() override;

    // Builds a box, shows it with the text and title, waits for the answer and destroys the box:
    // 1 for OK or Enter, 2 for Cancel, -1 when the program ends during the wait (WM_CLOSE then
    // goes to the main window), when a handler hides the box unanswered, or at once, without a
    // pass of the main loop, when the box cannot be created. Flags: bit 0 adds Cancel; 0x10 or
    // 0x20 shows the picture. The texts are copied into the box (cut to 499 bytes on a character
    // boundary). Every wait has its own box: a handler inside the wait may open another, whose
    // answer comes first.
    static int ShowConfirm(CRenderer* pDevice, const char* szText, const char* szTitle, UINT uFlags);

    // Disabled or hidden: 1. Otherwise the base's routing; unless that consumed the message, Enter
    // answers 1 and hides the box. Always 2 while the box is up.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's (2 when it consumed the command); a click of OK answers 1, of Cancel or the close
    // button 2, and hides the box.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // Result -1, Create, then centred on the back buffer, shown, focused and waited for. -1 at once
    // when Create fails.
    int DoModal(CRenderer* pDevice, UINT uFlags, const char* szTitle, const char* szText);
    // The box (CreateDlg) and its controls by the flags; a title becomes the title bar's text and a
    // text the text control's. 0 when the box is not created (nothing else is then), else 1.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice, UINT uFlags, const char* szTitle, const char* szText);

    [[nodiscard]] int GetResult() const { return m_nResult; }
    [[nodiscard]] CGUIWindow& GetPicture() { return m_Picture; }
    [[nodiscard]] CGUIStatic& GetTextControl() { return m_Text; }
    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }
    [[nodiscard]] CImageButton& GetCancelButton() { return m_Cancel; }

protected:
    // CBaseDlg::Create with the empty name, style 2, (0, 0, 430, 195), no parent and id 20000.
    virtual int CreateDlg(CRenderer* pDevice);

private:
    CGUIFrameWindow m_Panel;
    CGUIWindow m_Picture;
    CGUIStatic m_Text;
    CImageButton m_Ok;
    CImageButton m_Cancel;
    int m_nResult = -1;
};
