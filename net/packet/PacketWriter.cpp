/*
 * Lays length-prefixed blocks one behind another in the inherited buffer. After a refused block a
 * later Write would start again at the front, so the caller has to stop at the first false.
 */
#include "net/packet/PacketWriter.h"

#include <algorithm>
#include <cstring>

bool CPacketWriter::Begin() {
    m_nPosition = 0;
    return true;
}

bool CPacketWriter::Write(const void* pBytes, int nLength) {
    // The length is bounded first, so the subtraction below cannot overflow.
    if (nLength < 0 || nLength > kPacketBlockMaxBytes || (nLength > 0 && !pBytes) ||
        m_nPosition > kPacketStreamBytes - 2 - nLength) {
        m_nPosition = 0;
        return false;
    }
    m_buffer[m_nPosition] = static_cast<BYTE>(nLength & 0xFF);
    m_buffer[m_nPosition + 1] = static_cast<BYTE>((nLength >> 8) & 0xFF);
    if (nLength > 0) std::memcpy(m_buffer + m_nPosition + 2, pBytes, static_cast<size_t>(nLength));
    m_nPosition += 2 + nLength;
    m_nSize = std::max(m_nSize, m_nPosition);
    return true;
}

void CPacketWriter::Finish() {}
