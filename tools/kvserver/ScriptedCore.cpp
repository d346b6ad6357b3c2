/*
 * Drives the server core in-process, standing in for both the sockets and the clients. Prepare
 * plays two scripted users through sign-in, lobby login, channel, room and UDP join, reading each
 * sign-in answer back from the recorded output because the login must repeat values from it. Feed
 * then pushes raw bytes through the line splitter, and CheckConsistency can be asked afterwards
 * whether users and rooms still point at each other.
 */
#include "tools/kvserver/ScriptedCore.h"

#include "net/keys/SessionKeys.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/FrameCodec.h"
#include "tools/kvserver/LineCodec.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace kvserver {
namespace {
constexpr uint32_t kLoopback = 0x0100007Fu;  // 127.0.0.1 in network order
}  // namespace

// The recording vectors are declared before the core, so they exist before it is built and outlive
// it.
CScriptedCore::CScriptedCore() : m_core(*this, ServerSettings{}) {}

Endpoint CScriptedCore::MemberEndpoint(int nIndex) {
    return Endpoint{kLoopback, static_cast<uint16_t>(0x1000 + nIndex)};
}

void CScriptedCore::Feed(int nConnection, const std::string& bytes) {
    // In reads of the socket server's size, each followed by the lines it completed.
    CLineSplitter split(kClientKey);
    // The splitter lives for one call, so an unfinished line at the end of the bytes is not
    // continued by the next call.
    std::string line;
    for (std::size_t nAt = 0; nAt < bytes.size(); nAt += kReceiveBytes) {
        if (!split.Add(bytes.data() + nAt, std::min(kReceiveBytes, bytes.size() - nAt))) {
            m_core.OnClosed(nConnection);
            return;
        }
        while (split.Next(line)) m_core.OnLine(nConnection, line);
    }
}

bool CScriptedCore::Prepare() {
    // Alice owns the demo weapons, so that equipment requests reach the owned items.
    Account alice = MakeAccount("alice", kPasswords[0], "Alice", 11);
    alice.strInventory = DemoInventory();
    if (!m_core.AddAccount(std::move(alice)) ||
        !m_core.AddAccount(MakeAccount("bob", kPasswords[1], "Bob", 12)))
        return false;
    const char* names[2] = {"alice", "bob"};
    for (int i = 0; i < 2; ++i) {
        // Alice gets connections 1 and 2, Bob 3 and 4.
        const int nAuth = 1 + 2 * i, nLobby = 2 + 2 * i;
        const std::string strName = names[i];
        m_core.OnConnected(nAuth, ConnectionKind::kAuth, kLoopback);
        m_core.OnLine(nAuth, "4352 0 " + strName + " " + kPasswords[i] + " NULL NULL 0 0 ");
        // The answer's account flags (field 4) and profile value (field 8) go back in the login.
        if (lines.empty() || lines.back().first != nAuth) return false;
        std::istringstream answer(lines.back().second);
        std::string field[9];
        for (std::string& f : field) answer >> f;
        m_core.OnConnected(nLobby, ConnectionKind::kLobby, kLoopback);
        m_core.OnLine(nLobby, std::string("24832 ") + kHelloToken + " 1 ");
        // The number 11 + i must match the one given to MakeAccount above.
        m_core.OnLine(nLobby, "25088 " + std::to_string(11 + i) + " -1 " + strName + " N " + field[8] +
                                  " 0 0 " + field[4] + " -1 0 0 NULL -1 " + kLoginToken + " ");
        // The channel comes before the room: creation is refused in channel 0, and a join finds
        // only rooms of the user's own channel.
        m_core.OnLine(nLobby, "28673 1 ");
        // Alice's player choice 0 gives 8 places, so slots 0 to 3 are team 0 and Bob, taking the
        // first free slot, 1, lands on her team.
        m_core.OnLine(nLobby, i == 0 ? "29440 Room 0 NULL 0 2 0 0 0 " : "29456 0 NULL ");
        const LobbyUser* pUser = m_core.UserOf(nLobby);
        if (pUser == nullptr || pUser->nRoom != 0 || pUser->nSlot != i) return false;
        FrameHeader join;
        join.nType = kFrameJoin;
        join.byFlag = 1;
        join.nSenderId = pUser->nPlayerId;
        join.nValue = static_cast<uint32_t>(pUser->nIdNumber);
        const std::vector<uint8_t> frame = BuildControlFrame(join);
        m_core.OnDatagram(MemberEndpoint(i), frame.data(), static_cast<int>(frame.size()));
        if (!m_core.UserOf(nLobby)->bUdpJoined) return false;
    }
    return true;
}

std::string CScriptedCore::CheckConsistency() const {
    const std::vector<LobbyUser>& users = m_core.Users();
    for (std::size_t i = 0; i < users.size(); ++i) {
        const LobbyUser& u = users[i];
        // An entry without a connection is passed over here, but the second pass still checks it
        // if a slot names it.
        if (u.nConnection < 0 || u.nRoom < 0) continue;
        const Room* pRoom = m_core.FindRoom(u.nRoom);
        if (pRoom == nullptr) return "a user sits in a room that does not exist";
        if (u.nSlot < 0 || u.nSlot >= kRoomSlots ||
            pRoom->slots[static_cast<std::size_t>(u.nSlot)].nUser != static_cast<int>(i))
            return "a user's slot does not hold it";
    }
    for (const Room& r : m_core.Rooms()) {
        if (r.nNumber < 0) continue;
        for (int s = 0; s < kRoomSlots; ++s) {
            const int nUser = r.slots[static_cast<std::size_t>(s)].nUser;
            if (nUser < 0) continue;
            // The range test comes first, so a bad index is reported rather than used.
            if (nUser >= static_cast<int>(users.size()) ||
                users[static_cast<std::size_t>(nUser)].nRoom != r.nNumber ||
                users[static_cast<std::size_t>(nUser)].nSlot != s)
                return "a slot holds a user that is elsewhere";
        }
        // LeaveRoom hands the master's place to the lowest occupied slot and closes the room when
        // none is left.
        if (r.nMaster < 0 || r.nMaster >= kRoomSlots ||
            r.slots[static_cast<std::size_t>(r.nMaster)].nUser < 0)
            return "an open room has no seated master";
    }
    return "";
}

}  // namespace kvserver
