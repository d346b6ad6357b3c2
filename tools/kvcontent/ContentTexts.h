#pragma once
// The texts of the generated text tables. Each English text names its id ("[m155] Start") and
// each Korean text pairs a Korean word with the id, so whoever reads a screen or a log sees which
// id was looked up and which table answered. The Korean literals are UTF-8 here and reach the
// files as CP949 bytes, converted once when the tree is made.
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

// The id whose text is the name of an obsolete texture folder: the client deletes that folder
// below Texture at every start, so the tree keeps nothing there.
inline constexpr const char* kObsoleteFolderTextId = "m410";

// The code page of the Korean tables.
inline constexpr unsigned kKoreanCodePage = 949;

// UTF-8 to the bytes of code page nCodePage. False, with out untouched, when the text is not
// valid UTF-8 or holds a character the code page lacks: a generated table never carries a '?'.
[[nodiscard]] bool Utf8ToCodePage(unsigned nCodePage, std::string_view utf8, std::string& out);

}  // namespace kvcontent
