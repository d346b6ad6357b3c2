// The lobby's session requests: hello, login, channel, ping, the user and room pages, and chat.
#include "tools/kvserver/ServerCore.h"

#include "net/keys/SessionKeys.h"
#include "tools/kvserver/LineCodec.h"

#include <algorithm>
#include <cstring>

namespace kvserver {
namespace {

constexpr int kOpHello = 0x6100;
constexpr int kOpLogin = 0x6200;
constexpr int kOpPing = 0x6400;
constexpr int kOpChannel = 0x7001;
constexpr int kOpUserList = 0x7100;
constexpr int kOpRoomList = 0x7200;
constexpr int kOpKick = 0x7341;
constexpr int kOpChat = 0x7400;

constexpr int kHelloRefused = 90020;
// Lobby login refusals, each with the reason the client shows for it: "The login was refused."
// (no such authentication), "The login time has run out." (with the detail 0) and "The account is
// already connected.".
constexpr int kLoginNotAuthenticated = 91010;
constexpr int kLoginTimeOut = 92050;
constexpr int kLoginTwice = 91040;
constexpr int kNoSuchWhisperTarget = 95040;

constexpr int kUsersPerPage = 10;
constexpr int kRoomsPerPage = 8;
constexpr int kMaxUsers = 64;
// What one user may say in a second (lines, and bytes of their messages): more is not relayed, so
// a flood from one sender never fills the queues of those who read it.
constexpr uint32_t kChatWindowMs = 1000;
constexpr int kChatLinesPerWindow = 8;
constexpr std::size_t kChatBytesPerWindow = 512;

}  // namespace

void CServerCore::OnLobbyLine(int nConnection, Connection& c, int nOpcode, const std::string& line) {
    if (nOpcode == kOpHello) {
        OnHello(nConnection, c, line);
        return;
    }
    if (!c.bHello) return;  // nothing before the hello
    if (nOpcode == kOpLogin) {
        OnLogin(nConnection, c, line);
        return;
    }
    if (c.nUser < 0) return;  // every other request needs a logged-in user
    const int nUser = c.nUser;
    LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    CLineReader in(line);
    switch (nOpcode) {
        case kOpChannel: {
            int nChannel = 0;
            if (!in.Int(nChannel) || !in.AtEnd()) return;
            if (nChannel < 1 || nChannel > 3 || u.nRoom >= 0) {
                Send(nConnection, nOpcode, CLineWriter(Now(), kOpChannel).Int(2).Finish());
                return;
            }
            const int nLeft = u.nChannel;
            u.nChannel = nChannel;
            Send(nConnection, nOpcode, CLineWriter(Now(), kOpChannel).Int(1).Int(nChannel).Finish());
            // The client asks for no page on entering: the first pages of the channel come unasked,
            // so a new user sees the rooms and players at once; and the channel's other users see
            // him on theirs (the client asks for none but by its arrows).
            SendRoomPage(nUser, 0);
            SendUserPage(nUser, 0);
            if (nLeft != nChannel) RefreshUserLists(nLeft, nUser);
            RefreshUserLists(nChannel, nUser);
            return;
        }
        case kOpPing: {
            int64_t nStamp = 0;
            if (!in.Int64(nStamp) || nStamp < 0 || nStamp > UINT32_MAX || !in.AtEnd()) return;
            // The client's clock counts down: it is sent the play time left, not the time spent.
            const int64_t nSpent = (Now() - u.dwLoginMs) / 1000;
            const int64_t nLeft =
                m_settings.nPlaySeconds < 0 ? -1 : std::max<int64_t>(m_settings.nPlaySeconds - nSpent, 0);
            Send(nConnection, nOpcode,
                 CLineWriter(Now(), kOpPing).UInt(static_cast<uint32_t>(nStamp)).Int(nLeft).Finish());
            return;
        }
        case kOpUserList:
            OnUserList(nUser, line);
            return;
        case kOpRoomList:
            OnRoomList(nUser, line);
            return;
        case kOpCreateRoom:
            OnCreateRoom(nUser, line);
            return;
        case kOpJoinRoom:
        case kOpQuickJoin:
            OnJoinRoom(nUser, nOpcode, line);
            return;
        case kOpExitRoom:
            if (in.AtEnd()) LeaveRoom(nUser, false);
            return;
        case kOpKick: {
            int nSlot = 0;
            if (!in.Int(nSlot) || !in.AtEnd() || nSlot < 0 || nSlot >= kRoomSlots) return;
            Room* pRoom = RoomOf(u);
            if (pRoom == nullptr || pRoom->nMaster != u.nSlot || nSlot == u.nSlot)
                return;  // the master's only
            const int nKicked = pRoom->slots[static_cast<std::size_t>(nSlot)].nUser;
            if (nKicked < 0) return;
            SendToUser(nKicked, CLineWriter(Now(), kOpKick).Int(1).Int(nSlot).Finish());
            LeaveRoom(nKicked, true);
            return;
        }
        case kOpChat:
            OnChat(nUser, line);
            return;
        case kOpGameCommand:
            OnGameCommand(nUser, line);
            return;
        case kOpBombEvent:
            OnBombEvent(nUser, line);
            return;
        case kOpScoreBoard:
            OnScoreBoard(nUser, line);
            return;
        case kOpEquip:
            OnEquip(nUser, line);
            return;
        case kOpUnitState:
            OnUnitState(nUser, line);
            return;
        case kOpBuyItem:
            OnBuyItem(nUser, line);
            return;
        case kOpItemRequest:
            OnItemRequest(nUser, line);
            return;
        case kOpItemList:
            OnItemList(nUser, line);
            return;
        default:
            return;  // not served by the local server (see README.md)
    }
}

void CServerCore::OnHello(int nConnection, Connection& c, const std::string& line) {
    CLineReader in(line);
    std::string strToken;
    int nOne = 0;
    if (c.bHello || !in.Text(strToken) || !in.Int(nOne) || !in.AtEnd() || strToken != kHelloToken ||
        nOne != 1) {
        Send(nConnection, kOpHello, CLineWriter(Now(), kOpHello).Int(kHelloRefused).Finish());
        m_output.CloseConnection(nConnection);
        return;
    }
    c.bHello = true;
    c.dwLastMs = Now();
    Send(nConnection, kOpHello, CLineWriter(Now(), kOpHello).Int(1).Finish());
}

void CServerCore::OnLogin(int nConnection, Connection& c, const std::string& line) {
    CLineReader in(line);
    int nA = 0, nB = 0, nC = 0, nD = 0, nE = 0, nF = 0, nG = 0, nH = 0, nL = 0;
    int64_t nValue64 = 0;
    std::string strAccount, strNickname, strExtra, strToken;
    const bool bRead = in.Int(nA) && in.Int(nB) && in.Text(strAccount) && in.Text(strNickname) &&
                       in.Int(nC) && in.Int(nD) && in.Int(nE) && in.Int(nF) && in.Int(nG) && in.Int(nH) &&
                       in.Int(nL) && in.Text(strExtra) && in.Int64(nValue64) && in.Text(strToken) &&
                       in.AtEnd();
    auto refuse = [&](int nCode) {
        Send(nConnection, kOpLogin, CLineWriter(Now(), kOpLogin).Int(nCode).Int(0).Finish());
        m_output.CloseConnection(nConnection);
    };
    if (!bRead || strToken != kLoginToken) {
        refuse(kLoginNotAuthenticated);
        return;
    }
    if (c.nUser >= 0) {
        refuse(kLoginTwice);
        return;
    }
    // An authentication of this server, from this address, for this account number, within the
    // login window, each used once, and sent back the two random values its answer carried (the
    // profile value as c, the account flags as f): on one machine every program has the same
    // address, and only the client that read the answer knows them. One that matches but came too
    // long ago is refused as late, so the player learns to log in again.
    const uint32_t dwNow = Now();
    Ticket* pTicket = nullptr;
    bool bLate = false;
    for (Ticket& t : m_tickets) {
        if (t.bLobbyUsed || t.nAddress != c.nAddress) continue;
        const Account& a = m_accounts[static_cast<std::size_t>(t.nAccount)];
        if (a.nNumber != nA || a.strName != strAccount || t.nProfileValue != nC || t.nAccountFlags != nF)
            continue;
        if (dwNow - t.dwAuthMs > kLoginWindowMs)
            bLate = true;
        else
            pTicket = &t;
    }
    if (pTicket == nullptr) {
        refuse(bLate ? kLoginTimeOut : kLoginNotAuthenticated);
        return;
    }
    for (const LobbyUser& other : m_users)
        if (other.nConnection >= 0 && other.nAccount == pTicket->nAccount) {
            refuse(kLoginTwice);
            return;
        }
    int nUser = -1;
    for (std::size_t i = 0; i < m_users.size(); ++i)
        if (m_users[i].nConnection < 0 && !m_users[i].bServerSide) nUser = static_cast<int>(i);
    if (nUser < 0) {
        if (static_cast<int>(m_users.size()) >= kMaxUsers) {
            refuse(kLoginNotAuthenticated);
            return;
        }
        m_users.emplace_back();
        nUser = static_cast<int>(m_users.size()) - 1;
    }
    pTicket->bLobbyUsed = true;
    const Account& a = m_accounts[static_cast<std::size_t>(pTicket->nAccount)];
    LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    u = LobbyUser{};
    u.nConnection = nConnection;
    u.nAccount = pTicket->nAccount;
    u.nAddress = c.nAddress;
    u.dwLoginMs = dwNow;
    GiveIds(u);
    c.nUser = nUser;

    CLineWriter w(Now(), kOpLogin);
    w.Int(1).Text(a.strName).Int(0).Int(u.nIdNumber).Int(u.nPlayerId);
    w.Text(a.strNickname).Int(0).Text("").Int(0).Int(0);
    w.Int(0).Int(0);                                                        // premium kind and flag
    w.Int(0).Int(0).Int(a.nExp).Int(0).Int(0).Int(a.nRidoz).Int(0).Int(0);  // statD..statI
    w.Int(0).Int(0).Int(0).Int(0).Int(0);                                   // statA, statB, three statC
    w.Text("");                                                             // the equipment-set text
    for (const std::string& s : a.equipment) w.Text(s);
    w.Text(a.strInventory);
    Send(nConnection, kOpLogin, w.Finish());
}

void CServerCore::GiveIds(LobbyUser& user) {
    user.nPlayerId = m_nNextPlayerId;
    m_nNextPlayerId = static_cast<int16_t>(m_nNextPlayerId >= 32000 ? 1 : m_nNextPlayerId + 1);
    user.nIdNumber = m_nNextIdNumber++;
}

void CServerCore::OnUserList(int nUser, const std::string& line) {
    CLineReader in(line);
    int nPage = 0;
    if (!in.Int(nPage) || !in.AtEnd() || nPage < 0 || nPage > kMaxUsers / kUsersPerPage) return;
    SendUserPage(nUser, nPage);
}

void CServerCore::RefreshUserLists(int nChannel, int nExcept) {
    if (nChannel <= 0) return;
    for (std::size_t i = 0; i < m_users.size(); ++i)
        if (static_cast<int>(i) != nExcept && m_users[i].nConnection >= 0 && m_users[i].nChannel == nChannel)
            SendUserPage(static_cast<int>(i), m_users[i].nUserPage);
}

void CServerCore::SendUserPage(int nUser, int nPage) {
    LobbyUser& me = m_users[static_cast<std::size_t>(nUser)];
    me.nUserPage = nPage;
    std::vector<int> listed;
    for (std::size_t i = 0; i < m_users.size(); ++i)
        if (m_users[i].nConnection >= 0 && m_users[i].nChannel == me.nChannel)
            listed.push_back(static_cast<int>(i));
    const int nFirst = nPage * kUsersPerPage;
    const int nCount = std::max(0, std::min(kUsersPerPage, static_cast<int>(listed.size()) - nFirst));
    CLineWriter w(Now(), kOpUserList);
    w.Int(nCount).Int(nPage);
    for (int k = 0; k < nCount; ++k) {
        const LobbyUser& u = m_users[static_cast<std::size_t>(listed[static_cast<std::size_t>(nFirst + k)])];
        const Account& a = m_accounts[static_cast<std::size_t>(u.nAccount)];
        w.Int(nFirst + k).Int(u.nIdNumber).Int(u.nPlayerId).Text(a.strNickname).Int(0).Text("").Int(0).Int(0);
        w.Int(0).Int(0).Int(a.nExp);
    }
    Send(me.nConnection, kOpUserList, w.Finish());
}

void CServerCore::OnRoomList(int nUser, const std::string& line) {
    CLineReader in(line);
    int nPage = 0, nFilterA = 0, nFilterB = 0;
    if (!in.Int(nPage) || !in.Int(nFilterA) || !in.Int(nFilterB) || !in.AtEnd() || nPage < 0 || nPage > 124)
        return;
    SendRoomPage(nUser, nPage);
}

void CServerCore::SendRoomPage(int nUser, int nPage) {
    const LobbyUser& me = m_users[static_cast<std::size_t>(nUser)];
    // Outside ordered mode the client puts room number n into row n - 8 x page, so a page
    // lists the rooms numbered from 8 x page on.
    std::vector<const Room*> listed;
    for (const Room& r : m_rooms)
        if (r.nNumber >= nPage * kRoomsPerPage && r.nNumber < (nPage + 1) * kRoomsPerPage &&
            r.nChannel == me.nChannel)
            listed.push_back(&r);
    CLineWriter w(Now(), kOpRoomList);
    w.Int(static_cast<int>(listed.size())).Int(nPage).Int(0);
    for (const Room* r : listed) {
        w.Int(r->nNumber);
        WriteRoomFields(w, *r);
    }
    Send(me.nConnection, kOpRoomList, w.Finish());
}

void CServerCore::OnChat(int nUser, const std::string& line) {
    CLineReader in(line);
    int nKind = 0, nTarget = 0;
    std::string strTargetName, strMessage;
    if (!in.Int(nKind) || !in.Int(nTarget) || !in.Text(strTargetName) || !in.Text(strMessage) ||
        !in.AtEnd() || strMessage.empty())
        return;
    LobbyUser& me = m_users[static_cast<std::size_t>(nUser)];
    const uint32_t dwNow = Now();
    if (dwNow - me.dwChatWindowMs >= kChatWindowMs) {
        me.dwChatWindowMs = dwNow;
        me.nChatLines = 0;
        me.nChatBytes = 0;
    }
    if (me.nChatLines >= kChatLinesPerWindow || me.nChatBytes + strMessage.size() > kChatBytesPerWindow)
        return;  // past the sender's share: dropped, never the readers
    ++me.nChatLines;
    me.nChatBytes += strMessage.size();
    const Account& mine = m_accounts[static_cast<std::size_t>(me.nAccount)];
    auto chatLine = [&](int nTargetId, const std::string& strTargetNick) {
        return CLineWriter(Now(), kOpChat)
            .Int(1)
            .Int(me.nPlayerId)
            .Text(mine.strNickname)
            .Int(nKind)
            .Int(nTargetId)
            .Text(strTargetNick)
            .Text(strMessage)
            .Finish();
    };
    // The channel's chat: to the channel's users outside rooms, the sender among them.
    auto toChannel = [&] {
        const std::string out = chatLine(0, "");
        for (std::size_t i = 0; i < m_users.size(); ++i)
            if (m_users[i].nConnection >= 0 && m_users[i].nChannel == me.nChannel && m_users[i].nRoom < 0)
                SendToUser(static_cast<int>(i), out);
    };
    switch (nKind) {
        case 3:  // lobby
            toChannel();
            return;
        case 4:
        case 8:
        case 5: {  // the room, or the sender's team in it
            const Room* pRoom = RoomOf(me);
            // The room list's chat starts on the scope the client sends as 8: outside a room that
            // is the channel's chat, which the room list shows.
            if (pRoom == nullptr) {
                if (nKind == 8) toChannel();
                return;
            }
            const int nTeam = pRoom->slots[static_cast<std::size_t>(me.nSlot)].nTeam;
            const std::string out = chatLine(0, "");
            for (const RoomSlot& s : pRoom->slots)
                if (s.nUser >= 0 && (nKind != 5 || s.nTeam == nTeam)) SendToUser(s.nUser, out);
            return;
        }
        case 6: {  // whisper: the named user and back to the sender
            for (std::size_t i = 0; i < m_users.size(); ++i) {
                const LobbyUser& u = m_users[i];
                if (u.nConnection < 0 ||
                    m_accounts[static_cast<std::size_t>(u.nAccount)].strNickname != strTargetName)
                    continue;
                const std::string out = chatLine(u.nPlayerId, strTargetName);
                SendToUser(static_cast<int>(i), out);
                if (static_cast<int>(i) != nUser) SendToUser(nUser, out);
                return;
            }
            SendToUser(nUser,
                       CLineWriter(Now(), kOpChat).Int(kNoSuchWhisperTarget).Text(strTargetName).Finish());
            return;
        }
        default:
            return;  // system lines and announcements come from the server only
    }
}

}  // namespace kvserver
