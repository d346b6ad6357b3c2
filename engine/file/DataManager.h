#pragma once
// CDataManager: owns the mounted packs and opens data files. This header carries the block and
// file codec of the packs (DataManagerCodec.cpp); the codec keeps no state, so it is static and
// usable without a mounted manager. Mounting is DataManagerMount.cpp, opening and the shared
// extracted copies DataManagerOpen.cpp.
#include "engine/file/InitObject.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

class CDataFile;
class CPackFile;
struct CPackEntry;

class CDataManager : public CInitObject {
public:
    static constexpr int kPathSize = 260;

    CDataManager() = default;
    // Frees the packs' memory; it does not finalize them (nothing is open on their behalf).
    ~CDataManager() override;

    // Clears the base folder and the pack list; a null szBaseDir then succeeds without
    // initialising. Otherwise CInitObject::initialize (a second call fails with its text), keeps
    // szBaseDir and mounts every pack of the data-folder table. Main thread, before other threads.
    [[nodiscard]] CError initialize(const char* szBaseDir);
    // Unmounts every pack, last mounted first. Success without effect when never initialised.
    [[nodiscard]] CError finalize() override;
    // Mounts every "*.fpk" of data folders 0 to 10 in order, each folder's listing sorted by
    // name. Always succeeds; a pack that cannot be read is skipped with its reason on stderr.
    [[nodiscard]] CError mountAllPacks();
    // Mounts szFolder + szFileName (szFolder null: the base folder) as the last pack. Succeeds
    // also when the pack is refused: it is skipped, with its reason on stderr.
    [[nodiscard]] CError mountPack(const char* szFileName, const char* szFolder);
    // The loose file szName in the calling thread's folder, else the first mounted pack's entry
    // of that name (ignoring case, folders ignored) extracted into that folder. Where that folder
    // cannot be written (a read-only installation) the copy goes to the installation's per-user
    // cache (kv/fs/UserCache.h) instead, in this process's folder there, below the path of the
    // calling thread's folder within the installation. Null when found nowhere or when both
    // extractions failed. Any thread; the caller owns the file.
    [[nodiscard]] CDataFile* openFile(const char* szName);
    // Finalizes and deletes pFile; its result is finalize's. Null gives code 1, "Error try to
    // close a null file".
    [[nodiscard]] CError closeFile(CDataFile* pFile);
    // Called by a closing CCompressFile with the absolute native path of its copy. True when the
    // manager shares that copy between open files: it is then deleted at the last close (with the
    // cache folders it emptied, up to the korvane folder). False for a copy the manager does not
    // know; the caller deletes it itself.
    [[nodiscard]] bool releaseCopy(const std::string& copyNativePath);

    char m_szBaseDir[kPathSize] = {};
    CPackFile* m_pFirstPack = nullptr;  // mount order; each pack links to the next and previous
    CPackFile* m_pLastPack = nullptr;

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

private:
    // The plain CInitObject::initialize stays out of reach: the manager starts with its folder.
    using CInitObject::initialize;
    void freePacks();

    // An extracted copy that open files read, and the pack entry it came from.
    struct CSharedCopy {
        int m_nOpenFiles = 0;
        CPackFile* m_pPack = nullptr;
        CPackEntry* m_pEntry = nullptr;
        std::string m_placeNative;   // where the copy stands for its readers: the caller's folder + name
        std::string m_cacheKorvane;  // a copy in the user cache: the korvane folder there; else empty
    };
    // Opens one more file on a copy that open files already read.
    [[nodiscard]] CDataFile* shareCopy(const std::string& copyNative, CSharedCopy& copy);

    // Extracted copies open right now, by absolute native path. The lock guards the whole of
    // openFile as well, so a copy is written once and never while another thread looks for the
    // same name on disk.
    std::mutex m_copyLock;
    std::map<std::string, CSharedCopy> m_copies;
    bool m_bCacheRefusalTold = false;  // the player was told that no copy can be written (once)
};
