#pragma once
// The server list screen (g_pServerListDlg, "SERVERLIST", id 200): up to ten lobby servers with
// their load on the server page; picking one turns to the channel page with three channel pictures,
// a description of the chosen channel and a connect button. Connecting makes the one session
// (g_pClientSession) for the chosen server and opens its lobby connection; the close button logs
// the player out. The authentication answer and the login screen fill it. Main thread only.
//
// Layout (relative to the screen, 737 x 660, style 0xd0, placed at (247, 59) by the UI manager):
// outer panel (21, 146, 716, 614) skinned "tex1" (12, 0, 11, 11); left (24, 149, 367, 611) and
// right (369, 149, 712, 611) panels "tex1" (12, 12, 11, 11), all borders 5 x 5, style 8; server
// button i (25, 150 + 46 i, 366, 196 + 46 i), id 210 + i, created disabled, pictures of
// "UI/Temp/Window02.dds"; channel buttons 250 (28, 152, 315, 431), 251 (319, 152, 512, 431), 252
// (516, 152, 709, 431) of "tex34", "tex35" and "tex16", created hidden; connect button 255 (69,
// 561, 196, 589) with the text of "m942_3", created hidden; picture (370, 150, 711, 610) of "tex38"
// (170, 3)-(511, 463).
#include <kv/base/Win32Types.h>

#include <vector>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/ImageButton.h"
#include "ui/toolkit/TabButton.h"

class CRenderer;

// One server of the list.
struct CServerListEntry {
    BYTE free = 1;          // non-zero: the slot holds no server
    char name[128] = {};    // shown on the server's button
    char address[67] = {};  // the lobby server's address
    int index = 0;          // the source's number; 21 to 30 are the special servers
    int value = 0;          // stored, not used by the screen
    int status = 0;         // 0 to 5 choose the status text
    int load = 0;           // chooses the load text; kFullLoad or more refuses the server
};

class CServerListDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 200;
    static constexpr DWORD kScreenStyle = 0xd0;
    static constexpr int kEntryCount = 20;   // entries always held
    static constexpr int kShownServers = 10;  // entries filled and buttons made
    static constexpr int kFirstServerId = 210;
    static constexpr int kFirstChannelId = 250;
    static constexpr int kChannelCount = 3;
    static constexpr int kConnectId = 255;
    static constexpr int kFullLoad = 3451;
    static constexpr DWORD kConnectGuardMs = 2000;
    enum : int { kServerPage = 0, kChannelPage = 1 };

    // Hidden, twenty free entries, no channel chosen, server page.
    CServerListDlg();
    // The entries reset (ResetServers) first, then the controls in reverse order.
    ~CServerListDlg() override;

    // The screen and its controls as the layout says; "tex34" and "tex35" loaded as interface
    // textures; no channel chosen; the entry and header textures ("UI/Temp/Window02.dds" and
    // "tex16") fetched. 0 when the screen is not created (nothing else is then), else 1.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture and text again as the texture and text ids name them now; no channel chosen.
    // Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);

    // Twenty free entries. The buttons keep their state: a button of a free entry does nothing.
    void ResetServers();
    // Puts the server into the first free entry of the first ten and enables its button; nothing
    // when ten are there. The name is cut to 127 bytes on a character boundary; an address longer
    // than 66 bytes (or none) adds nothing, since a cut one would name another server.
    void AddServer(int nIndex, const char* szName, const char* szAddress, int nValue, int nLoad, int nStatus);

    // 5: the server page (server buttons and picture shown, channel buttons and connect hidden);
    // then the base's, for every state.
    int SetState(int nState) override;
    // The base's first (2 returns 2); clicks only. A server button of a used entry: a full server
    // (load kFullLoad or more) asks the confirmation box ("m690", "m691", flags 0x30) and stays on
    // the server page; another becomes the chosen server and the channel page shows. A channel
    // button chooses the channel (g_ChannelType, the session's channel, the room list's tabs). The
    // close button logs out: session and authentication connection deleted, game data and soldiers
    // cleared, room list and user list hidden. Connect: within kConnectGuardMs of the last attempt
    // nothing; otherwise connects and hides the screen. 0, or 2 from the base.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // Disabled or hidden: 1. A double click on the chosen channel's button connects (a failed
    // connection hides the screen); within kConnectGuardMs of the last attempt it returns 0 at once.
    // Then the base's.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's (3 when hidden), the header pictures, then the page: each used entry's number
    // picture, name, status and load texts, or the chosen channel's description.
    int Render(CRenderer* pDevice) override;

    // The room list switched to channel c (0 to 2): it becomes the chosen channel, whose button
    // alone is selected. Nothing for another value.
    void ShowChosenChannel(int c);

    // What the server page shows of entry i beside its name: the status text (null for none) and
    // the load text, each with its colour (0 to 255). False for a free entry or one past the ten.
    struct CEntryTexts {
        const char* szStatus = nullptr;
        int statusColour[3] = {};
        const char* szLoad = nullptr;
        int loadColour[3] = {};
    };
    [[nodiscard]] bool GetEntryTexts(int i, CEntryTexts& out) const;
    // The channel page's lines: three without a chosen channel, else the chosen channel's five.
    // Their count.
    [[nodiscard]] int GetChannelPageLines(const char* (&lines)[5]) const;

    // The logout's reset: the channel buttons hidden, channel 0 chosen, its button (the first)
    // shown pressed and the others normal.
    void ResetChannels();

    [[nodiscard]] const CServerListEntry& GetEntry(int i) const { return m_Entries[static_cast<size_t>(i)]; }
    [[nodiscard]] int GetPage() const { return m_nPage; }
    [[nodiscard]] int GetChosenChannel() const { return m_nChosenChannel; }
    [[nodiscard]] int GetChosenServer() const { return m_nChosenServer; }
    [[nodiscard]] CImageButton& GetServerButton(int i) { return m_ServerButtons[i]; }
    [[nodiscard]] CTabButton& GetChannelButton(int c) { return m_ChannelButtons[c]; }
    [[nodiscard]] CImageButton& GetConnectButton() { return m_Connect; }
    [[nodiscard]] CGUIWindow& GetPicture() { return m_Picture; }

private:
    static constexpr int kLineBytes = 256;
    static constexpr int kChannelLines = 5;

    // Server buttons shown, channel buttons and connect hidden, server page.
    void ShowServerPage();
    void PickServer(int i);
    void PickChannel(int c);
    void Close();
    // Makes the session for the chosen server and opens its lobby connection; true when the
    // attempt started. A failure deletes the new session, shows "m943" in the warning box and
    // hides the screen.
    bool Connect();
    // The texts Render draws, looked up when the textures load, so drawing builds no strings.
    void LoadTexts();
    void LoadScreenTextures(CRenderer* pDevice);
    void RenderServerPage(CRenderer* pDevice);
    void RenderChannelPage(CRenderer* pDevice);

    CGUIFrameWindow m_OuterPanel;
    CGUIFrameWindow m_LeftPanel, m_RightPanel;
    CImageButton m_ServerButtons[kEntryCount];
    std::vector<CServerListEntry> m_Entries;
    int m_nEntryTexture = -1;   // "UI/Temp/Window02.dds" in the interface's texture manager
    int m_nHeaderTexture = -1;  // "tex16"
    int m_nPage = kServerPage;
    CTabButton m_ChannelButtons[kChannelCount];
    CImageButton m_Connect;
    int m_nChosenChannel = -1;
    int m_nChosenServer = 0;
    CGUIWindow m_Picture;

    char m_szStatus[6][kLineBytes] = {};  // "m158", "m159", "m160", "m162", "m161", "m163"
    char m_szSpecialStatus[kLineBytes] = {};  // "m883"
    char m_szLoad[4][kLineBytes] = {};  // "m164" to "m167"
    char m_szNoChannel[3][kLineBytes] = {};  // "m931" to "m933"
    char m_szChannelLines[kChannelCount][kChannelLines][kLineBytes] = {};
};

extern CServerListDlg* g_pServerListDlg;
// GetTickCount at the last connection attempt from the server list (button or double click).
extern DWORD g_dwLastServerConnectTime;
