#pragma once
// zlib's allocation callbacks for the open entry's stream. The opaque value is the reader's list
// of the blocks zlib holds, so whatever zlib does not give back is freed when the entry closes.
#include <vector>

using CZipAllocList = std::vector<void*>;

// Allocates nItems * nSize bytes and appends the block to *pList. Null when the product overflows,
// memory runs out or pList is null; never throws (zlib is C).
void* ZipAlloc(void* pList, unsigned int nItems, unsigned int nSize) noexcept;
// Removes pBlock from *pList and frees it; a block that is not in the list is left alone.
void ZipFree(void* pList, void* pBlock) noexcept;
// Frees every block still in the list and empties it.
void ZipFreeAll(CZipAllocList& list) noexcept;
