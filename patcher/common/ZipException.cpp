/*
 * Carries zip failures as heap-allocated exceptions: ThrowZipError turns a reader code into a
 * cause, and ZipErrorCodeOfCause turns a cause back into its code.
 */
#include "patcher/common/ZipException.h"

namespace {
constexpr CRuntimeClass kZipExceptionClass{"CZipException"};
}  // namespace

CZipException::CZipException(int iCause, const char* lpszZipName)
    : CException(TRUE), m_szFileName(lpszZipName), m_iCause(iCause) {}

CZipException::~CZipException() = default;

const CRuntimeClass* CZipException::GetRuntimeClass() const {
    return &kZipExceptionClass;
}

int MapZipErrorCode(int iErr) noexcept {
    if (iErr == 1) return CZipException::streamEnd;
    if (iErr == 2) return CZipException::needDict;
    // Moves zlib's errors up behind causes 1 to 3: -3 gives 3 + 3 = 6, dataError.
    if (iErr <= -1 && iErr >= -6) return 3 - iErr;
    if (iErr <= -101 && iErr >= -109) return -iErr - 91;
    return CZipException::generic;
}

int ZipErrorCodeOfCause(int iCause) noexcept {
    if (iCause == CZipException::streamEnd) return 1;
    if (iCause == CZipException::needDict) return 2;
    if (iCause >= 4 && iCause <= 9) return 3 - iCause;
    // Undoes the other shift: cause 10 gives -10 - 91 = -101, so both mappings must change
    // together.
    if (iCause >= 10 && iCause <= 18) return -iCause - 91;
    return 0;
}

void ThrowZipError(int iErr, const char* lpszZipName) {
    throw new CZipException(MapZipErrorCode(iErr), lpszZipName);
}
