// Bomb rounds and placed charges: the members' charge and bomb events (0x7520) answered with the
// bomb messages every member of the room hears, the bomb's clock carried by the round clock, its
// blast or its defusing deciding the round, and the next round after it.
#include "tools/kvserver/ServerCore.h"

#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/RoomCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvserver {
namespace {

// The request's actions: a placement, a mine's touch (its final event follows) and the final
// event (a placed charge going off, or a defuse of the bomb).
constexpr int kBombAskPlace = 0;
constexpr int kBombAskFinal = 2;
// The answer's actions and categories.
constexpr int kBombLay = 0;
constexpr int kBombExplode = 1;
constexpr int kBombRemove = 2;
constexpr int kBombCategorySite = 0;
constexpr int kBombCategoryCharge = 2;
// The bomb state command every member hears from the planter's or the defuser's slot: the site
// marked planted (side 0) or defused (side 1), with the line the display shows for it.
constexpr int kCmdBombState = 156;
constexpr int kRoomRoundStart = 5;
constexpr int kRoomRoundEnd = 6;
constexpr int kBombChannel = 1;
constexpr int kBombMode = 0;
constexpr int kAttackers = 0;
constexpr int kDefenders = 1;
// How far from the soldier the hand that lays the bomb reaches: the plant's position is the hand's,
// a little ahead of and above the soldier the site's reach is measured from.
constexpr float kHandReach = 50.0f;
// A position beyond this is none a map has.
constexpr float kFarthest = 1.0e6f;
// The bomb time the round clock carries once the bomb is gone: the whole round's, above the last
// minute, so that the clients' ticking stops.
constexpr int kBombIdleMs = 360000;

struct BombAsk {
    int nOwner = 0, nAction = 0, nKind = 0, nTarget = 0, nItem = 0;
    float position[3] = {};
    float direction[3] = {};
};

bool ReadBombAsk(const std::string& line, BombAsk& a) {
    CLineReader in(line);
    if (!in.Int(a.nOwner) || !in.Int(a.nAction) || !in.Int(a.nKind) || !in.Int(a.nTarget) || !in.Int(a.nItem))
        return false;
    for (float* p : {a.position, a.direction})
        for (int i = 0; i < 3; ++i)
            if (!in.Float(p[i]) || !std::isfinite(p[i]) || std::fabs(p[i]) > kFarthest) return false;
    return in.AtEnd();
}

std::string BombLine(uint32_t nStamp, int nOwner, int nAction, int nCategory, int nSerial, int nItem,
                     const float* position, const float* direction) {
    CLineWriter w(nStamp, kOpBombEvent);
    w.Int(1).Int(nOwner).Int(nAction).Int(nCategory).Int(nSerial).Int(nItem);
    for (int i = 0; i < 3; ++i) w.Float(position[i]);
    for (int i = 0; i < 3; ++i) w.Float(direction[i]);
    return w.Finish();
}

// Whether the point lies within the site's reach on the ground (height is left out: the hand is
// above the soldier's feet, and the site's point on the ground).
bool WithinSite(const BombSiteArea& site, const float* position) {
    const float dx = position[0] - site.x;
    const float dz = position[2] - site.z;
    const float fReach = site.fRadius + kHandReach;
    return dx * dx + dz * dz <= fReach * fReach;
}

bool Due(uint32_t dwNow, uint32_t dwAt) {
    return static_cast<int32_t>(dwNow - dwAt) >= 0;
}

// A timer's due time, never 0 (0 means none).
uint32_t DueAt(uint32_t dwNow, DWORD dwAfter) {
    const uint32_t dwAt = dwNow + dwAfter;
    return dwAt == 0 ? 1 : dwAt;
}

}  // namespace

const std::vector<BombSiteArea>* CServerCore::BombSitesOf(const Room& room) const {
    if (room.nChannel != kBombChannel || room.nMode != kBombMode) return nullptr;
    const auto it = m_settings.bombSites.find(room.nMapIndex);
    if (it == m_settings.bombSites.end() || it->second.empty()) return nullptr;
    return &it->second;
}

void CServerCore::OnBombEvent(int nUser, const std::string& line) {
    LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    BombAsk a;
    if (!ReadBombAsk(line, a)) return;
    Room* pRoom = RoomOf(u);
    // Only in a round under way (opened by DO_GAME_GO and not yet decided), only for the sender's
    // own soldier, and only while it lives.
    if (pRoom == nullptr || pRoom->nState != 2 || pRoom->dwGoAtMs != 0 || pRoom->dwNextRoundAtMs != 0) return;
    Room& room = *pRoom;
    if (a.nOwner != u.nSlot || room.slots[static_cast<std::size_t>(u.nSlot)].nHealth <= 0) return;
    const uint32_t dwNow = Now();
    if (a.nKind == kBombCategoryCharge) {
        if (a.nAction == kBombAskPlace) {
            if (room.charges.size() >= static_cast<std::size_t>(kRoomPlacedCharges)) return;
            const int nSerial = room.nNextChargeSerial++;
            room.charges.push_back({nSerial, u.nSlot});
            SendRoomWide(room, BombLine(dwNow, u.nSlot, kBombLay, kBombCategoryCharge, nSerial, a.nItem,
                                        a.position, a.direction));
        } else if (a.nAction == kBombAskFinal) {
            // The final event names the charge by its serial where a placement names its target;
            // only the owner's own charge goes off, once.
            const auto it = std::find_if(room.charges.begin(), room.charges.end(), [&](const PlacedCharge& c) {
                return c.nSerial == a.nTarget && c.nOwner == u.nSlot;
            });
            if (it == room.charges.end()) return;
            room.charges.erase(it);
            SendRoomWide(room, BombLine(dwNow, u.nSlot, kBombExplode, kBombCategoryCharge, a.nTarget, a.nItem,
                                        a.position, a.direction));
        }
        return;  // a mine's touch: its final event follows
    }
    if (a.nKind != kBombCategorySite) return;
    const std::vector<BombSiteArea>* pSites = BombSitesOf(room);
    if (pSites == nullptr || a.nTarget < 0 || a.nTarget >= static_cast<int>(pSites->size())) return;
    const int nSide = TeamOfSlot(room, u.nSlot);
    RoomBomb& bomb = room.bomb;
    Command state;
    state.iSlot = u.nSlot;
    state.iRoom = room.nNumber;
    state.iType = 2;
    state.iCommand = kCmdBombState;
    state.iReserve[0] = a.nTarget;
    if (a.nAction == kBombAskPlace) {
        // An attacker at the site, while no bomb lies anywhere.
        if (nSide != kAttackers || bomb.nSite >= 0 ||
            !WithinSite((*pSites)[static_cast<std::size_t>(a.nTarget)], a.position))
            return;
        bomb = RoomBomb{};
        bomb.nSite = a.nTarget;
        bomb.nOwner = u.nSlot;
        bomb.nItem = a.nItem;
        std::copy(std::begin(a.position), std::end(a.position), bomb.position.begin());
        bomb.dwBlowAtMs = DueAt(dwNow, m_settings.dwBombFuseMs);
        SendRoomWide(room, BombLine(dwNow, u.nSlot, kBombLay, kBombCategorySite, a.nTarget, a.nItem, a.position,
                                    a.direction));
        SendRoomWide(room, CommandLine(dwNow, state));
    } else if (a.nAction == kBombAskFinal) {
        // A defender defusing the bomb that lies there and has not gone off. The defuse carries no
        // position of its own (the client leaves the last one in the record), so the site is the
        // defuser's client's word.
        if (nSide != kDefenders || bomb.nSite != a.nTarget || bomb.bBlown) return;
        SendRoomWide(room, BombLine(dwNow, bomb.nOwner, kBombRemove, kBombCategorySite, bomb.nSite, bomb.nItem,
                                    bomb.position.data(), a.direction));
        SendRoomWide(room, CommandLine(dwNow, state));
        bomb = RoomBomb{};
        EndBombRound(room, kDefenders);
    }
}

int CServerCore::BombClockMs(const Room& room, uint32_t dwNow) const {
    const RoomBomb& bomb = room.bomb;
    if (bomb.nSite < 0) return 0;
    if (bomb.bBlown) return Due(dwNow, bomb.dwClearAtMs) ? kBombIdleMs : 0;
    // Whole seconds, rounded up, and never below the last one: the clients set the bomb off when
    // they hear 1 s, so that second is always announced.
    const int32_t nLeftMs = static_cast<int32_t>(bomb.dwBlowAtMs - dwNow);
    const int nLeft = nLeftMs <= 1000 ? 1 : (nLeftMs + 999) / 1000;
    return nLeft * 1000;
}

void CServerCore::RunBombClock(Room& room, uint32_t dwNow, int nAnnouncedMs) {
    RoomBomb& bomb = room.bomb;
    if (bomb.nSite < 0) return;
    if (!bomb.bBlown && nAnnouncedMs == 1000) {
        // Its last second has been announced: it goes off there (the clients' blast follows the
        // announcement), and the attackers win the round.
        bomb.bBlown = true;
        bomb.dwClearAtMs = DueAt(dwNow, m_settings.dwBombClearMs);
        const float noDirection[3] = {0.0f, 1.0f, 0.0f};
        SendRoomWide(room, BombLine(dwNow, bomb.nOwner, kBombExplode, kBombCategorySite, bomb.nSite, bomb.nItem,
                                    bomb.position.data(), noDirection));
        EndBombRound(room, kAttackers);
    } else if (bomb.bBlown && nAnnouncedMs == kBombIdleMs) {
        const float noDirection[3] = {0.0f, 1.0f, 0.0f};
        SendRoomWide(room, BombLine(dwNow, bomb.nOwner, kBombRemove, kBombCategorySite, bomb.nSite, bomb.nItem,
                                    bomb.position.data(), noDirection));
        bomb = RoomBomb{};
    }
}

void CServerCore::ResetBombRounds(Room& room) {
    room.bomb = RoomBomb{};
    room.charges.clear();
    room.nNextChargeSerial = 1;
    room.nWinsA = room.nWinsB = 0;
    room.dwNextRoundAtMs = 0;
}

void CServerCore::EndBombRound(Room& room, int nWinningSide) {
    (nWinningSide == kAttackers ? room.nWinsA : room.nWinsB) += 1;
    Command end;
    end.iSlot = room.nMaster;
    end.iRoom = room.nNumber;
    end.iType = 1;
    end.iCommand = kRoomRoundEnd;
    end.iReserve[0] = nWinningSide;
    for (RoomSlot& s : room.slots) s.bRespawnGranted = false;
    room.dwNextRoundAtMs = DueAt(Now(), m_settings.dwNextRoundMs);
    SendRoomWide(room, CommandLine(Now(), end));
}

void CServerCore::StartNextRound(Room& room) {
    room.dwNextRoundAtMs = 0;
    room.bomb = RoomBomb{};
    room.charges.clear();
    // Every soldier comes back for the new round: its client sends the respawn the round's start
    // asks for.
    for (RoomSlot& s : room.slots) {
        s.bRespawnGranted = s.nUser >= 0;
        if (s.nUser >= 0) s.nHealth = 1000;
    }
    Command start;
    start.iSlot = room.nMaster;
    start.iRoom = room.nNumber;
    start.iType = 1;
    start.iCommand = kRoomRoundStart;
    SendRoomWide(room, CommandLine(Now(), start));
}

}  // namespace kvserver
