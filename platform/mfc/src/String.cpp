/*
 * Builds strings from C text, with null pointers and lengths below 1 giving an empty string.
 */
#include <kv/mfc/String.h>

CString::CString(const char* psz) : m_text(psz ? psz : "") {}

CString::CString(const char* pch, int nLength) {
    if (pch && nLength > 0) m_text.assign(pch, static_cast<std::size_t>(nLength));
}

CString& CString::operator=(const char* psz) {
    m_text = psz ? psz : "";
    return *this;
}
