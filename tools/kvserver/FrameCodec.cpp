/*
 * Translates between FrameHeader and the bytes of a UDP frame, and between AddressBlock and its 16
 * bytes. Control and data frames share their first 14 bytes, which one helper writes for both
 * builders. The parser repeats the same offsets by hand, so a layout change has to be made on both
 * sides.
 */
#include "tools/kvserver/FrameCodec.h"

#include <cstring>

namespace {

uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t Get32(const uint8_t* p) {
    // Widened before the shift, since a top byte of 0x80 or more would not fit a signed int.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void Put16(uint8_t* p, uint16_t n) {
    p[0] = static_cast<uint8_t>(n >> 8);
    p[1] = static_cast<uint8_t>(n);
}

void Put32(uint8_t* p, uint32_t n) {
    p[0] = static_cast<uint8_t>(n >> 24);
    p[1] = static_cast<uint8_t>(n >> 16);
    p[2] = static_cast<uint8_t>(n >> 8);
    p[3] = static_cast<uint8_t>(n);
}

void WriteCommon(const kvserver::FrameHeader& h, uint8_t* p) {
    Put16(p, h.nType);
    p[2] = h.byFlag;
    p[3] = 0;
    Put16(p + 4, static_cast<uint16_t>(h.nSenderId));
    Put16(p + 6, static_cast<uint16_t>(h.nRoom));
    Put16(p + 8, static_cast<uint16_t>(h.nSenderIndex));
    Put32(p + 10, h.nValue);
}

}  // namespace

// A size failure leaves h untouched, but a later failure leaves it partly or wholly filled, so h
// counts only after true.
bool kvserver::ParseFrame(const uint8_t* pBytes, int nLength, FrameHeader& h) {
    if (pBytes == nullptr || nLength < kControlFrameBytes || nLength > kMaxFrameBytes) return false;
    if (nLength > kControlFrameBytes && nLength < kDataHeaderBytes) return false;
    h = FrameHeader{};
    h.nType = Get16(pBytes);
    h.byFlag = pBytes[2];
    // The cast brings negative ids back: bytes FF FF read as -1.
    h.nSenderId = static_cast<int16_t>(Get16(pBytes + 4));
    h.nRoom = static_cast<int16_t>(Get16(pBytes + 6));
    h.nSenderIndex = static_cast<int16_t>(Get16(pBytes + 8));
    h.nValue = Get32(pBytes + 10);
    if (nLength == kControlFrameBytes) return h.nType >= kFrameJoin && h.nType <= kFrameConfirm;
    if (h.nType != kFrameData) return false;
    h.nCommand = static_cast<int16_t>(Get16(pBytes + 14));
    h.nTotalLength = Get16(pBytes + 16);
    h.byRelayFlag = pBytes[20];
    h.byRelayMode = pBytes[21];
    h.nTargetId = static_cast<int16_t>(Get16(pBytes + 22));
    h.nTargetRoom = static_cast<int16_t>(Get16(pBytes + 24));
    h.nTargetIndex = static_cast<int16_t>(Get16(pBytes + 26));
    // The length field counts the header too: 10 payload bytes give 38.
    return h.nTotalLength == nLength;
}

std::vector<uint8_t> kvserver::BuildControlFrame(const FrameHeader& header) {
    std::vector<uint8_t> out(kControlFrameBytes, 0);
    WriteCommon(header, out.data());
    return out;
}

std::vector<uint8_t> kvserver::BuildDataFrame(const FrameHeader& header, const uint8_t* pPayload,
                                              int nPayloadLength) {
    // At most 64971 - 28 = 64943 payload bytes fit; an empty vector means no frame was built.
    if (nPayloadLength < 0 || kDataHeaderBytes + nPayloadLength > kMaxFrameBytes) return {};
    std::vector<uint8_t> out(static_cast<std::size_t>(kDataHeaderBytes + nPayloadLength), 0);
    uint8_t* p = out.data();
    WriteCommon(header, p);
    Put16(p + 14, static_cast<uint16_t>(header.nCommand));
    // Bytes 18 and 19 keep the vector's zero fill, and ParseFrame skips them.
    Put16(p + 16, static_cast<uint16_t>(out.size()));
    p[20] = header.byRelayFlag;
    p[21] = header.byRelayMode;
    Put16(p + 22, static_cast<uint16_t>(header.nTargetId));
    Put16(p + 24, static_cast<uint16_t>(header.nTargetRoom));
    Put16(p + 26, static_cast<uint16_t>(header.nTargetIndex));
    // An empty payload may come with a null pointer.
    if (nPayloadLength > 0)
        std::memcpy(p + kDataHeaderBytes, pPayload, static_cast<std::size_t>(nPayloadLength));
    return out;
}

bool kvserver::ReadAddressBlock(const uint8_t* p, int nLength, AddressBlock& out) {
    if (p == nullptr || nLength < 16) return false;
    if ((p[0] | (p[1] << 8)) != 2) return false;
    // Copied unswapped, so port and address stay in network order on any host.
    std::memcpy(&out.nPort, p + 2, 2);
    std::memcpy(&out.nAddress, p + 4, 4);
    return true;
}

void kvserver::WriteAddressBlock(const AddressBlock& a, uint8_t* pOut16) {
    // Also clears the family's high byte and the eight trailing bytes; pOut16 must have room for
    // all 16.
    std::memset(pOut16, 0, 16);
    pOut16[0] = 2;
    std::memcpy(pOut16 + 2, &a.nPort, 2);
    std::memcpy(pOut16 + 4, &a.nAddress, 4);
}
