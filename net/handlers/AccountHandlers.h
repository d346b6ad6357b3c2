#pragma once
// The lobby server's account notices: the answers to an equipment change and to a typed code, and a
// promotion. Each takes the
// session, the text after the opcode (already in the session's receiving line record) and the
// connection's values; the result is not used. Main thread only.
class CClientSession;

// 0x8100: a typed code's answer; new Ridoz, inventory or equipment, then a confirmation box.
int HandleCodeResult(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                     int nSenderIndex, int nExtra);
// 0x7512: a branch's new equipment text, and the refusals in the message box.
int HandleEquipResult(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                      int nSenderIndex, int nExtra);
// 0x8200: a new rank or a new step within the rank, the own experience, and the congratulation.
int HandlePromotion(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                    int nSenderIndex, int nExtra);
