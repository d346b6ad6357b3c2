#pragma once
// The status of a file as CFile::GetStatus reports it and CFile::SetStatus applies it. Times are
// seconds since 1970 (UTC), 0 for "not given". Linux keeps no creation time: GetStatus reports the
// last status change there, and SetStatus ignores it.
#include <kv/base/Win32Types.h>

#include <ctime>

struct CFileStatus {
    std::time_t m_ctime = 0;  // creation
    std::time_t m_mtime = 0;  // last write
    std::time_t m_atime = 0;  // last access
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;       // the FILE_ATTRIBUTE_* bits of the low byte (kv/fs/FileTypes.h)
    char m_szFullName[260] = {};  // the absolute Windows path ("Z:\...")
};
