#pragma once
// Everything the client keeps while it is connected to a game server: the lobby connection, the
// UDP peer session, the request sender and packet table, the own player's and the room's records,
// the account's items and equipment, traffic counters and the once-a-second timers. One object,
// reached through g_pClientSession (null while there is none). Main thread only.
#include "net/packet/TextPacket.h"
#include "net/session/AccountRecords.h"
#include "net/session/GamePeerSession.h"
#include "net/session/GameStateRecords.h"
#include "net/session/LobbyConnection.h"
#include "net/session/OfflineCharges.h"
#include "net/session/PacketHandlerTable.h"
#include "net/session/RequestSender.h"
#include "net/session/RoomRecords.h"

#include <kv/base/ThreadRole.h>
#include <kv/base/Win32Types.h>

#include <memory>

constexpr int kServerNameBytes = 128;
constexpr int kEquipTextBytes = 256;
constexpr int kLoginNoticeBytes = 512;
constexpr DWORD kHeartbeatEverySecond = 1;
constexpr DWORD kPingSeconds = 10;
constexpr DWORD kAddressSeconds = 5;
constexpr DWORD kHourSeconds = 3600;
constexpr DWORD kThreeHourSeconds = 10800;
constexpr DWORD kTenHourSeconds = 36000;

class CTokenizer;

class CClientSession {
public:
    // Members constructed, counters and flags 0, the default equipment built, back pointers set.
    // No socket is opened.
    CClientSession();
    // The owner calls Reset first; the connections close their sockets; item records are freed.
    virtual ~CClientSession();
    CClientSession(const CClientSession&) = delete;
    CClientSession& operator=(const CClientSession&) = delete;

    // Starts WinSock once per run, stores the lobby server (a dotted IPv4 address) and its port
    // and hands the window to the connections. True.
    bool SetServer(const char* szHost, short nPort, HWND hWnd);
    void SetPoint(int nPoint);
    // Back to a fresh session apart from the traffic counters; closes both connections, clears
    // the round clock and g_bLobbyConnectStarted.
    void Reset();
    // The own slot's room and slot index, the room record; the peer session's room and index
    // unless the room is 999 (the offline room).
    void SetRoom(int nRoom, int nSlotIndex, int nValue);
    void LeaveRoom();

    // SendData on the lobby connection (the line is scrambled in place). False when it failed;
    // otherwise the sent bytes are counted.
    bool SendText(char* szLine, int nLength);
    // SendToPeers with the own ids to every member. False for a negative result; otherwise the
    // result is counted.
    bool SendBinary(char* pPayload, int nLength, int nCommand, int nKind);
    // The once-a-second work while the peer session is joined: heartbeat each new second, ping
    // every 10 s, own address every 5 s, and the play-time messages (the tenth hour closes the
    // program). nNow in whole seconds of the program's running time. False.
    bool UpdateTimers(DWORD nNow);
    bool AddTcpReceived(int nCount);
    bool AddUdpReceived(int nCount);

    // A shop answer: a count, then per record seven ints, a text, seven ints (the last a group
    // count) and that many groups of four ints. At most 100 records and 5 groups each are kept;
    // the rest is read and dropped.
    void ParseShopRecords(const char* szText);
    // The account's item list: up to 50 comma-separated positions; nSkip names a position that is
    // emptied.
    void ParseItemList(const char* szText, int nSkip);
    // One branch's equipment: up to 8 comma-separated fields. A branch outside 0..4 changes
    // nothing.
    void ParseEquipment(const char* szText, int nBranch);
    // Slots 0..3 always open; slot 4 + k open when field k is "T".
    void ParseSlotFlags(const char* szText);
    // The built-in default items of each branch into defaultEquipment; equipment emptied.
    void InitDefaultEquipment();
    // The first used slot of the equipment grid's branch holding the code; -1.
    [[nodiscard]] int FindEquipSlotByCode(const char* szCode) const;
    // The first item position whose record holds the code; -1.
    [[nodiscard]] int FindAccountItem(const char* szCode) const;
    [[nodiscard]] bool HasEquippedItem(int nBranch, int nSlot) const;

    char serverName[kServerNameBytes] = {};
    BYTE disconnectHandled = 0;
    int pingMs = 0;
    int bytesSent = 0;
    int tcpBytesSent = 0;
    int udpBytesSent = 0;
    int bytesReceived = 0;
    int tcpBytesReceived = 0;
    int udpBytesReceived = 0;
    int drainDatagrams = 0;
    int maxDrainDatagrams = 0;
    int maxDrainBytes = 0;
    int drainBytes = 0;
    BYTE loginNoticeShown = 0;
    char loginNoticeText[kLoginNoticeBytes] = {};
    int serverStatus = 0;
    // The chosen server-list entry's index, and whether it is one of the special servers (indexes
    // 21 to 30), set once its lobby connection opened.
    int serverIndex = 0;
    BYTE specialServer = 0;
    int16_t accountGrade = 0;
    int channelKind = 0;
    BYTE offlineMode = 0;
    COfflineCharges offlineCharges;  // the training room's charges and bomb clock
    BYTE noPeer = 0;                 // the own-address packet is not sent
    int userListPage = 0;
    int roomListPage = 0;
    BYTE roomListOrdered = 0;    // the room list screen shows rooms in answer order
    BYTE roomListBackwards = 0;  // the last room-list page request went back
    int slowPingCount = 0;
    int channelType = -1;
    int serverType = 0;  // the type of the chosen server; the server list screen sets it
    // The key that lets a new login come back to this server (its top byte is the server's number);
    // the reconnect box hands it to the login record. Nothing fills it yet: 0.
    int64_t reconnectKey = 0;
    BYTE observer = 0;      // in the room as an observer
    BYTE roundRunning = 0;  // set by the round start command, cleared on leaving the room
    BYTE roundOver = 0;     // the round-end command came; the next round start clears it
    // The dead local player watches another soldier (the death timer sets it), and the flag that
    // keeps the death timer from switching to watching.
    BYTE gameEnding = 0;  // set while the end-game handler ends the game
    BYTE watching = 0;
    BYTE watchBlocked = 0;
    int roundState = 0;           // the round intro sets 2 once it was seen
    int16_t roundStateValue = 0;  // the round handlers' value, kept across the observer key
    BYTE premiumFlag = 0;         // the login answer's PC-room privilege
    int channelRequest = 0;       // negative: no channel request after the login
    BYTE hasLoginError = 0;
    char lastErrorText[kLoginNoticeBytes] = {};
    // What the peer handlers keep of the last shot, game event and spare block a member sent.
    BYTE lastShot[kShotBytes] = {};
    BYTE lastGameEvent[kGameEventBytes] = {};
    BYTE lastPeerBlock[kGameEventBytes] = {};
    // The own player record's fired flag: a gun shot was made on this client while the player was
    // not watching another soldier.
    int ownShotFired = 0;
    // The line number (the server's millisecond time) of the last soldier hit applied: team hits
    // closer together than two seconds play their sound once.
    int lastHitLine = 0;
    // How often a sent hit was noted as "skip"; every other time also reaches the console.
    int skipCount = 0;
    // The game-state and account notices' records (bomb events, unit health, expired codes).
    CGameStateRecords gameState;

    CLobbyConnection lobby;
    CGamePeerSession peers;
    CRequestSender requests;
    CServerPacketTable serverPackets;
    CGameCommandTable gameCommands;

    CRoomInfo room;
    BYTE equipmentIsDefault[kEquipBranches][kEquipSlots] = {};
    CEquipSlot defaultEquipment[kEquipBranches][kEquipSlots];
    CEquipSlot equipment[kEquipBranches][kEquipSlots];
    // The training room's loan: the training branch's slots as they were before the room filled
    // them with the built-in equipment and the lent launcher, put back when the room is left, so
    // that nothing the account does not own stays in its equipment.
    BYTE trainingLoan = 0;
    CEquipSlot trainingLoanSlots[kEquipSlots];
    BYTE trainingLoanIsDefault[kEquipSlots] = {};
    char equipmentText[kEquipBranches][kEquipTextBytes] = {};
    char slotOpenText[kEquipTextBytes] = {};
    BYTE slotOpen[kEquipSlots] = {};
    const CAccountItem* defaultItems[kListedItems] = {};
    int defaultItemCount = 0;
    const CAccountItem* ownedItems[kListedItems] = {};
    int ownedItemCount = 0;
    std::unique_ptr<CAccountItem> itemRecords[kItemPositions];
    char itemListText[kTextLineBytes] = {};
    int itemRecordCount = 0;
    CMemberRecord memberRecords[kMemberRecords];
    // What taking a place in a room copies; the team is the place's own (OwnRoomTeam), never this
    // record's.
    CRoomPlayerSlot ownSlot;
    int joinAttempts = 0;
    float bonusRate1 = 0.0f;
    float bonusRate2 = 0.0f;
    CTextPacket listPacket{0};

    char serverHost[32] = {};
    short serverPort = 0;
    HWND window = nullptr;
    platform::ThreadRole thread;

private:
    // Frees the record of a position after emptying every equipment slot that points at it.
    void ReleaseItem(int nPosition);
    void EmptySlot(int nBranch, int nSlot);
    std::unique_ptr<CTokenizer> m_pFields;
    std::unique_ptr<CTokenizer> m_pParts;
};

extern CClientSession* g_pClientSession;

// Ends g_pClientSession when there is one: resets it (its connections close) and clears the
// pointer at once; the object itself is deleted at the top of the main loop (ui/services/LoopTop.h),
// because a handler that opened a box may still stand on it, and on the connection that delivered
// its record, until the box is answered.
void DeleteClientSession();
