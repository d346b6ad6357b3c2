/*
 * Backs zlib's C-style callbacks with malloc and records each block in a vector, so that a block
 * is freed once, by ZipFree or by ZipFreeAll.
 */
#include "patcher/common/ZipAlloc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

void* ZipAlloc(void* pList, unsigned int nItems, unsigned int nSize) noexcept {
    // Dividing tests the product without overflowing: with a 32-bit size_t, 65536 * 65536 would
    // wrap to 0.
    if (!pList || (nSize != 0 && nItems > SIZE_MAX / nSize)) return nullptr;
    void* pBlock = std::malloc(static_cast<std::size_t>(nItems) * nSize);
    if (!pBlock) return nullptr;
    try {
        static_cast<CZipAllocList*>(pList)->push_back(pBlock);
    } catch (...) {
        std::free(pBlock);
        return nullptr;
    }
    return pBlock;
}

void ZipFree(void* pList, void* pBlock) noexcept {
    if (!pList || !pBlock) return;
    auto& list = *static_cast<CZipAllocList*>(pList);
    const auto it = std::find(list.begin(), list.end(), pBlock);
    if (it == list.end()) return;  // not ours: freeing it would be a double free or worse
    *it = list.back();
    // The last block has taken the freed slot, so list order is not kept.
    list.pop_back();
    std::free(pBlock);
}

void ZipFreeAll(CZipAllocList& list) noexcept {
    for (void* pBlock : list) std::free(pBlock);
    list.clear();
}
