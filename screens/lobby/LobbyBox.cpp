/*
 * Builds and reloads the parts common to the lobby's small question boxes, passing the same five
 * controls in the same order to the shared box helpers both times.
 */
#include "screens/lobby/LobbyBox.h"

#include "engine/script/Script.h"
#include "screens/lobby/BoxParts.h"

CLobbyBox::CLobbyBox() = default;

CLobbyBox::~CLobbyBox() = default;

int CLobbyBox::CreateLobbyBox(CRenderer* pDevice, const char* szCaption, int nId, const char* szTextId,
                              DWORD dwTextStyle, int nTextBottom) {
    LobbyBoxes::CBoxLayout layout;
    layout.rcText.bottom = nTextBottom;
    layout.dwTextStyle = dwTextStyle;
    // Kept in a local so that the pointer from c_str() stays valid during the CreateBox call.
    const std::string text = szTextId != nullptr ? GetScriptString(szTextId) : std::string();
    return LobbyBoxes::CreateBox(*this, szCaption, kLobbyBoxStyle, nId, layout, text.c_str(),
                                 {m_Panel, m_Picture, m_Text, m_Ok, m_Cancel}, pDevice);
}

void CLobbyBox::ReloadLobbyBox(CRenderer* pDevice, const char* szTextId) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::ReloadBox({m_Panel, m_Picture, m_Text, m_Ok, m_Cancel}, pDevice);
    // Comes last, so the text follows the script strings as they are now.
    if (szTextId != nullptr) (void)m_Text.SetText(GetScriptString(szTextId).c_str());
}
