#include "tools/kvcontent/ContentTexts.h"

#include <kv/text/CodePage.h>

namespace kvcontent {

const std::vector<CTextRow>& TextRows() {
    // Immutable after its first construction (thread-safe static initialisation).
    static const std::vector<CTextRow> rows = {
        {"m155", u8"[m155] Start", u8"[m155] 시작"},
        {"m156", u8"[m156] Exit", u8"[m156] 종료"},
        {"m157", u8"[m157] Options", u8"[m157] 설정"},
        {"m158", u8"[m158] Sound test", u8"[m158] 소리 시험"},
        {"m159", u8"[m159] Texture test", u8"[m159] 텍스처 시험"},
        {"m160", u8"[m160] Loading...", u8"[m160] 불러오는 중..."},
        // A folder name, used as such: the same in both tables.
        {"m410", u8"OldTexture", u8"OldTexture"},
    };
    return rows;
}

bool Utf8ToCodePage(unsigned nCodePage, std::string_view utf8, std::string& out) {
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    const int nUtf8 = static_cast<int>(utf8.size());
    const int nWide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), nUtf8, nullptr, 0);
    if (nWide <= 0) return false;
    std::u16string wide(static_cast<std::size_t>(nWide), u'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), nUtf8, wide.data(), nWide) != nWide)
        return false;
    BOOL bUsedDefault = FALSE;
    const int nBytes =
        WideCharToMultiByte(nCodePage, 0, wide.data(), nWide, nullptr, 0, nullptr, &bUsedDefault);
    if (nBytes <= 0) return false;
    std::string bytes(static_cast<std::size_t>(nBytes), '\0');
    bUsedDefault = FALSE;
    if (WideCharToMultiByte(nCodePage, 0, wide.data(), nWide, bytes.data(), nBytes, nullptr, &bUsedDefault) !=
            nBytes ||
        bUsedDefault)
        return false;
    out = std::move(bytes);
    return true;
}

}  // namespace kvcontent
