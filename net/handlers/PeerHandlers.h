#pragma once
// The handlers of the binary payloads the room's members (and the server's UDP host) send. Each
// takes the session, the payload and its length and the frame's sender id, room and sender slot
// index (see ServerPacketHandler); the result is not used. Main thread only.
class CClientSession;

// 0x2100: the own socket's public and private addresses as the host saw them (two 16-byte
// blocks) into the own slot's peer record.
int HandleAddressInfo(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                      int nSenderIndex, int nExtra);
// 0x3000: a member's keep-alive; its slot's natFlag follows whether the member's two reported
// addresses differ. Only for the own room and a sender slot of 0..31.
int HandlePeerAlive(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                    int nSenderIndex, int nExtra);
// 0x3100: a member's soldier state, only with the level loaded. Dropped for the own slot, a slot
// outside 0..31 or other than the frame's sender slot, a slot without soldier, and a position
// that is the missing-position marker or not finite. Otherwise the slot's latency class and
// lastStateTime follow the gap since the last state and the soldier takes the state.
int HandleCharState(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                    int nSenderIndex, int nExtra);
// 0x3200: a member's vehicle state, only with the level loaded and the physics world present,
// from the member in the record's slot (0..31, not the own), for a unit that exists, is not
// destroyed and is no explosion, fragment or ragdoll; the unit byte is read unsigned, so all
// 200 units of a full world can move. Seat -1: the 18 control values, throttle,
// steering and drive, the pose (finite values only) and stamp go into the unit's remote state,
// the velocity from the last pose when the stamp is newer; the unit becomes network-driven. Seat
// 0..10: that seat's turret body takes the aim and fire bits. Any other seat drops the record.
int HandleUnitState(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                    int nSenderIndex, int nExtra);
// 0x3201: the same from the blocks the flags name (head, pose, drive and up to 63 control values
// of which the unit takes 18, seat); the stamp kept only grows. Aeroplanes and boats also take the
// drive value for every wheel entry. A block of another length drops the record.
int HandleUnitStateEx(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                      int nSenderIndex, int nExtra);
// 0x3400: a member's shot, only with the level loaded and the physics world present. Fired for
// the shooter's soldier when the validity is 1, the shooter is the frame's sender and not the own
// slot, and the weapon index lies within the item table's weapon list; the record is then kept
// in the session (lastShot) for the firing code.
int HandleFireShot(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                   int nSenderIndex, int nExtra);
// 0x3401: a member's game event, only with the level loaded and the physics world present, and
// only from the member in the record's subject slot (0..31); the record is kept in the session
// (lastGameEvent). 100 an explosion (sound and fire ball) and 200 a pick-up (for the own slot
// only) at a finite position; 300 to 900 act on the subject's soldier unless it is the own one,
// most of them only for the soldier the player watches as an observer; the weapon of 900 must lie
// within the item table's weapon list.
int HandleGameEvent(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                    int nSenderIndex, int nExtra);
// 0x3402: one block of at most 48 bytes, kept in the session and not used further.
int HandlePeerBlock(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                    int nSenderIndex, int nExtra);
// 0x3600: a number and a text, read and dropped.
int HandlePeerEcho(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                   int nSenderIndex, int nExtra);
