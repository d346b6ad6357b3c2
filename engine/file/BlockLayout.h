#pragma once
// The block layout of a pack entry, checked the same way by the block reader and by extraction:
// every block but the last holds exactly the block size in raw bytes, and the last holds less
// (an entry of exactly k blocks ends with an empty one). The reader's arithmetic relies on it,
// so an entry that breaks it is damaged however its blocks inflate.
#include <cstdint>

[[nodiscard]] constexpr bool IsBlockLengthValid(uint32_t nLength, uint32_t nBlockSize, bool bLast) {
    return bLast ? nLength < nBlockSize : nLength == nBlockSize;
}
