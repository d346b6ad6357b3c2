/*
 * Plays the far end of a peer session for the tests: builds frames byte by byte, answers as the
 * host during a join and feeds receives from a script. A frame starts with 14 control bytes, which
 * DataFrame extends to a 28-byte header before the payload. JoinThrough relies on the one-shot
 * step run by ReceiveDatagramFrom, which lets the host answer while JoinHost is still waiting.
 */
#include "net/session/tests/PeerTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace peer_test {

int CRecordingPeerSession::ReceiveDatagramFrom(char* pBuffer, winsock::sockaddr_in& from) {
    if (beforeReceive) {
        // The step is moved out and cleared before it runs, so a receive made from inside it does
        // not start it again.
        auto step = std::move(beforeReceive);
        beforeReceive = nullptr;
        step();
    }
    if (!bScripted) return CPeerSession::ReceiveDatagramFrom(pBuffer, from);
    if (script.empty()) return -1;
    auto [bytes, nPort] = std::move(script.front());
    script.pop_front();
    from = Address(nPort);
    // A longer scripted datagram is cut to the wire size; an empty one reads as no data, -1.
    const std::size_t n = bytes.size() < kPeerWireBytes ? bytes.size() : kPeerWireBytes;
    std::memcpy(pBuffer, bytes.data(), n);
    return n == 0 ? -1 : static_cast<int>(n);
}

winsock::sockaddr_in Address(uint16_t nPort, const char* szHost) {
    winsock::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = winsock::inet_addr(szHost);
    a.sin_port = winsock::htons(nPort);
    return a;
}

std::string ControlFrame(int16_t nType, uint8_t byFlag, int16_t nId, int16_t nRoom, int16_t nIndex,
                         uint32_t nValue) {
    std::string s(14, '\0');
    PutBE16(s.data(), nType);
    s[2] = static_cast<char>(byFlag);
    PutBE16(s.data() + 4, nId);
    PutBE16(s.data() + 6, nRoom);
    PutBE16(s.data() + 8, nIndex);
    PutBE32(s.data() + 10, nValue);
    return s;
}

std::string DataFrame(int nCommand, int16_t nId, int16_t nRoom, int16_t nIndex, const std::string& payload) {
    std::string s = ControlFrame(kFrameData, 0, nId, nRoom, nIndex, 1234);
    s.resize(28, '\0');
    PutBE16(s.data() + 14, static_cast<int16_t>(nCommand));
    // The length field counts the header too: a payload of 5 bytes gives 33.
    PutBE16(s.data() + 16, static_cast<int16_t>(28 + payload.size()));
    return s + payload;
}

uint16_t JoinThrough(CRecordingPeerSession& session, platform::testing::CTestUdpSocket& host,
                     uint32_t nNumber) {
    uint16_t nPort = 0;
    session.beforeReceive = [&] {
        std::string join;
        if (host.ReceiveDatagram(join, nPort))
            (void)host.SendDatagram(ControlFrame(kFrameJoin, 0, 0, 0, 0, nNumber), nPort);
    };
    EXPECT_EQ(session.JoinHost("127.0.0.1", static_cast<short>(host.Port()), 1, nNumber, true, 40), 1);
    return nPort;
}

std::vector<std::string> Drain(platform::testing::CTestUdpSocket& socket) {
    std::vector<std::string> out;
    std::string one;
    while (socket.ReceiveDatagram(one, 2)) out.push_back(one);
    return out;
}

}  // namespace peer_test
