#pragma once
// CPackEntry: one directory record of a pack, in the pack's entry list (owned by its CPackFile).
#include <cstdint>

struct CPackEntry {
    static constexpr int kPathSize = 255;

    char m_szSourcePath[kPathSize] = {};  // the file to pack; writing only, empty after reading
    char m_szName[kPathSize] = {};        // relative, with backslashes: "Shader\Water.vsh"
    int32_t m_nRawSize = 0;
    int32_t m_nPackedSize = 0;  // all blocks, their 8-byte headers included
    int32_t m_nOffset = 0;      // stored value: position of the first block plus 1
    CPackEntry* m_pNext = nullptr;
    CPackEntry* m_pPrev = nullptr;
};
