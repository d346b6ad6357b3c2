#include "net/handlers/PeerHandlers.h"

#include "net/packet/PacketReader.h"
#include "net/session/ClientSession.h"

#include <cstring>

namespace {

constexpr int kAddressBlockBytes = 16;

// The address as the socket layer stores it: family (little-endian int16), port and IPv4
// address in network byte order, eight zeros.
void ReadAddress(const BYTE (&block)[kAddressBlockBytes], winsock::sockaddr_in& out) {
    out = winsock::sockaddr_in{};
    out.sin_family = static_cast<decltype(out.sin_family)>(block[0] | (block[1] << 8));
    std::memcpy(&out.sin_port, block + 2, 2);
    std::memcpy(&out.sin_addr.s_addr, block + 4, 4);
}

}  // namespace

int HandleAddressInfo(CClientSession* pSession, const char* pData, int nLength, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CPacketReader& in = *pSession->peers.m_pReader;
    (void)in.Begin(pData, nLength);
    BYTE publicBlock[kAddressBlockBytes] = {};
    BYTE privateBlock[kAddressBlockBytes] = {};
    int nPublic = 0;
    int nPrivate = 0;
    // Both blocks whole, or nothing changes.
    if (!in.ReadBytes(publicBlock, sizeof publicBlock, &nPublic) ||
        !in.ReadBytes(privateBlock, sizeof privateBlock, &nPrivate) || nPublic != kAddressBlockBytes ||
        nPrivate != kAddressBlockBytes) {
        in.Finish();
        return 0;
    }
    in.Finish();
    ReadAddress(publicBlock, pSession->ownSlot.peer.publicAddress);
    ReadAddress(privateBlock, pSession->ownSlot.peer.privateAddress);
    return 0;
}

int HandlePeerAlive(CClientSession* pSession, const char*, int, int, int nRoom, int nSenderIndex, int) {
    if (pSession == nullptr) return 0;
    if (nRoom != pSession->ownSlot.roomNumber || nSenderIndex < 0 || nSenderIndex >= kRoomSlots) return 0;
    CRoomPlayerSlot& slot = g_RoomSlots[nSenderIndex];
    slot.natFlag =
        slot.peer.publicAddress.sin_addr.s_addr != slot.peer.privateAddress.sin_addr.s_addr ? 1 : 0;
    return 0;
}

int HandlePeerBlock(CClientSession* pSession, const char* pData, int nLength, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CPacketReader& in = *pSession->peers.m_pReader;
    (void)in.Begin(pData, nLength);
    BYTE block[sizeof pSession->lastPeerBlock] = {};
    if (in.ReadBytes(block, sizeof block)) std::memcpy(pSession->lastPeerBlock, block, sizeof block);
    in.Finish();
    return 0;
}

int HandlePeerEcho(CClientSession* pSession, const char* pData, int nLength, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CPacketReader& in = *pSession->peers.m_pReader;
    (void)in.Begin(pData, nLength);
    int nNumber = 0;
    char szText[kProfileTextBytes];
    if (in.ReadInt32(nNumber)) (void)in.ReadString(szText);
    in.Finish();
    return 0;
}
