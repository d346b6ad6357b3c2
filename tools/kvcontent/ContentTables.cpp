/*
 * Adds the four Lua tables of the content, texts and texture ids in English and Korean each. Every
 * row's callback gathers name and value pairs from the shared lists and passes them to one table
 * writer, so both languages of a table carry the same ids in the same order.
 */
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvcontent/formats/LuaTableWriter.h"

namespace kvcontent {
namespace {

// One text that cannot be converted fails the whole table, before anything is written to bytes.
bool MakeTextTable(bool bKorean, std::string& bytes) {
    std::vector<formats::LuaGlobal> globals;
    for (const CTextRow& row : TextRows()) {
        std::string text;
        if (!Utf8ToCodePage(bKorean ? kKoreanCodePage : 1252,
                            reinterpret_cast<const char*>(bKorean ? row.szKorean : row.szEnglish), text))
            return false;
        globals.push_back({row.szId, text});
    }
    return formats::WriteLuaTable(bKorean ? "Korean texts (code page 949)" : "English texts", globals, bytes);
}

// A texture without a Korean name of its own falls back to the common name, so the Korean table
// has no gaps.
bool MakeTextureTable(bool bKorean, std::string& bytes) {
    std::vector<formats::LuaGlobal> globals;
    for (const CTextureId& id : TextureIds())
        globals.push_back({id.strId, bKorean && !id.strKoreanName.empty() ? id.strKoreanName : id.strName});
    return formats::WriteLuaTable(bKorean ? "Korean texture ids" : "English texture ids", globals, bytes);
}

}  // namespace

void AddTableRows(std::vector<CContentRow>& rows) {
    rows.push_back({"Data", "textdata_eng.lua", "", EContentRole::TextTable,
                    [](std::string& bytes) { return MakeTextTable(false, bytes); }});
    rows.push_back({"Data", "textdata_kor.lua", "", EContentRole::TextTable,
                    [](std::string& bytes) { return MakeTextTable(true, bytes); }});
    rows.push_back({"Data", "texturedata_eng.lua", "", EContentRole::TextureTable,
                    [](std::string& bytes) { return MakeTextureTable(false, bytes); }});
    rows.push_back({"Data", "texturedata_kor.lua", "", EContentRole::TextureTable,
                    [](std::string& bytes) { return MakeTextureTable(true, bytes); }});
}

}  // namespace kvcontent
