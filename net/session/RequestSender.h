#pragma once
// The session's side of the requests: where both connections deliver what they receive
// (DispatchPacket), and the requests the session and its connections send on their own: the
// hello when the lobby connection comes up, and the ping, heartbeat and own-address packets of
// the session's timers. Main thread only; builders must not be nested (they share one line
// buffer and one payload writer).
#include "net/session/PeerRecords.h"

#include <kv/base/Win32Types.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

class CClientSession;
struct CItemListOwnEntry;
struct CRoomInfo;
struct GameCommand;

// Texts a request carries are shorter than this; a longer one refuses the request.
constexpr int kRequestTextLimit = 100;
constexpr int kWhisperNameLimit = 12;
constexpr int kItemCodeLimit = 4;
constexpr int kUnitWheelTextBytes = 18;
constexpr int kUnitSeats = 4;

// 0x7511: the state of a unit the player rides, as the physics glue hands it over.
struct UnitStateRecord {
    float position[3] = {};
    float orientation[4] = {};
    BYTE wheels[kUnitWheelTextBytes] = {};  // suspension compression times 512, 0 to 255
    int16_t turretYaw[kUnitSeats] = {};     // times 360
    int16_t turretPitch[kUnitSeats] = {};   // times 360
};

// 0x7520: placing or removing an explosive or the bomb.
struct BombEventRecord {
    int ownerSlot = 0;
    int action = 0;         // 0 place, 1 remove
    int explosiveKind = 0;  // 2 placed explosive, 0 bomb
    int weaponSlot = 0;     // or the explosive's own value when removing
    int number = 0;         // 0 for an explosive; the chosen bomb target for the bomb
    float position[3] = {};
    float further[3] = {};  // the throw direction times 300 when placing
};

// DispatchPacket's delivery kinds.
constexpr int kDeliveryLine = 1;
constexpr int kDeliveryPeer = 2;

class CRequestSender {
public:
    virtual ~CRequestSender();

    void SetSession(CClientSession* pSession) { session = pSession; }

    // Finds the opcode's low 16 bits in the server-packet table and calls its row. A lobby line
    // (kind 1) is first copied into the receiving line, terminated, its leading number read and
    // its length counted as received text; a peer payload (kind 2) is counted as received binary.
    // An unknown opcode returns the lookup's negative value and changes nothing; so does a line
    // that does not fit the receiving buffer, or a negative length.
    int DispatchPacket(const char* pData, int nLength, int nOpcode, int nSenderId, int nRoom,
                       int nSenderIndex, int nExtra, int nDeliveryKind);

    // Text requests. Each returns true when the session took the line: false when a limit is
    // exceeded or the line does not fit (nothing is sent), or when SendText fails. Texts are
    // copied before they are escaped, so the caller's text is never changed. A "NULL" field is
    // sent for a text the server must always receive.
    bool SendQuit(int nReason);  // 0x6000
    // 0x6200 with the fixed login token; the account is also copied into the own slot's profile.
    // Account, nickname and extra under 100 characters; an empty account or nickname and an
    // extra under 2 characters go as NULL.
    bool SendLogin(int a, int b, const char* szAccount, const char* szNickname, int16_t c, int16_t d,
                   int16_t e, int16_t f, int g, int h, int l, const char* szExtra, int64_t nValue64);
    bool SendEnterChannel(int nChannel);                          // 0x7001
    bool RequestUserList(int nPage);                              // 0x7100
    bool RequestRoomList(int nPage, int nFilterA, int nFilterB);  // 0x7200, filters' low bytes
    // 0x7300. Online: an empty title becomes the default title in the room record itself; a
    // room locked with the password "0" is created unlocked (its mark cleared); the record is
    // copied into the session's current room.
    bool SendCreateRoom(CRoomInfo& room, bool bOffline);
    bool SendJoinRoom(int nRoomNumber, const char* szPassword);               // 0x7310
    bool SendQuickJoin();                                                     // 0x7320
    bool SendRoomEntry(int nEnter, int nRoomNumber, const char* szPassword);  // 0x7330
    // 0x7340. Online: the ridden unit's state first, when the local soldier rides one. Offline:
    // nothing is sent; the lobby screens come back and the game is cleared.
    bool ExitRoom();
    bool SendKickPlayer(int nSlot);                           // 0x7341
    bool SendInvite(const char* szName, const char* szText);  // 0x7350, both present
    // 0x7400: message 1 to 99 characters; kind 6 is a whisper (target -1). A whisper name that is
    // empty or longer than 12 characters goes as NULL.
    bool SendChat(int nKind, const char* szWhisperName, const char* szMessage);
    bool SendRequest7450(int a, int b, int c, int d, int e, const char* szText);  // 0x7450
    // 0x7511: false without a record. The wheel bytes travel as a text after the byte 64, so
    // the field ends at the first wheel of 0 and values 9 to 13 and 32 arrive as blanks.
    bool SendUnitState(int nUnitIndex, const UnitStateRecord* pState);
    // 0x7512: action 0 or 1.
    bool SendEquipItem(int nAction, int nBranch, char cKindLetter, int nSlot, const char* szItemCode,
                       int nValue);
    bool SendBombEvent(const BombEventRecord* pEvent);  // 0x7520, false without one
    bool RequestScoreBoard();                           // 0x7550
    // 0x7600: an item code of at most 4 characters.
    bool SendBuyItem(const char* szItemCode, int nCount, int nKind, int a, int b);
    // 0x7700 by kind; an item code of at most 4 characters. Kinds 1212, 1214 and 1215 refuse
    // c == -1, kind 1213 a missing own entry; unknown kinds send the kind alone. Kind 1213 sends
    // the own entry's title, password flag, password ("NULL" when empty), cost, the item kind
    // (the code's first letter minus 'A') and the account item slot.
    bool SendItemAction(int nKind, const char* szItemCode, int a, unsigned b, int c,
                        const CItemListOwnEntry* pEntry);
    // 0x7800: kinds 1110, 1111 and 1113 only.
    bool SendItemRequest(int nKind, int a, int b, int c, int d, const char* szText1, const char* szText2);
    bool SendDialogText(const char* szText);  // 0x8100
    // 0x7530: the in-game command record (see net/commands/GameCommand.h, where it is defined;
    // callers link kv_net_commands). Refused (false, nothing sent) without a record, with iRoom
    // or iSlot -1, iType or iCommand 0, or a szText of 32 characters or more; otherwise the
    // result of SendText.
    bool SendGameCommand(const GameCommand* pCommand);

    // Binary packets to the room's members; true when the session took the payload.
    // 0x3100: the record with the sender's slot and the elevation and heading of the unit view
    // direction; the rest, the aim length among it, as the soldier code gave it. Not sent while
    // riding (mode 3).
    bool SendMove(const CharStateRecord& state, float fDirX, float fDirY, float fDirZ);
    // 0x3201: each part that the flags name as one block of the writer.
    bool SendUnitUpdate(const UnitUpdateRecord& update);
    bool SendWeaponFire(const ShotRecord& shot);       // 0x3400
    bool SendGameEvent(const GameEventRecord& event);  // 0x3401

    // 0x6100: the client token and 1. True when the session took the line.
    bool SendHello();
    // 0x6400: the millisecond clock.
    bool SendPing();
    // 0x3000 to the room's members, no payload.
    bool SendHeartbeat();
    // 0x2100 to the host: the peer socket's own address (16 bytes). False at once with the
    // no-peer flag; true without sending while the peer socket is not open; else true when the
    // whole frame went out.
    bool SendPeerAddress();

    // The offline room's respawn, once a second while offlineMode is set: the countdown shows
    // 10 - seconds % 11; at 10, a waiting local soldier with a chosen spawn area respawns at a
    // random point of that area with the first default weapon of the selected branch. An area
    // with no spawn point (or no such area) spawns nothing and the soldier keeps waiting.
    void UpdateRespawn(DWORD nSeconds);
    // The offline room's bomb clock, once a second with UpdateRespawn: the armed training bomb's
    // time goes out as a round clock (0x7540) and its removal as a bomb message (0x7520), both
    // through DispatchPacket as the server's lines would come.
    void UpdateOfflineCharges(DWORD nSeconds);

    CClientSession* session = nullptr;
    bool building = false;  // a builder is writing the shared line or payload (checked in debug builds)

private:
    bool StartOfflineRoom(CRoomInfo& room);
    // The offline room's answer to a charge request, delivered through DispatchPacket.
    bool AnswerOfflineCharge(const BombEventRecord& event);
    bool LeaveOfflineRoom();
    bool SendBlocks(int nCommand, std::initializer_list<std::pair<const void*, int>> blocks);
};
