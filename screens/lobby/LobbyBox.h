#pragma once
// What the exit, quit and reconnect boxes share: a 430-pixel-wide box of the screen pattern with
// an inner panel, a picture left of the text, the text and OK and Cancel, in the message box's
// places (BoxParts.h). Each box gives its caption, id, height and text. Main thread only.
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

class CRenderer;

class CLobbyBox : public CBaseDlg {
public:
    // Style 0xd2 of every such box: not draggable, both title buttons, in front.
    static constexpr DWORD kLobbyBoxStyle = 0xd2;
    static constexpr int kLobbyBoxHeight = 195;

    CLobbyBox();
    ~CLobbyBox() override;

    [[nodiscard]] CGUIStatic& GetTextControl() { return m_Text; }
    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }
    [[nodiscard]] CImageButton& GetCancelButton() { return m_Cancel; }

protected:
    // The box (szCaption, style 0xd2, 430 x 195, nId) and its controls, the text control at
    // (120, 71, 388, rcTextBottom) with dwTextStyle and the text of szTextId (null: empty). 0 when
    // the box is not created (nothing else is then), else 1.
    int CreateLobbyBox(CRenderer* pDevice, const char* szCaption, int nId, const char* szTextId, DWORD dwTextStyle,
                       int nTextBottom);
    // The base's textures, the controls' pictures and button texts again, and the text of
    // szTextId again (null: the text is left as it is).
    void ReloadLobbyBox(CRenderer* pDevice, const char* szTextId);

    CGUIFrameWindow m_Panel;
    CGUIWindow m_Picture;
    CGUIStatic m_Text;
    CImageButton m_Ok;
    CImageButton m_Cancel;
};
