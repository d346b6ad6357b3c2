#pragma once
// Little-endian fields of the zip records, read from bytes already in memory.
#include <cstdint>

[[nodiscard]] inline uint16_t ZipFieldU16(const unsigned char* p) noexcept {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

[[nodiscard]] inline uint32_t ZipFieldU32(const unsigned char* p) noexcept {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
