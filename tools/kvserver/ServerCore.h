#pragma once
// The local test servers without their sockets: the authentication server, the lobby and the
// room host as one state machine fed with lines, closes and datagrams, and answering through an
// output it is given. Single-threaded: the caller steps it on one thread. Every line and datagram
// is checked before it changes anything; a line acts only for its own connection's user, slot
// and room, a datagram counts only from the member's registered address with its own ids.
#include "tools/kvserver/ServerRecords.h"

#include "game/tables/ItemTable.h"

#include <kv/base/Win32Types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvserver {

// The room requests both the lobby and the rooms answer.
inline constexpr int kOpCreateRoom = 0x7300;
inline constexpr int kOpJoinRoom = 0x7310;
inline constexpr int kOpQuickJoin = 0x7320;
inline constexpr int kOpExitRoom = 0x7340;
inline constexpr int kOpGameCommand = 0x7530;
inline constexpr int kOpScoreBoard = 0x7550;
inline constexpr int kOpGameResult = 0x7560;
inline constexpr int kOpEquip = 0x7512;
inline constexpr int kOpUnitState = 0x7511;
inline constexpr int kOpBuyItem = 0x7600;
inline constexpr int kOpItemRequest = 0x7800;
inline constexpr int kOpItemList = 0x7700;
inline constexpr int kOpBombEvent = 0x7520;

// From an authentication to its lobby login, and how long an authentication connection that has
// logged an account in (or waits for its nickname) may stay idle: time for a person to read the
// server list or type a nickname.
inline constexpr DWORD kLoginWindowMs = 10 * 60 * 1000;

// Wrong logins are slowed per account and per address: the first kFreeWrongLogins of an account
// and kFreeWrongLoginsPerAddress of an address (which several people may share) are checked at
// once; after each further one the next login of that account or from that address
// waits kFirstLoginDelayMs, doubling with every failure up to kMaxLoginDelayMs, before its password
// is even looked at (a right password waits as a wrong one does, so the wait tells nothing). One
// failure is forgotten every kForgetWrongLoginMs; a right password forgets the account's.
inline constexpr int kFreeWrongLogins = 3;
inline constexpr int kFreeWrongLoginsPerAddress = 10;
inline constexpr DWORD kFirstLoginDelayMs = 250;
inline constexpr DWORD kMaxLoginDelayMs = 4000;
inline constexpr DWORD kForgetWrongLoginMs = 10 * 1000;
// What one member may make the server relay to others (game commands, ready marks, channel hops,
// rooms opened and left, chat), counted as the bytes its requests queue for any one reader: a
// burst of kRelayBurstBytes, refilled at kRelayBytesPerSecond. A member past it is closed, so a
// flood is dropped at its sender and never fills the queue of a member who reads.
inline constexpr std::size_t kRelayBytesPerSecond = 16 * 1024;
inline constexpr std::size_t kRelayBurstBytes = 64 * 1024;

// Where the core's answers go: the socket server, or a recorder in tests and fuzz targets.
class IServerOutput {
public:
    virtual ~IServerOutput() = default;
    // One server line with its line end, not yet scrambled.
    virtual void SendLine(int nConnection, const std::string& line) = 0;
    virtual void CloseConnection(int nConnection) = 0;
    virtual void SendDatagram(const Endpoint& to, const std::vector<uint8_t>& bytes) = 0;
};

// A bomb site of a map as the server checks a plant or a defuse against it: the site's point and
// the reach within which a soldier plants there.
struct BombSiteArea {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float fRadius = 100.0f;
};

struct ServerSettings {
    // The health a direct hit on the trunk takes (103); other zones take a share of it by their
    // damage class. Area hits and damage reports (500) carry their own damage.
    int nDamagePerHit = 250;
    DWORD dwGameGoDelayMs = 3000;  // from the game start (command 4) to DO_GAME_GO
    // The kills of one member that end a running game (the result, then command 9), as the
    // master's game over does, in place of the room's own kill limit (the room settings' choice,
    // in-game command 55: 30 kills at the least); 0: the room's own.
    int nKillLimit = 0;
    // The play time a lobby login may spend, in seconds: each ping's answer carries what is left
    // of it (0 once it has run out), which the client's lobby shows as its time-left clock. A
    // negative value: no limit; the answer carries -1 and the client shows no clock.
    int nPlaySeconds = 3 * 3600;
    // A connection that has not said its hello by then (a login 0x1100 on the authentication
    // port, 0x6100 on the lobby) is closed.
    DWORD dwHelloLimitMs = 5000;
    Endpoint lobby;  // the lobby's address and TCP port, as the server list gives it
    std::string strLobbyName = "Local";
    // The item table's index of each item code, for the item list's entries; an entry of a code
    // not named here carries the index -1.
    std::map<std::string, int> itemIndexes;
    // The item table the shop sells weapons from: a weapon listed in the shop, with its Ridoz
    // price of each rental period (a period without a price is not offered), exactly as the
    // client's shop shows them. The process's table: the client's own where a test runs both,
    // the installation's items.bin (--items) in the program. Not owned; null or empty: no weapon
    // is sold.
    const CItemTable* pItemTable = &g_ItemTable;
    // Bomb rounds: each map's bomb sites in the order its level lists them (by map index); a room
    // whose map has none here takes no bomb. The bomb's clock from its plant to its blast, the
    // wait from the blast until the bomb is taken off its site, and from a round's end to the
    // next round.
    std::map<int, std::vector<BombSiteArea>> bombSites;
    DWORD dwBombFuseMs = 40000;
    DWORD dwBombClearMs = 2000;
    DWORD dwNextRoundMs = 6000;
};

enum class ConnectionKind { kAuth, kLobby };

class CServerCore {
public:
    CServerCore(IServerOutput& output, ServerSettings settings);

    // Accounts. False when the name is taken, empty, or name, password or nickname would not fit
    // a request field.
    [[nodiscard]] bool AddAccount(Account account);

    void OnConnected(int nConnection, ConnectionKind kind, uint32_t nAddress);
    void OnLine(int nConnection, const std::string& line);
    // The connection is gone (closed by either side): its user leaves its room and the lobby.
    void OnClosed(int nConnection);
    void OnDatagram(const Endpoint& from, const uint8_t* pBytes, int nLength);
    // Timers: connections without their hello past the limit are closed, and so are those that
    // said it (or were refused a login) and then stay idle that long without logging anyone in;
    // logins held by the wrong-login delay are checked when it has run; DO_GAME_GO after the start
    // delay and the round clock once a second.
    void Tick();
    // Whether the connection has logged someone in: a lobby user, or an authentication that took
    // an account's right password (logged in, or waiting for its nickname). A full server makes
    // room by closing the oldest connection that has not.
    [[nodiscard]] bool HasLoggedIn(int nConnection) const;

    // A room that stands without players: holder (an account of the server's own, which no login
    // takes) sits in slot 0 as its master, always ready, and never leaves, starts or sends
    // anything, so the room stays open for whoever joins. room gives the title, limit (8, 16, 20,
    // 24 or 32; any other is 16), map and channel (1 to 3); it is open (no password) and waiting. The room's
    // number, or -1 when the holder's name or number is taken, the channel is out of range, or no room or
    // user is free.
    [[nodiscard]] int OpenStandingRoom(Account holder, const Room& room);

    // Test hooks.
    // The next answer to request nOpcode is this line (with its end) instead of the server's own.
    void ReplaceAnswer(int nOpcode, std::string line) { m_replaced[nOpcode] = std::move(line); }
    [[nodiscard]] ServerSettings& Settings() { return m_settings; }
    [[nodiscard]] const std::vector<LobbyUser>& Users() const { return m_users; }
    [[nodiscard]] const std::vector<Room>& Rooms() const { return m_rooms; }
    [[nodiscard]] const Room* FindRoom(int nNumber) const;
    // The user logged in on a lobby connection; null when none.
    [[nodiscard]] const LobbyUser* UserOf(int nConnection) const;
    [[nodiscard]] const Account* AccountOf(const LobbyUser& user) const;
    // The account of that name, to give it items or equipment before its login; null when none.
    [[nodiscard]] Account* AccountNamed(const std::string& strName);

private:
    // The output every answer goes through: while a member's request is served it counts, for
    // each other connection, the bytes queued there on the member's behalf.
    class CRelayMeter final : public IServerOutput {
    public:
        explicit CRelayMeter(IServerOutput& sink) : m_sink(sink) {}
        void SendLine(int nConnection, const std::string& line) override;
        void CloseConnection(int nConnection) override { m_sink.CloseConnection(nConnection); }
        void SendDatagram(const Endpoint& to, const std::vector<uint8_t>& bytes) override {
            m_sink.SendDatagram(to, bytes);
        }
        // From Begin to End the lines to connections other than nActing are counted; End gives
        // the most bytes any one of them got.
        void Begin(int nActing);
        [[nodiscard]] std::size_t End();

    private:
        IServerOutput& m_sink;
        int m_nActing = -1;
        std::map<int, std::size_t> m_queued;
    };

    // A login on the authentication port, as read, waiting for the wrong-login delay to run.
    struct HeldLogin {
        int nMode = 0;
        std::string strName;
        std::string strPassword;
    };
    // Recent wrong logins of an account or an address: how many (one forgotten every
    // kForgetWrongLoginMs) and when the next login may be checked.
    struct WrongLogins {
        int nCount = 0;
        uint32_t dwCountedMs = 0;  // the forgetting is applied up to here
        uint32_t dwNextCheckMs = 0;
    };

    struct Connection {
        ConnectionKind kind = ConnectionKind::kAuth;
        uint32_t nAddress = 0;
        uint32_t dwOpenedMs = 0;
        bool bHello = false;    // the lobby's hello, or a login on the authentication port
        bool bClosing = false;  // closed for want of its hello, for idling after it, or for guessing
        uint32_t dwLastMs = 0;  // its hello, or its last login with a right password
        int nWrongLogins = 0;   // refused for a wrong account or password on this connection
        int nAuthAccount = -1;  // the account this authentication connection logged in
        // The account whose right password this connection sent, refused for want of a nickname.
        int nNamingAccount = -1;
        int nUser = -1;
        // A login waiting for the wrong-login delay; what else the connection sends meanwhile is
        // dropped (a client waits for its login's answer).
        std::optional<HeldLogin> held;
        // The bytes relayed to others on its behalf not yet refilled (see kRelayBurstBytes).
        std::size_t nRelayDebt = 0;
        uint32_t dwRelayMs = 0;
    };

    // Authentication.
    void OnAuthLine(int nConnection, Connection& c, int nOpcode, const std::string& line);
    // The index of the account of that name, -1 when there is none.
    [[nodiscard]] int AccountIndex(const std::string& strName) const;
    // Checks a login read on the authentication port and answers it.
    void CheckLogin(int nConnection, Connection& c, const HeldLogin& login);
    // When the next login of that account (-1: none) from that address may be checked.
    [[nodiscard]] uint32_t LoginDueMs(int nAccount, uint32_t nAddress);
    // A wrong login of that account (-1: no such account) from that address.
    void CountWrongLogin(int nAccount, uint32_t nAddress);
    // Forgets what has been quiet long enough; true when nothing is left to remember.
    bool Forget(WrongLogins& w, uint32_t dwNow) const;
    // The held logins whose delay has run are checked, oldest connection first.
    void ReleaseHeldLogins(uint32_t dwNow);
    // Charges a member the bytes its request made the server relay; past its share it is closed.
    void ChargeRelay(int nConnection, Connection& c, std::size_t nBytes);
    [[nodiscard]] std::optional<int> Authenticate(const std::string& strName, const std::string& strPassword);
    // A new nickname on an authentication connection: for the account it logged in or the one it
    // was refused for want of a nickname. The answer's result: 1 when recorded, 74030 when another
    // account has that nickname (nothing changes); 0 (no answer, nothing changes) for any other
    // connection.
    int TakeNickname(Connection& c, const std::string& strNickname);
    // Whether an account other than nAccount goes by this nickname (ASCII letters compared without
    // case, so no one can pass for another by a capital).
    [[nodiscard]] bool IsNicknameTaken(const std::string& strNickname, int nAccount) const;
    // Lobby.
    void OnLobbyLine(int nConnection, Connection& c, int nOpcode, const std::string& line);
    void OnHello(int nConnection, Connection& c, const std::string& line);
    void OnLogin(int nConnection, Connection& c, const std::string& line);
    void OnUserList(int nUser, const std::string& line);
    void OnRoomList(int nUser, const std::string& line);
    // One page of the users and of the rooms of the user's channel, sent to the user.
    void SendUserPage(int nUser, int nPage);
    // Sends every other member of the channel the user-list page it shows again, after a user
    // entered or left the channel.
    void RefreshUserLists(int nChannel, int nExcept);
    void SendRoomPage(int nUser, int nPage);
    void OnCreateRoom(int nUser, const std::string& line);
    void OnJoinRoom(int nUser, int nOpcode, const std::string& line);
    void OnChat(int nUser, const std::string& line);
    void OnGameCommand(int nUser, const std::string& line);
    // 0x7550: the room's counts to the asking member; 0x7560: the game's result to every member
    // when the master ends the game (RoomResults.cpp).
    void OnScoreBoard(int nUser, const std::string& line);
    void SendGameResult(const Room& room);
    // Ends the running game: the result to every member, then command 9, and the room waits again.
    void EndGame(Room& room);
    // 0x7512: equip or remove (Equipment.cpp).
    void OnEquip(int nUser, const std::string& line);
    // 0x7511: a vehicle's resting state, kept in the room while its game runs (UnitStates.cpp).
    void OnUnitState(int nUser, const std::string& line);
    // The shop: a weapon rented for Ridoz (0x7600), the Cash offers and a Cash purchase (0x7800).
    void OnBuyItem(int nUser, const std::string& line);
    void OnItemRequest(int nUser, const std::string& line);
    // 0x7800 kind 1111: a name-change or record-reset item used from the inventory (Shop.cpp).
    void OnUseSpecialItem(int nUser, const std::string& line);
    // 0x7700: the item list, kinds 1210 to 1215 (ItemListBoard.cpp).
    void OnItemList(int nUser, const std::string& line);
    // The inventory entries of logged-in users whose rental ran out become empty positions, the
    // slots that held them their built-in items, and their owners get 0x7900 (Rentals.cpp).
    void ExpireRentals();
    // Rooms.
    [[nodiscard]] Room* RoomOf(const LobbyUser& user);
    // The lowest room number not in use, -1 when all are.
    [[nodiscard]] int FreeRoomNumber() const;
    // The player id and id number a new lobby user gets.
    void GiveIds(LobbyUser& user);
    void JoinSlot(int nUser, Room& room, int nSlot, int nOpcode);
    void LeaveRoom(int nUser, bool bKicked);
    void SendRoomBlock(int nUser, int nOpcode, const Room& room);
    void SendMembers(const Room& room);
    void SendRoomUpdate(const Room& room, int nChangeKind);
    void SendRoomWide(const Room& room, const std::string& line);
    void WriteRoomFields(class CLineWriter& w, const Room& room) const;
    void StartGame(Room& room);
    void TickRooms(uint32_t dwNow);
    // Bomb rounds (BombRounds.cpp): the charge and bomb events (0x7520) of a running game's
    // members, the bomb's clock once a second (the bomb time the round clock carries), and the
    // round's end and the next round.
    void OnBombEvent(int nUser, const std::string& line);
    // The bomb time the round clock carries now (0: none to announce): the seconds left while the
    // bomb lies armed, 1 s at the least; the idle time once it has gone off and is due to be taken
    // off its site.
    [[nodiscard]] int BombClockMs(const Room& room, uint32_t dwNow) const;
    // After the clock went out with that bomb time: the blast once its last second was announced,
    // the bomb's removal once the idle time was.
    void RunBombClock(Room& room, uint32_t dwNow, int nAnnouncedMs);
    void EndBombRound(Room& room, int nWinningSide);
    // Forgets the bomb, the charges and the rounds won (a game's start and end).
    static void ResetBombRounds(Room& room);
    void StartNextRound(Room& room);
    // Whether the room plays bomb rounds: channel 1, mode 0, a map with bomb sites.
    [[nodiscard]] const std::vector<BombSiteArea>* BombSitesOf(const Room& room) const;
    // Room host.
    void OnHostJoin(const Endpoint& from, const struct FrameHeader& h);
    void OnHostData(const Endpoint& from, const struct FrameHeader& h, const uint8_t* pBytes, int nLength);

    void Send(int nConnection, int nOpcodeAnswered, const std::string& line);
    void SendToUser(int nUser, const std::string& line);
    [[nodiscard]] uint32_t Now() const;

    CRelayMeter m_output;
    ServerSettings m_settings;
    std::vector<Account> m_accounts;
    std::vector<Ticket> m_tickets;
    std::vector<LobbyUser> m_users;      // entries with nConnection -1 are free
    std::vector<Room> m_rooms;           // entries with nNumber -1 are free
    std::vector<ListedItem> m_itemList;  // at most 100, in the order they were put up
    uint32_t m_nNextListNumber = 1;
    std::map<int, Connection> m_connections;
    std::map<int, WrongLogins> m_wrongByAccount;
    std::map<uint32_t, WrongLogins> m_wrongByAddress;
    std::map<int, std::string> m_replaced;
    int16_t m_nNextPlayerId = 1;
    int m_nNextIdNumber = 100001;
    uint32_t m_dwNextRentalCheckMs = 0;
};

}  // namespace kvserver
