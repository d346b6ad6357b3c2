/*
 * Converts a pack header between its 48 file bytes and the struct's fields, one integer at a time,
 * so that neither the host's byte order nor struct padding reaches the file. decode and encode use
 * the same offsets and must change together; neither checks the magic.
 */
#include "engine/file/PackHeader.h"
#include "engine/file/LittleEndian.h"

#include <cstring>

CPackHeader CPackHeader::Fresh() {
    CPackHeader header;
    std::memcpy(header.m_szMagic, kMagic, std::strlen(kMagic) + 1);
    header.m_nFormat = 1;
    return header;
}

void CPackHeader::decode(const uint8_t (&bytes)[kSize]) {
    std::memcpy(m_szMagic, bytes, kMagicSize);
    // Twelve reserved bytes fill 16 to 27. They are kept, so decoding and then encoding gives back
    // the same 48 bytes.
    std::memcpy(m_reserved1, bytes + 16, sizeof m_reserved1);
    m_nEntryCount = static_cast<int32_t>(LoadLE32(bytes + 28));
    m_nBlockSize = static_cast<int32_t>(LoadLE32(bytes + 32));
    m_nFormat = static_cast<int32_t>(LoadLE32(bytes + 36));
    std::memcpy(m_reserved2, bytes + 40, sizeof m_reserved2);
}

void CPackHeader::encode(uint8_t (&bytes)[kSize]) const {
    std::memcpy(bytes, m_szMagic, kMagicSize);
    std::memcpy(bytes + 16, m_reserved1, sizeof m_reserved1);
    StoreLE32(bytes + 28, static_cast<uint32_t>(m_nEntryCount));
    StoreLE32(bytes + 32, static_cast<uint32_t>(m_nBlockSize));
    StoreLE32(bytes + 36, static_cast<uint32_t>(m_nFormat));
    std::memcpy(bytes + 40, m_reserved2, sizeof m_reserved2);
}
