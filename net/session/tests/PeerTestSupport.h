#pragma once
// A peer session whose events are recorded, loopback helpers that play the host and the members,
// and byte builders for frames as the wire carries them.
#include "net/session/PeerSession.h"

#include <kv/testing/LoopbackPeers.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace peer_test {

struct Packet {
    std::string payload;
    int command;
    int16_t senderId, room, senderIndex;
};

// No scrambling, every event recorded; receives can be scripted or preceded by a step.
class CRecordingPeerSession : public CPeerSession {
public:
    int EncodeOutgoing(char*, int nLength, int) override { return nLength; }
    int DecodeIncoming(char*, int nLength, int) override { return nLength; }
    void OnJoinResult(uint32_t nValue) override { joinResults.push_back(nValue); }
    void OnPeerTimeout(int16_t nId, int16_t nRoom, int16_t nIndex) override {
        timeouts.push_back({nId, nRoom, nIndex});
    }
    void OnPacket(const char* p, int n, int nCommand, int16_t nId, int16_t nRoom, int16_t nIndex,
                  int32_t) override {
        packets.push_back({std::string(p, static_cast<std::size_t>(n)), nCommand, nId, nRoom, nIndex});
    }

    // Runs once before the next receive attempt (for a host that answers during the join).
    std::function<void()> beforeReceive;
    // When set, receives come from here instead of the socket: bytes and the source port on
    // 127.0.0.1.
    bool bScripted = false;
    std::deque<std::pair<std::string, uint16_t>> script;

    std::vector<uint32_t> joinResults;
    std::vector<std::vector<int16_t>> timeouts;
    std::vector<Packet> packets;

protected:
    int ReceiveDatagramFrom(char* pBuffer, winsock::sockaddr_in& from) override;
};

// 127.0.0.x:port as the socket layer stores it.
winsock::sockaddr_in Address(uint16_t nPort, const char* szHost = "127.0.0.1");

std::string ControlFrame(int16_t nType, uint8_t byFlag, int16_t nId, int16_t nRoom, int16_t nIndex,
                         uint32_t nValue);
std::string DataFrame(int nCommand, int16_t nId, int16_t nRoom, int16_t nIndex, const std::string& payload);

// Joins the session to the host socket, which answers with nNumber; returns the session's port.
uint16_t JoinThrough(CRecordingPeerSession& session, platform::testing::CTestUdpSocket& host,
                     uint32_t nNumber);
// Every datagram waiting at the socket now.
std::vector<std::string> Drain(platform::testing::CTestUdpSocket& socket);

}  // namespace peer_test
