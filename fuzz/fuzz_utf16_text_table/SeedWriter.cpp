// Writes the seed tables of fuzz_utf16_text_table into the folder given: tables in the writer's
// form, hand-made scripts with every construct the mending rewrites, and damaged files.
#include "tools/kvcontent/formats/Utf16TableWriter.h"

#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

namespace {

// Encodes UTF-8 script text as UTF-16 file bytes and collects it with tables from the real writer
// and damaged copies of them. A text that can't be converted becomes a lone byte order mark,
// whereas a failure of the table writer stops the whole run.
std::string Utf16(const char8_t* szUtf8) {
    std::string bytes;
    if (!formats::Utf8ToUtf16File(reinterpret_cast<const char*>(szUtf8), bytes)) return "\xFF\xFE";
    return bytes;
}

bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    std::string strTable;
    if (!formats::WriteUtf16LuaTable("seed", {{"m155", reinterpret_cast<const char*>(u8"ソ表\"\\")}}, strTable))
        return false;
    const std::string strLong = Utf16(u8"m155 = [==[\r\nゾ]]ソ]==]\n--[[ ゾ]] ]]\nm1 = '表'\n");
    // The raw byte seeds need their explicit length of 12 because they contain zero bytes. Their
    // literals are split after \xFE, since the following "a" would otherwise be read as another
    // hex digit.
    seeds = {
        {"writer_table.txt", strTable},
        {"long_strings.txt", strLong},
        {"escapes.txt", Utf16(u8"m155 = \"\\ソ\\065\\\n表\"\n")},
        {"open_string.txt", Utf16(u8"m155 = \"ソ表")},
        {"open_long.txt", Utf16(u8"m155 = [[ソ")},
        {"open_comment.txt", Utf16(u8"--[=[ ゾ")},
        {"odd_length.txt", strTable + "x"},
        {"no_mark.txt", strTable.substr(2)},
        {"lone_surrogate.txt", std::string("\xFF\xFE" "a\0=\0\"\0\x00\xD8\"\0", 12)},
        {"zero_unit.txt", std::string("\xFF\xFE" "a\0=\0'\0\0\0'\0", 12)},
        {"mark_only.txt", "\xFF\xFE"},
        {"empty.txt", ""},
    };
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_utf16_text_table_seeds", MakeSeeds);
}
