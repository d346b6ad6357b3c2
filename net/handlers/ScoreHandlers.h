#pragma once
// The game-state and end-of-game answers of the lobby server: the countdown messages, the score
// board and the round result. Each takes the session, the text after the opcode (already in the
// session's receiving line record) and the connection's values; the result is not used. Main
// thread only.
class CClientSession;

// 0x7531: the countdown's chat lines (seconds, or minutes in a clan match).
int HandleCountdown(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                    int nSenderIndex, int nExtra);
// 0x7550: the team and player scores, then the score board shown.
int HandleScoreBoard(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                     int nSenderIndex, int nExtra);
// 0x7560: the round result, the new room master, the result window and the game sounds stopped.
int HandleGameResult(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                     int nSenderIndex, int nExtra);
