// Writes the seeds of fuzz_word_filter into the folder given on the command line: the generator's
// list and the tests' variants, each followed by chat texts in the system code page.
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/WordListWriter.h"

#include <kv/testing/SeedFiles.h>
#include <kv/text/Ansi.h>

#include <string>
#include <vector>

namespace {

// Packs a word list and chat texts into one input: a two-byte little-endian list length, the list,
// then the texts with a NUL between them. A list of 300 bytes starts with 2C 01, and one above
// 65535 would lose its upper length bits. The same texts follow every list variant, so only the
// list differs between seeds.
std::string Seed(const std::string& list, const std::vector<std::string>& texts) {
    std::string out;
    out += static_cast<char>(list.size() & 0xFF);
    out += static_cast<char>((list.size() >> 8) & 0xFF);
    out += list;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += '\0';
        out += texts[i];
    }
    return out;
}

bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    std::string generator, small, joined;
    if (!formats::WriteWordList(kvcontent::WordListLines(), generator) ||
        !formats::WriteWordList({u"title", u"bad", u"worse"}, small) ||
        !formats::WriteWordList({u"t", u"very  bad", u"", std::u16string(100, u'q')}, joined))
        return false;
    // The literal is split before "bad" because b, a and d are hex digits and would extend the
    // \x20 escape.
    const std::vector<std::string> texts = {
        "a bad day", "b a d", "abadbad", "title", "  hello   world ", std::string(93, 'x') + " a bad",
        platform::Ansi(u8"너는 바보야"), platform::Ansi(u8"바 보"), "ab\xB9", "\xB9\x20" "bad", std::string(70, 'q')};
    // List text is UTF-16, so cutting 2 bytes drops the byte order mark and cutting 4 drops the
    // final CR and LF.
    seeds = {
        {"generator", Seed(generator, texts)},
        {"small", Seed(small, texts)},
        {"joined_and_long", Seed(joined, texts)},
        {"no_bom", Seed(small.substr(2), texts)},
        {"odd_bytes", Seed(small + "x", texts)},
        {"no_final_crlf", Seed(small.substr(0, small.size() - 4), texts)},
        {"cr_only", Seed(std::string("\xFF\xFE\r\0\r\0", 6), texts)},
    };
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_word_filter_seeds", MakeSeeds);
}
