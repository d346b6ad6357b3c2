#pragma once
// The fixed buffer behind the binary payloads room members exchange: length-prefixed blocks and
// 32-bit values, little-endian. One writer and one reader live with the peer session and are
// reused for every packet; nothing is allocated per packet.
#include <kv/base/Win32Types.h>

constexpr int kPacketStreamBytes = 64980;    // the largest payload a frame carries
constexpr int kPacketBlockMaxBytes = 32767;  // a block's length is an int16

class CPacketStream {
public:
    virtual ~CPacketStream();

    BYTE m_buffer[kPacketStreamBytes] = {};  // the written payload (writer)
    const BYTE* m_pData = nullptr;           // the payload being read, not copied (reader)
    int m_nSize = 0;      // writer: the highest end written so far; reader: the payload's length
    int m_nPosition = 0;  // the next byte to write or read
};
