#pragma once
// The texts of the generated text tables, as a player reads them: the id is the key only, never
// part of the shown text (long lines have no room to spare in the shop's panels or the grid's time
// line). Texts that follow a name or a number start with the space they need. The Korean literals
// are UTF-8 here and reach the files as CP949 bytes, converted once when the tree is made.
#include <string>
#include <string_view>
#include <vector>

namespace kvcontent {

struct CTextRow {
    const char* szId;
    const char8_t* szEnglish;  // UTF-8 (ASCII in practice)
    const char8_t* szKorean;   // UTF-8
};

// Every text id of the tables, in file order.
const std::vector<CTextRow>& TextRows();

// The row of szId, or nullptr when the tables have no such id. Tests compare what a screen shows
// with a row's text, now that the text alone no longer names its id.
[[nodiscard]] const CTextRow* FindTextRow(std::string_view szId);

// The id whose text is the name of an obsolete texture folder: the client deletes that folder
// below Texture at every start, so the tree keeps nothing there.
inline constexpr const char* kObsoleteFolderTextId = "m410";

// The code page of the Korean tables.
inline constexpr unsigned kKoreanCodePage = 949;

// UTF-8 to the bytes of code page nCodePage. False, with out untouched, when the text is not
// valid UTF-8 or holds a character the code page lacks: a generated table never carries a '?'.
[[nodiscard]] bool Utf8ToCodePage(unsigned nCodePage, std::string_view utf8, std::string& out);

}  // namespace kvcontent
