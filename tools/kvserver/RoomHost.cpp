// The room host on UDP: joins, the members' own addresses (0x2100) and relayed frames. A
// datagram counts only from a logged-in user's machine with that user's ids, a data frame only
// from the address and port its join came from, and once the member has sent one, its later
// joins only from there too.
#include "tools/kvserver/ServerCore.h"

#include "net/keys/SessionKeys.h"
#include "tools/kvserver/FrameCodec.h"

#include <cstring>

namespace kvserver {
namespace {
constexpr int16_t kCmdPeerAddress = 0x2100;
}  // namespace

void CServerCore::OnDatagram(const Endpoint& from, const uint8_t* pBytes, int nLength) {
    FrameHeader h;
    if (!ParseFrame(pBytes, nLength, h)) return;
    if (nLength == kControlFrameBytes) {
        if (h.nType == kFrameJoin && h.byFlag == 1) OnHostJoin(from, h);
        return;
    }
    OnHostData(from, h, pBytes, nLength);
}

void CServerCore::OnHostJoin(const Endpoint& from, const FrameHeader& h) {
    for (LobbyUser& u : m_users) {
        if (u.nConnection < 0 || u.nPlayerId != h.nSenderId ||
            static_cast<uint32_t>(u.nIdNumber) != h.nValue || u.nAddress != from.nAddress)
            continue;
        // Once the member has spoken from its endpoint, the endpoint is its own: another socket
        // with its ids (which every member list shows) can neither take its datagrams over nor
        // hear the answer. Before that a join from a new socket moves it: a client that missed
        // the answer tries again from a new socket.
        if (u.bUdpSettled && !(u.publicUdp == from)) return;
        u.publicUdp = from;
        u.bUdpJoined = true;
        FrameHeader answer;
        answer.nType = kFrameJoin;
        answer.nValue = static_cast<uint32_t>(u.nIdNumber);
        m_output.SendDatagram(from, BuildControlFrame(answer));
        return;
    }
}

void CServerCore::OnHostData(const Endpoint& from, const FrameHeader& h, const uint8_t* pBytes, int nLength) {
    LobbyUser* pSender = nullptr;
    for (LobbyUser& u : m_users)
        if (u.nConnection >= 0 && u.bUdpJoined && u.publicUdp == from && u.nPlayerId == h.nSenderId)
            pSender = &u;
    if (pSender == nullptr) return;  // a stranger, or a member speaking with another's id
    pSender->bUdpSettled = true;

    if (h.byRelayFlag == 0) {
        if (h.nCommand != kCmdPeerAddress || nLength != kDataHeaderBytes + 16) return;
        uint8_t block[16];
        std::memcpy(block, pBytes + kDataHeaderBytes, sizeof block);
        (void)XorBytes(reinterpret_cast<char*>(block), sizeof block, kClientKey);
        AddressBlock privateAddress;
        if (!ReadAddressBlock(block, sizeof block, privateAddress)) return;
        pSender->privateUdp = Endpoint{privateAddress.nAddress, privateAddress.nPort};
        // Two blocks of the binary stream, each a little-endian 16-bit length and the 16 bytes:
        // the client reads them with its packet reader.
        uint8_t payload[2 * (2 + 16)] = {16, 0};
        WriteAddressBlock(AddressBlock{pSender->publicUdp.nAddress, pSender->publicUdp.nPort}, payload + 2);
        payload[18] = 16;
        payload[19] = 0;
        WriteAddressBlock(privateAddress, payload + 20);
        (void)XorBytes(reinterpret_cast<char*>(payload), sizeof payload, kServerKey);
        // Carries the member's own id, which its client takes without a slot check.
        FrameHeader answer;
        answer.nType = kFrameData;
        answer.nSenderId = pSender->nPlayerId;
        answer.nRoom = static_cast<int16_t>(pSender->nRoom);
        answer.nSenderIndex = static_cast<int16_t>(pSender->nSlot);
        answer.nValue = Now();
        answer.nCommand = kCmdPeerAddress;
        m_output.SendDatagram(from, BuildDataFrame(answer, payload, sizeof payload));
        return;
    }

    // A relay: sender and target sit in the same room, each in the slot the frame names.
    if (h.byRelayFlag != 1 || pSender->nRoom < 0 || h.nRoom != pSender->nRoom ||
        h.nSenderIndex != pSender->nSlot || h.nTargetRoom != pSender->nRoom || h.nTargetIndex < 0 ||
        h.nTargetIndex >= kRoomSlots)
        return;
    const Room* pRoom = FindRoom(pSender->nRoom);
    if (pRoom == nullptr) return;
    const int nTarget = pRoom->slots[static_cast<std::size_t>(h.nTargetIndex)].nUser;
    if (nTarget < 0 || h.nTargetIndex == pSender->nSlot) return;
    const LobbyUser& target = m_users[static_cast<std::size_t>(nTarget)];
    if (target.nPlayerId != h.nTargetId || !target.bUdpJoined) return;
    std::vector<uint8_t> relayed(pBytes, pBytes + nLength);
    relayed[21] = 1;  // relay mode: passed on by the host
    m_output.SendDatagram(target.publicUdp, relayed);
}

}  // namespace kvserver
