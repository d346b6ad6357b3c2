#pragma once
// One line of the file code table: a file's name with the CRC-32 of that name and of the file's
// contents. Entries are plain data linked both ways; the FileCodeList that holds them owns them.
#include <cstdint>

inline constexpr int kFileCodeNameSize = 260;

struct FileCodeEntry {
    FileCodeEntry* pNext = nullptr;  // the entry appended after this one; null for the last
    FileCodeEntry* pPrev = nullptr;  // the entry before; null for the first
    char Name[kFileCodeNameSize] = {};  // always terminated
    uint32_t NameCrc = 0;
    uint32_t ContentCrc = 0;
};
