// Rooms: creating, joining and leaving them, their member lists and lobby rows, the relayed
// in-game commands with the values only the server decides, and the game start and round clock.
#include "tools/kvserver/ServerCore.h"

#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/RoomCommand.h"

#include "game/tables/WeaponDamageValues.h"

#include <kv/winsock/WinSock.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kvserver {
namespace {

constexpr int kOpRoomUpdate = 0x7210;
constexpr int kOpMembers = 0x7500;
constexpr int kOpRoundTimes = 0x7540;

constexpr int kJoinNoRoom = 94030;
constexpr int kJoinFull = 94060;
constexpr int kJoinWrongPassword = 94100;
constexpr int kJoinRunning = 94110;
constexpr int kCreateRefused = 92010;

constexpr int kMaxRooms = 500;
constexpr int kChangeOpenedOrChanged = 1;
constexpr int kChangeClosed = 2;

constexpr int kCmdReady = 50;
constexpr int kCmdKillLimitClick = 55;
constexpr int kCmdSlotClick = 56;
constexpr int kCmdHit = 103;
constexpr int kCmdObjectHit = 104;
constexpr int kCmdRegen = 150;
constexpr int kCmdUnitRegen = 151;
constexpr int kCmdKilled = 152;
constexpr int kCmdUnitKilled = 153;
constexpr int kCmdOwnDeath = 157;
constexpr int kCmdUnitDestroyed = 158;
constexpr int kCmdGameGo = 403;
constexpr int kCmdBombStateAsked = 156;
constexpr int kCmdDamage = 500;
constexpr int kRoomStart = 1;
constexpr int kRoomGameOver = 9;

bool ReadCommand(CLineReader& in, Command& c) {
    if (!in.Int(c.iSlot) || !in.Int(c.iRoom) || !in.Int(c.iType) || !in.Int(c.iCommand) || !in.Int(c.bFlag) ||
        !in.Int(c.bExtended))
        return false;
    for (int& n : c.iReserve)
        if (!in.Int(n)) return false;
    if (c.bExtended != 0) {
        for (int& n : c.iExtra)
            if (!in.Int(n)) return false;
        for (float& f : c.fExtra)
            if (!in.Float(f)) return false;
        if (!in.Text(c.szText) || c.szText.size() >= 32) return false;
    }
    return in.AtEnd();
}


// The player limits a room may have, by the creator's player-count choice (the index the create
// form sends, not the count itself).
constexpr int kLimitOfChoice[] = {8, 16, 20, 24, 32};
constexpr int kDefaultChoice = 1;  // 16 places, for a choice the form never offers

int ChoiceOfLimit(int nLimit) {
    for (int i = 0; i < static_cast<int>(std::size(kLimitOfChoice)); ++i)
        if (kLimitOfChoice[i] == nLimit) return i;
    return -1;
}

// The damage classes of the bones a bullet strikes, as the shooter's report carries them (float 3
// of a direct hit): 0 the head, 1 the trunk and thighs, 2 the limbs, 3 the trunk and left arm hit
// by the scoped rifle; per cent of the setting's damage per hit.
constexpr int kClassPercent[] = {200, 100, 60, 200};
constexpr int kFullHealth = 1000;
// The spawn protection the clients give a soldier that comes back (drawn as his tint), in ms.
constexpr uint32_t kSpawnProtectMs = 7000;

// The health a hit report (103) takes, before the victim's health caps it. An area report
// (extension int 0 is 1) carries its damage: a seat weapon's as the value itself, a hand weapon's
// as the per cent of the weapon's soldier damage in the item table (the setting's damage for a
// weapon the table lacks). A direct hit takes the setting's damage by the class of the zone hit.
int HitDamage(const Command& c, const CItemTable* pTable, int nPerHit) {
    if (c.bExtended == 1 && c.iExtra[0] == 1) {
        const int nValue = std::clamp(c.iExtra[1], 0, kFullHealth * 100);
        if (c.iReserve[0] != 1) return std::min(nValue, kFullHealth);
        std::int16_t nWeapon = 0;
        const ItemData* pWeapon = pTable != nullptr ? pTable->FindItem(c.szText.c_str()) : nullptr;
        if (!WeaponDamage::GetDamageValue(pWeapon, 0, 0, &nWeapon) || nWeapon <= 0)
            nWeapon = static_cast<std::int16_t>(std::min(nPerHit, kFullHealth));
        return static_cast<int>(std::min<int64_t>(int64_t{nWeapon} * nValue / 100, kFullHealth));
    }
    // A record without its extension says nothing of the zone: the trunk's.
    const float fClass = c.bExtended == 1 ? c.fExtra[3] : 1.0f;
    const int nClass = fClass >= 0.0f && fClass < static_cast<float>(std::size(kClassPercent))
                           ? static_cast<int>(fClass)
                           : 1;
    return static_cast<int>(int64_t{nPerHit} * kClassPercent[nClass] / 100);
}


// The kill limits the room settings offer, by the room's kill-limit choice (ruleB): the bomb
// channel's team game (mode 1) counts to fewer, and its bomb rounds (mode 0) show no kill limit and
// end by rounds. 0: no limit (a choice outside the list shows none either).
constexpr int kKillLimits[] = {30, 50, 100, 150, 200, 300};
constexpr int kTeamGameKillLimits[] = {10, 15, 20, 25, 30};
constexpr int kBombChannel = 1;

int RoomKillLimit(const Room& room) {
    if (room.nChannel == kBombChannel && room.nMode == 0) return 0;
    const bool bTeamGame = room.nChannel == kBombChannel && room.nMode == 1;
    const int nChoice = room.nRuleB;
    const int nChoices = bTeamGame ? static_cast<int>(std::size(kTeamGameKillLimits))
                                   : static_cast<int>(std::size(kKillLimits));
    if (nChoice < 0 || nChoice >= nChoices) return 0;
    return bTeamGame ? kTeamGameKillLimits[nChoice] : kKillLimits[nChoice];
}

// Commands that only the server issues, with the values it decided; no client sends them, so one
// that arrives from a client is dropped.
bool IsServerCommand(int nCommand) {
    return nCommand == kCmdUnitRegen || nCommand == kCmdKilled || nCommand == kCmdUnitKilled ||
           nCommand == kCmdUnitDestroyed || nCommand == kCmdGameGo;
}

}  // namespace

std::string CommandLine(uint32_t nStamp, const Command& c) {
    CLineWriter w(nStamp, kOpGameCommand);
    w.Int(1)
        .Int(c.iSlot)
        .Int(c.iRoom)
        .Int(c.iType)
        .Int(c.iCommand)
        .Int(c.bFlag == 1 ? 1 : 0)
        .Int(c.bExtended == 1 ? 1 : 0);
    for (int n : c.iReserve) w.Int(n);
    if (c.bExtended == 1) {
        for (int n : c.iExtra) w.Int(n);
        for (float f : c.fExtra) w.Float(f);
        w.Text(c.szText);
    }
    return w.Finish();
}

int TeamOfSlot(const Room& room, int nSlot) {
    return nSlot < room.nLimit / 2 ? 0 : 1;
}

Room* CServerCore::RoomOf(const LobbyUser& user) {
    if (user.nRoom < 0 || user.nSlot < 0 || user.nSlot >= kRoomSlots) return nullptr;
    for (Room& r : m_rooms)
        if (r.nNumber == user.nRoom) return &r;
    return nullptr;
}

void CServerCore::WriteRoomFields(CLineWriter& w, const Room& r) const {
    // The field after the limit is what the room list shows as the players in the room.
    int nMembers = 0;
    for (const RoomSlot& slot : r.slots) nMembers += slot.nUser >= 0 ? 1 : 0;
    w.Int(0).Int(r.nState).Int(r.nMaster).Text(r.strTitle).Int(r.bLocked ? 1 : 0).Int(r.nLimit).Int(nMembers);
    w.Int(r.nMapIndex)
        .Int(r.nRuleA)
        .Int(r.nRuleB)
        .Int(r.nRuleC)
        .Int(r.nKind)
        .Int(r.nMode)
        .Int(0)
        .Int(r.nOptionB);
    w.Int(r.nOptionFlag).Int(r.nOptionC).Text("0");
}

void CServerCore::SendRoomBlock(int nUser, int nOpcode, const Room& r) {
    const LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    CLineWriter w(Now(), nOpcode);
    w.Int(1).Int(u.nSlot).Int(r.nNumber);
    WriteRoomFields(w, r);
    Send(u.nConnection, nOpcode, w.Finish());
}

void CServerCore::SendRoomWide(const Room& room, const std::string& line) {
    for (const RoomSlot& s : room.slots)
        if (s.nUser >= 0) SendToUser(s.nUser, line);
}

void CServerCore::SendMembers(const Room& room) {
    int nCount = 0;
    for (const RoomSlot& s : room.slots) nCount += s.nUser >= 0 ? 1 : 0;
    CLineWriter w(Now(), kOpMembers);
    w.Int(nCount);
    for (int i = 0; i < kRoomSlots; ++i) {
        const RoomSlot& s = room.slots[static_cast<std::size_t>(i)];
        if (s.nUser < 0) continue;
        const LobbyUser& u = m_users[static_cast<std::size_t>(s.nUser)];
        const Account& a = m_accounts[static_cast<std::size_t>(u.nAccount)];
        w.Int(u.nIdNumber).Int(u.nPlayerId).Int(i).Int(s.bReady ? 1 : 0).Int(s.nTeam).Int(s.nWeapon).Int(0);
        w.Int(s.nBranch).Int(s.nHealth).Text(a.strNickname).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0);
        w.Int(0).Int(0).Int(0).Int(a.nExp).Int(-1).Int(-1);
        // Addresses as numbers in host order (127.0.0.1 is 2130706433): the client turns them
        // back into network order for its peer record.
        w.UInt(winsock::ntohl(u.publicUdp.nAddress))
            .Int(static_cast<int16_t>(winsock::ntohs(u.publicUdp.nPort)));
        w.UInt(winsock::ntohl(u.privateUdp.nAddress))
            .Int(static_cast<int16_t>(winsock::ntohs(u.privateUdp.nPort)));
    }
    SendRoomWide(room, w.Finish());
}

void CServerCore::SendRoomUpdate(const Room& room, int nChangeKind) {
    CLineWriter w(Now(), kOpRoomUpdate);
    w.Int(room.nNumber).Int(nChangeKind);
    if (nChangeKind != kChangeClosed) WriteRoomFields(w, room);
    const std::string out = w.Finish();
    for (std::size_t i = 0; i < m_users.size(); ++i) {
        const LobbyUser& u = m_users[i];
        if (u.nConnection >= 0 && u.nRoom < 0 && u.nChannel == room.nChannel)
            SendToUser(static_cast<int>(i), out);
    }
}

int CServerCore::FreeRoomNumber() const {
    for (int n = 0; n < kMaxRooms; ++n)
        if (FindRoom(n) == nullptr) return n;
    return -1;
}

int CServerCore::OpenStandingRoom(Account holder, const Room& settings) {
    const int nNumber = FreeRoomNumber();
    if (nNumber < 0 || settings.nChannel < 1 || settings.nChannel > 3) return -1;
    int nUser = -1;
    for (std::size_t i = 0; i < m_users.size() && nUser < 0; ++i)
        if (m_users[i].nConnection < 0 && !m_users[i].bServerSide) nUser = static_cast<int>(i);
    holder.bServerSide = true;
    // No login takes the account, but it is stored as every account is: a password no one is told.
    if (holder.strPassword.empty()) holder.strPassword = RandomPassword();
    if (!AddAccount(std::move(holder))) return -1;
    if (nUser < 0) {
        m_users.emplace_back();
        nUser = static_cast<int>(m_users.size()) - 1;
    }
    LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    u = LobbyUser{};
    u.bServerSide = true;
    u.nAccount = static_cast<int>(m_accounts.size()) - 1;
    u.nChannel = settings.nChannel;
    u.dwLoginMs = Now();
    GiveIds(u);

    Room* pEntry = nullptr;
    for (Room& r : m_rooms)
        if (r.nNumber < 0) pEntry = &r;
    if (pEntry == nullptr) pEntry = &m_rooms.emplace_back();
    Room& room = *pEntry;
    room = Room{};
    room.nNumber = nNumber;
    room.strTitle = settings.strTitle;
    const int nChoice = ChoiceOfLimit(settings.nLimit);
    room.nPlayerChoice = nChoice >= 0 ? nChoice : kDefaultChoice;
    room.nLimit = kLimitOfChoice[room.nPlayerChoice];
    room.nMapIndex = settings.nMapIndex;
    room.nMode = settings.nMode;
    room.nChannel = settings.nChannel;
    room.nMaster = 0;
    RoomSlot& master = room.slots[0];
    master.nUser = nUser;
    master.nTeam = TeamOfSlot(room, 0);
    // Ready from the start and for good: the start clears every mark but the master's, and a
    // member cannot flip another's.
    master.bReady = true;
    u.nRoom = nNumber;
    u.nSlot = 0;
    SendRoomUpdate(room, kChangeOpenedOrChanged);
    return nNumber;
}

void CServerCore::OnCreateRoom(int nUser, const std::string& line) {
    LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    CLineReader in(line);
    Room r;
    int nLocked = 0;
    if (!in.Text(r.strTitle) || !in.Int(nLocked) || !in.Text(r.strPassword) || !in.Int(r.nPlayerChoice) ||
        !in.Int(r.nMapIndex) || !in.Int(r.nOptionB) || !in.Int(r.nOptionFlag) || !in.Int(r.nOptionC) ||
        !in.AtEnd())
        return;
    Room* pFree = nullptr;
    const int nNumber = FreeRoomNumber();
    for (Room& slot : m_rooms)
        if (slot.nNumber < 0) pFree = &slot;
    if (u.nRoom >= 0 || nNumber < 0 || u.nChannel == 0) {
        Send(u.nConnection, kOpCreateRoom, CLineWriter(Now(), kOpCreateRoom).Int(kCreateRefused).Finish());
        return;
    }
    if (pFree == nullptr) pFree = &m_rooms.emplace_back();
    r.nNumber = nNumber;
    r.bLocked = nLocked != 0 && !r.strPassword.empty();
    if (!r.bLocked) r.strPassword.clear();
    if (r.nPlayerChoice < 0 || r.nPlayerChoice >= static_cast<int>(std::size(kLimitOfChoice)))
        r.nPlayerChoice = kDefaultChoice;
    r.nLimit = kLimitOfChoice[r.nPlayerChoice];
    r.nChannel = u.nChannel;
    r.nMaster = 0;
    *pFree = r;
    JoinSlot(nUser, *pFree, 0, kOpCreateRoom);
}

void CServerCore::OnJoinRoom(int nUser, int nOpcode, const std::string& line) {
    LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    CLineReader in(line);
    int nNumber = -1;
    std::string strPassword;
    if (nOpcode == kOpJoinRoom && (!in.Int(nNumber) || !in.Text(strPassword))) return;
    if (!in.AtEnd()) return;
    auto refuse = [&](int nCode) {
        Send(u.nConnection, nOpcode, CLineWriter(Now(), nOpcode).Int(nCode).Finish());
    };
    if (u.nRoom >= 0) {
        refuse(kJoinNoRoom);
        return;
    }
    Room* pRoom = nullptr;
    if (nOpcode == kOpQuickJoin) {
        for (Room& r : m_rooms) {
            int nTaken = 0;
            for (const RoomSlot& s : r.slots) nTaken += s.nUser >= 0 ? 1 : 0;
            if (r.nNumber >= 0 && r.nChannel == u.nChannel && !r.bLocked && r.nState == 1 &&
                nTaken < r.nLimit) {
                pRoom = &r;
                break;
            }
        }
        if (pRoom == nullptr) {
            refuse(kJoinNoRoom);
            return;
        }
    } else {
        for (Room& r : m_rooms)
            if (r.nNumber == nNumber && nNumber >= 0 && r.nChannel == u.nChannel) pRoom = &r;
        if (pRoom == nullptr) {
            refuse(kJoinNoRoom);
            return;
        }
        if (pRoom->nState == 2) {
            refuse(kJoinRunning);
            return;
        }
        if (pRoom->bLocked && !SameSecret(pRoom->strPassword, strPassword)) {
            refuse(kJoinWrongPassword);
            return;
        }
    }
    int nSlot = -1;
    for (int i = 0; i < pRoom->nLimit && nSlot < 0; ++i)
        if (pRoom->slots[static_cast<std::size_t>(i)].nUser < 0) nSlot = i;
    if (nSlot < 0) {
        refuse(kJoinFull);
        return;
    }
    // The quick join answers with its result; the room itself comes as the join answer.
    if (nOpcode == kOpQuickJoin) Send(u.nConnection, nOpcode, CLineWriter(Now(), nOpcode).Int(1).Finish());
    JoinSlot(nUser, *pRoom, nSlot, kOpJoinRoom);
}

void CServerCore::JoinSlot(int nUser, Room& room, int nSlot, int nOpcode) {
    LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    RoomSlot& s = room.slots[static_cast<std::size_t>(nSlot)];
    s = RoomSlot{};
    s.nUser = nUser;
    s.nTeam = TeamOfSlot(room, nSlot);
    u.nRoom = room.nNumber;
    u.nSlot = nSlot;
    SendRoomBlock(nUser, nOpcode, room);
    SendMembers(room);
    SendRoomUpdate(room, kChangeOpenedOrChanged);
}

void CServerCore::LeaveRoom(int nUser, bool /*bKicked*/) {
    LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    Room* pRoom = RoomOf(u);
    if (pRoom == nullptr) return;
    Room& room = *pRoom;
    const int nSlot = u.nSlot;
    room.slots[static_cast<std::size_t>(nSlot)] = RoomSlot{};
    if (room.nMaster == nSlot) {
        room.nMaster = -1;
        for (int i = 0; i < kRoomSlots && room.nMaster < 0; ++i)
            if (room.slots[static_cast<std::size_t>(i)].nUser >= 0) room.nMaster = i;
    }
    const Account& a = m_accounts[static_cast<std::size_t>(u.nAccount)];
    const std::string out = CLineWriter(Now(), kOpExitRoom)
                                .Int(1)
                                .Int(u.nPlayerId)
                                .Int(nSlot)
                                .Int(0)
                                .Int(room.nMaster)
                                .Int(a.nExp)
                                .Int(a.nRidoz)
                                .Finish();
    SendToUser(nUser, out);
    SendRoomWide(room, out);
    u.nRoom = -1;
    u.nSlot = -1;
    if (room.nMaster < 0) {
        SendRoomUpdate(room, kChangeClosed);
        room = Room{};
        return;
    }
    SendRoomUpdate(room, kChangeOpenedOrChanged);
}

void CServerCore::OnGameCommand(int nUser, const std::string& line) {
    LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    CLineReader in(line);
    Command c;
    if (!ReadCommand(in, c)) return;
    Room* pRoom = RoomOf(u);
    // A record speaks only for its sender's own slot and room.
    if (pRoom == nullptr || c.iSlot != u.nSlot || c.iRoom != u.nRoom) return;
    Room& room = *pRoom;
    if (c.iType == 1) {
        if (u.nSlot != room.nMaster) return;
        if (c.iCommand == kRoomStart && room.nState == 1) {
            for (int i = 0; i < kRoomSlots; ++i) {
                const RoomSlot& s = room.slots[static_cast<std::size_t>(i)];
                if (s.nUser >= 0 && i != room.nMaster && !s.bReady) return;  // someone is not ready
            }
            StartGame(room);
        } else if (c.iCommand == kRoomGameOver && room.nState == 2) {
            EndGame(room);
        }
        return;
    }
    if (c.iType != 2 || IsServerCommand(c.iCommand)) return;
    // In a bomb channel only the server marks a site planted or defused.
    if (c.iCommand == kCmdBombStateAsked && room.nChannel == 1) return;
    if ((c.iCommand == kCmdHit || c.iCommand == kCmdObjectHit) && c.iReserve[2] != u.nSlot)
        return;  // own hits only
    RoomSlot& own = room.slots[static_cast<std::size_t>(u.nSlot)];
    // The relay names the slot the command came from: a team change moves the sender, and the
    // clients move the record from this slot to the one in iReserve1.
    const int nSenderSlot = u.nSlot;
    int nVictim = -1;
    switch (c.iCommand) {
        case kCmdReady:
            // The ready button asks for a change and the server decides: the mark flips whatever
            // the sender put in iReserve0, and the relay carries the new state for every member.
            own.bReady = !own.bReady;
            c.iReserve[0] = own.bReady ? 1 : 0;
            break;
        case kCmdKillLimitClick:
            // The master's choice is the room's, and the game ends at it.
            if (u.nSlot == room.nMaster && room.nState == 1) room.nRuleB = c.iReserve[0];
            break;
        case kCmdSlotClick: {
            const int nTeam = c.iReserve[0] == 1 ? 1 : 0;
            // The team the sender asks for is the one it is in: nothing to move, nothing to tell.
            if (nTeam == own.nTeam) return;
            int nFree = -1;
            for (int i = 0; i < room.nLimit && nFree < 0; ++i)
                if (room.slots[static_cast<std::size_t>(i)].nUser < 0 && TeamOfSlot(room, i) == nTeam)
                    nFree = i;
            if (nFree < 0) return;
            RoomSlot moved = own;
            moved.nTeam = nTeam;
            own = RoomSlot{};
            room.slots[static_cast<std::size_t>(nFree)] = moved;
            if (room.nMaster == u.nSlot) room.nMaster = nFree;
            u.nSlot = nFree;
            c.iReserve[1] = nFree;
            c.iReserve[2] = room.nMaster;
            break;
        }
        case kCmdRegen:
            if (!own.bRespawnGranted) return;  // a soldier comes back only when the server let it
            own.bRespawnGranted = false;
            own.nHealth = 1000;
            own.dwProtectedUntilMs = Now() + kSpawnProtectMs;
            if (own.dwProtectedUntilMs == 0) own.dwProtectedUntilMs = 1;
            own.nBranch = c.iReserve[1];
            own.nWeapon = c.iReserve[2];
            break;
        case kCmdOwnDeath:  // the sender's soldier died by its own hand or the world's
            own.nHealth = 0;
            own.bRespawnGranted = true;
            break;
        case kCmdHit:
        case kCmdDamage: {
            nVictim = c.iCommand == kCmdHit ? c.iReserve[1] : u.nSlot;
            if (c.iCommand == kCmdDamage && c.iReserve[0] != 1)
                return;  // unit damage: relayed as it is below
            if (nVictim < 0 || nVictim >= kRoomSlots ||
                room.slots[static_cast<std::size_t>(nVictim)].nUser < 0)
                return;
            RoomSlot& victim = room.slots[static_cast<std::size_t>(nVictim)];
            if (victim.nHealth <= 0) return;
            // A soldier that has just come back takes no hits while the clients show him protected:
            // a burst that killed him ends with that death, whatever hits of it come after his
            // respawn.
            if (c.iCommand == kCmdHit && victim.dwProtectedUntilMs != 0 &&
                static_cast<int32_t>(Now() - victim.dwProtectedUntilMs) < 0)
                return;
            // A damage report carries the amount its soldier took (iReserve3, thousandths of full
            // health); a hit report the zone's or the blast's damage.
            const int nAsked = c.iCommand == kCmdDamage
                                   ? std::clamp(c.iReserve[3], 0, kFullHealth)
                                   : HitDamage(c, m_settings.pItemTable, m_settings.nDamagePerHit);
            const int nDamage = std::clamp(nAsked, 0, victim.nHealth);
            victim.nHealth -= nDamage;
            c.bExtended = 1;
            c.iExtra[2] = victim.nHealth;
            // A hit keeps the shooter's weapon variant and ammunition entry in iReserve5 to 7,
            // which the clients' hit handler reads; a damage report carries the damage and the
            // health there instead.
            if (c.iCommand == kCmdDamage) {
                c.iReserve[5] = nDamage;
                c.iReserve[6] = victim.nHealth;
            }
            break;
        }
        default:
            break;
    }
    c.iSlot = nSenderSlot;
    SendRoomWide(room, CommandLine(Now(), c));
    if (nVictim >= 0 && room.slots[static_cast<std::size_t>(nVictim)].nHealth == 0) {
        room.slots[static_cast<std::size_t>(nVictim)].bRespawnGranted = true;
        ++room.slots[static_cast<std::size_t>(nVictim)].nDeaths;
        if (nVictim != u.nSlot) ++own.nKills;
        Command killed;
        killed.iSlot = u.nSlot;
        killed.iRoom = room.nNumber;
        killed.iType = 2;
        killed.bExtended = 1;
        if (c.iCommand == kCmdHit) {
            // Killed by the shooter: the weapon's code, its variant and ammunition entry of the
            // last hit, which the clients look the weapon up by.
            killed.iCommand = kCmdKilled;
            killed.iReserve[1] = nVictim;
            killed.iReserve[2] = u.nSlot;
            for (int i = 5; i < 8; ++i) killed.iReserve[i] = c.iReserve[i];
            killed.szText = c.szText;
        } else {
            // The sender's own damage report (a fall, a vehicle's blow) names no weapon: a death
            // without a killer, of the report's kind, with its direction and speed.
            killed.iCommand = kCmdOwnDeath;
            killed.iSlot = nVictim;
            killed.iReserve[1] = c.iReserve[1];
            for (int i = 0; i < 4; ++i) killed.fExtra[i] = c.fExtra[i];
        }
        SendRoomWide(room, CommandLine(Now(), killed));
        // The game ends at the room's kill limit (a test's setting replaces it), as when the master
        // ends it.
        const int nKillLimit = m_settings.nKillLimit > 0 ? m_settings.nKillLimit : RoomKillLimit(room);
        if (nKillLimit > 0 && own.nKills >= nKillLimit) EndGame(room);
    }
}

void CServerCore::EndGame(Room& room) {
    SendGameResult(room);
    Command over;
    over.iSlot = room.nMaster;
    over.iRoom = room.nNumber;
    over.iType = 1;
    over.iCommand = kRoomGameOver;
    room.nState = 1;
    room.dwGoAtMs = 0;
    room.dwNextClockMs = 0;
    ResetBombRounds(room);
    for (RoomSlot& s : room.slots) s.bRespawnGranted = false;
    SendRoomWide(room, CommandLine(Now(), over));
    SendRoomUpdate(room, kChangeOpenedOrChanged);
}

void CServerCore::StartGame(Room& room) {
    room.nState = 2;
    ResetBombRounds(room);
    room.unitStates.clear();  // every vehicle stands where the map puts it again
    Command start;
    start.iSlot = room.nMaster;
    start.iRoom = room.nNumber;
    start.iType = 1;
    start.iCommand = 4;
    start.iReserve[0] = room.nMapIndex;
    // The clients clear every ready mark but the master's on the start; the server's marks follow,
    // or the next ready request after the game would flip a mark the player no longer sees.
    for (int i = 0; i < kRoomSlots; ++i) {
        RoomSlot& s = room.slots[static_cast<std::size_t>(i)];
        s.nHealth = 1000;
        s.bRespawnGranted = false;
        s.bReady = i == room.nMaster;
        s.nKills = 0;
        s.nDeaths = 0;
        s.dwProtectedUntilMs = 0;
    }
    SendRoomWide(room, CommandLine(Now(), start));
    room.dwGoAtMs = Now() + m_settings.dwGameGoDelayMs;
    if (room.dwGoAtMs == 0) room.dwGoAtMs = 1;
    SendRoomUpdate(room, kChangeOpenedOrChanged);
}

void CServerCore::TickRooms(uint32_t dwNow) {
    for (Room& room : m_rooms) {
        if (room.nNumber < 0 || room.nState != 2) continue;
        if (room.dwGoAtMs != 0 && static_cast<int32_t>(dwNow - room.dwGoAtMs) >= 0) {
            room.dwGoAtMs = 0;
            Command go;
            go.iSlot = room.nMaster;
            go.iRoom = room.nNumber;
            go.iType = 2;
            go.iCommand = kCmdGameGo;
            go.iReserve[0] = room.nMode;
            go.iReserve[2] = 0;  // the first half of the slots attacks
            go.iReserve[3] = 1;  // the second half defends
            for (RoomSlot& s : room.slots) s.bRespawnGranted = s.nUser >= 0;  // every soldier enters
            SendRoomWide(room, CommandLine(dwNow, go));
            room.dwRoundStartMs = dwNow;
            room.dwNextClockMs = dwNow + 1000;
        }
        if (room.dwNextRoundAtMs != 0 && static_cast<int32_t>(dwNow - room.dwNextRoundAtMs) >= 0)
            StartNextRound(room);
        if (room.dwNextClockMs != 0 && static_cast<int32_t>(dwNow - room.dwNextClockMs) >= 0) {
            room.dwNextClockMs += 1000;
            // A result leads, as in every lobby line the clients read; then the round clock, the
            // bomb's time and the rounds each team has won.
            const int nBombMs = BombClockMs(room, dwNow);
            SendRoomWide(room, CLineWriter(dwNow, kOpRoundTimes)
                                   .Int(1)
                                   .UInt(dwNow - room.dwRoundStartMs)
                                   .Int(nBombMs)
                                   .Int(room.nWinsA)
                                   .Int(room.nWinsB)
                                   .Int(0)
                                   .Int(0)
                                   .Int(0)
                                   .Finish());
            RunBombClock(room, dwNow, nBombMs);
        }
    }
}

}  // namespace kvserver
