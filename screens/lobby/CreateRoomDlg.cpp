/*
 * Collects the title, player limit, room kind and optional password of a new room and sends them
 * as one room record. The channel type decides how much the player may choose: with -1 the kind
 * choice is used and refills the limit list, while other channel types hide it and have their kind
 * fixed by RoomKindOfChannel. OK and Enter both lead to CreateRoom, which checks the form, lets
 * FillRoom build the record, hands it to the client session and hides the form. Cancel hides the
 * form and brings the room and user lists back.
 */
#include "screens/lobby/CreateRoomDlg.h"

#include <kv/crt/Rand.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstring>
#include <string>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GameRenderer.h"
#include "game/services/UIManager.h"
#include "game/wordfilter/WordFilter.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "screens/lobby/BoxParts.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowText.h"

CCreateRoomDlg* g_pCreateRoomDlg = nullptr;

namespace {

constexpr int kScreenWidth = 430;
constexpr int kScreenHeight = 245;
constexpr int kSwitchLeft = 148, kSwitchWidth = 106, kSwitchHeight = 15;
constexpr int kSwitchTop = 144;
constexpr int kSwitchTopWithPassword = 124;
constexpr int kKindChoiceLeft = 148, kKindChoiceTop = 88;
// The password input draws every byte as "*" on its single line.
constexpr DWORD kPasswordStyle = CGUIEditBox::kStyleDefault | CGUIEditBox::kStylePassword;
// The round setting and the setting after the player limit that every new room starts with.
constexpr int kNewRoomRoundSetting = 3;
constexpr int kNewRoomSetting = 4;

// The limit choices of kind 0, 1 and 2, and the player limit of each index; an index past the
// table (or none) is the largest room.
constexpr const char* kLimitTexts[] = {"8", "16", "20", "24", "32"};
// Each list is the first part of kLimitTexts and starts with its last entry selected: kind 0
// offers 8 to 24 with 24 selected, kind 1 offers 8 to 32 with 32, kind 2 offers 8 and 16 with 16.
// Because the lists share their beginning, an index means the same limit in all of them.
constexpr int kLimitCounts[3] = {4, 5, 2};
constexpr int kLimitSelected[3] = {3, 4, 1};
constexpr int kPlayerLimits[4] = {8, 16, 20, 24};
constexpr int kLargestRoom = 32;
// The guard: in channel type -1 a kind-0 room offers no limit above index 3.
constexpr int kLargestKind0Limit = 3;

int PlayerLimitOf(int nIndex) {
    // Index 2 gives 20. Index 4, the "32" entry, is past the table and gives 32, as does -1. A new
    // entry in kLimitTexts needs its number in kPlayerLimits and a wider bound here.
    return nIndex >= 0 && nIndex < 4 ? kPlayerLimits[nIndex] : kLargestRoom;
}

// The limit items of each channel type: 1 the small rooms (kind 2), 2 the kind-0 set, 3 all.
int LimitKindOfChannel(int nChannel) {
    // The result is an index into kLimitCounts, not the kind of the created room: channel type 1
    // uses limit list 2 but creates rooms of kind 3. The -1 tells SetState to leave the list as it
    // is.
    switch (nChannel) {
        case 1:
            return 2;
        case 2:
            return 0;
        case 3:
            return 1;
        default:
            return -1;
    }
}

// The room kind each channel type creates; -1 (no channel) takes the kind choice's.
int RoomKindOfChannel(int nChannel, int nChosenKind) {
    switch (nChannel) {
        case -1:
            return nChosenKind;
        case 1:
            return 3;
        case 2:
            return 0;
        case 3:
            return 1;
        default:
            return 0;
    }
}

int FirstMapOfKind(int nKind) {
    // Returns the position in g_MapList, not the map's own number. An empty list or one without a
    // match gives 0, which a caller cannot tell from a match at the first entry.
    for (std::size_t i = 0; i < g_MapList.size(); ++i)
        if (g_MapList[i].nMap == nKind) return static_cast<int>(i);
    return 0;
}

int CreateStatic(CGUIStatic& label, const char* szTextId, CRectangle rc, CGUIWindow* pParent, CRenderer* pDevice) {
    // The rectangle is taken by value because the control's Create wants the address of one, and
    // callers pass temporaries.
    return label.Create(GetScriptString(szTextId).c_str(), 0, &rc, pParent, 0, pDevice);
}

}  // namespace

CCreateRoomDlg::CCreateRoomDlg() = default;

CCreateRoomDlg::~CCreateRoomDlg() = default;

int CCreateRoomDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kScreenWidth, kScreenHeight);
    if (CBaseDlg::Create("CREATE", kScreenStyle, &rc, nullptr, kScreenId, pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateInnerPanel(m_Panel, this, CRectangle(6, 36, 419, 199), pDevice);
    (void)CreateStatic(m_TitleLabel, "m213", CRectangle(30, 55, 146, 77), this, pDevice);
    (void)CreateStatic(m_PasswordLabel, "m695", CRectangle(30, 147, 146, 169), this, pDevice);
    CRectangle rcTitle(148, 55, 402, 77);
    (void)m_TitleInput.Create("", 0, &rcTitle, this, kTitleInputId, pDevice);
    CRectangle rcLimit(258, 88, 363, 210);
    (void)m_LimitChoice.Create("", 0, &rcLimit, this, kLimitChoiceId, pDevice);
    CRectangle rcKind(kKindChoiceLeft, kKindChoiceTop, 253, 210);
    (void)m_KindChoice.Create("", 0, &rcKind, this, kKindChoiceId, pDevice);
    (void)CreateStatic(m_KindLabel, "m696", CRectangle(30, 89, 146, 111), this, pDevice);
    // The switch starts at the lower place because the password row is created hidden, in step
    // with a switch that is not yet checked.
    CRectangle rcSwitch(kSwitchLeft, kSwitchTop, kSwitchLeft + kSwitchWidth, kSwitchTop + kSwitchHeight);
    (void)m_PasswordSwitch.Create(GetScriptString("m198").c_str(), 0, &rcSwitch, this, kPasswordSwitchId, pDevice);
    CRectangle rcPassword(148, 147, 306, 169);
    (void)m_PasswordInput.Create("", kPasswordStyle, &rcPassword, this, kPasswordInputId, pDevice);
    (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(83, 208, 210, 236), this, kOkId, pDevice);
    (void)LobbyBoxes::CreateButton(m_Cancel, "m157", CRectangle(220, 208, 347, 236), this, kCancelId, pDevice);
    (void)m_TitleInput.SetMaxLength(kTitleLength);
    (void)m_PasswordInput.SetMaxLength(kPasswordLength);
    (void)m_PasswordLabel.SetState(kStateHidden);
    (void)m_PasswordInput.SetState(kStateHidden);
    // Needs both choice controls, since filling the kinds also fills the limits.
    FillKindChoice();
    return 1;
}

void CCreateRoomDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::SkinInnerPanel(m_Panel, pDevice);
    // The pictures are assigned before the textures are loaded, so that each button loads what was
    // just set.
    for (CImageButton* pButton : {&m_Ok, &m_Cancel}) {
        LobbyBoxes::SetButtonPictures(*pButton);
        (void)pButton->LoadTextures(pDevice);
    }
    (void)m_TitleLabel.SetText(GetScriptString("m213").c_str());
    (void)m_PasswordLabel.SetText(GetScriptString("m695").c_str());
    (void)m_KindLabel.SetText(GetScriptString("m696").c_str());
    (void)m_PasswordSwitch.SetText(GetScriptString("m198").c_str());
    (void)m_Ok.SetText(GetScriptString("m156").c_str());
    (void)m_Cancel.SetText(GetScriptString("m157").c_str());
    // The entries are texts too and have to be read again. Refilling puts the kind back to the
    // first entry and the limit to 24, whatever the player had chosen.
    FillKindChoice();
}

void CCreateRoomDlg::FillKindChoice() {
    (void)m_KindChoice.ResetContent();
    (void)m_KindChoice.AddString(GetScriptString("m698").c_str());
    (void)m_KindChoice.AddString(GetScriptString("m697").c_str());
    (void)m_KindChoice.SetCurSel(0);
    // Keeps the limits in step with the kind selected just above. The position in the kind list
    // serves as the kind itself, so the order of the two strings matters.
    SetPlayerLimitChoices(0);
}

void CCreateRoomDlg::SetPlayerLimitChoices(int nKind) {
    (void)m_LimitChoice.ResetContent();  // and nothing selected
    // For an unknown kind the list stays empty, because the old entries are already gone.
    if (nKind < 0 || nKind > 2) return;
    for (int i = 0; i < kLimitCounts[nKind]; ++i) (void)m_LimitChoice.AddString(kLimitTexts[i]);
    (void)m_LimitChoice.SetCurSel(kLimitSelected[nKind]);
}

int CCreateRoomDlg::SetState(int nState) {
    if (nState == kStateShown) {
        // In a channel with a type the kind is not the player's to choose, so the limit choice
        // moves into the place of the hidden kind choice. Channel type 2, for example, then offers
        // the four limits of kind 0.
        if (g_ChannelType != -1) {
            (void)m_KindChoice.SetState(kStateHidden);
            (void)UI::MoveWindowTo(&m_LimitChoice, kKindChoiceLeft, kKindChoiceTop);
            const int nLimitKind = LimitKindOfChannel(g_ChannelType);
            if (nLimitKind >= 0) SetPlayerLimitChoices(nLimitKind);
        }
        (void)m_TitleInput.SetEditText(GetScriptString(kv_rand() % 3 == 0 ? "m727" : "m728").c_str());
    }
    return CBaseDlg::SetState(nState);
}

void CCreateRoomDlg::ShowPasswordRow(bool bShow) {
    const int nState = bShow ? kStateShown : kStateHidden;
    (void)m_PasswordLabel.SetState(nState);
    (void)m_PasswordInput.SetState(nState);
    // The password row starts at 147, which the switch would overlap at its usual place (144 to
    // 159). At 124 it ends at 139 and leaves the row free.
    const int nTop = bShow ? kSwitchTopWithPassword : kSwitchTop;
    (void)m_PasswordSwitch.MoveWindow(kSwitchLeft, nTop, kSwitchWidth, kSwitchHeight);
}

int CCreateRoomDlg::OnCommand(int nKind, int nId, int a, int b) {
    // The base's result matters only when it is 2; otherwise this method returns 0.
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2) return 2;
    if (nKind == kCommandComboChosen && nId == kKindChoiceId) {
        // The limits depend on the kind, so a new choice of kind discards the selected limit and
        // takes that kind's preset one.
        SetPlayerLimitChoices(m_KindChoice.GetCurSel());
    } else if (nKind == kCommandChecked && nId == kPasswordSwitchId) {
        ShowPasswordRow(m_PasswordSwitch.IsChecked() != 0);
    } else if (nKind == kCommandClicked && nId == kOkId) {
        CreateRoom();
    } else if (nKind == kCommandClicked && (nId == kCancelId || nId == kCloseButtonId)) {
        (void)SetState(kStateHidden);
        // Only this way out shows the two lists again; CreateRoom hides the form without touching
        // them.
        if (g_pRoomListDlg != nullptr) (void)g_pRoomListDlg->SetState(kStateShown);
        if (g_pUserListDlg != nullptr) (void)g_pUserListDlg->SetState(kStateShown);
    }
    return 0;
}

int CCreateRoomDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    // Enter goes straight to CreateRoom and so passes the same checks as OK. The base's result is
    // still returned, so the key is not reported as consumed.
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) CreateRoom();
    return nResult;
}

// Builds the record from the form's current state. Fields not set here stay zero, among them the
// password of an unlocked room.
void CCreateRoomDlg::FillRoom(CRoomInfo& room) {
    // The record starts zero-filled, not at a room's reset values: the server fills the rest.
    std::memset(static_cast<void*>(&room), 0, sizeof room);
    char szText[CGUIEditBox::kMaxTextLength] = {};
    (void)m_TitleInput.GetEditText(szText);
    toolkit::CopyWindowText(room.title, sizeof room.title, szText);
    // The title is filtered after it was cut to the record's size, so the filter sees what would
    // be sent. The result must be copied back before Reset clears the filter.
    g_WordFilter.Filter(room.title);
    toolkit::CopyWindowText(room.title, sizeof room.title, g_WordFilter.GetResult());
    g_WordFilter.Reset();
    room.locked = m_PasswordSwitch.IsChecked() != 0 ? 1 : 0;
    // The password is read only with the switch on, so text left in the hidden input does not go
    // out with an open room.
    if (room.locked != 0) {
        (void)m_PasswordInput.GetEditText(szText);
        toolkit::CopyWindowText(room.password, sizeof room.password, szText);
    }
    const int nLimitIndex = m_LimitChoice.GetCurSel();
    // The record carries both the index and the limit it stands for: index 1 goes out as 1 here
    // and as 16 in playerLimit.
    room.value3 = nLimitIndex;
    room.playerLimit = PlayerLimitOf(nLimitIndex);
    room.optionB = RoomKindOfChannel(g_ChannelType, m_KindChoice.GetCurSel());
    room.ruleA = kNewRoomRoundSetting;
    room.mode = kNewRoomSetting;
    room.optionFlag = 0;
    room.optionC = 0;
    room.roomFlag = 0;
    // Must come after optionB is set, because the map is looked up by the room's final kind, not
    // by the kind choice.
    room.mapIndex = FirstMapOfKind(room.optionB);
}

void CCreateRoomDlg::CreateRoom() {
    // The kind-0 list ends at index 3, so this stops a selection that does not belong to it, such
    // as the 32 of kind 1. The form stays open and no message is shown.
    if (g_ChannelType == -1 && m_KindChoice.GetCurSel() == 0 && m_LimitChoice.GetCurSel() > kLargestKind0Limit)
        return;
    if (m_PasswordSwitch.IsChecked() != 0) {
        char szPassword[CGUIEditBox::kMaxTextLength] = {};
        (void)m_PasswordInput.GetEditText(szPassword);
        if (std::strlen(szPassword) < static_cast<std::size_t>(kShortestPassword)) {
            // A shorter password would go out as none: the room would be open while the player
            // believes it locked. Ask again instead; the form keeps what was typed.
            (void)CConfirmBox::ShowConfirm(GetGameRenderer(), GetScriptString("m232").c_str(),
                                           GetScriptString("m2").c_str(), 0);
            // Reached once the message box has been closed, as ShowConfirm waits for it. Nothing
            // has been sent and the form is still up.
            return;
        }
    }
    CRoomInfo room;
    FillRoom(room);
    // Without a session no request is made, and the form hides all the same.
    if (g_pClientSession != nullptr) (void)g_pClientSession->requests.SendCreateRoom(room, false);
    (void)SetState(kStateHidden);
}
