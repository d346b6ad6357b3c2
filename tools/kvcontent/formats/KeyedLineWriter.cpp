/*
 * Turns lines into hexadecimal digit pairs and back. WriteKeyedLines checks and joins the lines,
 * then leaves the ciphering to EncipherKeyedText; DecipherKeyedText undoes it with the same key
 * byte, since a second XOR cancels the first.
 */
#include "tools/kvcontent/formats/KeyedLineWriter.h"

namespace formats {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string EncipherKeyedText(std::string_view plain, uint8_t byKey) {
    std::string out;
    out.reserve(plain.size() * 2);
    for (const char c : plain) {
        const auto by = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ byKey);
        // High digit first: 'A' (0x41) under key 0x13 becomes 0x52, stored as the characters "52".
        out += kDigits[by >> 4];
        out += kDigits[by & 0x0F];
    }
    return out;
}

bool WriteKeyedLines(const std::vector<std::string>& lines, uint8_t byKey, std::string& strOut) {
    if (byKey == 0) return false;
    std::string plain;
    for (const std::string& line : lines) {
        if (line.empty() || line.find('\n') != std::string::npos) return false;
        plain += line;
        plain += '\n';
    }
    strOut = EncipherKeyedText(plain, byKey);
    return true;
}

bool DecipherKeyedText(std::string_view stored, uint8_t byKey, std::string& strPlain) {
    if (stored.size() % 2 != 0) return false;
    std::string plain;
    plain.reserve(stored.size() / 2);
    for (size_t i = 0; i < stored.size(); i += 2) {
        const int hi = DigitValue(stored[i]);
        const int lo = DigitValue(stored[i + 1]);
        // The result is built in a local string, so a bad digit halfway leaves strPlain as it was.
        if (hi < 0 || lo < 0) return false;
        plain += static_cast<char>((hi * 16 + lo) ^ byKey);
    }
    strPlain = std::move(plain);
    return true;
}

}  // namespace formats
