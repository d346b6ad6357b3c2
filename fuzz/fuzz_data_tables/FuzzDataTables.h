#pragma once
// The input layout shared by the fuzz target and its seed writer: two little-endian 32-bit
// lengths, then the stored bytes of "items.bin" (first length), "weapondata.bin" (second length)
// and "branch.bin" (the rest), all read with the build's data-table key. Lengths beyond the input
// are cut to it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_data_tables {

inline std::string Pack(const std::string& items, const std::string& weapons, const std::string& branches) {
    std::string out;
    for (const std::size_t n : {items.size(), weapons.size()})
        for (int nShift = 0; nShift < 32; nShift += 8) out += static_cast<char>((n >> nShift) & 0xFF);
    return out + items + weapons + branches;
}

}  // namespace fuzz_data_tables
