/*
 * Walks a received payload by position without copying it. ReadString and ReadBytes take their
 * length from BlockLength, which on success leaves the position at the length field, so they step
 * over the 2 + n bytes themselves after the copy. A failed read rewinds to 0, so a further read
 * would parse the payload's first bytes again.
 */
#include "net/packet/PacketReader.h"

#include <cstring>

bool CPacketReader::Begin(const void* pPayload, int nLength) {
    const bool bValid = pPayload && nLength >= 0;
    m_pData = bValid ? static_cast<const BYTE*>(pPayload) : nullptr;
    m_nSize = bValid ? nLength : 0;
    m_nPosition = 0;
    return true;
}

bool CPacketReader::ReadInt32(int& nOut) {
    // The bound is signed: a payload of 3 bytes gives -1, so even position 0 is refused.
    if (!m_pData || m_nPosition < 0 || m_nPosition > m_nSize - 4) {
        m_nPosition = 0;
        return false;
    }
    const BYTE* p = m_pData + m_nPosition;
    nOut = static_cast<int>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                            (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    m_nPosition += 4;
    return true;
}

int CPacketReader::BlockLength(int nCapacity) {
    if (!m_pData || m_nPosition < 0 || m_nPosition > m_nSize - 2) {
        m_nPosition = 0;
        return -1;
    }
    const int16_t n = static_cast<int16_t>(m_pData[m_nPosition] | (m_pData[m_nPosition + 1] << 8));
    // With 10 bytes attached and the position at 4, n may be at most 4. A capacity of 0 or less
    // refuses every block, because n is at least 1 by then.
    if (n <= 0 || n > m_nSize - m_nPosition - 2 || n > nCapacity) {
        m_nPosition = 0;
        return -1;
    }
    return n;
}

bool CPacketReader::ReadString(char* szOut, int nCapacity) {
    if (!szOut) {
        m_nPosition = 0;
        return false;
    }
    const int n = BlockLength(nCapacity - 1);  // room for the NUL
    if (n < 0) return false;
    std::memcpy(szOut, m_pData + m_nPosition + 2, static_cast<size_t>(n));
    szOut[n] = '\0';
    m_nPosition += 2 + n;
    return true;
}

bool CPacketReader::ReadBytes(void* pOut, int nCapacity, int* pnRead) {
    if (!pOut) {
        m_nPosition = 0;
        return false;
    }
    const int n = BlockLength(nCapacity);
    if (n < 0) return false;
    std::memcpy(pOut, m_pData + m_nPosition + 2, static_cast<size_t>(n));
    m_nPosition += 2 + n;
    if (pnRead) *pnRead = n;
    return true;
}

void CPacketReader::Finish() {}
