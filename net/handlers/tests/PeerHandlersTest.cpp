// The peer payloads that need no level: addresses, keep-alives and the two payloads read and kept.
#include "net/handlers/tests/HandlerFixture.h"
#include "net/session/RoomRecords.h"

#include <cstring>
#include <string>

namespace {

using PeerHandlersTest = HandlerFixture;

// A payload block: 16-bit little-endian length, then the bytes.
std::string PeerBlock(const std::string& bytes) {
    // The cast keeps only the low 16 bits of the size, so this helper is for payloads up to 65535
    // bytes. A 48-byte block gets the prefix 0x30 0x00.
    const auto n = static_cast<uint16_t>(bytes.size());
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)} + bytes;
}

// Sixteen bytes laid out like a winsock sockaddr_in: family 2 with its low byte first, the port
// with its high byte first, then the four address bytes in reading order and a zero tail. Port
// 5350 is 0x14E6, so bytes 2 and 3 become 0x14 and 0xE6.
std::string Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t nPort) {
    std::string s(16, '\0');
    s[0] = 2;
    s[2] = static_cast<char>(nPort >> 8);
    s[3] = static_cast<char>(nPort & 0xFF);
    s[4] = static_cast<char>(a);
    s[5] = static_cast<char>(b);
    s[6] = static_cast<char>(c);
    s[7] = static_cast<char>(d);
    return s;
}

int Peer(CClientSession& session, int nCommand, const std::string& payload, int nRoom = 0, int nIndex = 0) {
    return session.requests.DispatchPacket(payload.data(), static_cast<int>(payload.size()), nCommand, 3,
                                           nRoom, nIndex, 0, kDeliveryPeer);
}

TEST_F(PeerHandlersTest, AddressInfoFillsTheOwnPeerRecordOnlyWhenWhole) {
    const std::string pub = Address(10, 1, 2, 3, 5350);
    const std::string priv = Address(192, 168, 0, 9, 6000);
    const CPeerInfo before = m_session.ownSlot.peer;
    // In order: the private block is missing, it declares only 8 bytes, it declares 16 but 8
    // follow, and the public block is 17 bytes long. The first three carry a whole public address,
    // so storing it before the private one has been read would fail here.
    for (const std::string& cut : {PeerBlock(pub), PeerBlock(pub) + PeerBlock(priv.substr(0, 8)),
                                   PeerBlock(pub) + PeerBlock(priv).substr(0, 10), PeerBlock(pub + "x") + PeerBlock(priv)}) {
        Peer(m_session, 0x2100, cut);
        EXPECT_EQ(std::memcmp(&m_session.ownSlot.peer.publicAddress, &before.publicAddress,
                              sizeof before.publicAddress),
                  0);
    }
    Peer(m_session, 0x2100, PeerBlock(pub) + PeerBlock(priv));
    const auto& p = m_session.ownSlot.peer;
    EXPECT_EQ(p.publicAddress.sin_family, 2);
    EXPECT_EQ(winsock::ntohs(p.publicAddress.sin_port), 5350);
    EXPECT_EQ(winsock::ntohl(p.publicAddress.sin_addr.s_addr), 0x0A010203u);
    EXPECT_EQ(winsock::ntohs(p.privateAddress.sin_port), 6000);
    EXPECT_EQ(winsock::ntohl(p.privateAddress.sin_addr.s_addr), 0xC0A80009u);
}

TEST_F(PeerHandlersTest, KeepAliveMarksAddressTranslationForOwnRoomMembers) {
    m_session.SetRoom(6, 0, 0);
    CRoomPlayerSlot& behindNat = g_RoomSlots[2];
    behindNat.peer.publicAddress.sin_addr.s_addr = winsock::htonl(0x0A000001);
    behindNat.peer.privateAddress.sin_addr.s_addr = winsock::htonl(0xC0A80001);
    CRoomPlayerSlot& direct = g_RoomSlots[3];
    // Starts set, so that the keep-alive at the end has something to clear.
    direct.natFlag = 1;
    direct.peer.publicAddress.sin_addr.s_addr = winsock::htonl(0x0A000002);
    direct.peer.privateAddress.sin_addr.s_addr = winsock::htonl(0x0A000002);
    struct Case {
        int room, index;
        int slot;  // the slot whose flag must now be set, or -1 for no change
    };
    // Wrong room, the first index past the players, a negative index, and an index whose low bits
    // are 2 and would hit slot 2 if it were masked. The valid case stands last because the flag
    // stays set afterwards.
    const Case cases[] = {{5, 2, -1}, {6, 32, -1}, {6, -1, -1}, {6, 0x8002, -1}, {6, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Peer(m_session, 0x3000, "", c.room, c.index);
        EXPECT_EQ(behindNat.natFlag, c.slot == 2 ? 1 : 0);
    }
    // Public and private address are equal here, so the flag is cleared, not merely left alone.
    Peer(m_session, 0x3000, "", 6, 3);
    EXPECT_EQ(direct.natFlag, 0);
}

TEST_F(PeerHandlersTest, SpareBlockIsKeptAndTheEchoDropped) {
    const std::string block(48, 'k');
    Peer(m_session, 0x3402, PeerBlock(block));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m_session.lastPeerBlock), 48), block);
    Peer(m_session, 0x3402, PeerBlock(block + "z"));  // longer than the record: refused by the reader
    // The prefix promises 48 bytes but only 18 follow; the different letter would reveal a partial
    // copy.
    Peer(m_session, 0x3402, PeerBlock(std::string(48, 'n')).substr(0, 20));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m_session.lastPeerBlock), 48), block);
    // The explicit lengths keep the zero bytes, at which a plain literal would end. The second
    // payload stops inside the leading number.
    Peer(m_session, 0x3600, std::string("\x05\0\0\0", 4) + PeerBlock("hello"));
    Peer(m_session, 0x3600, std::string("\x05\0", 2));
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
