// The interface fonts, loose in Data, baked from the system's faces at generation time: the
// Korean faces with a few syllables of code page 949, the Japanese one with a few characters of
// code page 932.
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/FontFileWriter.h"

namespace kvcontent {

namespace {

constexpr uint8_t kHangulCharset = 129;
constexpr uint8_t kShiftJisCharset = 128;

// A few syllables of code page 949 ("ga", "han", "geul").
std::vector<uint16_t> AsciiAndHangul() {
    std::vector<uint16_t> codes = formats::AsciiCodes();
    codes.insert(codes.end(), {0xB0A1, 0xC7D1, 0xB1DB});
    return codes;
}

// A few characters of code page 932 (hiragana "a" and "i", the ideograph "day").
std::vector<uint16_t> AsciiAndJapanese() {
    std::vector<uint16_t> codes = formats::AsciiCodes();
    codes.insert(codes.end(), {0x82A0, 0x82A2, 0x93FA});
    return codes;
}

void AddFontRow(std::vector<CContentRow>& rows, const char* szName, formats::CFontFileDesc desc) {
    rows.push_back({"Data", szName, "", EContentRole::FontFile, [desc](std::string& bytes) {
                        bytes = formats::WriteFontFile(desc);
                        return !bytes.empty();
                    }});
}

}  // namespace

void AddFontRows(std::vector<CContentRow>& rows) {
    AddFontRow(rows, "Dodum13.fnt", {"Dodum", 13, false, kHangulCharset, AsciiAndHangul()});
    AddFontRow(rows, "Dodum13_b.fnt", {"Dodum", 13, true, kHangulCharset, AsciiAndHangul()});
    AddFontRow(rows, "HYHeadLineM13.fnt", {"HYHeadLineM", 13, false, kHangulCharset, AsciiAndHangul()});
    AddFontRow(rows, "MS PGothic13.fnt", {"MS PGothic", 14, false, kShiftJisCharset, AsciiAndJapanese()});
}

}  // namespace kvcontent
