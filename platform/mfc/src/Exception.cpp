/*
 * Gives exceptions a runtime class, a default message that is empty, and a way to free themselves.
 */
#include <kv/mfc/Exception.h>

namespace {
constexpr CRuntimeClass kExceptionClass{"CException"};
}  // namespace

CException::CException(BOOL bAutoDelete) noexcept : m_bAutoDelete(bAutoDelete) {}

CException::~CException() = default;

const CRuntimeClass* CException::GetRuntimeClass() const {
    return &kExceptionClass;
}

BOOL CException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const {
    if (pnHelpContext) *pnHelpContext = 0;
    if (lpszError && nMaxError > 0) lpszError[0] = '\0';
    return FALSE;
}

// Frees the object only if it was built with auto-delete; callers must not touch it afterwards.
void CException::Delete() noexcept {
    if (m_bAutoDelete) delete this;
}
