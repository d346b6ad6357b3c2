#pragma once
#include "net/packet/PacketStream.h"

// Fills m_buffer with blocks; the caller then sends m_buffer with length m_nPosition.
class CPacketWriter : public CPacketStream {
public:
    // Starts a payload: position 0 (the high-water size stays). Always true.
    bool Begin();
    // Writes a block (int16 length, then the bytes) and moves behind it; m_nSize grows to the new
    // end. A block that would end past kPacketStreamBytes, one longer than kPacketBlockMaxBytes
    // (its length would not survive the int16) or a negative length writes nothing, sets the
    // position to 0 so the payload the caller sends is empty, and returns false.
    bool Write(const void* pBytes, int nLength);
    // Ends the payload; the content is unchanged.
    void Finish();
};
