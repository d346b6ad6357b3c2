#pragma once
// CDataManager: owns the mounted packs and opens data files. This header carries the block and
// file codec of the packs (DataManagerCodec.cpp); the codec keeps no state, so it is static and
// usable without a mounted manager.
#include "engine/file/InitObject.h"

#include <cstdint>
#include <cstdio>

class CDataManager : public CInitObject {
public:
    // zlib compress2 at level 9. *pDestLen holds the capacity on entry and the produced length
    // on success. Failures (code 1): "CDataManager::compressBlock - not enough out buffer\n",
    // "... - not enough memory\n", "CDataManager::compressBlock.unknow zlib error\n".
    [[nodiscard]] static CError compressBlock(uint8_t* pDest, uint32_t* pDestLen, const uint8_t* pSource,
                                              uint32_t nSourceLen);
    // zlib uncompress, same contract; also "CDataManager::uncompressBlock -  input data was
    // corrupted\n" and an unknown-error message.
    [[nodiscard]] static CError uncompressBlock(uint8_t* pDest, uint32_t* pDestLen, const uint8_t* pSource,
                                                uint32_t nSourceLen);
    // Writes pSource to pPack in blocks of nBlockSize raw bytes (raw/B + 1 blocks, the last one
    // possibly empty) and stores their total length, headers included, in *pPackedTotal.
    // The pack is unusable from the failing block on when this fails.
    [[nodiscard]] static CError compressFile(FILE* pSource, FILE* pPack, int nBlockSize, int* pPackedTotal);
    // Inflates the blocks at pPack's position, nPackedTotal bytes of them, into pTarget. A block
    // with n > B, p > B + 12, p beyond nPackedTotal, or that does not inflate to exactly n bytes
    // fails with "damaged block".
    [[nodiscard]] static CError uncompressFile(FILE* pPack, FILE* pTarget, int nBlockSize, int nPackedTotal);
};
