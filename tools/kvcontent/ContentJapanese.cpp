/*
 * Turns a fixed list of ids and Japanese texts into a UTF-16 table of Lua globals. The list is
 * built on first use, and each text is checked before anything is written.
 */
#include "tools/kvcontent/ContentJapanese.h"

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvcontent/formats/Utf16TableWriter.h"

namespace kvcontent {
namespace {

bool MakeJapaneseTable(std::string& bytes) {
    std::vector<formats::LuaGlobal> globals;
    for (const CJapaneseTextRow& row : JapaneseTextRows()) {
        const std::string strUtf8 = reinterpret_cast<const char*>(row.szJapanese);
        // Only the conversion's success counts: the table keeps the UTF-8 text, and one failing
        // text fails the whole table.
        std::string strCheck;
        // Every text must survive the client's conversion: no character outside the code page.
        if (!Utf8ToCodePage(kJapaneseCodePage, strUtf8, strCheck)) return false;
        globals.push_back({row.szId, strUtf8});
    }
    return formats::WriteUtf16LuaTable("Japanese texts (UTF-16)", globals, bytes);
}

}  // namespace

// Keep m159: in code page 932 予 is 97 5C and 能 is 94 5C, so that text both starts and ends with a
// backslash trail byte.
const std::vector<CJapaneseTextRow>& JapaneseTextRows() {
    // Immutable after its first construction (thread-safe static initialisation).
    static const std::vector<CJapaneseTextRow> rows = {
        {"m155", u8"開始"},     {"m156", u8"確認"},     {"m157", u8"取消"},       {"m158", u8"オープン"},
        {"m159", u8"予約可能"}, {"m160", u8"おすすめ"}, {"m410", u8"OldTexture"},
    };
    return rows;
}

void AddJapaneseRows(std::vector<CContentRow>& rows) {
    rows.push_back({"Data", "textdataW_Jpn.txt", "", EContentRole::TextTable, &MakeJapaneseTable});
}

}  // namespace kvcontent
