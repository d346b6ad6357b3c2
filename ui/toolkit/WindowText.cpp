#include "ui/toolkit/WindowText.h"

#include <kv/text/CodePage.h>

#include <cstring>

#include "game/services/GUI.h"
#include "game/services/IMEInput.h"

namespace {

// The code page of the texts typed and shown: the keyboard layout's, as the text input object
// knows it, else the program's.
UINT WindowTextCodePage() {
    if (const CIMEInput* pIme = GUI::GetIME(); pIme != nullptr && pIme->m_nCodePage != 0) return pIme->m_nCodePage;
    return GetACP();
}

}  // namespace

void toolkit::CopyWindowText(char* szDst, std::size_t nSize, const char* szSrc) {
    if (szDst == nullptr || nSize == 0) return;
    if (szSrc == nullptr) szSrc = "";
    const std::size_t nLimit = nSize - 1;
    std::size_t n = strnlen(szSrc, nSize);
    if (n > nLimit) {
        const UINT nCodePage = WindowTextCodePage();
        std::size_t i = 0;
        while (i < nLimit) {
            const std::size_t nChar = IsDBCSLeadByteEx(nCodePage, static_cast<BYTE>(szSrc[i])) ? 2 : 1;
            if (i + nChar > nLimit) break;
            i += nChar;
        }
        n = i;
    }
    std::memcpy(szDst, szSrc, n);
    szDst[n] = '\0';
}
