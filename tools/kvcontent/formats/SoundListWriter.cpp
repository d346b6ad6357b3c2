/*
 * Writes a sound list as text, a title line and then a four-line block per entry, checking each
 * entry on the way and handing the text over only once all have passed.
 */
#include "tools/kvcontent/formats/SoundListWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace formats {
namespace {

bool IsWord(const std::string& s) {
    // The explicit length of 7 keeps the closing NUL in the set, so a name holding one is refused
    // too.
    return !s.empty() && s.find_first_of(std::string(" \t\r\n\\/\0", 7)) == std::string::npos;
}

std::string Number(float f) {
    char buffer[32];
    // Gives the shortest digits that read back as the same float: 250.0f becomes "250".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

bool WriteSoundList(const char* szTitle, const std::vector<SoundListEntry>& entries, std::string& strText) {
    if (!szTitle || std::strpbrk(szTitle, "\r\n")) return false;
    std::string text = "rem ";
    text += szTitle;
    text += "\r\n";
    for (const SoundListEntry& entry : entries) {
        if (entry.nIndex < 0 || !std::isfinite(entry.fRadius) || !(entry.fRadius > 0.0f) ||
            !IsWord(entry.strFolder) || !IsWord(entry.strWave))
            return false;
        text += "index " + std::to_string(entry.nIndex) + "\r\n";
        text += "radius " + Number(entry.fRadius) + "\r\n";
        text += "path " + entry.strFolder + " " + entry.strWave + "\r\n";
        text += "new sound\r\n";
    }
    strText = std::move(text);
    return true;
}

}  // namespace formats
