#pragma once
// One datagram of the peer protocol: the parsed header and the wire bytes. Header fields are
// big-endian on the wire and are written and read byte by byte, so neither the host's byte order
// nor the structure's layout matters.
//
// Control frames are 14 bytes; data frames a 28-byte header and the payload behind it.
#include <kv/base/Win32Types.h>

#include <cstdint>

constexpr int kPeerControlBytes = 14;
constexpr int kPeerHeaderBytes = 28;
constexpr int kPeerWireBytes = 64980;      // the receive buffer
constexpr int kPeerMaxFrameBytes = 64971;  // the largest data frame sent or accepted

// Frame types.
constexpr int16_t kFrameJoin = 0x1001;
constexpr int16_t kFrameJoinAlt = 0x1002;
constexpr int16_t kFrameConfirm = 0x1003;
constexpr int16_t kFrameData = 0x1010;

// Commands from here up are what members send each other; below it, what the server sends.
constexpr int kFirstMemberCommand = 0x3000;

class CPeerFrame {
public:
    // Parses the first 14 bytes of wire into the fields; nLength must be at least 14.
    void ParseControl(int nLength);
    // Parses all 28 header bytes; nLength must be at least 28.
    void ParseData(int nLength);
    // Writes a 14-byte control frame into wire and sets wireLength to 14.
    void BuildControl(int16_t nType, BYTE byFlag, int16_t nSenderId, int16_t nRoom, int16_t nSenderIndex,
                      uint32_t nValue);

    int16_t type = 0;
    BYTE flag = 0;
    BYTE byte3 = 0;
    int16_t senderId = 0;
    int16_t room = 0;
    int16_t senderIndex = 0;
    uint32_t value = 0;
    int16_t command = 0;
    uint16_t totalLength = 0;  // what the header claims; the received size is what counts
    BYTE relayBytes[4] = {};   // wire bytes 18 to 21: two zeros, the relay flag and mode
    int16_t relayId = 0;
    int16_t relayRoom = 0;
    int16_t relayIndex = 0;
    char wire[kPeerWireBytes] = {};
    int wireLength = 0;
};

// Big-endian field access on wire bytes.
inline void PutBE16(char* p, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<char>(u >> 8);
    p[1] = static_cast<char>(u & 0xFF);
}
inline int16_t GetBE16(const char* p) {
    return static_cast<int16_t>((static_cast<uint16_t>(static_cast<BYTE>(p[0])) << 8) |
                                static_cast<BYTE>(p[1]));
}
inline void PutBE32(char* p, uint32_t v) {
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>((v >> 16) & 0xFF);
    p[2] = static_cast<char>((v >> 8) & 0xFF);
    p[3] = static_cast<char>(v & 0xFF);
}
inline uint32_t GetBE32(const char* p) {
    return (static_cast<uint32_t>(static_cast<BYTE>(p[0])) << 24) |
           (static_cast<uint32_t>(static_cast<BYTE>(p[1])) << 16) |
           (static_cast<uint32_t>(static_cast<BYTE>(p[2])) << 8) | static_cast<BYTE>(p[3]);
}
