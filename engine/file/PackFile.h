#pragma once
// CPackFile: one ".fpk" pack. open() reads its header and directory and closes the file again;
// extractEntry() opens it anew each time. The pack layout:
//   0       48-byte header (PackHeader.h)
//   48      the entries' bodies: per entry raw/B + 1 blocks of {uint32 n, uint32 p, p zlib bytes}
//   D       the directory: per entry "name\n", int32 offset + 1, int32 packed size, int32 raw size
//   D + S   int32 S, the directory's size
// A damaged pack (sizes, counts, names or ranges that cannot be right) is refused whole: it keeps
// no entries and the result names the reason.
#include "engine/file/InitObject.h"
#include "engine/file/PackEntry.h"
#include "engine/file/PackHeader.h"

#include <cstdio>

class CPackFile : public CInitObject {
public:
    static constexpr int kPathSize = 260;
    static constexpr int kMaxBlockSize = 1 << 20;  // a larger block size marks a damaged pack
    static constexpr int kMinRecordSize = 14;      // one-character name, line feed, three int32

    CPackFile() = default;
    ~CPackFile() override;  // frees the entries that finalize did not

    // A fresh header and an empty entry list, then CInitObject::initialize.
    [[nodiscard]] CError initialize() override;
    // CInitObject::finalize, then frees every entry, last first; returns the base's result.
    [[nodiscard]] CError finalize() override;
    // Writes the entry's content to szFolder + "\" + its name, creating the folders below
    // szFolder. A name that would land outside szFolder is refused before anything is created;
    // on any failure the partial copy is deleted before the error is returned.
    [[nodiscard]] virtual CError extractEntry(CPackEntry* pEntry, const char* szFolder);
    // Appends the blocks of pEntry->m_szSourcePath to pPack at its current position and fills
    // the entry's packed and raw sizes. The caller records the offset (position before + 1).
    [[nodiscard]] virtual CError saveFileBody(FILE* pPack, CPackEntry* pEntry);

    // initialize (through the virtual slot), keep szPath, then loadFromFile.
    [[nodiscard]] CError open(const char* szPath);
    [[nodiscard]] CError loadFromFile(const char* szPath);
    // Reads the 48-byte header; refuses a wrong magic and a block size outside 1..1 MiB.
    [[nodiscard]] CError loadHeader(FILE* pFile);
    // Reads the directory at the end of pFile into the entry list; all or nothing.
    [[nodiscard]] CError readDirectory(FILE* pFile);

    // Appends a zeroed entry to the list and returns it (owned by this pack).
    CPackEntry* addEntry();
    // Entry by name, ignoring case; null when absent.
    [[nodiscard]] CPackEntry* findEntry(const char* szName) const;
    [[nodiscard]] int blockSize() const noexcept { return m_header.m_nBlockSize; }

    CPackHeader m_header;
    CPackEntry* m_pFirstEntry = nullptr;  // directory order
    CPackEntry* m_pLastEntry = nullptr;
    char m_szPath[kPathSize] = {};  // Windows path the pack was opened from
    // The mount list, maintained by CDataManager.
    CPackFile* m_pNextPack = nullptr;
    CPackFile* m_pPrevPack = nullptr;

private:
    void freeEntries();
};
