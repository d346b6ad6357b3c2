#include "screens/lobby/LoginDlg.h"

#include <kv/crt/StrCompat.h>
#include <kv/fs/Profile.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstring>
#include <string>

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "net/session/AuthConnection.h"
#include "net/session/LoginRecord.h"
#include "net/session/SessionEndpoints.h"
#include "screens/lobby/ServerListDlg.h"
#include "ui/toolkit/WindowText.h"

CLoginDlg* g_pLoginDlg = nullptr;
char g_szUserId[kLoginTextBytes] = {};
char g_szPassword[kLoginTextBytes] = {};

namespace {

constexpr int kLoginAtlas = 512;
constexpr DWORD kPanelStyle = 8;
constexpr int kSettingBytes = 512;

// Normal, hover, pressed and disabled pictures of OK and Cancel in the atlas of "tex1".
constexpr int kButtonPictures[4][4] = {
    {374, 353, 127, 28}, {374, 382, 127, 28}, {374, 411, 127, 28}, {374, 353, 127, 28}};

// The options file in the System folder, named in full: the thread's current folder stays as it is.
std::string OptionsFile() {
    return std::string(g_szSystemDir) + "Korvane.ini";
}

void SetButtonPictures(CImageButton& button) {
    const std::string atlas = GetScriptString("tex1");
    for (int nState = 0; nState < 4; ++nState) {
        const int* p = kButtonPictures[nState];
        button.SetPicture(nState, atlas.c_str(), p[0], p[1], p[2], p[3]);
    }
}

// The edit's whole text, cut to the buffer on a character boundary; the edit's own buffer is the
// only other copy.
template <std::size_t N>
void TakeEditText(CGUIEditBox& edit, char (&szOut)[N]) {
    char szText[CGUIEditBox::kMaxTextLength] = {};
    (void)edit.GetEditText(szText);
    toolkit::CopyWindowText(szOut, N, szText);
    WipePassword(szText, static_cast<int>(sizeof szText));
}

// The connection takes what the user typed into its own 32-byte fields, cut on a character
// boundary so the server never gets half a character.
void HandToConnection(CAuthConnection& connection) {
    toolkit::CopyWindowText(connection.typedId, sizeof connection.typedId, g_szUserId);
    toolkit::CopyWindowText(connection.typedPassword, sizeof connection.typedPassword, g_szPassword);
}

}  // namespace

CLoginDlg::CLoginDlg() = default;

CLoginDlg::~CLoginDlg() = default;

int CLoginDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, 400, 205);
    if (CBaseDlg::Create("LOGIN", kScreenStyle, &rc, nullptr, kScreenId, pDevice) == 0) return 0;
    CRectangle rcPanel(7, 36, 393, 159);
    (void)m_Panel.CreateFrame(20, 20, "", kPanelStyle, &rcPanel, this, 0);
    CRectangle rcIdLabel(50, 67, 110, 89);
    (void)m_IdLabel.Create("ID", 0, &rcIdLabel, this, 0, pDevice);
    CRectangle rcIdEdit(123, 67, 281, 89);
    (void)m_IdEdit.Create("", 0, &rcIdEdit, this, kIdEditId, pDevice);
    CRectangle rcPasswordLabel(50, 100, 110, 122);
    (void)m_PasswordLabel.Create("PW", 0, &rcPasswordLabel, this, 0, pDevice);
    CRectangle rcPasswordEdit(123, 100, 281, 122);
    (void)m_PasswordEdit.Create("", CGUIEditBox::kStylePassword, &rcPasswordEdit, this, kPasswordEditId,
                                pDevice);
    CRectangle rcSaveBox(175, 130, 281, 145);
    (void)m_SaveBox.Create(GetScriptString("m155").c_str(), 0, &rcSaveBox, this, kSaveBoxId, pDevice);
    SetButtonPictures(m_Ok);
    CRectangle rcOk(68, 168, 195, 196);
    (void)m_Ok.Create(GetScriptString("m156").c_str(), 0, &rcOk, this, kOkId, pDevice);
    SetButtonPictures(m_Cancel);
    CRectangle rcCancel(205, 168, 332, 196);
    (void)m_Cancel.Create(GetScriptString("m157").c_str(), 0, &rcCancel, this, kCancelId, pDevice);
    LoadControlTextures(pDevice);

    (void)m_IdEdit.SetMaxLength(kMaxTextChars);
    (void)m_PasswordEdit.SetMaxLength(kMaxTextChars);

    const std::string file = OptionsFile();
    char szSave[kSettingBytes] = {};
    (void)GetPrivateProfileStringA("KVUser", "SaveUserId", "FALSE", szSave, sizeof szSave, file.c_str());
    if (_stricmp(szSave, "TRUE") == 0) {
        char szSaved[kSettingBytes] = {};
        (void)GetPrivateProfileStringA("KVUser", "UserId", "", szSaved, sizeof szSaved, file.c_str());
        // The file is anyone's to edit: the id is cut to what the edit itself would take.
        char szId[kMaxTextChars + 1] = {};
        toolkit::CopyWindowText(szId, sizeof szId, szSaved);
        (void)m_IdEdit.SetEditText(szId);
        (void)m_SaveBox.SetCheck(1);
    }
    return 1;
}

void CLoginDlg::LoadControlTextures(CRenderer* pDevice) {
    (void)m_Panel.SetSkin(pDevice, GetScriptString("tex1").c_str(), 24, 0, 41, 41, kLoginAtlas, kLoginAtlas);
    SetButtonPictures(m_Ok);
    SetButtonPictures(m_Cancel);
    (void)m_Ok.LoadTextures(pDevice);
    (void)m_Cancel.LoadTextures(pDevice);
}

void CLoginDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LoadControlTextures(pDevice);
    (void)m_Ok.SetText(GetScriptString("m156").c_str());
    (void)m_Cancel.SetText(GetScriptString("m157").c_str());
    (void)m_SaveBox.SetText(GetScriptString("m155").c_str());
}

int CLoginDlg::SetState(int nState) {
    // No password outlives the attempt it was typed for: the box opens with an empty field every
    // time, and one that goes (answered, cancelled, left behind by a lost connection) keeps none
    // for anyone at the machine to send.
    m_PasswordEdit.WipeText();
    if (nState == kStateShown) {
        (void)m_IdEdit.SetFocus(true);
        // The kept id stands selected: a typed id takes its place, Tab goes on with it.
        (void)m_IdEdit.SelectWholeText();
    }
    return CBaseDlg::SetState(nState);
}

int CLoginDlg::OnCommand(int nKind, int nId, int a, int b) {
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2) return 2;
    if (nKind != kCommandClicked) return 0;
    if (nId == kOkId) {
        LogIn();
    } else if (nId == kCancelId || nId == kCloseButtonId) {
        DeleteAuthConnection();
        (void)SetState(kStateHidden);
    }
    return 0;
}

int CLoginDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsEnabled() == 0 || IsVisible() == 0) return 1;
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    if (msg == WM_KEYDOWN && wParam == static_cast<WPARAM>(VK_TAB)) {
        if (m_IdEdit.IsFocused() != 0) {
            (void)m_PasswordEdit.SetFocus(true);
        } else {
            (void)m_IdEdit.SetFocus(true);
        }
        return 2;
    }
    if (msg == WM_KEYDOWN && wParam == static_cast<WPARAM>(VK_RETURN) && IsFocused() != 0) LogIn();
    return nResult;
}

void CLoginDlg::LogIn() {
    TakeEditText(m_IdEdit, g_szUserId);
    TakeEditText(m_PasswordEdit, g_szPassword);

    const std::string file = OptionsFile();
    if (m_SaveBox.IsChecked() != 0) {
        (void)WritePrivateProfileStringA("KVUser", "SaveUserId", "TRUE", file.c_str());
        (void)WritePrivateProfileStringA("KVUser", "UserId", g_szUserId, file.c_str());
    }

    if (g_pAuthConnection != nullptr) {
        HandToConnection(*g_pAuthConnection);
        WipePassword(g_szPassword, static_cast<int>(sizeof g_szPassword));
        // A connection that is up already (a second OK before the answer, or a login the server
        // answered without closing it) takes the attempt as it stands: opening it again would put
        // a new socket under it whose events nobody asked for, and the answer would never come.
        if (g_pAuthConnection->connected != 0) {
            (void)g_pAuthConnection->SendAuthLogin();
            return;
        }
        const char* szHost =
            g_pAuthConnection->hostChoice != 0 ? g_pAuthConnection->hostSlot2 : g_pAuthConnection->hostSlot1;
        // A connection that cannot be made stays for the next attempt; the menu bar's row 1 makes
        // a fresh one.
        (void)g_pAuthConnection->Open(szHost, g_SessionEndpoints.authPort, g_hMainWnd);
        return;
    }

    // Without an authentication server nothing takes the password.
    WipePassword(g_szPassword, static_cast<int>(sizeof g_szPassword));
    char szConnect[kSettingBytes] = {};
    (void)GetPrivateProfileStringA("URLConnect", "connect", "FALSE", szConnect, sizeof szConnect,
                                   file.c_str());
    if (g_pServerListDlg != nullptr) g_pServerListDlg->ResetServers();
    if (std::strcmp(szConnect, "TRUE") == 0) {
        (void)DownloadServerList();
    } else {
        const std::string list = std::string(g_szSystemDir) + "Serverlist.list";
        (void)LoadServerListFile(list.c_str());
    }
    if (g_pServerListDlg != nullptr) (void)g_pServerListDlg->SetState(kStateShown);
    (void)SetState(kStateHidden);
}
