#pragma once
// The create room screen (g_pCreateRoomDlg, "CREATE", id 500, style 0xd0): the form in which a
// player in a channel sets up a room of their own, its title, its kind, the player limit and an
// optional password. OK (or Enter) sends the new room through the session's request builder and
// hides the form; the server's answer opens the room lobby or brings the room list back. The room
// list shows it; the UI manager makes it at start, places it at (396, 270) and deletes it at exit.
// Main thread only.
//
// Layout (relative to the screen, 430 x 245): panel (6, 36, 419, 199) skinned "tex1" (24, 0, 41,
// 41); title label (30, 55, 146, 77) "m213"; password label (30, 147, 146, 169) "m695", hidden;
// title input 501 (148, 55, 402, 77), 20 characters; player-limit choice 502 (258, 88, 363, 210);
// kind choice 506 (148, 88, 253, 210) with "m698" and "m697"; kind label (30, 89, 146, 111) "m696";
// password switch 503 (148, 144, 254, 159) "m198", unchecked; password input 504 (148, 147, 306,
// 169), 10 characters, masked, hidden; OK 9000 (83, 208, 210, 236); Cancel 9001 (220, 208, 347,
// 236).
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUICheckBox.h"
#include "ui/toolkit/GUIComboBox.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

class CRenderer;
struct CRoomInfo;

class CCreateRoomDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 500;
    static constexpr DWORD kScreenStyle = 0xd0;
    static constexpr int kTitleInputId = 501;
    static constexpr int kLimitChoiceId = 502;
    static constexpr int kPasswordSwitchId = 503;
    static constexpr int kPasswordInputId = 504;
    static constexpr int kKindChoiceId = 506;
    static constexpr int kTitleLength = 20;
    static constexpr int kPasswordLength = 10;
    // A shorter password is no password: the room would be created open.
    static constexpr int kShortestPassword = 2;

    CCreateRoomDlg();
    // The controls go in reverse order, then the screen base.
    ~CCreateRoomDlg() override;

    // The screen and its controls as the layout says: the password row hidden, the kind choice
    // filled with item 0 selected and the player-limit choice filled for kind 0. 0 when the screen
    // is not created (nothing else is then), else 1. Called by the UI manager.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture again from the file "tex1" names now, every label and button text again, the
    // kind choice filled again with item 0 selected and the limit choice for kind 0. Called by the
    // UI manager.
    void LoadTextures(CRenderer* pDevice);
    // Empties the player-limit choice and fills it for the kind: 0 gives 8, 16, 20, 24 with 24
    // selected; 1 gives 8 to 32 with 32 selected; 2 gives 8, 16 with 16 selected; any other kind
    // leaves it empty with nothing selected.
    void SetPlayerLimitChoices(int nKind);

    // 5 prepares the form first: outside channel type -1 the kind choice hides, the limit choice
    // moves to (148, 88) and takes the channel's items (1: kind 2, 2: kind 0, 3: kind 1, others
    // none); the title becomes "m727" or "m728" (kv_rand() % 3 == 0 gives "m727"). Then the
    // base's, for every state.
    int SetState(int nState) override;
    // The base's first (2 returns 2). A kind taken in the kind choice refills the limit choice; the
    // password switch shows (checked, the switch moved up 20 pixels) or hides the password row; OK
    // creates the room (see CreateRoom); Cancel and the close button hide the form and show the
    // room list and the user list. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // Disabled or hidden: 1. The base's routing (2 returns 2); Enter then creates the room as OK
    // does. The base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // What OK and Enter do. Nothing (the form stays, no message) in channel type -1 with kind 0
    // and a limit index above 3. With the switch checked and a password of fewer than
    // kShortestPassword bytes the confirmation box says "m232", nothing is sent and the form stays:
    // a locked room must not be created open. Otherwise the room record is filled (FillRoom) and
    // sent through g_pClientSession (when there is one; the builder's answer is not looked at) and
    // the form hides.
    void CreateRoom();
    // The record the form describes, from a zero-filled one: the filtered title, the lock and the
    // password, the limit index and the player limit (8, 16, 20, 24, else 32), the room kind by the
    // channel type (-1: the kind choice's index, 1: 3, 2: 0, 3: 1, others 0), round setting 3,
    // setting 4, the flag and number after the kind 0, open flag 0, and the map index of the first
    // map of the room kind (0 when none).
    void FillRoom(CRoomInfo& room);

    [[nodiscard]] CGUIEditBox& GetTitleInput() { return m_TitleInput; }
    [[nodiscard]] CGUIEditBox& GetPasswordInput() { return m_PasswordInput; }
    [[nodiscard]] CGUIStatic& GetPasswordLabel() { return m_PasswordLabel; }
    [[nodiscard]] CGUIComboBox& GetKindChoice() { return m_KindChoice; }
    [[nodiscard]] CGUIComboBox& GetLimitChoice() { return m_LimitChoice; }
    [[nodiscard]] CGUICheckBox& GetPasswordSwitch() { return m_PasswordSwitch; }
    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }
    [[nodiscard]] CImageButton& GetCancelButton() { return m_Cancel; }

private:
    // The kind choice emptied, "m698" and "m697" added, item 0 selected, the limits for kind 0.
    void FillKindChoice();
    // The password label and input shown or hidden and the switch at its place for the check.
    void ShowPasswordRow(bool bShow);

    CGUIFrameWindow m_Panel;
    CGUIStatic m_TitleLabel;
    CGUIEditBox m_TitleInput;
    CGUIStatic m_KindLabel;
    CGUIComboBox m_KindChoice;
    CGUIComboBox m_LimitChoice;
    CGUIStatic m_PasswordLabel;
    CGUIEditBox m_PasswordInput;
    CImageButton m_Ok;
    CImageButton m_Cancel;
    CGUICheckBox m_PasswordSwitch;
};

// Made by the UI manager at start, null before and after.
extern CCreateRoomDlg* g_pCreateRoomDlg;
