/*
 * Copies text into fixed buffers, cutting between whole characters.
 */
#include "ui/toolkit/TextCut.h"

#include <kv/base/Win32Types.h>
#include <kv/text/CodePage.h>

#include <cstring>

#include "game/services/GUI.h"
#include "game/services/IMEInput.h"

unsigned toolkit::TextCodePage() {
    if (const CIMEInput* pIme = GUI::GetIME(); pIme != nullptr && pIme->m_nCodePage != 0) return pIme->m_nCodePage;
    return GetACP();
}

void toolkit::CopyCutText(char* szDst, std::size_t nSize, const char* szSrc) {
    if (szSrc == nullptr) szSrc = "";
    const std::size_t nLimit = nSize - 1;
    // The count stops at nSize, so reaching it means the text and its terminator do not fit.
    std::size_t n = strnlen(szSrc, nSize);
    if (n > nLimit) {
        const UINT nCodePage = TextCodePage();
        std::size_t i = 0;
        while (i < nLimit) {
            const std::size_t nChar = IsDBCSLeadByteEx(nCodePage, static_cast<BYTE>(szSrc[i])) ? 2 : 1;
            // With nSize 4, two single bytes and then a two-byte character stop at 2, since 2 + 2
            // exceeds the limit of 3.
            if (i + nChar > nLimit) break;
            i += nChar;
        }
        n = i;
    }
    std::memcpy(szDst, szSrc, n);
    szDst[n] = '\0';
}
