/*
 * Looks a text up by its id in the script's string tables and falls back on the built-in Korean or
 * English twin; FillTextSlots then puts values into the result by plain copying.
 */
#include "engine/script/FixedTexts.h"

#include "engine/script/Script.h"

#include <kv/text/Ansi.h>
#include <kv/win32/Input.h>

unsigned InterfaceCodePage() {
    return platform::CodePageOfLayout(GetKeyboardLayout(0));
}

std::string GetFixedText(const CFixedText& text, unsigned nCodePage) {
    std::string strTable;
    if (FindScriptString(text.szId, strTable)) return strTable;
    if (nCodePage == kFixedTextKoreanCodePage) return platform::Ansi(text.szKorean);
    return reinterpret_cast<const char*>(text.szEnglish);
}

std::string GetFixedText(const CFixedText& text) {
    return GetFixedText(text, InterfaceCodePage());
}

std::string FillTextSlots(std::string_view szTemplate, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(szTemplate.size() + 32);
    const std::string_view* pNext = values.begin();
    for (std::size_t i = 0; i < szTemplate.size(); ++i) {
        if (szTemplate[i] == '%' && i + 1 < szTemplate.size() && szTemplate[i + 1] == 's') {
            if (pNext != values.end()) out.append(*pNext++);
            // Steps over the 's' too, so a slot without a value disappears, while a lone '%' at
            // the end is copied.
            ++i;
            continue;
        }
        out.push_back(szTemplate[i]);
    }
    return out;
}
