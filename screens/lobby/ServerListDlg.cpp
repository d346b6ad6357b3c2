/*
 * Runs the lobby's server screen as two pages: a list of servers, then the three channels of the
 * one picked. AddServer fills free entries, each shown by the button of the same row; PickServer
 * turns to the channel page, PickChannel records the choice for the rest of the lobby, and Connect
 * builds a new client session and opens its lobby link. Clicks arrive through OnCommand and a
 * double click on the chosen channel through MsgProc, both held back by the time of the last
 * attempt. m_nPage decides which page Render draws, from texts that LoadTexts copied beforehand.
 * Create has to run before the controls are used.
 */
#include "screens/lobby/ServerListDlg.h"

#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "engine/services/GameGlobals.h"
#include "game/options/GameOption.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/SessionEndpoints.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/WebBrowserWnd.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/WindowText.h"

CServerListDlg* g_pServerListDlg = nullptr;
DWORD g_dwLastServerConnectTime = 0;

namespace {

constexpr DWORD kServerListPartStyle = CGUIWindow::kStyleFocusParent;
constexpr int kServerListAtlas = 512;
constexpr const char* kEntryTextureFile = "UI/Temp/Window02.dds";
constexpr int kServerButtonHeight = 46;
// Both ends belong to the range. It is compared with the index the server was added with, not with
// its row on the screen.
constexpr int kSpecialFirst = 21, kSpecialLast = 30;

bool IsSpecialServer(int nIndex) {
    return nIndex >= kSpecialFirst && nIndex <= kSpecialLast;
}

// One picture of a button: texture id (or file, when bFile), atlas x, y, width, height.
struct CServerListPicture {
    // Either a script string id that resolves to the texture's name or, with bFile set, the path
    // itself. The tables can be constexpr because ids are looked up only when the pictures are
    // set.
    const char* szName;
    bool bFile;
    int x, y, w, h;
};
std::string ServerListPictureFile(const CServerListPicture& p) {
    return p.bFile ? std::string(p.szName) : GetScriptString(p.szName);
}

// Normal, hover, pressed and disabled pictures of the three channel buttons.
constexpr CServerListPicture kChannelPictures[3][4] = {
    {{"tex34", false, 0, 0, 287, 279},
     {"tex35", false, 0, 0, 287, 279},
     {"tex34", false, 1, 1, 287, 279},
     {"tex35", false, 0, 0, 287, 279}},
    {{"tex34", false, 288, 0, 193, 279},
     {"tex35", false, 288, 0, 193, 279},
     {"tex35", false, 288, 0, 193, 279},
     {"tex35", false, 288, 0, 193, 279}},
    {{"tex16", false, 0, 177, 193, 279},
     {"tex16", false, 194, 177, 193, 279},
     {"tex35", false, 0, 177, 193, 279},
     {"tex16", false, 194, 177, 193, 279}},
};
// Left, top, right and bottom of each button. The sizes match the pictures above: 315 - 28 = 287
// wide for the first, 193 for the other two, and 279 high.
constexpr int kChannelRects[3][4] = {{28, 152, 315, 431}, {319, 152, 512, 431}, {516, 152, 709, 431}};
// The states are stacked 47 pixels apart, and the disabled state reuses the normal picture. They
// start at 36 because the top of the same texture holds the 35 pixel high row icons that Render
// draws.
constexpr CServerListPicture kServerButtonPictures[4] = {{kEntryTextureFile, true, 0, 36, 341, 46},
                                                         {kEntryTextureFile, true, 0, 83, 341, 46},
                                                         {kEntryTextureFile, true, 0, 130, 341, 46},
                                                         {kEntryTextureFile, true, 0, 36, 341, 46}};
constexpr CServerListPicture kConnectPictures[4] = {{"tex1", false, 374, 353, 127, 28},
                                                    {"tex1", false, 374, 382, 127, 28},
                                                    {"tex1", false, 374, 411, 127, 28},
                                                    {"tex1", false, 374, 353, 127, 28}};

// Array order is state order: normal, hover, pressed, disabled. Call it before the button's Create
// or LoadTextures, as Create and LoadTextures of this screen both do.
void SetServerListPictures(CPictureButton& button, const CServerListPicture (&pictures)[4]) {
    for (int nState = 0; nState < 4; ++nState) {
        const CServerListPicture& p = pictures[nState];
        button.SetPicture(nState, ServerListPictureFile(p).c_str(), p.x, p.y, p.w, p.h);
    }
}

// Status texts by status 0 to 5, and the channel page's label and value texts.
constexpr const char* kStatusIds[6] = {"m158", "m159", "m160", "m162", "m161", "m163"};
// Ordered by rising load; GetEntryTexts uses one index for this text and for its colour step, so
// both tables must keep the same order.
constexpr const char* kLoadIds[4] = {"m164", "m165", "m166", "m167"};
constexpr const char* kNoChannelIds[3] = {"m931", "m932", "m933"};
// By channel, then line, then label and value. A null value id is allowed and leaves the part
// after the colon empty.
constexpr const char* kChannelLineIds[3][5][2] = {
    {{"m934", "m934_1"}, {"m935", "m935_1"}, {"m709", "m181_3"}, {"m937", "m967"}, {"m938", "m938_1"}},
    {{"m934", "m934_2"}, {"m935", "m935_2"}, {"m936", "m181"}, {"m937", "m967_1"}, {"m938", "m938_2"}},
    {{"m934", "m934_3"}, {"m935", "m935_3"}, {"m936", "m181"}, {"m937", nullptr}, {"m938", "m938_3"}},
};
// Room list titles for channels 0 to 2; entry 3 is the title Connect uses when no channel is
// chosen.
constexpr const char* kRoomListChannelIds[4] = {"m927", "m928", "m929", "m930"};

// The channel page's line tops (offsets from the screen's top) and heights.
constexpr int kChannelLineTops[2][5] = {{454, 474, 494, 514, 534}, {454, 474, 494, 514, 540}};
// Row 0 of both tables serves the first channel and row 1 the other two, whose fourth line is 38
// high instead of 19 and whose fifth starts at 540 instead of 534.
constexpr int kChannelLineHeights[2][5] = {{19, 19, 19, 19, 19}, {19, 19, 19, 38, 19}};
constexpr int kNoChannelTops[3] = {454, 474, 494};
constexpr int kNoChannelHeights[3] = {19, 40, 40};
constexpr DWORD kNoChannelFormats[3] = {0x248, 0x208, 0x208};
constexpr int kTextLeft = 68, kTextRight = 1092;

void CopyScriptText(char* szDst, std::size_t nSize, const char* szId) {
    toolkit::CopyWindowText(szDst, nSize, GetScriptString(szId).c_str());
}

}  // namespace

// The list has its full length from the start, so entries can be reached by row without a size
// check; AddServer and both pages stay within the first kShownServers.
CServerListDlg::CServerListDlg() : m_Entries(kEntryCount) {}

CServerListDlg::~CServerListDlg() {
    // The entries go back to free before the controls that show them are destroyed.
    ResetServers();
}

// Returns 0 only when the dialog itself cannot be made. A child that fails is passed over: its
// follow-up calls are skipped and the screen still counts as created.
int CServerListDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, 737, 660);
    if (CBaseDlg::Create("SERVERLIST", kScreenStyle, &rc, nullptr, kScreenId, pDevice) == 0) return 0;
    const std::string atlas = GetScriptString("tex1");
    CRectangle rcOuter(21, 146, 716, 614);
    if (m_OuterPanel.CreateFrame(5, 5, "", kServerListPartStyle, &rcOuter, this, 0) != 0)
        (void)m_OuterPanel.SetSkin(pDevice, atlas.c_str(), 12, 0, 11, 11, kServerListAtlas, kServerListAtlas);
    CRectangle rcLeft(24, 149, 367, 611);
    CRectangle rcRight(369, 149, 712, 611);
    // The pairs hold pointers, so the loop works on the member panels themselves although each
    // pair is copied.
    for (auto [pPanel, pRect] : {std::pair{&m_LeftPanel, &rcLeft}, std::pair{&m_RightPanel, &rcRight}}) {
        if (pPanel->CreateFrame(5, 5, "", kServerListPartStyle, pRect, this, 0) != 0)
            (void)pPanel->SetSkin(pDevice, atlas.c_str(), 12, 12, 11, 11, kServerListAtlas, kServerListAtlas);
    }
    // Rows start disabled and AddServer enables each one as it fills it. Row 2, for example, spans
    // 150 + 92 = 242 to 196 + 92 = 288.
    for (int i = 0; i < kShownServers; ++i) {
        CImageButton& button = m_ServerButtons[i];
        SetServerListPictures(button, kServerButtonPictures);
        CRectangle rcButton(25, 150 + kServerButtonHeight * i, 366, 196 + kServerButtonHeight * i);
        if (button.Create("", 0, &rcButton, this, kFirstServerId + i, pDevice) != 0) (void)button.Enable(0);
    }
    for (int c = 0; c < kChannelCount; ++c) {
        CTabButton& button = m_ChannelButtons[c];
        SetServerListPictures(button, kChannelPictures[c]);
        CRectangle rcButton(kChannelRects[c][0], kChannelRects[c][1], kChannelRects[c][2],
                            kChannelRects[c][3]);
        // The channel buttons wait hidden until PickServer shows them. The first is drawn pressed
        // although no channel is chosen yet, so a button's look does not tell whether a choice was
        // made; m_nChosenChannel does.
        if (button.Create("", 0, &rcButton, this, kFirstChannelId + c, pDevice) == 0) continue;
        (void)button.SetState(kStateHidden);
        if (c == 0) (void)button.SetButtonState(CPictureButton::kButtonPressed);
    }
    SetServerListPictures(m_Connect, kConnectPictures);
    CRectangle rcConnect(69, 561, 196, 589);
    if (m_Connect.Create(GetScriptString("m942_3").c_str(), 0, &rcConnect, this, kConnectId, pDevice) != 0)
        (void)m_Connect.SetState(kStateHidden);
    CRectangle rcPicture(370, 150, 711, 610);
    if (m_Picture.Create("", 0, &rcPicture, this, 0) != 0)
        (void)m_Picture.LoadTexture(pDevice, GetScriptString("tex38").c_str(),
                                    CGUIUVRect(170, 3, 341, 460, kServerListAtlas, kServerListAtlas));
    (void)GUI::LoadTexture(pDevice, GetScriptString("tex34").c_str());
    (void)GUI::LoadTexture(pDevice, GetScriptString("tex35").c_str());
    // With -1 the channel page shows its three no-channel lines and MsgProc ignores double clicks.
    m_nChosenChannel = -1;
    LoadScreenTextures(pDevice);
    LoadTexts();
    return 1;
}

void CServerListDlg::LoadScreenTextures(CRenderer* pDevice) {
    m_nEntryTexture = GUI::LoadTexture(pDevice, kEntryTextureFile);
    m_nHeaderTexture = GUI::LoadTexture(pDevice, GetScriptString("tex16").c_str());
    SetCurrentDataFolder(0);  // the texture loads leave the Texture folder current
}

// Repeats the skin, picture and text work of Create on controls that already exist, without
// creating them again or changing the page. Pictures are set anew before each button loads them,
// so changed script names take effect.
void CServerListDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    const std::string atlas = GetScriptString("tex1");
    (void)m_OuterPanel.SetSkin(pDevice, atlas.c_str(), 12, 0, 11, 11, kServerListAtlas, kServerListAtlas);
    (void)m_LeftPanel.SetSkin(pDevice, atlas.c_str(), 12, 12, 11, 11, kServerListAtlas, kServerListAtlas);
    (void)m_RightPanel.SetSkin(pDevice, atlas.c_str(), 12, 12, 11, 11, kServerListAtlas, kServerListAtlas);
    for (int i = 0; i < kShownServers; ++i) {
        SetServerListPictures(m_ServerButtons[i], kServerButtonPictures);
        (void)m_ServerButtons[i].LoadTextures(pDevice);
    }
    for (int c = 0; c < kChannelCount; ++c) {
        SetServerListPictures(m_ChannelButtons[c], kChannelPictures[c]);
        (void)m_ChannelButtons[c].LoadTextures(pDevice);
    }
    SetServerListPictures(m_Connect, kConnectPictures);
    (void)m_Connect.LoadTextures(pDevice);
    (void)m_Connect.SetText(GetScriptString("m942_3").c_str());
    (void)m_Picture.LoadTexture(pDevice, GetScriptString("tex38").c_str(),
                                CGUIUVRect(170, 3, 341, 460, kServerListAtlas, kServerListAtlas));
    // The choice is dropped along with the old textures, so the channel page returns to its
    // no-channel lines until a channel is picked again.
    m_nChosenChannel = -1;
    LoadScreenTextures(pDevice);
    LoadTexts();
}

// Copies the script texts into buffers of this dialog, so drawing a frame needs no script lookups.
// GetEntryTexts and GetChannelPageLines hand out pointers into these buffers.
void CServerListDlg::LoadTexts() {
    for (int i = 0; i < 6; ++i) CopyScriptText(m_szStatus[i], kLineBytes, kStatusIds[i]);
    CopyScriptText(m_szSpecialStatus, kLineBytes, "m883");
    for (int i = 0; i < 4; ++i) CopyScriptText(m_szLoad[i], kLineBytes, kLoadIds[i]);
    for (int i = 0; i < 3; ++i) CopyScriptText(m_szNoChannel[i], kLineBytes, kNoChannelIds[i]);
    for (int c = 0; c < kChannelCount; ++c)
        for (int n = 0; n < kChannelLines; ++n) {
            const char* const* ids = kChannelLineIds[c][n];
            const std::string label = GetScriptString(ids[0]);
            const std::string value = ids[1] ? GetScriptString(ids[1]) : std::string();
            // Room for two full lines plus the three characters of the separator and the
            // terminator; the joined text is then cut to kLineBytes by the copy.
            char szLine[kLineBytes * 2 + 4];
            std::snprintf(szLine, sizeof szLine, "%s : %s", label.c_str(), value.c_str());
            toolkit::CopyWindowText(m_szChannelLines[c][n], kLineBytes, szLine);
        }
}

// Replaces every entry with a default one and keeps the length. The buttons are not touched, so
// the test of free in PickServer is what stops a click on a row that was emptied.
void CServerListDlg::ResetServers() {
    m_Entries.assign(kEntryCount, CServerListEntry{});
}

// Takes the first free row, so rows follow the order of the calls, not nIndex. Once all shown rows
// are taken, further servers are dropped without notice. Duplicates are not looked for: the same
// server added twice fills two rows.
void CServerListDlg::AddServer(int nIndex, const char* szName, const char* szAddress, int nValue, int nLoad,
                               int nStatus) {
    // strnlen gives the full field size when no terminator lies within it, so the longest address
    // accepted is one byte shorter than the field. Too long an address is refused, not cut,
    // because a shortened one would name another host; the name is only shown and may be cut.
    if (szAddress == nullptr || szAddress[0] == '\0' ||
        strnlen(szAddress, sizeof(CServerListEntry::address)) == sizeof(CServerListEntry::address))
        return;
    for (int i = 0; i < kShownServers; ++i) {
        CServerListEntry& e = m_Entries[static_cast<size_t>(i)];
        if (e.free == 0) continue;
        e.free = 0;
        toolkit::CopyWindowText(e.name, sizeof e.name, szName);
        std::snprintf(e.address, sizeof e.address, "%s", szAddress);
        e.index = nIndex;
        e.value = nValue;
        e.load = nLoad;
        e.status = nStatus;
        (void)m_ServerButtons[i].Enable(1);
        return;
    }
}

// Sets both the controls and m_nPage; they have to change together, since Render draws the icons
// and texts by m_nPage while the buttons follow their own state.
void CServerListDlg::ShowServerPage() {
    for (int i = 0; i < kShownServers; ++i) (void)m_ServerButtons[i].SetState(kStateShown);
    for (CTabButton& button : m_ChannelButtons) (void)button.SetState(kStateHidden);
    (void)m_Connect.SetState(kStateHidden);
    m_nPage = kServerPage;
}

// Showing the screen puts it back on the server page, whichever page it was left on. Hiding it
// closes the browser window, which is separate from the dialog and would not go with it. Other
// states go straight to the base class.
int CServerListDlg::SetState(int nState) {
    if (nState == kStateShown) {
        ShowServerPage();
        (void)m_Picture.SetState(kStateShown);
    } else if (nState == kStateHidden) {
        g_WebBrowserWnd.Close();
    }
    return CBaseDlg::SetState(nState);
}

// A click on a free row does nothing, and one on a full server only brings up a message and stays
// on the list. Otherwise the row is remembered and the screen turns to the channel page.
void CServerListDlg::PickServer(int i) {
    const CServerListEntry& e = m_Entries[static_cast<size_t>(i)];
    if (e.free != 0) return;
    if (e.load >= kFullLoad) {
        (void)SessionScreens::ShowConfirm(GetScriptString("m690").c_str(), GetScriptString("m691").c_str(),
                                          0x30);
        return;  // the wait ran handlers: nothing read before it is used after it
    }
    // This is the row, not the server's own index. Connect reads the entry again through it, so a
    // list that changed in between is noticed there only if the row became free.
    m_nChosenServer = i;
    (void)m_Picture.SetState(kStateHidden);
    g_WebBrowserWnd.Hide();
    char szTitle[kTextSize];
    const std::string section = GetScriptString("m943_1");
    // Only statuses 0 to 2 are named in the title. Statuses 3 to 5 have texts as well, but get the
    // short title, as does a value out of range.
    if (e.status >= 0 && e.status <= 2)
        std::snprintf(szTitle, sizeof szTitle, "SERVERLIST / %s %s", m_szStatus[e.status], section.c_str());
    else
        std::snprintf(szTitle, sizeof szTitle, "SERVERLIST / %s", section.c_str());
    (void)CGUIWindow::SetText(szTitle);
    // Each newly picked server starts without a channel, and the connect button stays hidden until
    // PickChannel shows it.
    m_nChosenChannel = -1;
    m_nPage = kChannelPage;
    for (int n = 0; n < kShownServers; ++n) (void)m_ServerButtons[n].SetState(kStateHidden);
    for (CTabButton& button : m_ChannelButtons) (void)button.SetState(kStateShown);
    (void)m_Connect.SetState(kStateHidden);
}

// Chooses the first channel and hides the buttons. Unlike the -1 set elsewhere, this 0 counts as a
// valid choice for Connect's title and for the double click test.
void CServerListDlg::ResetChannels() {
    m_nChosenChannel = 0;
    for (int n = 0; n < kChannelCount; ++n) {
        (void)m_ChannelButtons[n].SetState(kStateHidden);
        (void)m_ChannelButtons[n].SetButtonState(n == 0 ? CPictureButton::kButtonPressed
                                                        : CPictureButton::kButtonNormal);
    }
}

// The channel is counted from 0 in the dialogs and from 1 in g_ChannelType and the session: c = 0
// gives type 1, the value the room settings panel tests in its layout. The room list gets c as
// both its current and its requested tab, so the two agree when it opens.
void CServerListDlg::PickChannel(int c) {
    ShowChosenChannel(c);
    g_ChannelType = c + 1;
    if (g_pClientSession != nullptr) g_pClientSession->channelKind = c + 1;
    if (g_pRoomListDlg != nullptr) {
        g_pRoomListDlg->m_nChannelTab = c;
        g_pRoomListDlg->m_nRequestedTab = c;
        for (int n = 0; n < CRoomListDlg::kChannelTabs; ++n)
            (void)g_pRoomListDlg->m_ChannelTabs[n].SetButtonState(n == c ? CPictureButton::kButtonPressed
                                                                         : CPictureButton::kButtonNormal);
    }
    (void)m_Connect.SetState(kStateShown);
}

// Changes only the index and the look of the buttons; g_ChannelType, the room list and the connect
// button are left alone. An index out of range keeps the earlier choice.
void CServerListDlg::ShowChosenChannel(int c) {
    if (c < 0 || c >= kChannelCount) return;
    m_nChosenChannel = c;
    for (int n = 0; n < kChannelCount; ++n)
        (void)m_ChannelButtons[n].SetButtonState(n == c ? CPictureButton::kButtonPressed
                                                        : CPictureButton::kButtonNormal);
}

// Leaves the lobby altogether. The page is reset and the screens are hidden first, and the session
// and the login connection go last, after the game and character data are cleared.
void CServerListDlg::Close() {
    ShowServerPage();
    (void)SetState(kStateHidden);
    ClearGameData();
    CharData::Clear();
    if (g_pRoomListDlg != nullptr) (void)g_pRoomListDlg->SetState(kStateHidden);
    if (g_pUserListDlg != nullptr) (void)g_pUserListDlg->SetState(kStateHidden);
    DeleteClientSession();
    DeleteAuthConnection();
}

// True means that opening the lobby link was started, not that the server has answered. Each false
// return has hidden the screen and leaves no client session behind.
bool CServerListDlg::Connect() {
    // Taken before anything can fail, so an unsuccessful attempt also holds back the next one for
    // kConnectGuardMs.
    g_dwLastServerConnectTime = GetTickCount();
    DeleteClientSession();
    // The entry may have gone since the pick (a new list came): nothing to connect to.
    if (m_nChosenServer < 0 || m_nChosenServer >= kShownServers ||
        m_Entries[static_cast<size_t>(m_nChosenServer)].free != 0) {
        (void)SetState(kStateHidden);
        return false;
    }
    const CServerListEntry& e = m_Entries[static_cast<size_t>(m_nChosenServer)];
    // The old session is already gone, so the global pointer can take the new one at once. It is
    // filled with server, account and window before the link is opened.
    auto* pSession = new CClientSession();
    g_pClientSession = pSession;
    pSession->serverIndex = e.index;
    // The precision limits how much of accountId is read as well as written, so the copy fits and
    // ends with a terminator even if the source has none within that length.
    char* szAccount = pSession->ownSlot.profile.account;
    std::snprintf(szAccount, sizeof pSession->ownSlot.profile.account, "%.*s",
                  static_cast<int>(sizeof pSession->ownSlot.profile.account - 1), g_LoginRecord.accountId);
    (void)pSession->SetServer(e.address, g_SessionEndpoints.lobbyPort, g_hMainWnd);
    pSession->SetPoint(HardwarePoint);
    pSession->serverStatus = e.status;
    if (g_pRoomListDlg != nullptr) {
        const int nTitle = m_nChosenChannel >= 0 && m_nChosenChannel < kChannelCount ? m_nChosenChannel : 3;
        char szTitle[kTextSize];
        std::snprintf(szTitle, sizeof szTitle, "ROOMLIST /  %s",
                      GetScriptString(kRoomListChannelIds[nTitle]).c_str());
        (void)g_pRoomListDlg->CGUIWindow::SetText(szTitle);
    }
    // When a connect has already been started, the test stops there and Open is not called. The
    // session is deleted and the global cleared before the warning appears, so code run from the
    // warning finds null instead of a freed session.
    if (g_bLobbyConnectStarted || !pSession->lobby.Open(nullptr, 0)) {
        delete pSession;
        g_pClientSession = nullptr;
        SessionScreens::ShowWarning(GetScriptString("m943").c_str());
        (void)SetState(kStateHidden);
        return false;
    }
    g_bLobbyConnectStarted = true;
    // Marked only once the link is being opened; servers 21 to 30 qualify.
    if (IsSpecialServer(e.index)) pSession->specialServer = 1;
    return true;
}

// A 2 from the base class means the command goes no further here. Button ids are consecutive, so
// subtracting the first id gives the row or the channel.
int CServerListDlg::OnCommand(int nKind, int nId, int a, int b) {
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2) return 2;
    if (nKind != kCommandClicked) return 0;
    if (nId >= kFirstServerId && nId < kFirstServerId + kShownServers) {
        PickServer(nId - kFirstServerId);
    } else if (nId >= kFirstChannelId && nId < kFirstChannelId + kChannelCount) {
        PickChannel(nId - kFirstChannelId);
    } else if (nId == kCloseButtonId) {
        Close();
    } else if (nId == kConnectId) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms. A click that comes too early is dropped and the screen stays; after a real
        // attempt the screen is hidden whatever the result.
        if (GetTickCount() - g_dwLastServerConnectTime < kConnectGuardMs) return 0;
        (void)Connect();
        (void)SetState(kStateHidden);
    }
    return 0;
}

// Must run on the GUI thread. A disabled or hidden screen returns 1 before it looks at the
// message.
int CServerListDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    if (msg == WM_LBUTTONDBLCLK && m_nChosenChannel >= 0 && m_nChosenChannel < kChannelCount) {
        // Cast through a signed 16-bit type because mouse coordinates can be negative: 0xFFF6 has
        // to become -10, not 65526.
        const int x = static_cast<int16_t>(LOWORD(lParam));
        const int y = static_cast<int16_t>(HIWORD(lParam));
        CRectangle rc;
        (void)m_ChannelButtons[m_nChosenChannel].GetWindowRect(&rc);
        // Only the button of the chosen channel counts. During a double click the first click
        // already picks its channel through OnCommand, so the second finds it chosen.
        if (x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom) {
            if (GetTickCount() - g_dwLastServerConnectTime < kConnectGuardMs) return 0;
            (void)Connect();  // a failure hides the screen; a success waits for the lobby's answer
        }
    }
    return CBaseDlg::MsgProc(msg, wParam, lParam);
}

// A 3 from the base class stops the frame, and without a device only the base class's result is
// passed on. The rest is drawn after the base class, so header, icons and texts lie over the
// controls.
int CServerListDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    if (nResult == 3) return 3;
    if (pDevice == nullptr) return nResult;
    const float fLeft = static_cast<float>(m_rcWindow.left), fTop = static_cast<float>(m_rcWindow.top);
    (void)pDevice->SetTexture(0, GUI::GetTexture(m_nHeaderTexture));
    // The header is 695 pixels wide, more than the 512 of its texture, so it is stored in two
    // pieces: 512 pixels from the top row, then 183 from the row at 88, joined at 21 + 512 = 533.
    UI::DrawSprite(fLeft + 21.0f, fTop + 35.0f, 512.0f, 88.0f, 0.0f, 0.0f, 512.0f, 88.0f, kServerListAtlas,
                   kServerListAtlas, -1);
    UI::DrawSprite(fLeft + 533.0f, fTop + 35.0f, 183.0f, 88.0f, 0.0f, 88.0f, 183.0f, 88.0f, kServerListAtlas,
                   kServerListAtlas, -1);
    if (m_nPage == kChannelPage) {
        RenderChannelPage(pDevice);
    } else {
        (void)pDevice->SetTexture(0, GUI::GetTexture(m_nEntryTexture));
        for (int i = 0; i < kShownServers; ++i) {
            // The icon follows the row, not the server's index: row 3 takes the picture at 38 * 3
            // = 114. Free rows get none.
            if (m_Entries[static_cast<size_t>(i)].free != 0) continue;
            CRectangle b;
            (void)m_ServerButtons[i].GetWindowRect(&b);
            UI::DrawSprite(static_cast<float>(b.left + 6), static_cast<float>(b.top + 6), 37.0f, 35.0f,
                           static_cast<float>(38 * (i % 10)), 0.0f, 37.0f, 35.0f, kServerListAtlas,
                           kServerListAtlas, -1);
        }
        RenderServerPage(pDevice);
    }
    return nResult;
}

// Returns false for a row out of range or free, and leaves out untouched then. The texts it gives
// are pointers into the dialog's buffers, valid until LoadTexts writes them again.
bool CServerListDlg::GetEntryTexts(int i, CEntryTexts& out) const {
    if (i < 0 || i >= kShownServers) return false;
    const CServerListEntry& e = m_Entries[static_cast<size_t>(i)];
    if (e.free != 0) return false;
    out = CEntryTexts{};
    // A status outside 0 to 5 sets no text or colour, which is why RenderServerPage tests szStatus
    // for null.
    if (e.status >= 0 && e.status <= 5) {
        // The special text applies only to status 0: server 25 with status 0 gets it in green,
        // while server 5 with status 0 gets the ordinary text in 191, 128, 64. Status 2 is green
        // for every server.
        const bool bSpecial = e.status == 0 && IsSpecialServer(e.index);
        const bool bGreen = e.status == 2 || bSpecial;
        out.szStatus = bSpecial ? m_szSpecialStatus : m_szStatus[e.status];
        out.statusColour[0] = bGreen ? 0 : 191;
        out.statusColour[1] = bGreen ? 255 : 128;
        out.statusColour[2] = bGreen ? 0 : 64;
    }
    struct CLoadStep {
        int nBelow, r, g, b;
    };
    // Each step holds the load it ends below and its colour. The last limit is never compared,
    // because the search stops at n = 3.
    constexpr CLoadStep kLoadSteps[4] = {
        {500, 191, 191, 191}, {1500, 0, 255, 0}, {2200, 255, 100, 0}, {0, 255, 0, 0}};
    // A limit belongs to the step above it: load 1499 stops at step 1, while 1500 goes on to step
    // 2 and stops there, being below 2200.
    int n = 0;
    while (n < 3 && e.load >= kLoadSteps[n].nBelow) ++n;
    out.szLoad = m_szLoad[n];
    out.loadColour[0] = kLoadSteps[n].r;
    out.loadColour[1] = kLoadSteps[n].g;
    out.loadColour[2] = kLoadSteps[n].b;
    return true;
}

// Fills the lines and returns how many are valid. RenderChannelPage tells its two layouts apart by
// the count 3, so kChannelLines must stay different from 3 and no greater than 5.
int CServerListDlg::GetChannelPageLines(const char* (&lines)[5]) const {
    if (m_nChosenChannel < 0 || m_nChosenChannel >= kChannelCount) {
        for (int n = 0; n < 3; ++n) lines[n] = m_szNoChannel[n];
        return 3;
    }
    for (int n = 0; n < kChannelLines; ++n) lines[n] = m_szChannelLines[m_nChosenChannel][n];
    return kChannelLines;
}

// A font set on the dialog replaces both skin fonts; without one, names and statuses are bold and
// the load is in the normal font. Places are measured from each button's rectangle, so the texts
// move with the buttons.
void CServerListDlg::RenderServerPage(CRenderer* pDevice) {
    CGUIFont* pFont = m_pFont != nullptr ? m_pFont : g_GUISkin.GetBoldFont();
    CGUIFont* pLoadFont = m_pFont != nullptr ? m_pFont : g_GUISkin.GetNormalFont();
    (void)GUI::BeginText(pDevice);
    for (int i = 0; i < kShownServers; ++i) {
        CEntryTexts texts;
        if (!GetEntryTexts(i, texts)) continue;
        CRectangle b;
        (void)m_ServerButtons[i].GetWindowRect(&b);
        CRectangle rcName(b.left + 44, b.top + 5, b.left + 111, b.top + 24);
        GUI::DrawText(&rcName, m_Entries[static_cast<size_t>(i)].name, pFont, 191, 191, 191, 0x260, -1, -1,
                      -1);
        // Name and load are drawn even when the status is unknown; only the status line is left
        // out.
        if (texts.szStatus != nullptr) {
            CRectangle rcStatus(b.left + 44, b.top + 24, b.left + 111, b.top + 43);
            GUI::DrawText(&rcStatus, texts.szStatus, pFont, texts.statusColour[0], texts.statusColour[1],
                          texts.statusColour[2], 0x260, -1, -1, -1);
        }
        CRectangle rcLoad(b.left + 279, b.top + 14, b.left + 330, b.top + 33);
        GUI::DrawText(&rcLoad, texts.szLoad, pLoadFont, texts.loadColour[0], texts.loadColour[1],
                      texts.loadColour[2], 0x248, -1, -1, -1);
    }
    GUI::EndText(pDevice);
}

// Draws either the three no-channel lines or the five of the chosen channel, at offsets from the
// top of the dialog's window.
void CServerListDlg::RenderChannelPage(CRenderer* pDevice) {
    CGUIFont* pFont = m_pFont != nullptr ? m_pFont : g_GUISkin.GetBoldFont();
    const int nLeft = m_rcWindow.left + kTextLeft, nRight = m_rcWindow.left + kTextRight;
    const char* lines[5] = {};
    const int nLines = GetChannelPageLines(lines);
    (void)GUI::BeginText(pDevice);
    for (int n = 0; n < nLines; ++n) {
        int nTop = 0, nHeight = 0;
        DWORD dwFormat = 0x248;
        if (nLines == 3) {
            nTop = kNoChannelTops[n];
            nHeight = kNoChannelHeights[n];
            dwFormat = kNoChannelFormats[n];
        } else {
            const int nLayout = m_nChosenChannel == 0 ? 0 : 1;
            nTop = kChannelLineTops[nLayout][n];
            nHeight = kChannelLineHeights[nLayout][n];
        }
        CRectangle rc(nLeft, m_rcWindow.top + nTop, nRight, m_rcWindow.top + nTop + nHeight);
        GUI::DrawText(&rc, lines[n], pFont, 255, 255, 255, dwFormat, -1, -1, -1);
    }
    GUI::EndText(pDevice);
}
