#pragma once
// The handlers of the lobby server's answers: the hello and login, the channel, the ping, the
// notices, the user and room lists, the chat and the relayed in-game commands. Each takes the
// session, the text after the opcode (already in the session's receiving line record) and the
// connection's values (see ServerPacketHandler); the result is not used. Main thread only.
class CClientSession;
struct CRoomPlayerSlot;
struct CRoomInfo;
struct GameCommand;

int HandleHello(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                int nSenderIndex, int nExtra);
// The login answer. Joins the room host (up to 11 tries of about a second each while it stays
// silent) before the account's lists are read.
int HandleLogin(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                int nSenderIndex, int nExtra);
int HandleChannel(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                  int nSenderIndex, int nExtra);
int HandlePing(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
               int nSenderIndex, int nExtra);
int HandleServerNotice(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                       int nSenderIndex, int nExtra);
int HandlePlayerInfo(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                     int nSenderIndex, int nExtra);
int HandleServerCheck(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                      int nSenderIndex, int nExtra);

int HandleUserList(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                   int nSenderIndex, int nExtra);
int HandleUserInfo(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                   int nSenderIndex, int nExtra);
int HandleRoomList(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                   int nSenderIndex, int nExtra);
int HandleRoomUpdate(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                     int nSenderIndex, int nExtra);
// Room lists: a room's number comes first and chooses its row; the other room fields follow it
// (in 0x7210 after the change kind).
// The reader of one changed room of the list (0x7210).
void UpdateRoomRow(CClientSession* pSession);

int HandleChat(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
               int nSenderIndex, int nExtra);
int HandleGameCommand(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                      int nSenderIndex, int nExtra);

// Room membership: create, join, quick join, clan quick join, observing, leaving, kicks,
// invitations, the member list and observers. A room block whose own slot index lies outside
// the slots (0..39) fails the answer like a refusal: the session stays outside the room.
int HandleCreateRoom(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                     int nSenderIndex, int nExtra);
int HandleJoinRoom(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                   int nSenderIndex, int nExtra);
int HandleQuickJoin(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                    int nSenderIndex, int nExtra);
int HandleClanQuickJoin(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                        int nSenderIndex, int nExtra);
int HandleRoomEntry(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                    int nSenderIndex, int nExtra);
int HandleExitRoom(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                   int nSenderIndex, int nExtra);
int HandleKickPlayer(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                     int nSenderIndex, int nExtra);
int HandleInvitation(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                     int nSenderIndex, int nExtra);
int HandleRoomMembers(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                      int nSenderIndex, int nExtra);
int HandleObserver(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                   int nSenderIndex, int nExtra);
