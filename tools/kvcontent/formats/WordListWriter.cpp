/*
 * Encodes lines as UTF-16LE behind a byte-order mark, checking each line before writing it and
 * handing the result over only when all have passed.
 */
#include "tools/kvcontent/formats/WordListWriter.h"

namespace formats {
namespace {

void PutUnit(std::string& out, char16_t c) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
}

// A high surrogate must be followed at once by a low one: D83D DE00 passes, either half alone
// fails.
bool IsWholeUtf16(const std::u16string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= line.size() || line[i + 1] < 0xDC00 || line[i + 1] > 0xDFFF) return false;
            // Steps over the low half, which would otherwise be refused as a lone one.
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool WriteWordList(const std::vector<std::u16string>& lines, std::string& strOut) {
    std::string out = "\xFF\xFE";
    for (const std::u16string& line : lines) {
        if (line.find_first_of(u"\r\n") != std::u16string::npos || !IsWholeUtf16(line)) return false;
        for (char16_t c : line) PutUnit(out, c);
        PutUnit(out, u'\r');
        PutUnit(out, u'\n');
    }
    strOut = std::move(out);
    return true;
}

}  // namespace formats
