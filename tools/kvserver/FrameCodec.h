#pragma once
// The UDP frames between the room's members and the host, from the host's side: a big-endian
// header of 14 bytes (join, confirm) or 28 bytes (data, with the relay bytes), and payloads whose
// numbers are little-endian. Written apart from the client's frame code.
#include <cstdint>
#include <vector>

namespace kvserver {

constexpr int kControlFrameBytes = 14;
constexpr int kDataHeaderBytes = 28;
constexpr int kMaxFrameBytes = 64971;

constexpr uint16_t kFrameJoin = 0x1001;
constexpr uint16_t kFrameJoinAnswer = 0x1002;
constexpr uint16_t kFrameConfirm = 0x1003;
constexpr uint16_t kFrameData = 0x1010;

struct FrameHeader {
    uint16_t nType = 0;
    uint8_t byFlag = 0;
    int16_t nSenderId = 0;
    int16_t nRoom = 0;
    int16_t nSenderIndex = 0;
    uint32_t nValue = 0;
    // Data frames only.
    int16_t nCommand = 0;
    uint16_t nTotalLength = 0;
    uint8_t byRelayFlag = 0;
    uint8_t byRelayMode = 0;
    int16_t nTargetId = 0;
    int16_t nTargetRoom = 0;
    int16_t nTargetIndex = 0;
};

// Reads a datagram's header. False for a size that no frame has (under 14, 15 to 27, over
// 64971), a data frame whose length field differs from its size, or a type that is neither a
// control type (0x1001 to 0x1003) on 14 bytes nor the data type on 28 or more.
[[nodiscard]] bool ParseFrame(const uint8_t* pBytes, int nLength, FrameHeader& header);

// A 14-byte control frame.
[[nodiscard]] std::vector<uint8_t> BuildControlFrame(const FrameHeader& header);
// A data frame: the header (its length field set here) and the payload as given.
[[nodiscard]] std::vector<uint8_t> BuildDataFrame(const FrameHeader& header, const uint8_t* pPayload,
                                                  int nPayloadLength);

// An IPv4 address and port, both in network order, as the 16-byte address block carries them:
// family 2 (little-endian int16), port, address, eight zero bytes.
struct AddressBlock {
    uint32_t nAddress = 0;
    uint16_t nPort = 0;
};
[[nodiscard]] bool ReadAddressBlock(const uint8_t* pBytes, int nLength, AddressBlock& out);
void WriteAddressBlock(const AddressBlock& a, uint8_t* pOut16);

}  // namespace kvserver
