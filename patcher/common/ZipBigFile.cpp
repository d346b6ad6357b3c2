/*
 * Gives CFile a class record of its own, keeps the path passed to it and closes the file on
 * destruction.
 */
#include "patcher/common/ZipBigFile.h"

namespace {
constexpr CRuntimeClass kZipBigFileClass{"CZipBigFile"};
}  // namespace

CZipBigFile::CZipBigFile() noexcept = default;

CZipBigFile::~CZipBigFile() {
    CFile::Close();
}

const CRuntimeClass* CZipBigFile::GetRuntimeClass() const {
    return &kZipBigFileClass;
}

void CZipBigFile::SetFilePath(const char* lpszNewName) {
    m_strFileName = lpszNewName;
}
