#pragma once
// What the local test servers keep in memory: accounts, the authentications waiting for their
// lobby login, the logged-in users and the rooms with their slots.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvserver {

constexpr int kRoomSlots = 32;

// An IPv4 address and port, both in network order.
struct Endpoint {
    uint32_t nAddress = 0;
    uint16_t nPort = 0;
    bool operator==(const Endpoint&) const = default;
};

struct Account {
    std::string strName;
    std::string strPassword;  // compared in constant time; never logged or sent
    std::string strNickname;  // code-page bytes, as the client sends them
    // The account is to choose its nickname: its authentication is refused with "no nickname yet"
    // until a new nickname arrives on the refused connection.
    bool bChoosesNickname = false;
    int nNumber = 0;
    int nGrade = 1;
    int nAge = 20;
    int nExp = 0;
    int64_t nRidoz = 0;
    int nCash = 0;  // the balance the Cash offers are bought with
    // One equipment text per soldier branch and the inventory text, as the login answer carries them.
    std::array<std::string, 5> equipment;
    std::string strInventory;
    // Held by the server itself (the standing room's member): no login takes it, whatever is typed.
    bool bServerSide = false;
};

// One entry of the lobby's item list: an account's inventory item put up with a title and a cost.
// Only whether a password was given is kept; the password itself is neither stored nor sent.
struct ListedItem {
    uint32_t nNumber = 0;
    int nAccount = -1;
    int nSlot = -1;  // the item's position in the account's inventory
    std::string strTitle;
    std::string strCode;
    int nItemIndex = -1;
    bool bLocked = false;
    uint32_t nCost = 0;
};

// A successful authentication: what the lobby login and the token re-login check.
struct Ticket {
    int nAccount = -1;      // index into the accounts
    uint32_t nAddress = 0;  // the authenticated connection's IPv4 address (network order)
    uint32_t dwAuthMs = 0;  // when it succeeded
    std::string strToken;   // the one-time password the answer carried
    // Random values the answer carries as the account flags and the profile value, which the
    // client sends back unchanged in its lobby login: 32 bits only this authentication's client
    // has seen, so the login of another program on the same address is told apart.
    int16_t nAccountFlags = 0;
    int16_t nProfileValue = 0;
    bool bLobbyUsed = false;  // a lobby login took it
    bool bTokenUsed = false;  // a re-login with the token took it
};

struct LobbyUser {
    int nConnection = -1;
    int nAccount = -1;
    int16_t nPlayerId = 0;
    int nIdNumber = 0;
    uint32_t nAddress = 0;  // the TCP peer's address (network order)
    uint32_t dwLoginMs = 0;
    int nChannel = 0;
    int nUserPage = 0;  // the page of the channel's user list last sent to it
    int nRoom = -1;
    int nSlot = -1;
    bool bUdpJoined = false;
    // A data frame came from publicUdp after the join: the client has its answer and uses that
    // socket, which from then on is the member's own.
    bool bUdpSettled = false;
    Endpoint publicUdp;   // where its datagrams come from
    Endpoint privateUdp;  // what it reports of itself in 0x2100
    // A member the server plays itself, with no connection (nConnection stays -1): its entry is
    // never free, nothing is sent to it, and no line or datagram can speak for it.
    bool bServerSide = false;
    // The chat it sent in the current second (from dwChatWindowMs): lines and message bytes.
    uint32_t dwChatWindowMs = 0;
    int nChatLines = 0;
    std::size_t nChatBytes = 0;
};

struct RoomSlot {
    int nUser = -1;  // index into the users; -1 empty
    bool bReady = false;
    int nTeam = 0;
    int nHealth = 1000;
    // The server let this soldier (re)enter the round: at DO_GAME_GO and after each death. Its
    // client's next respawn (150) takes it; a respawn without it is dropped.
    bool bRespawnGranted = false;
    int nBranch = 0;
    int nWeapon = 0;
    // Until when (the server's clock) a soldier that has just come back takes no hits: the spawn
    // protection the clients show on him. 0: none.
    uint32_t dwProtectedUntilMs = 0;
    // The game's counts for the score board and the round result: kills of other soldiers and
    // deaths, from the server's own hit bookkeeping; cleared at each game start.
    int nKills = 0;
    int nDeaths = 0;
};

// A vehicle's resting state as the client that drove it last reports it (0x7511), kept for the
// rest of the game: the unit's index, its body's position and orientation, the marker and wheel
// bytes as one text, and the turret yaw and pitch of its first four seats.
struct UnitState {
    int nUnit = -1;
    std::array<float, 3> position{};
    std::array<float, 4> orientation{};
    std::string strWheels;
    std::array<int16_t, 4> yaw{};
    std::array<int16_t, 4> pitch{};
};

// Units a room keeps states of; their indexes run below it.
constexpr int kRoomUnitStates = 128;

// A charge a member placed (kind 2 of the bomb events) that has not gone off yet: its serial and
// whose it is. A room keeps at most kRoomPlacedCharges; a placement beyond that is refused.
struct PlacedCharge {
    int nSerial = 0;
    int nOwner = -1;
};
constexpr int kRoomPlacedCharges = 64;

// The bomb of a bomb round: planted at one of the map's bomb sites, it goes off when its clock has
// run (the attackers win the round) unless a defender defuses it first (the defenders win).
struct RoomBomb {
    int nSite = -1;  // the site it lies at; -1: none planted
    int nOwner = -1;
    int nItem = 0;  // the weapon index the plant carried
    std::array<float, 3> position{};
    uint32_t dwBlowAtMs = 0;   // when its clock runs out
    bool bBlown = false;
    uint32_t dwClearAtMs = 0;  // when the blown bomb is taken off the site
};

struct Room {
    int nNumber = -1;  // -1: free entry
    std::string strTitle;
    bool bLocked = false;
    std::string strPassword;
    int nPlayerChoice = 0;
    int nLimit = 16;
    int nMapIndex = 0;
    int nMode = 0;
    int nRuleA = 0, nRuleB = 0, nRuleC = 0;
    int nKind = 0;
    int nOptionB = 0, nOptionFlag = 0, nOptionC = 0;
    int nMaster = -1;
    int nState = 1;  // 1 waiting, 2 game running
    int nChannel = 0;
    std::array<RoomSlot, kRoomSlots> slots;
    uint32_t dwGoAtMs = 0;       // when DO_GAME_GO is due (0: none)
    uint32_t dwNextClockMs = 0;  // when the next round clock goes out (0: none)
    uint32_t dwRoundStartMs = 0;
    // The latest state of each unit reported during the running game, one entry per unit index,
    // at most kRoomUnitStates; emptied at each game start.
    std::vector<UnitState> unitStates;
    // Bomb rounds (channel 1): the bomb, the charges placed in the running game, the rounds each
    // team has won (the round clock carries them), and the next round's start once one has ended
    // (0: none due; while one is due the round is over and takes no bomb events).
    RoomBomb bomb;
    std::vector<PlacedCharge> charges;
    int nNextChargeSerial = 1;
    int nWinsA = 0, nWinsB = 0;
    uint32_t dwNextRoundAtMs = 0;
};

}  // namespace kvserver
