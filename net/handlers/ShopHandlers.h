#pragma once
// The lobby server's shop and item answers and the notices it sends by itself: a purchase, an
// item used, items that expired and a question about a member. Each takes the session, the text
// after the opcode (already in the session's receiving line record) and the connection's values;
// the result is not used. Main thread only.
class CClientSession;

// 0x7600: a purchase's new inventory and Ridoz, or its refusal in the message box.
int HandleShopResult(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                     int nSenderIndex, int nExtra);
// 0x7800: an item used (new inventory, equipment, Ridoz or nickname), the shop's records, or a
// refusal in the message box or the nickname change box.
int HandleItemResult(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                     int nSenderIndex, int nExtra);
// 0x7900: the account's texts after items expired, the expired codes kept (at most 50) and named
// in the self-closing message box.
int HandleItemExpired(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                      int nSenderIndex, int nExtra);
// 0x7450: a question kind and a member index (0..39), when the line carries both: a confirmation
// box about that member, answered with 0x7450 for kind 3.
int HandleMemberQuery(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                      int nSenderIndex, int nExtra);
