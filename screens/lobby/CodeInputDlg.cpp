/*
 * Takes a typed code, turns its small letters into capitals and sends it through the client
 * session. A click on OK reaches SendCode by way of OnCommand; the box hides once the request has
 * been handed over, and stays up when there is no text or no session. The prompt above the input
 * is not a control: Render draws it anew after the base has drawn the box.
 */
#include "screens/lobby/CodeInputDlg.h"

#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/BoxParts.h"

CCodeInputDlg* g_pCodeInputDlg = nullptr;

namespace {

constexpr DWORD kTextStyle = 0x600;
constexpr DWORD kInputStyle = 0;
constexpr DWORD kPromptFormat = 0x248;

// Only the bytes a to z: a trail byte of a double-byte character may fall in that range and must
// keep its value, so the lead byte's pair is stepped over whole.
void UpperCaseAscii(char* sz) {
    // Works in place and never changes the length: "ab1" becomes "AB1", while the byte pair 0x83
    // 0x61 stays as it is although 0x61 alone is "a".
    for (unsigned char* p = reinterpret_cast<unsigned char*>(sz); *p != 0; ++p) {
        if (*p >= 0x80) {
            // A lead byte right before the terminator has no partner. Stepping over the pair would
            // skip the terminator and run on past the end of the string.
            if (p[1] == 0) break;
            ++p;
        } else if (*p >= 'a' && *p <= 'z') {
            *p = static_cast<unsigned char>(*p - 'a' + 'A');
        }
    }
}

}  // namespace

CCodeInputDlg::CCodeInputDlg() = default;

CCodeInputDlg::~CCodeInputDlg() = default;

int CCodeInputDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kBoxWidth, kBoxHeight);
    if (CBaseDlg::Create("MESSAGE", kBoxStyle, &rc, nullptr, kBoxId, pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateInnerPanel(m_Panel, this, CRectangle(6, 36, 485, 473), pDevice);
    CRectangle rcInput(100, 419, 390, 439);
    (void)m_CodeInput.Create("", kInputStyle, &rcInput, this, 0, pDevice);
    CRectangle rcPicture(58, 56, 432, 298);
    // The texture is loaded only when the picture window was created. A failure here does not fail
    // Create, which returns 1 once the box itself exists.
    if (m_Picture.Create("", CGUIWindow::kStyleFocusParent, &rcPicture, this, 0) != 0)
        (void)m_Picture.LoadTexture(pDevice, kPictureFile,
                                    CGUIUVRect(0, 270, 374, 242, LobbyBoxes::kAtlasSize, LobbyBoxes::kAtlasSize));
    CRectangle rcText(58, 335, 458, 364);
    (void)m_Text.Create(GetScriptString("m948").c_str(), kTextStyle, &rcText, this, 0, pDevice);
    (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(113, 485, 240, 513), this, kOkId, pDevice);
    (void)LobbyBoxes::CreateButton(m_Cancel, "m157", CRectangle(251, 485, 378, 513), this, kCancelId, pDevice);
    (void)m_CodeInput.SetMaxLength(kCodeMaxLength);
    return 1;
}

void CCodeInputDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::SkinInnerPanel(m_Panel, pDevice);
    (void)m_Picture.LoadTexture(pDevice, kPictureFile,
                                CGUIUVRect(0, 270, 374, 242, LobbyBoxes::kAtlasSize, LobbyBoxes::kAtlasSize));
    LobbyBoxes::ReloadButtons(m_Ok, &m_Cancel, pDevice);
}

int CCodeInputDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    // With 3 the box was not drawn, so the prompt must not appear on its own.
    if (nResult == 3) return 3;
    CRectangle rcBox;
    (void)GetWindowRect(&rcBox);
    const int l = rcBox.left, t = rcBox.top;
    if (GUI::BeginText(pDevice) != 0) {
        // The rectangle follows the box's current corner: with the box at (264, 115) it is (424,
        // 500, 763, 546).
        CRectangle rcPrompt(l + 160, t + 385, l + 499, t + 431);
        GUI::DrawText(&rcPrompt, GetScriptString("m895").c_str(), g_GUISkin.GetBoldFont(), 0, 255, 0, kPromptFormat,
                      -1, -1, -1);
        GUI::EndText(pDevice);
    }
    return nResult;
}

int CCodeInputDlg::SetState(int nState) {
    if (nState == kStateShown) (void)m_CodeInput.SetFocus(true);
    return CBaseDlg::SetState(nState);
}

int CCodeInputDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    if (nKind != kCommandClicked) return nResult;
    if (nId == kOkId) {
        SendCode();
    } else if (nId == kCancelId || nId == kCloseButtonId) {
        (void)SetState(kStateHidden);
    }
    return nResult;
}

void CCodeInputDlg::SendCode() {
    char szCode[CGUIEditBox::kMaxTextLength + 1] = {};
    (void)m_CodeInput.GetEditText(szCode);
    // The capitals are made in the local copy, so the input control is not touched.
    UpperCaseAscii(szCode);
    if (szCode[0] == '\0' || g_pClientSession == nullptr) return;
    (void)g_pClientSession->requests.SendDialogText(szCode);
    (void)SetState(kStateHidden);
}
