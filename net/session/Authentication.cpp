/*
 * Turns the authentication server's answer into the next screen. A refusal is looked up in a table
 * by result code and login mode. A success fills g_LoginRecord and g_ServerTable, offers the
 * servers the account's grade allows, then either tries to go straight back to a remembered server
 * or leaves the player at the server list. The server table and the grade must be complete before
 * FillServerList runs, and Reconnect searches the same table.
 */
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/options/GameOption.h"
#include "net/services/SessionScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/SessionEndpoints.h"

#include <cstdio>
#include <cstring>

namespace {

// How a refused login is shown.
enum class EShow { Nothing, Box, BoxWithDetail, NickBox };

// One refusal: the result code, how it is shown in each login mode, and the script string with its
// text.
struct CRefusal {
    int code;
    EShow show[3];  // login mode 0, 1, any other
    const char* textId;
};

// Each code has one row, and a code without a row shows nothing. For example, 72010 opens a box
// with the detail number in login mode 0 and is silent in the other modes.
constexpr CRefusal kRefusals[] = {
    {70101, {EShow::Box, EShow::Box, EShow::Box}, "m839"},
    {70201, {EShow::BoxWithDetail, EShow::BoxWithDetail, EShow::BoxWithDetail}, "m9"},
    {72000, {EShow::Nothing, EShow::NickBox, EShow::Nothing}, "m133"},
    {72010, {EShow::BoxWithDetail, EShow::Nothing, EShow::Nothing}, "m131"},
    {72020, {EShow::BoxWithDetail, EShow::BoxWithDetail, EShow::BoxWithDetail}, "m7"},
    {72030, {EShow::Box, EShow::Box, EShow::Box}, "m8"},
    {73020, {EShow::Box, EShow::Box, EShow::Box}, "m129"},
    {73030, {EShow::Box, EShow::Box, EShow::Box}, "m128"},
    {74010, {EShow::BoxWithDetail, EShow::BoxWithDetail, EShow::BoxWithDetail}, "m136"},
    {74020, {EShow::BoxWithDetail, EShow::BoxWithDetail, EShow::BoxWithDetail}, "m_137"},
    {74030, {EShow::BoxWithDetail, EShow::BoxWithDetail, EShow::BoxWithDetail}, "m_138"},
    {74070, {EShow::BoxWithDetail, EShow::NickBox, EShow::Nothing}, "m134"},
    {74100, {EShow::NickBox, EShow::NickBox, EShow::Nothing}, "m130"},
    {74110, {EShow::NickBox, EShow::NickBox, EShow::Nothing}, "m132"},
};

void ShowRefusal(int nResult) {
    // Folds every mode other than 0 and 1 into column 2, so the index stays within show[3].
    const int nMode = g_nLoginMode == 0 ? 0 : g_nLoginMode == 1 ? 1 : 2;
    for (const CRefusal& r : kRefusals) {
        if (r.code != nResult) continue;
        const std::string text = GetScriptString(r.textId);
        char szMessage[512];
        switch (r.show[nMode]) {
            case EShow::Nothing:
                return;
            case EShow::Box:
                SessionScreens::HideLogin();
                SessionScreens::ShowWarning(text.c_str());
                return;
            case EShow::BoxWithDetail:
                // With detail 5 the box shows the text followed by "(5)".
                std::snprintf(szMessage, sizeof szMessage, "%s(%d)", text.c_str(), g_LoginRecord.detail);
                SessionScreens::HideLogin();
                SessionScreens::ShowWarning(szMessage);
                return;
            case EShow::NickBox:
                // Unlike the warning boxes, this case does not hide the login screen first.
                SessionScreens::ShowChangeNick(text.c_str());
                return;
        }
    }
}

// Adds the matching servers in table order. The test is a plain function pointer, so the lambdas
// passed in cannot capture anything.
void AddServersWhere(bool (*pick)(const CServerRecord&)) {
    for (int i = 0; i < g_ServerCount; ++i) {
        const CServerRecord& s = g_ServerTable[i];
        if (pick(s)) SessionScreens::AddServer(s.serverId, s.name, s.address, s.load, s.limit, s.status);
    }
}

void FillServerList() {
    SessionScreens::ResetServers();
    // Server 21 is added ahead of all others while its status is 0.
    AddServersWhere([](const CServerRecord& s) { return s.status == 0 && s.serverId == 21; });
    // Leaves out server 21 with status 0, which was added above and would otherwise appear twice;
    // with status 1 it is added here.
    AddServersWhere(
        [](const CServerRecord& s) { return (s.status == 0 && s.serverId != 21) || s.status == 1; });
    // Grade 5 and above also get the servers of status 2, then those of status 4 or 5. Status 3
    // matches no pass, so such a server is not listed for anyone.
    if (g_LoginRecord.grade > 4) {
        AddServersWhere([](const CServerRecord& s) { return s.status == 2; });
        AddServersWhere([](const CServerRecord& s) { return s.status == 4 || s.status == 5; });
    }
}

// Back to the room after a reconnect: true when the remembered server was found with status 2
// and the automatic connection was tried.
bool Reconnect() {
    if (g_LoginRecord.reconnectKey <= 0 || g_ServerCount == 0) return false;
    const CServerRecord* pServer = nullptr;
    for (int i = 0; i < g_ServerCount; ++i)
        if (g_ServerTable[i].serverId == g_LoginRecord.reconnectServerId) {
            // The first match wins if an id occurs twice.
            pServer = &g_ServerTable[i];
            break;
        }
    // A remembered server that is gone or has another status falls back to the ordinary server
    // list.
    if (pServer == nullptr || pServer->status != 2) return false;

    SessionScreens::ShowServerList();
    SessionScreens::HideLogin();
    if (g_pAuthConnection != nullptr) (void)g_pAuthConnection->Close();
    // The old session goes before the pointer is overwritten with the new one.
    DeleteClientSession();
    g_pClientSession = new CClientSession();
    (void)g_pClientSession->SetServer(pServer->address, g_SessionEndpoints.lobbyPort, g_hMainWnd);
    g_pClientSession->SetPoint(HardwarePoint);
    g_pClientSession->serverStatus = pServer->status;
    // Open is attempted only if no lobby connect has started yet. If one has, or if Open fails,
    // the new session is dropped and a message is shown.
    if (g_bLobbyConnectStarted || !g_pClientSession->lobby.Open(nullptr, 0)) {
        DeleteClientSession();
        (void)SessionScreens::ShowConfirm(GetScriptString("m1").c_str(), GetScriptString("m2").c_str(), 0x30);
    } else {
        g_bLobbyConnectStarted = true;
    }
    // Also true after a failed attempt: the server list is already shown and the login hidden, so
    // the caller has nothing left to do.
    return true;
}

}  // namespace

void ProcessAuthentication(const char* szText) {
    if (szText == nullptr) return;
    // The line is read with a packet of its own so the connection's reading state stays as it is.
    CTextPacket packet{1};
    const char* p = packet.SkipHeader(szText);
    int nResult = 0;
    p = packet.ReadInt(p, nResult);
    // Returns before the login record or the server table is touched, so a refusal leaves both as
    // they were.
    if (nResult != 1) {
        ShowRefusal(nResult);
        return;
    }
    CLoginRecord& r = g_LoginRecord;
    p = packet.ReadInt(p, r.accountNumber);
    p = packet.ReadShort(p, r.accountFlags);
    p = packet.ReadString(p, r.accountId);
    p = packet.ReadString(p, r.password);
    p = packet.ReadString(p, r.nickname);
    p = packet.ReadShort(p, r.profileValue);
    p = packet.ReadShort(p, r.age);
    p = packet.ReadShort(p, r.grade);
    int nCount = 0;
    p = packet.ReadInt(p, nCount);
    // Grows only as servers are stored, so it never counts more than were read. If 120 are
    // announced and present, it ends at 100; if 5 are announced but the line ends after 3, it ends
    // at 3.
    g_ServerCount = 0;
    // Every announced server is read; those beyond the table's 100 are dropped. A line that ends
    // early ends the list.
    CServerRecord dropped;
    // Moves p itself past the blanks, so the next read starts at a token.
    auto hasMore = [&] {
        while (p != nullptr && (*p == ' ' || (*p >= 9 && *p <= 13))) ++p;
        return p != nullptr && *p != '\0';
    };
    for (int i = 0; i < nCount && hasMore(); ++i) {
        CServerRecord& s = i < kServerTableSize ? g_ServerTable[i] : dropped;
        // Clears what an earlier login left in this entry.
        s = CServerRecord{};
        p = packet.ReadInt(p, s.serverId);
        p = packet.ReadString(p, s.name);
        p = packet.ReadString(p, s.address);
        p = packet.ReadShort(p, s.load);
        p = packet.ReadShort(p, s.limit);
        p = packet.ReadShort(p, s.status);
        if (i < kServerTableSize) g_ServerCount = i + 1;
    }
    // The packet's last token may have been the password: leave nothing of it behind.
    WipePassword(packet.m_szToken, sizeof packet.m_szToken);

    // Lifts grade 0 to 1 for adults, using the global that CheckAge sets and not the age just
    // read. With grade 0 and a global age of 20 the grade becomes 1, still below the 5 needed for
    // the extra servers.
    if (r.grade == 0 && g_nAgeValue >= 18) r.grade = 1;
    FillServerList();
    // Reconnect has then already switched the screens and closed the authentication connection.
    if (Reconnect()) return;
    SessionScreens::ShowServerList();
    SessionScreens::HideLogin();
    // Closes without deleting, since this function can be running inside the connection's own
    // OnPacket.
    if (g_pAuthConnection != nullptr) (void)g_pAuthConnection->Close();
}
