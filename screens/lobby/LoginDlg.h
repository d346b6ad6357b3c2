#pragma once
// The login screen (g_pLoginDlg, "LOGIN", id 100): the player's id and password, OK and Cancel, and
// a box that remembers the id in "<System folder>Korvane.ini" ([KVUser] "SaveUserId", "UserId").
// OK (or Enter while the screen has the focus) is the login attempt: it hands the id and password
// to the authentication connection g_pAuthConnection and opens it; without a connection it fills
// the server list itself from one of its two sources and shows it. The authentication answer
// hides the screen (SessionScreens::HideLogin). Main thread only.
//
// Layout (relative to the screen, 400 x 205, style 0xd0, placed at (411, 288) by the UI manager):
// inner panel (7, 36, 393, 159) skinned "tex1" (24, 0, 41, 41), borders 20 x 20, style 8; labels
// "ID" (50, 67, 110, 89) and "PW" (50, 100, 110, 122); id edit 101 (123, 67, 281, 89) and password
// edit 102 (123, 100, 281, 122, every character drawn as "*"), 18 characters each; save box 103
// (175, 130, 281, 145) with the text of "m155"; OK 9000 (68, 168, 195, 196) and Cancel 9001 (205,
// 168, 332, 196) with the texts of "m156" and "m157" and "tex1" pictures (374, 353 / 382 / 411,
// 127 x 28).
//
// The password is never logged, traced or shown; it is wiped from every buffer of this screen as
// soon as it is handed on (see g_szPassword), and from its edit whenever the screen is shown or
// hidden.
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUICheckBox.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

class CRenderer;

// 18 characters, each up to two bytes, and the terminator.
inline constexpr int kLoginTextBytes = 64;

class CLoginDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 100;
    static constexpr DWORD kScreenStyle = 0xd0;
    static constexpr int kIdEditId = 101;
    static constexpr int kPasswordEditId = 102;
    static constexpr int kSaveBoxId = 103;
    static constexpr int kMaxTextChars = 18;

    CLoginDlg();
    ~CLoginDlg() override;

    // The screen and its controls as the layout says, 18 characters in each edit; then, when
    // "SaveUserId" of the options file is "TRUE" (any case, blanks around it ignored), its
    // "UserId" (cut at 18 characters on a character boundary) in the id edit and the save box
    // checked. 0 when the screen is not created (nothing else is then), else 1.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The base's, the panel's skin, the buttons' pictures and the texts of "m156", "m157" and
    // "m155" again as the texture and text ids name them now. Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);

    // Every state empties the password edit first (its text wiped: a password is typed anew at
    // each showing and kept by no hidden screen). 5 then focuses the id edit and selects its whole
    // text, so that a typed id replaces the kept one and Tab keeps it. Then the base's.
    int SetState(int nState) override;
    // The base's first (2 returns 2); clicks only. OK: the login attempt. Cancel and the close
    // button: the authentication connection closed and deleted, the screen hidden. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // Disabled or hidden: 1. Then the base's (2 returns 2). Tab: the password edit when the id
    // edit has the focus, else the id edit (2). Enter while the screen itself has the focus: the
    // login attempt. Else the base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The login attempt, as OK does it:
    // 1. The edits' texts into g_szUserId and g_szPassword.
    // 2. A checked save box writes "SaveUserId" = "TRUE" and "UserId" = the id (the write's result
    //    is not looked at); an unchecked one writes nothing.
    // 3. With g_pAuthConnection: the id and the password into its typedId and typedPassword (cut
    //    to 31 bytes on a character boundary), the connection opened on its chosen host slot, port
    //    g_SessionEndpoints.authPort and g_hMainWnd; the screen stays up. A connection that cannot
    //    be opened stays as it is until the menu bar's row 1 replaces it.
    // 4. Without one: the server list emptied and filled from the download when [URLConnect]
    //    "connect" is exactly "TRUE", else from "Serverlist.list" in the System folder; the server
    //    list shown and this screen hidden.
    // Every copy of the password this screen made is wiped before it returns.
    void LogIn();

    // The screen's text fields as they stand (the tests type into these).
    [[nodiscard]] CGUIEditBox& GetIdEdit() { return m_IdEdit; }
    [[nodiscard]] CGUIEditBox& GetPasswordEdit() { return m_PasswordEdit; }
    [[nodiscard]] CGUICheckBox& GetSaveBox() { return m_SaveBox; }
    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }
    [[nodiscard]] CImageButton& GetCancelButton() { return m_Cancel; }

    // Parses the text of the named file (a Windows path; a name without a folder is looked up in
    // the thread's current folder) and adds its servers to the server list screen in file order, as
    // ParseServerList reads them, with status 0. At most kMaxServerListBody bytes are read; a
    // longer file is read to the last whole word before that bound. -1 when the file cannot be
    // opened, else 1.
    static int LoadServerListFile(const char* szFileName);
    // Downloads the list (FetchServerList) from the host "Url" of section "KVWeb" of
    // "<System folder>Korvane.ini" names ("host" or "host:port"; empty by default, which downloads
    // nothing) and the path "FileName" names (default "/kv_patch/serverlist.txt"), and adds its
    // servers as LoadServerListFile does. Nothing is written to disk. A failed download adds
    // nothing. 1 in every case.
    static int DownloadServerList();

private:
    void LoadControlTextures(CRenderer* pDevice);

    CGUIFrameWindow m_Panel;
    CGUIStatic m_IdLabel;
    CGUIStatic m_PasswordLabel;
    CGUIEditBox m_IdEdit;
    CGUIEditBox m_PasswordEdit;
    CImageButton m_Ok;
    CImageButton m_Cancel;
    CGUICheckBox m_SaveBox;
};

// Made by the UI manager at start, null before and after.
extern CLoginDlg* g_pLoginDlg;
// The id typed at the last login attempt (the account the server accepted is the login record's).
extern char g_szUserId[kLoginTextBytes];
// The password of the last login attempt, only while that attempt runs: it is handed to the
// authentication connection and then wiped, so it is all zero whenever no attempt runs.
extern char g_szPassword[kLoginTextBytes];
