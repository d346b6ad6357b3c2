#pragma once
// The Japanese text table "Data\textdataW_Jpn.txt": the ids of the other text tables with
// Japanese texts, stored as UTF-16. Some texts hold characters whose CP932 trail byte is a
// backslash (ソ 83 5C, 表 95 5C), one of them at the very end of its text, so a reader that
// runs the converted table without care loses or breaks them.
#include <vector>

namespace kvcontent {

struct CJapaneseTextRow {
    const char* szId;
    const char8_t* szJapanese;  // UTF-8
};

// Every id of the Japanese table, in file order.
const std::vector<CJapaneseTextRow>& JapaneseTextRows();

// The code page the client converts the table to (that of the Japanese keyboard layout).
inline constexpr unsigned kJapaneseCodePage = 932;

}  // namespace kvcontent
