#pragma once
#include "net/packet/PacketStream.h"

#include <cstddef>

// Reads a received payload in place. Every read checks the attached length; a read that fails
// returns false and sets the position to 0, and the caller stops reading that packet.
class CPacketReader : public CPacketStream {
public:
    // Attaches a payload (not copied; it must outlive the reading). A negative length or a null
    // payload attaches nothing. Always true.
    bool Begin(const void* pPayload, int nLength);
    // 4 little-endian bytes.
    [[nodiscard]] bool ReadInt32(int& nOut);
    // A block as text: its n bytes and a NUL into szOut. Fails when the length is 0 or negative,
    // reaches past the payload, or n + 1 exceeds nCapacity. The peer chooses n, so the capacity is
    // what keeps it inside the caller's buffer.
    [[nodiscard]] bool ReadString(char* szOut, int nCapacity);
    template <std::size_t N>
    [[nodiscard]] bool ReadString(char (&szOut)[N]) {
        return ReadString(szOut, static_cast<int>(N));
    }
    // A block's n bytes into pOut; fails as ReadString, and when n exceeds nCapacity. *pnRead,
    // when given, receives n.
    [[nodiscard]] bool ReadBytes(void* pOut, int nCapacity, int* pnRead = nullptr);
    // Ends the reading; nothing changes.
    void Finish();

private:
    // The length of the block at the position, or -1 (position reset) when it cannot be read.
    int BlockLength(int nCapacity);
};
