#pragma once
// CCompressFile: a pack entry opened for reading. read/seek/tell work on the entry's blocks in the
// pack (one block decompressed at a time); readLine/isEof and direct reads of m_pStream use the
// extracted plain copy of the entry, which exists exactly while this file is open.
#include "engine/file/DataFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CPackFile;
struct CPackEntry;

class CCompressFile : public CDataFile {
public:
    CCompressFile() = default;
    ~CCompressFile() override;  // releases what finalize did not; never deletes the copy

    // Attaches to pManager and prepares reading pEntry of pPack: block buffers, the block table
    // (walked from the pack) and the open pack stream. Failures: "CCompressFile::initialize -
    // Couldn't get memory\n", "CCompressFile::initialize - couldn't open file <path>\n", or a
    // damaged block; after a failure the file reads as empty.
    [[nodiscard]] CError initialize(CDataManager* pManager, CPackFile* pPack, CPackEntry* pEntry);
    // Opens the extracted copy szCopyPath (Windows path, relative to the calling thread's
    // directory) as m_pStream and records its absolute native path; finalize deletes exactly
    // that file, whatever the current directory is by then.
    [[nodiscard]] CError openCopy(const char* szCopyPath);
    // Decompresses block nIndex into the raw buffer unless it is already there. A block whose
    // lengths do not fit the layout, or that does not inflate to exactly its length, fails
    // with "damaged block".
    [[nodiscard]] CError loadBlock(int nIndex);

    // Closes the copy's stream and deletes the copy, frees the buffers, closes the pack stream,
    // then CDataFile::finalize, whose result it returns.
    [[nodiscard]] CError finalize() override;
    // Positions are not clamped here; a read at or past the end returns 0.
    int seek(int nOffset, int nOrigin) override;  // always 0
    int tell() override;
    // -1 with the position unchanged when a block cannot be loaded.
    int read(int nCount, void* pBuffer) override;
    int isEof() override;
    char* readLine(char* szBuffer, int nSize) override;
    [[nodiscard]] std::string readablePath() const override;  // the extracted copy

    int32_t m_nBlockSize = 0;
    std::vector<uint8_t> m_rawBlock;     // the decompressed current block, B bytes
    std::vector<uint8_t> m_packedBlock;  // B + 12 bytes
    int32_t m_nCurrentBlock = -1;
    int32_t m_nBlockCount = 0;          // raw size / B + 1
    std::vector<int32_t> m_blockTable;  // block count + 1 positions relative to the first block
    uint32_t m_nPosition = 0;
    uint32_t m_nSize = 0;
    int32_t m_nOffset = 0;          // the entry's stored offset (first block + 1)
    FILE* m_pPackStream = nullptr;  // owned; open while the file is

private:
    // One zlib stream reset for every block, so a block costs no allocation (CompressFile.cpp).
    struct CInflater;
    struct CInflaterDeleter {
        void operator()(CInflater* pInflater) const;
    };

    // The plain CInitObject::initialize stays out of reach: a compressed file is only ever
    // initialised with its pack and entry.
    using CInitObject::initialize;
    void releaseBlocks();
    void closePackStream();
    // Reads block nIndex from the pack and inflates it into pDest (room for its raw length),
    // with loadBlock's checks; the cached raw block is left alone.
    [[nodiscard]] CError inflateBlock(int nIndex, uint8_t* pDest);

    int32_t m_nPackedSize = 0;  // the entry's packed size: no block may reach past it
    std::string m_copyNativePath;
    std::unique_ptr<CInflater, CInflaterDeleter> m_pInflater;
    std::vector<char> m_streamBuffer;  // the pack stream's buffer: a few blocks per read call
    int64_t m_nStreamAt = -1;          // where the pack stream stands in the file, -1 unknown
};
