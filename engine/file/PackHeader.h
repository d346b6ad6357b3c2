#pragma once
// The 48-byte header at the start of a pack, field by field. All integers in a pack are 32-bit
// little-endian; CPackFile decodes and encodes them explicitly.
#include <cstdint>

struct CPackHeader {
    static constexpr int kSize = 48;
    static constexpr const char* kMagic = "Pavok Pack File";  // compared ignoring case
    static constexpr int kMagicSize = 16;                     // the text and one zero byte

    char m_szMagic[kMagicSize] = {};
    uint8_t m_reserved1[12] = {};  // zero; not read
    int32_t m_nEntryCount = 0;     // offset 28
    int32_t m_nBlockSize = 0;      // offset 32: raw bytes per block
    int32_t m_nFormat = 0;         // offset 36: 1 in a newly made pack; not read
    uint8_t m_reserved2[8] = {};   // zero; not read

    // A fresh header: the magic, count 0, block size 0, format 1.
    static CPackHeader Fresh();
    void decode(const uint8_t (&bytes)[kSize]);
    void encode(uint8_t (&bytes)[kSize]) const;
};
