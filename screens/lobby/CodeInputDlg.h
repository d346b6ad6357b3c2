#pragma once
// The code input box (g_pCodeInputDlg): a large box with a picture, a text and one input line; OK
// sends the typed text in capitals to the lobby server (0x8100). Cancel and the close button hide
// it, as do the shop, the item list and the logout; no screen of the lobby opens it. Enter has no
// action of its own. The UI manager makes it at start, places it at (264, 115) and deletes it at
// exit. Main thread only.
//
// Layout (relative to the box, 490 x 519, "MESSAGE", style 0xd2, id 1400): inner panel (6, 36,
// 485, 473), picture (58, 56, 432, 298) from (0, 270, 374, 242) of "UI/temp/respawn.dds", text
// (58, 335, 458, 364) style 0x600 with the text of "m948", code input (100, 419, 390, 439) of at
// most 30 characters, OK 9000 (113, 485, 240, 513) with the text of "m156", Cancel 9001 (251, 485,
// 378, 513) with the text of "m157"; the text of "m895" in green in the bold font above the input.
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

class CCodeInputDlg : public CBaseDlg {
public:
    static constexpr int kBoxId = 1400;
    static constexpr DWORD kBoxStyle = 0xd2;
    static constexpr int kBoxWidth = 490;
    static constexpr int kBoxHeight = 519;
    static constexpr int kCodeMaxLength = 30;
    // The picture's file, a fixed name rather than a text id.
    static constexpr const char* kPictureFile = "UI/temp/respawn.dds";

    CCodeInputDlg();
    ~CCodeInputDlg() override;

    // The box, then its panel, input, picture, text and buttons, and the input's maximum length.
    // 0 when the box is not created (nothing else is).
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The frame's, panel's, picture's and buttons' pictures again and the button texts from "m156"
    // and "m157"; the text keeps the text of "m948" it got at creation. Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);

    // The base's; hidden: 3. Shown: the text of "m895" in (L + 160, T + 385, L + 499, T + 431), (L,
    // T) the box's corner, bold, green, format 0x248, no shadow. The base's result.
    int Render(CRenderer* pDevice) override;
    // 5 gives the code input the focus; then the base's.
    int SetState(int nState) override;
    // The base's first (2 at once when it consumed the command). Clicks: OK sends the code (see
    // SendCode); Cancel and the close button hide the box. The base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;

    [[nodiscard]] CGUIEditBox& GetCodeInput() { return m_CodeInput; }
    [[nodiscard]] CGUIStatic& GetTextControl() { return m_Text; }

private:
    // OK: the letters a to z of the input's text become capitals (the input keeps what was typed);
    // an empty text keeps the box and sends nothing. Otherwise the text goes out as 0x8100 and the
    // box hides. Without a session nothing is sent and the box stays, so the code is not lost.
    void SendCode();

    CGUIFrameWindow m_Panel;
    CGUIStatic m_Text;
    CGUIWindow m_Picture;
    CGUIEditBox m_CodeInput;
    CImageButton m_Ok;
    CImageButton m_Cancel;
};

// Made by the UI manager at start, null before and after.
extern CCodeInputDlg* g_pCodeInputDlg;
