/*
 * Converts a peer header between its wire bytes and its fields; parsing leaves the wire bytes as
 * they are.
 */
#include "net/session/PeerFrame.h"

void CPeerFrame::ParseControl(int nLength) {
    wireLength = nLength;
    type = GetBE16(wire);
    flag = static_cast<BYTE>(wire[2]);
    byte3 = static_cast<BYTE>(wire[3]);
    senderId = GetBE16(wire + 4);
    room = GetBE16(wire + 6);
    senderIndex = GetBE16(wire + 8);
    value = GetBE32(wire + 10);
}

// With fewer than 28 bytes received, the later fields would be read from whatever an earlier
// datagram left in wire.
void CPeerFrame::ParseData(int nLength) {
    ParseControl(nLength);
    command = GetBE16(wire + 14);
    // The length passes through int16_t: 64971 comes back as -565 and the cast restores it.
    totalLength = static_cast<uint16_t>(GetBE16(wire + 16));
    for (int i = 0; i < 4; ++i) relayBytes[i] = static_cast<BYTE>(wire[18 + i]);
    relayId = GetBE16(wire + 22);
    relayRoom = GetBE16(wire + 24);
    relayIndex = GetBE16(wire + 26);
}

void CPeerFrame::BuildControl(int16_t nType, BYTE byFlag, int16_t nSenderId, int16_t nRoom,
                              int16_t nSenderIndex, uint32_t nValue) {
    PutBE16(wire, nType);
    wire[2] = static_cast<char>(byFlag);
    wire[3] = 0;
    PutBE16(wire + 4, nSenderId);
    PutBE16(wire + 6, nRoom);
    PutBE16(wire + 8, nSenderIndex);
    PutBE32(wire + 10, nValue);
    wireLength = kPeerControlBytes;
    // Parsing the frame just built keeps the fields equal to the bytes.
    ParseControl(kPeerControlBytes);
}
