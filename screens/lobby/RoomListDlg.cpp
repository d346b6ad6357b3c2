/*
 * Runs the lobby's room list: the rows of rooms, the page and filter buttons, the chat and the
 * channel tabs. Clicks and keys become requests on the client session, while the rows are read
 * from g_RoomListRows, whose content can change between two messages. A channel switch is spread
 * over time: ClickChannelTab notes the tab and the time, UpdateChannelSwitch waits out the delay
 * and CarryOutChannelSwitch sends the request. The tabs' looks are part of that state, since the
 * shown channel's tab in its normal look marks a waiting switch.
 */
#include "screens/lobby/RoomListDlg.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GameRenderer.h"
#include "game/services/IMEInput.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomRecords.h"
#include "screens/lobby/CreateRoomDlg.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/RoomPasswordDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "ui/console/Console.h"
#include "ui/panels/ChatInput.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/PopupMenu.h"
#include "ui/toolkit/WindowManager.h"

CRoomListDlg* g_pRoomListDlg = nullptr;

namespace {

// Width and height of the picture that the atlas coordinates below refer to, in pixels.
constexpr int kAtlas = 512;
constexpr DWORD kPartStyle = CGUIWindow::kStyleFocusParent;
constexpr const char* kJoinFailure = "JoinRoom Packet Send Fail!";
constexpr const char* kFilterFailure = "IDC_ALLWAIT Failure\n";
constexpr int kTopButtonWidth = 59, kTopButtonHeight = 48;
constexpr int kTopButtonTop = 29;
constexpr int kRowHeight = 35;

// The four pictures of a button or tab: texture id and atlas x, y of each state, and the size.
struct CRoomListLook {
    const char* szIds[4];
    int xy[4][2];
    int w, h;
};

// Callers run this before the button's Create or LoadTextures, so the picture names are in place
// when the pictures are loaded. The ids are resolved here, which is why a reload has to call it
// again.
void SetLook(CPictureButton& button, const CRoomListLook& look) {
    for (int nState = 0; nState < 4; ++nState)
        button.SetPicture(nState, GetScriptString(look.szIds[nState]).c_str(), look.xy[nState][0], look.xy[nState][1],
                          look.w, look.h, kAtlas, kAtlas);
}

// The top buttons: id, left edge, tooltip id (null: none) and pictures ("tex3", disabled "tex5").
struct CTopButton {
    int nId;
    int nLeft;
    const char* szToolTip;
    CRoomListLook look;
};
// The all-rooms and waiting-rooms buttons share the place at 304; SetWaitingOnly shows one and
// hides the other, so they do not cover each other.
constexpr CTopButton kTopButtons[] = {
    {CRoomListDlg::kPreviousPageId, 44, "m168", {{"tex3", "tex3", "tex3", "tex5"}, {{420, 0}, {420, 48}, {420, 96}, {360, 96}}, kTopButtonWidth, kTopButtonHeight}},
    {CRoomListDlg::kCreateId, 113, "m170", {{"tex3", "tex3", "tex3", "tex5"}, {{0, 0}, {0, 48}, {0, 96}, {240, 0}}, kTopButtonWidth, kTopButtonHeight}},
    {CRoomListDlg::kQuickJoinId, 182, "m171", {{"tex3", "tex3", "tex3", "tex5"}, {{60, 0}, {60, 48}, {60, 96}, {360, 48}}, kTopButtonWidth, kTopButtonHeight}},
    {CRoomListDlg::kButton303Id, 243, nullptr, {{"tex3", "tex3", "tex3", "tex5"}, {{120, 0}, {120, 48}, {120, 96}, {300, 96}}, kTopButtonWidth, kTopButtonHeight}},
    {CRoomListDlg::kAllRoomsId, 304, "m172", {{"tex3", "tex3", "tex3", "tex5"}, {{180, 0}, {180, 48}, {180, 96}, {0, 0}}, kTopButtonWidth, kTopButtonHeight}},
    {CRoomListDlg::kWaitingRoomsId, 304, "m173", {{"tex3", "tex3", "tex3", "tex5"}, {{300, 288}, {300, 336}, {300, 384}, {120, 96}}, kTopButtonWidth, kTopButtonHeight}},
    {CRoomListDlg::kMessageId, 373, nullptr, {{"tex3", "tex3", "tex3", "tex5"}, {{240, 0}, {240, 48}, {240, 96}, {60, 0}}, kTopButtonWidth, kTopButtonHeight}},
    {CRoomListDlg::kNextPageId, 442, "m169", {{"tex3", "tex3", "tex3", "tex5"}, {{420, 144}, {420, 192}, {420, 240}, {420, 96}}, kTopButtonWidth, kTopButtonHeight}},
};

// The tabs: id, rectangle, tooltip id and pictures.
struct CTab {
    int nId;
    int rc[4];
    const char* szToolTip;
    CRoomListLook look;
};
// The negative x places the tabs outside the screen's left edge. The ids must stay consecutive and
// in array order, because GetTab and OnCommand get the index by subtracting the first id.
constexpr CTab kChannelTabLooks[CRoomListDlg::kChannelTabs] = {
    {255, {-187, 82, -16, 181}, nullptr, {{"tex34", "tex35", "tex34", "tex35"}, {{0, 312}, {0, 279}, {9, 9}, {171, 279}}, 171, 99}},
    {256, {-187, 183, -16, 249}, nullptr, {{"tex34", "tex35", "tex34", "tex35"}, {{0, 412}, {0, 379}, {9, 110}, {171, 379}}, 171, 66}},
    {257, {-187, 251, -16, 317}, nullptr, {{"tex34", "tex35", "tex34", "tex35"}, {{172, 312}, {0, 446}, {9, 178}, {171, 446}}, 171, 66}},
};
// Both toggles have the same rectangle: they are two faces of one button, and m_nToggleFace tells
// which one is shown.
constexpr CTab kToggleA = {CRoomListDlg::kToggleAId, {432, 622, 525, 646}, "m968", {{"tex34", "tex34", "tex34", "tex34"}, {{172, 429}, {172, 479}, {172, 429}, {172, 454}}, 93, 24}};
constexpr CTab kToggleB = {CRoomListDlg::kToggleBId, {432, 622, 525, 646}, "m969", {{"tex34", "tex34", "tex34", "tex34"}, {{266, 429}, {266, 479}, {266, 429}, {266, 454}}, 93, 24}};
constexpr CTab kScopeA = {CRoomListDlg::kScopeAId, {19, 395, 103, 419}, nullptr, {{"tex34", "tex34", "tex34", "tex34"}, {{257, 379}, {257, 404}, {257, 379}, {257, 379}}, 84, 24}};
constexpr CTab kScopeB = {CRoomListDlg::kScopeBId, {103, 395, 187, 419}, nullptr, {{"tex34", "tex34", "tex34", "tex34"}, {{172, 379}, {172, 404}, {172, 379}, {172, 379}}, 84, 24}};

constexpr CRoomListLook kRowLook = {{"tex1", "tex1", "tex1", "tex1"}, {{0, 110}, {0, 146}, {0, 182}, {0, 110}}, 481, 35};

// The frames: border, rectangle, texture id and atlas rectangle.
struct CFrameLook {
    int nBorder;
    int rc[4];
    const char* szId;
    int uv[4];
};
// Each atlas square is two borders and one middle pixel wide: 2 x 26 + 1 = 53, 2 x 20 + 1 = 41 and
// 2 x 5 + 1 = 11. A new border width needs a square to match.
constexpr CFrameLook kButtonBarLook = {26, {0, 26, 545, 79}, "tex3", {180, 433, 53, 53}};
constexpr CFrameLook kListFrameLook = {20, {11, 82, 533, 389}, "tex1", {24, 0, 41, 41}};
constexpr CFrameLook kInnerFrameLook = {5, {22, 104, 503, 386}, "tex1", {12, 12, 11, 11}};
// Six edges bound five column headers; header n runs from edge n to edge n + 1, so header 2 covers
// x 110 to 375.
constexpr int kHeaderEdges[6] = {22, 70, 110, 375, 442, 503};
constexpr int kHeaderTop = 85, kHeaderBottom = 104;
constexpr int kHeaderUV[4] = {0, 24, 11, 11};
constexpr int kSeparatorLefts[2] = {176, 367};

void MakeFrame(CGUIFrameWindow& frame, CGUIWindow* pParent, const CFrameLook& look, CRenderer* pDevice) {
    CRectangle rc(look.rc[0], look.rc[1], look.rc[2], look.rc[3]);
    // A frame that could not be created gets no skin.
    if (frame.CreateFrame(look.nBorder, look.nBorder, "", kPartStyle, &rc, pParent, 0) == 0) return;
    (void)frame.SetSkin(pDevice, GetScriptString(look.szId).c_str(), look.uv[0], look.uv[1], look.uv[2], look.uv[3],
                        kAtlas, kAtlas);
}

// Gives an existing frame its picture again without creating it anew, for the reload.
void SkinFrame(CGUIFrameWindow& frame, const CFrameLook& look, CRenderer* pDevice) {
    (void)frame.SetSkin(pDevice, GetScriptString(look.szId).c_str(), look.uv[0], look.uv[1], look.uv[2], look.uv[3],
                        kAtlas, kAtlas);
}

CFrameLook HeaderLook(int n) {
    return {5, {kHeaderEdges[n], kHeaderTop, kHeaderEdges[n + 1], kHeaderBottom}, "tex1",
            {kHeaderUV[0], kHeaderUV[1], kHeaderUV[2], kHeaderUV[3]}};
}

void LoadSeparator(CGUIWindow& separator, CRenderer* pDevice) {
    (void)separator.LoadTexture(pDevice, GetScriptString("tex3").c_str(), CGUIUVRect(234, 433, 2, 53, kAtlas, kAtlas));
}

void CreateTab(CTabButton& tab, CGUIWindow* pParent, const CTab& t, CRenderer* pDevice) {
    SetLook(tab, t.look);
    CRectangle rc(t.rc[0], t.rc[1], t.rc[2], t.rc[3]);
    (void)tab.Create("", 0, &rc, pParent, t.nId, pDevice);
}

void ConsoleLine(const char* szLine) {
    // The console is optional: without one the line is dropped.
    if (g_pConsole != nullptr) (void)g_pConsole->AddLine(szLine, false);
}

void ShowMessage(const char* szId) {
    // Without a message box the text is dropped and the caller goes on as usual.
    if (g_pMessageBox == nullptr) return;
    (void)g_pMessageBox->CMessageBox::SetText(GetScriptString(szId).c_str());
    (void)g_pMessageBox->SetState(CGUIWindow::kStateShown);
    (void)g_pMessageBox->SetFocus(true);
}

// A room number one past the value, kept an int.
int OnePast(int64_t n) {
    // The sum is made in 64 bits and then capped: 7 gives 8, and INT_MAX stays INT_MAX where an
    // int addition would overflow.
    return static_cast<int>(std::min<int64_t>(n + 1, INT_MAX));
}

}  // namespace

CRoomListDlg::CRoomListDlg() = default;

CRoomListDlg::~CRoomListDlg() = default;

// Any id not listed gives the next-page button, so the caller gets a valid reference but no sign
// that the id was unknown.
CImageButton& CRoomListDlg::GetButton(int nId) {
    switch (nId) {
        case kCreateId: return m_Create;
        case kQuickJoinId: return m_QuickJoin;
        case kButton303Id: return m_Button303;
        case kMessageId: return m_Message;
        case kAllRoomsId: return m_AllRooms;
        case kWaitingRoomsId: return m_WaitingRooms;
        case kPreviousPageId: return m_PreviousPage;
        default: return m_NextPage;
    }
}

CTabButton& CRoomListDlg::GetTab(int nId) {
    switch (nId) {
        case kToggleAId: return m_ToggleA;
        case kToggleBId: return m_ToggleB;
        case kScopeAId: return m_ScopeA;
        case kScopeBId: return m_ScopeB;
        default: {
            // Ids outside the channel tabs are clamped to the first or last tab, which keeps the
            // index inside the array.
            const int nTab = std::clamp(nId - kFirstChannelTabId, 0, kChannelTabs - 1);
            return m_ChannelTabs[nTab];
        }
    }
}

int CRoomListDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, 545, 659);
    // When the base refuses the screen, nothing else is built and the caller gets 0.
    if (CBaseDlg::Create("ROOMLIST", kScreenStyle, &rc, nullptr, kScreenId, pDevice) == 0) return 0;
    CreateControls(pDevice);
    LoadToolTips();

    (void)m_AllRooms.SetState(kStateHidden);
    // The channel tabs stay hidden until SetState shows them together with the screen.
    for (CTabButton& tab : m_ChannelTabs) (void)tab.SetState(kStateHidden);
    (void)m_ToggleB.SetState(kStateHidden);
    (void)m_ToggleA.SetButtonState(CPictureButton::kButtonPressed);
    (void)m_ToggleA.SetState(kStateShown);
    (void)m_ScopeA.SetButtonState(CPictureButton::kButtonPressed);
    // These fields repeat the looks set just above; LoadTextures later restores the looks from
    // them, so both must start out the same.
    m_nToggleFace = 0;
    m_nChatScope = 0;
    m_nChannelTab = 0;
    // Equal to the shown tab, which means that no switch is waiting.
    m_nRequestedTab = 0;
    // The shown channel's tab is selected, as the server list and the switch leave it: a tab in
    // its normal look would count as a switch waiting to be carried out.
    (void)m_ChannelTabs[0].SetButtonState(CPictureButton::kButtonPressed);
    (void)m_ChatInput.SetMaxLength(kChatInputLimit);

    LoadScreenTextures(pDevice);
    m_nHoveredRow = -1;
    m_nPointerX = 0;
    m_nPointerY = 0;
    m_fBlinkTime = 0.0f;
    return 1;
}

void CRoomListDlg::CreateControls(CRenderer* pDevice) {
    // The first child made is the front one: the controls come before the frames around them, so
    // the frames lie behind and take none of their clicks.
    for (int n = 0; n < 2; ++n) {
        CRectangle rc(kSeparatorLefts[n], 26, kSeparatorLefts[n] + 2, 79);
        if (m_Separators[n].Create("", kPartStyle, &rc, this, 0) != 0) LoadSeparator(m_Separators[n], pDevice);
    }
    for (const CTopButton& b : kTopButtons) {
        CImageButton& button = GetButton(b.nId);
        // The look comes before Create, which receives the device.
        SetLook(button, b.look);
        CRectangle rc(b.nLeft, kTopButtonTop, b.nLeft + kTopButtonWidth, kTopButtonTop + kTopButtonHeight);
        (void)button.Create("", 0, &rc, this, b.nId, pDevice);
    }
    CRectangle rcScroll(503, 83, 524, 388);
    (void)m_ScrollBar.Create("", CGUIScrollBar::kStyleVertical, &rcScroll, this, kScrollBarId, pDevice);
    for (int i = 0; i < kRows; ++i) {
        SetLook(m_Rows[i], kRowLook);
        // Rows are 35 high and 35 apart, so they touch without a gap: row 0 covers y 105 to 140,
        // row 2 covers 175 to 210.
        CRectangle rc(23, 105 + kRowHeight * i, 504, 140 + kRowHeight * i);
        (void)m_Rows[i].Create("", 0, &rc, this, kFirstRowId + i, pDevice);
    }
    CreateTab(m_ScopeA, this, kScopeA, pDevice);
    CreateTab(m_ScopeB, this, kScopeB, pDevice);
    CRectangle rcList(19, 419, 525, 622);
    (void)m_ChatList.Create("", 0x100, &rcList, this, kChatListId, pDevice);
    CRectangle rcInput(19, 621, 432, 647);
    (void)m_ChatInput.Create("", 0, &rcInput, this, kChatInputId, pDevice);
    CreateTab(m_ToggleA, this, kToggleA, pDevice);
    CreateTab(m_ToggleB, this, kToggleB, pDevice);
    for (int n = 0; n < kChannelTabs; ++n) CreateTab(m_ChannelTabs[n], this, kChannelTabLooks[n], pDevice);
    for (int n = 0; n < 5; ++n) MakeFrame(m_Headers[n], this, HeaderLook(n), pDevice);
    MakeFrame(m_InnerFrame, this, kInnerFrameLook, pDevice);
    MakeFrame(m_ListFrame, this, kListFrameLook, pDevice);
    MakeFrame(m_ButtonBar, this, kButtonBarLook, pDevice);
}

void CRoomListDlg::LoadToolTips() {
    // Buttons without a tooltip id are skipped. The texts are fetched from the script each time,
    // so calling this again after a language change replaces them.
    for (const CTopButton& b : kTopButtons)
        if (b.szToolTip != nullptr) GetButton(b.nId).SetToolTipText(GetScriptString(b.szToolTip).c_str());
    m_ToggleA.SetToolTipText(GetScriptString(kToggleA.szToolTip).c_str());
    m_ToggleB.SetToolTipText(GetScriptString(kToggleB.szToolTip).c_str());
}

void CRoomListDlg::LoadScreenTextures(CRenderer* pDevice) {
    constexpr const char* kIds[kTextures] = {"tex1", "tex5", "tex39", "tex40"};
    // The data folder is a global setting: it is switched for these loads only and put back to 0,
    // otherwise later loads elsewhere would look in folder 2.
    SetCurrentDataFolder(2);
    for (int n = 0; n < kTextures; ++n) m_nTextures[n] = GUI::LoadTexture(pDevice, GetScriptString(kIds[n]).c_str());
    SetCurrentDataFolder(0);
    LoadTexts();
}

// Repeats the looks as well as the loads, because the script may now name other picture files for
// the same ids. Nothing is created here, so the controls must exist already.
void CRoomListDlg::LoadControlPictures(CRenderer* pDevice) {
    SkinFrame(m_ButtonBar, kButtonBarLook, pDevice);
    for (CGUIWindow& separator : m_Separators) LoadSeparator(separator, pDevice);
    for (const CTopButton& b : kTopButtons) {
        CImageButton& button = GetButton(b.nId);
        SetLook(button, b.look);
        (void)button.LoadTextures(pDevice);
    }
    SkinFrame(m_ListFrame, kListFrameLook, pDevice);
    SkinFrame(m_InnerFrame, kInnerFrameLook, pDevice);
    for (int n = 0; n < 5; ++n) SkinFrame(m_Headers[n], HeaderLook(n), pDevice);
    for (CImageButton& row : m_Rows) {
        SetLook(row, kRowLook);
        (void)row.LoadTextures(pDevice);
    }
    // The channel tabs are written out one by one: a further tab added to kChannelTabLooks needs
    // its own entry here, or its pictures are not reloaded.
    const std::pair<CTabButton*, const CTab*> tabs[] = {
        {&m_ScopeA, &kScopeA},
        {&m_ScopeB, &kScopeB},
        {&m_ToggleA, &kToggleA},
        {&m_ToggleB, &kToggleB},
        {&m_ChannelTabs[0], &kChannelTabLooks[0]},
        {&m_ChannelTabs[1], &kChannelTabLooks[1]},
        {&m_ChannelTabs[2], &kChannelTabLooks[2]},
    };
    for (const auto& [pTab, pLook] : tabs) {
        SetLook(*pTab, pLook->look);
        (void)pTab->LoadTextures(pDevice);
    }
}

void CRoomListDlg::LoadTextures(CRenderer* pDevice) {
    // The base and the controls reload first, since that resets the looks which the lines below
    // restore.
    CBaseDlg::LoadTextures(pDevice);
    LoadControlPictures(pDevice);
    // The tabs' reload put them back in their normal look; the current channel, the chat scope and
    // the toggle face are shown again. The current channel's tab is selected, not normal: normal
    // would carry out a switch to the same channel once the click delay has passed.
    (void)m_ChannelTabs[m_nChannelTab].SetButtonState(CPictureButton::kButtonPressed);
    (void)m_ChannelTabs[m_nChannelTab].SetState(kStateShown);
    (void)m_ScopeA.SetButtonState(m_nChatScope == 0 ? CPictureButton::kButtonPressed : CPictureButton::kButtonNormal);
    (void)m_ScopeB.SetButtonState(m_nChatScope == 0 ? CPictureButton::kButtonNormal : CPictureButton::kButtonPressed);
    // The face comes from the stored field and not from the buttons, whose looks the reload has
    // changed.
    if (m_nToggleFace == 0) {
        (void)m_ToggleA.SetState(kStateShown);
        (void)m_ToggleB.SetState(kStateHidden);
    } else {
        (void)m_ToggleA.SetState(kStateHidden);
        (void)m_ToggleB.SetState(kStateShown);
        (void)m_ToggleB.SetButtonState(CPictureButton::kButtonHover);
    }
    LoadScreenTextures(pDevice);
    LoadToolTips();
}

// Showing brings up the tabs, adds the greeting line to the chat and gives the chat input the
// focus. Hiding empties the chat list and drops a switch that is still waiting. Both then go
// through the base, which changes the state itself.
int CRoomListDlg::SetState(int nState) {
    if (nState == kStateShown) {
        // Both conditions must hold for the tabs to be shown; otherwise they keep the state they
        // had.
        if (g_LoginRecord.grade >= 0 && g_ChannelType != -1)
            for (CTabButton& tab : m_ChannelTabs) (void)tab.SetState(kStateShown);
        (void)m_ChatList.AddColorString(GetScriptString("m366").c_str(), 255, 255, 0);
        (void)m_ChatInput.SetFocus(true);
    } else if (nState == kStateHidden) {
        (void)m_ChatList.ResetContent();
        // ClickChannelTab locks the tab it switches to; a cancelled switch does not reach
        // CarryOutChannelSwitch, so the lock is released here.
        for (CTabButton& tab : m_ChannelTabs) tab.SetLocked(false);
        if (m_nRequestedTab != m_nChannelTab) {
            // The cancelled switch's tab goes back to normal and the shown channel's is selected
            // again, so the next showing does not carry the switch out after all.
            for (CTabButton& tab : m_ChannelTabs) (void)tab.SetButtonState(CPictureButton::kButtonNormal);
            (void)m_ChannelTabs[m_nChannelTab].SetButtonState(CPictureButton::kButtonPressed);
        }
        // From here on requested and shown tab agree, which MsgProc and UpdateChannelSwitch read
        // as no switch waiting.
        m_nRequestedTab = m_nChannelTab;
    }
    return CBaseDlg::SetState(nState);
}

bool CRoomListDlg::RowContains(int i, int x, int y) {
    CRectangle rc;
    (void)m_Rows[i].GetWindowRect(&rc);
    // All four edges count as inside, so neighbouring rows share their common line; the caller's
    // search takes the upper row there.
    return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
}

void CRoomListDlg::JoinRoom(int nRow, int nRoomNumber, bool bLocked, bool bObserve) {
    // A locked room sends nothing from here: the password box takes over with the row and the
    // mode. The row matters only on this path, as an open room is entered by its number.
    if (bLocked) {
        if (g_pRoomPasswordDlg == nullptr) return;
        g_pRoomPasswordDlg->Open(nRow, bObserve ? CRoomPasswordDlg::kModeObserve : CRoomPasswordDlg::kModeJoin);
        return;
    }
    // A missing session leaves the sender null, and that ends in the same console line as a failed
    // send.
    CRequestSender* pSender = g_pClientSession != nullptr ? &g_pClientSession->requests : nullptr;
    const bool bSent = pSender != nullptr && (bObserve ? pSender->SendRoomEntry(1, nRoomNumber, nullptr)
                                                       : pSender->SendJoinRoom(nRoomNumber, nullptr));
    if (!bSent) ConsoleLine(kJoinFailure);
}

void CRoomListDlg::RunRowMenu(int nRow, int x, int y) {
    // The menu waits in the main loop, where the network pump may put another room into the row:
    // the choice acts on the room the menu was opened for.
    const int nRoomNumber = g_RoomListRows[nRow].roomNumber;
    const bool bLocked = g_RoomListRows[nRow].locked != 0;
    CPopupMenu menu;
    (void)menu.AddItem(kMenuJoin, GetScriptString("m190").c_str());
    (void)menu.AddItem(kMenuObserve, GetScriptString("m191").c_str());
    // Blocks until the menu closes; a result other than the two items means that nothing was
    // chosen.
    const int nChoice = menu.TrackPopup(GetGameRenderer(), x, y);
    if (nChoice != kMenuJoin && nChoice != kMenuObserve) return;
    // The password box reads its room from the row: when the row now holds another room, the box
    // would ask for that one's password.
    if (bLocked && g_RoomListRows[nRow].roomNumber != nRoomNumber) return;
    // Uses the number and the lock saved before the menu opened, so an open room is still the
    // right one even if its row has changed meanwhile.
    JoinRoom(nRow, nRoomNumber, bLocked, nChoice == kMenuObserve);
}

int CRoomListDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    // The cast keeps the sign: 0xFFF0 becomes -16, not 65520. Coordinates can be negative on a
    // desktop with a monitor left of or above the main one.
    const int x = static_cast<int16_t>(LOWORD(lParam));
    const int y = static_cast<int16_t>(HIWORD(lParam));
    if (msg == WM_MOUSEMOVE) {
        m_nPointerX = x;
        m_nPointerY = y;
        // While a switch waits, every mouse move puts the requested tab back into its hover look.
        if (m_nRequestedTab != m_nChannelTab)
            (void)m_ChannelTabs[m_nRequestedTab].SetButtonState(CPictureButton::kButtonHover);
    } else if (msg == WM_RBUTTONDOWN && g_pClientSession != nullptr &&
               g_pClientSession->accountGrade >= kObserverMenuClass) {
        int nRow = -1;
        // Stops at the first hit. A negative room number marks an empty row, which gets no menu.
        for (int i = 0; i < kRows && nRow < 0; ++i)
            if (g_RoomListRows[i].roomNumber >= 0 && RowContains(i, x, y)) nRow = i;
        // A right click beside the filled rows ends here and does not reach the base.
        if (nRow < 0) return 0;
        RunRowMenu(nRow, x, y);
    }
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    // What follows serves the chat input only, so it is skipped unless the input has the IME
    // focus.
    if (m_ChatInput.HasIMEFocus() == 0) return nResult;
    if (msg == WM_KEYDOWN) {
        OnChatKey(wParam);
        // Reports Enter as handled, also when the line was empty; the arrow keys go on with the
        // base's result.
        if (wParam == VK_RETURN) return 2;
    } else if (msg == WM_CHAR && wParam == '"') {
        CIMEInput* pIME = GUI::GetIME();
        const char* szText = pIME != nullptr ? pIME->GetText() : nullptr;
        // A typed quotation mark copies the IME's current text into the input; an empty text
        // leaves the input alone.
        if (szText != nullptr && szText[0] != '\0') (void)m_ChatInput.SetEditText(szText);
    }
    return nResult;
}

void CRoomListDlg::OnChatKey(WPARAM vk) {
    // GetEditText is given no size, so the buffer must hold the longest text and its terminator.
    // The zero fill makes it an empty line until something is written.
    char szLine[CGUIEditBox::kMaxTextLength + 1] = {};
    if (vk == VK_RETURN) {
        (void)m_ChatInput.GetEditText(szLine);
        (void)m_ChatInput.SetEditText("");
        if (szLine[0] == '\0') return;
        // The scope is read from the tab's look and not from m_nChatScope, so code that changes
        // one must change the other, as the scope case in OnCommand does.
        const bool bChannel = m_ScopeA.GetButtonState() == CPictureButton::kButtonPressed;
        (void)UI::SendChat(szLine, bChannel ? UI::kChatKindChannel : UI::kChatKindAll);
    } else if (vk == VK_UP || vk == VK_DOWN) {
        (void)m_ChatInput.GetEditText(szLine);
        // The arrows change a line that has already been started; an empty one stays empty.
        if (szLine[0] == '\0') return;
        // The line is rewritten in place within the buffer's size, and 0 means it did not change,
        // so the input is left untouched.
        const int nChanged = vk == VK_UP ? UI::PrevWhisperName(szLine, sizeof szLine)
                                         : UI::NextWhisperName(szLine, sizeof szLine);
        if (nChanged != 0) (void)m_ChatInput.SetEditText(szLine);
    }
}

int CRoomListDlg::OnCommand(int nKind, int nId, int a, int b) {
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2) return 2;
    // Double clicks are handled before the filter below, which lets only single clicks through.
    if (nKind == kCommandDoubleClicked && nId >= kFirstRowId && nId < kFirstRowId + kRows) {
        const int nRow = nId - kFirstRowId;
        const CRoomInfo& room = g_RoomListRows[nRow];
        // An empty row has a negative number and is ignored. A double click enters as a player;
        // observing is offered only by the row menu.
        if (room.roomNumber >= 0) JoinRoom(nRow, room.roomNumber, room.locked != 0, false);
        return 0;
    }
    if (nKind != kCommandClicked) return 0;
    // A server status of 2 bars both ways to a new game: creating answers with a message, quick
    // join does nothing.
    const bool bKindTwo = g_pClientSession != nullptr && g_pClientSession->serverStatus == 2;
    switch (nId) {
        case kCreateId:
            if (bKindTwo) {
                ShowMessage("m692");
                break;
            }
            if (g_pCreateRoomDlg != nullptr) (void)g_pCreateRoomDlg->SetState(kStateShown);
            (void)SetState(kStateHidden);
            if (g_pUserListDlg != nullptr) (void)g_pUserListDlg->SetState(kStateHidden);
            break;
        case kQuickJoinId:
            if (g_pClientSession != nullptr && !bKindTwo) (void)g_pClientSession->requests.SendQuickJoin();
            break;
        case kMessageId:
            ShowMessage("m693");
            break;
        case kAllRoomsId:
        case kWaitingRoomsId:
            SetWaitingOnly(nId == kWaitingRoomsId);
            break;
        case kPreviousPageId:
        case kNextPageId:
            TurnPage(nId == kPreviousPageId);
            break;
        case kScopeAId:
        case kScopeBId:
            m_nChatScope = nId == kScopeAId ? 0 : 1;
            (void)m_ScopeA.SetButtonState(m_nChatScope == 0 ? CPictureButton::kButtonPressed
                                                            : CPictureButton::kButtonNormal);
            (void)m_ScopeB.SetButtonState(m_nChatScope == 0 ? CPictureButton::kButtonNormal
                                                            : CPictureButton::kButtonPressed);
            break;
        case kToggleAId:
            // The face is stored as well as shown, so that LoadTextures can bring it back.
            m_nToggleFace = 1;
            (void)m_ToggleA.SetState(kStateHidden);
            (void)m_ToggleB.SetState(kStateShown);
            (void)m_ToggleB.SetButtonState(CPictureButton::kButtonHover);
            break;
        case kToggleBId:
            m_nToggleFace = 0;
            (void)m_ToggleA.SetState(kStateShown);
            (void)m_ToggleB.SetState(kStateHidden);
            break;
        default:
            if (nId >= kFirstChannelTabId && nId < kFirstChannelTabId + kChannelTabs)
                ClickChannelTab(nId - kFirstChannelTabId);
            break;
    }
    return 0;
}

// Starts the list again at page 0 with the new filter. The two buttons swap even when the request
// could not be sent, and the one shown offers the opposite choice: with the filter on, the
// all-rooms button appears.
void CRoomListDlg::SetWaitingOnly(bool bOn) {
    bool bSent = false;
    if (g_pClientSession != nullptr) {
        g_pClientSession->roomListOrdered = bOn ? 1 : 0;
        g_pClientSession->roomListPage = 0;
        g_pClientSession->roomListBackwards = 0;
        bSent = g_pClientSession->requests.RequestRoomList(0, bOn ? 1 : 0, 0);
    }
    if (!bSent) ConsoleLine(kFilterFailure);
    (void)m_AllRooms.SetState(bOn ? kStateShown : kStateHidden);
    (void)m_WaitingRooms.SetState(bOn ? kStateHidden : kStateShown);
}

void CRoomListDlg::TurnPage(bool bBackwards) {
    if (g_pClientSession == nullptr) return;
    CClientSession& session = *g_pClientSession;
    // Stored before the request goes out, for both kinds of list.
    session.roomListBackwards = bBackwards ? 1 : 0;
    if (session.roomListOrdered == 0) {
        // Going back stops at page 0, so page 0 asks for page 0 again; forward from page 4 asks
        // for 5. The session's page number is not changed here.
        const int nPage = bBackwards ? std::max(session.roomListPage - 1, 0) : OnePast(session.roomListPage);
        (void)session.requests.RequestRoomList(nPage, 0, bBackwards ? 1 : 0);
        return;
    }
    // The waiting rooms are not on fixed pages: the request names the room to go on from.
    int nFrom = g_RoomListRows[0].roomNumber;
    for (int i = 1; i < kRows; ++i) {
        const int n = g_RoomListRows[i].roomNumber;
        // Empty rows have no number to go on from.
        if (n < 0) continue;
        // With rooms 12, 15 and 19 listed, going back sends 12 and going forward sends 20, one
        // past the highest.
        nFrom = bBackwards ? std::min(nFrom, n) : std::max(nFrom, n);
    }
    if (bBackwards)
        (void)session.requests.RequestRoomList(nFrom, 1, 1);
    else
        (void)session.requests.RequestRoomList(OnePast(nFrom), 1, 0);
}

void CRoomListDlg::ClickChannelTab(int nTab) {
    m_nRequestedTab = nTab;
    // A click on the shown channel's own tab leaves no switch waiting and changes no look.
    if (nTab == m_nChannelTab) return;
    // The delay counts from this click.
    m_dwTabClickTime = GetTickCount();
    // This includes the shown channel's tab, whose normal look is what UpdateChannelSwitch waits
    // for. Without it the switch would not be carried out.
    for (CTabButton& tab : m_ChannelTabs) {
        (void)tab.SetButtonState(CPictureButton::kButtonNormal);
        (void)tab.SetState(kStateHidden);
    }
    CTabButton& tab = m_ChannelTabs[nTab];
    (void)tab.SetState(kStateShown);
    (void)tab.SetButtonState(CPictureButton::kButtonHover);
    // Stays locked until the switch is carried out or the screen is hidden.
    tab.SetLocked(true);
}

void CRoomListDlg::UpdateChannelSwitch(CRenderer* pDevice) {
    // Unsigned subtraction stays right when the tick counter wraps: a click at 0xFFFFFF00 seen at
    // 0x00000100 is 512 ms old.
    const bool bDue = GetTickCount() - m_dwTabClickTime > kChannelSwitchDelayMs;
    // Needs the delay over, the shown channel's tab in its normal look and a channel type other
    // than -1; until then the waiting text below is drawn.
    if (bDue && m_ChannelTabs[m_nChannelTab].GetButtonState() == CPictureButton::kButtonNormal &&
        g_ChannelType != -1) {
        CarryOutChannelSwitch();
        return;
    }
    if (m_nRequestedTab == m_nChannelTab) return;
    if (pDevice != nullptr && GUI::BeginText(pDevice) != 0) {
        CGUIFont* pFont = m_pFont != nullptr ? m_pFont : g_GUISkin.GetBoldFont();
        // The text stands at y 120, 188 or 256 for tab 0, 1 or 2, in step with the tabs, whose
        // tops at 183 and 251 are also 68 apart.
        GUI::DrawTextAt(30, 120 + 68 * m_nRequestedTab, m_szTexts[kTextSwitching], pFont, 255, 255, 255, 0x260, -1,
                        -1, -1);
        GUI::EndText(pDevice);
    }
    // Keeps the looks of a waiting switch in order: all tabs normal and the requested one hovered.
    // The shown channel's tab stays normal, so the switch can still fall due.
    if (m_ChannelTabs[m_nChannelTab].GetButtonState() == CPictureButton::kButtonNormal) {
        for (CTabButton& tab : m_ChannelTabs) (void)tab.SetButtonState(CPictureButton::kButtonNormal);
        (void)m_ChannelTabs[m_nRequestedTab].SetButtonState(CPictureButton::kButtonHover);
    }
}

void CRoomListDlg::CarryOutChannelSwitch() {
    // Done first, because everything below names the new channel through this field.
    m_nChannelTab = m_nRequestedTab;
    if (g_pServerListDlg != nullptr) g_pServerListDlg->ShowChosenChannel(m_nChannelTab);
    // Channels are numbered from 1 in the request, so tab 0 sends 1. While the login record holds
    // a positive reconnect key, -1 is sent instead of a number.
    if (g_pClientSession != nullptr)
        (void)g_pClientSession->requests.SendEnterChannel(g_LoginRecord.reconnectKey > 0 ? -1 : m_nChannelTab + 1);
    // Brings back the tabs that the click had hidden; the new channel's tab is pressed afterwards,
    // so its look no longer marks a waiting switch.
    for (CTabButton& tab : m_ChannelTabs) {
        (void)tab.SetButtonState(CPictureButton::kButtonNormal);
        (void)tab.SetState(kStateShown);
    }
    (void)m_ChannelTabs[m_nChannelTab].SetButtonState(CPictureButton::kButtonPressed);
    m_ChannelTabs[m_nRequestedTab].SetLocked(false);
    // Restarts the delay, so no further switch can fall due right after this one.
    m_dwTabClickTime = GetTickCount();
    SetChannelTitle();
    // The new channel starts unfiltered at page 0, and the two filter buttons are set to match. No
    // room list is requested here.
    if (g_pClientSession != nullptr) {
        g_pClientSession->roomListOrdered = 0;
        g_pClientSession->roomListPage = 0;
    }
    (void)m_AllRooms.SetState(kStateHidden);
    (void)m_WaitingRooms.SetState(kStateShown);
}

void CRoomListDlg::SetChannelTitle() {
    constexpr const char* kIds[4] = {"m944", "m944_1", "m944_2", "m944_3"};
    // A tab outside the range takes the fourth title instead of reading past the ids.
    const int n = m_nChannelTab >= 0 && m_nChannelTab < kChannelTabs ? m_nChannelTab : 3;
    char szTitle[kTextSize];
    // A long channel name is cut to the buffer and still ends with a terminator.
    std::snprintf(szTitle, sizeof szTitle, "ROOMLIST / %s ", GetScriptString(kIds[n]).c_str());
    (void)CGUIWindow::SetText(szTitle);
}
