// ReceiveDatagram over the datagrams of the input through a scripted receive, with a table of two
// members (one confirmed at 127.0.0.1:6001, one unconfirmed), the session in room 5.
#include "fuzz/fuzz_peer_frame/FuzzPeerFrame.h"
#include "net/session/PeerSession.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using namespace fuzz_peer_frame;

winsock::sockaddr_in Loopback(uint16_t nPort) {
    winsock::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = winsock::htonl(0x7F000001u);
    a.sin_port = winsock::htons(nPort);
    return a;
}

// Stands in for the socket: the input is a row of records, each a source byte, a two-byte length
// with the high byte first, and the payload. ReceiveDatagram gets them through
// ReceiveDatagramFrom. The input is borrowed and must outlive the session.
class CFuzzPeerSession : public CPeerSession {
public:
    CFuzzPeerSession(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    // Leaves the bytes as they are but reads each one, so a length beyond the buffer shows up
    // under the sanitizer.
    int DecodeIncoming(char* p, int n, int) override {
        for (int i = 0; i < n; ++i) m_nSum += static_cast<unsigned char>(p[i]);
        return n;
    }
    // Reading the last byte is enough to expose a length that is too large; an empty packet has
    // none.
    void OnPacket(const char* p, int n, int nCommand, int16_t, int16_t, int16_t, int32_t) override {
        if (n > 0) m_nSum += static_cast<unsigned char>(p[n - 1]) + static_cast<unsigned>(nCommand);
    }
    // A record needs its three header bytes; one or two bytes left over end the run.
    bool HasMore() const { return m_nOffset + 3 <= m_nSize; }
    unsigned m_nSum = 0;

protected:
    int ReceiveDatagramFrom(char* pBuffer, winsock::sockaddr_in& from) override {
        if (!HasMore()) return -1;
        const uint8_t bySource = m_pData[m_nOffset];
        // The bytes 01 02 mean 258. The length is then cut to the input left and to
        // kPeerWireBytes. The offset moves by the cut length, so bytes beyond the wire limit are
        // read as the next record.
        size_t n = (static_cast<size_t>(m_pData[m_nOffset + 1]) << 8) | m_pData[m_nOffset + 2];
        m_nOffset += 3;
        if (n > m_nSize - m_nOffset) n = m_nSize - m_nOffset;
        if (n > kPeerWireBytes) n = kPeerWireBytes;
        std::memcpy(pBuffer, m_pData + m_nOffset, n);
        m_nOffset += n;
        from = Loopback(bySource == 0   ? kHostPort
                        : bySource == 1 ? kMemberPort
                        : bySource == 2 ? kOtherPort
                                        : 7777);
        if (bySource > 2) from.sin_addr.s_addr = winsock::htonl(0x7F000009u);
        // An empty payload counts as nothing received, but its header is already consumed, so the
        // calling loop still moves on.
        return n == 0 ? -1 : static_cast<int>(n);
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nOffset = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    // A new session for each input keeps peer state from leaking into the next one.
    auto session = std::make_unique<CFuzzPeerSession>(pData, nSize);
    session->m_nTableSize = 8;
    session->m_nOwnId = 1;
    session->m_nRoom = 5;
    session->m_nOwnIndex = 0;
    session->m_hostAddress = Loopback(kHostPort);
    CPeerInfo confirmed;
    // The 3 here is repeated in the AddPeer call, and 5 is the session's room; change them
    // together.
    confirmed.Set(7, 5, 3, 0);
    confirmed.publicAddress = Loopback(kMemberPort);
    confirmed.privateAddress = Loopback(kMemberPort);
    confirmed.realAddress = Loopback(kMemberPort);
    confirmed.answered = 1;
    confirmed.confirmPending = 1;
    confirmed.state = kPeerDirect;
    // Gets a public address only and is not marked as answered, which makes it the unconfirmed
    // member.
    CPeerInfo pending;
    pending.Set(8, 5, 4, 1);
    pending.publicAddress = Loopback(kOtherPort);
    (void)session->AddPeer(3, &confirmed);
    (void)session->AddPeer(4, &pending);
    // Each call reads one datagram; a dropped one ends a drain, so keep calling while input lasts.
    for (int i = 0; i < 4096 && session->HasMore(); ++i) (void)session->ReceiveDatagram();
    // Using the sum in the result keeps the reads in the overrides from being dropped as unused.
    return session->m_nSum == 0xFFFFFFFFu ? 1 : 0;
}
