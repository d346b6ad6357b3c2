// The score board answer and the game's result, in the field order the client's handlers read:
// counts come from the server's hit bookkeeping (kills of other soldiers and deaths), the score and
// the experience are ten per kill, and a finished game pays a fixed Ridoz sum plus fifty a kill.
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/ServerCore.h"

namespace kvserver {

namespace {

constexpr int kPointsPerKill = 10;
constexpr int64_t kRidozPerGame = 100;
constexpr int64_t kRidozPerKill = 50;

struct CTeamTotals {
    int kills[2] = {};
    int deaths[2] = {};
    int scores[2] = {};
};

CTeamTotals TotalsOf(const Room& room) {
    CTeamTotals t;
    for (const RoomSlot& s : room.slots) {
        if (s.nUser < 0) continue;
        const int nTeam = s.nTeam == 1 ? 1 : 0;
        t.kills[nTeam] += s.nKills;
        t.deaths[nTeam] += s.nDeaths;
        t.scores[nTeam] += s.nKills * kPointsPerKill;
    }
    return t;
}

int OccupiedSlots(const Room& room) {
    int n = 0;
    for (const RoomSlot& s : room.slots) n += s.nUser >= 0 ? 1 : 0;
    return n;
}

}  // namespace

void CServerCore::OnScoreBoard(int nUser, const std::string& line) {
    CLineReader in(line);
    if (!in.AtEnd()) return;
    LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    const Room* pRoom = RoomOf(u);
    if (pRoom == nullptr) return;
    const Room& room = *pRoom;
    const CTeamTotals t = TotalsOf(room);
    // One game is one round here: the won rounds stay 0 until the result.
    CLineWriter w(Now(), kOpScoreBoard);
    w.Int(1).Int(0).Int(0).Int(t.scores[0]).Int(t.scores[1]).Int(OccupiedSlots(room));
    for (int i = 0; i < kRoomSlots; ++i) {
        const RoomSlot& s = room.slots[static_cast<std::size_t>(i)];
        if (s.nUser < 0) continue;
        const int nPoints = s.nKills * kPointsPerKill;
        w.Int(i).Int(s.nKills).Int(s.nDeaths).Int(0).Int(nPoints).Int(nPoints);
    }
    SendToUser(nUser, w.Finish());
}

void CServerCore::SendGameResult(const Room& room) {
    const CTeamTotals t = TotalsOf(room);
    // The team with more points wins the game's one round; a tie gives nobody a round.
    const int nWinA = t.scores[0] > t.scores[1] ? 1 : 0, nWinB = t.scores[1] > t.scores[0] ? 1 : 0;
    CLineWriter w(Now(), kOpGameResult);
    w.Int(1).Int(nWinA).Int(nWinB).Int(t.kills[0]).Int(t.kills[1]).Int(t.deaths[0]).Int(t.deaths[1]);
    w.Int(t.scores[0]).Int(t.scores[1]).Int(OccupiedSlots(room));
    for (int i = 0; i < kRoomSlots; ++i) {
        const RoomSlot& s = room.slots[static_cast<std::size_t>(i)];
        if (s.nUser < 0) continue;
        const int nPoints = s.nKills * kPointsPerKill;
        const int64_t nEarned = kRidozPerGame + kRidozPerKill * s.nKills;
        int nTotalExp = nPoints;
        const LobbyUser& member = m_users[static_cast<std::size_t>(s.nUser)];
        if (member.nAccount >= 0 && static_cast<std::size_t>(member.nAccount) < m_accounts.size()) {
            Account& a = m_accounts[static_cast<std::size_t>(member.nAccount)];
            a.nExp += nPoints;
            a.nRidoz += nEarned;
            nTotalExp = a.nExp;
        }
        w.Int(i).Int(s.nKills).Int(s.nDeaths).Int(0).Int(nPoints).Int(nEarned).Int(nPoints).Int(nTotalExp);
    }
    w.Int(room.nMaster);
    SendRoomWide(room, w.Finish());
}

}  // namespace kvserver
