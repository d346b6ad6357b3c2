#pragma once
// The 32-bit little-endian integers of the pack format, decoded byte by byte so the layout does
// not depend on the host.
#include <cstdint>
#include <cstdio>

inline uint32_t LoadLE32(const uint8_t* p) noexcept {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void StoreLE32(uint8_t* p, uint32_t v) noexcept {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// False when the stream ends first; v is then untouched.
[[nodiscard]] inline bool ReadLE32(FILE* pFile, uint32_t& v) noexcept {
    uint8_t b[4];
    if (std::fread(b, 1, 4, pFile) != 4) return false;
    v = LoadLE32(b);
    return true;
}

[[nodiscard]] inline bool WriteLE32(FILE* pFile, uint32_t v) noexcept {
    uint8_t b[4];
    StoreLE32(b, v);
    return std::fwrite(b, 1, 4, pFile) == 4;
}
