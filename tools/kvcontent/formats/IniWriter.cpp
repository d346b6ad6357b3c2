/*
 * Checks each section and key while building the text in a local string, so one bad entry anywhere
 * fails the whole write.
 */
#include "tools/kvcontent/formats/IniWriter.h"

namespace formats {
namespace {

bool HasLineBreak(const std::string& s) {
    // The explicit length 3 keeps the NUL in the set; a plain literal would stop before it.
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

bool WriteIniText(const std::vector<IniSection>& sections, std::string& strText) {
    std::string text;
    for (const IniSection& section : sections) {
        if (section.strName.empty() || HasLineBreak(section.strName) ||
            section.strName.find(']') != std::string::npos)
            return false;
        // Empty only before the first section, so no blank line leads the text.
        if (!text.empty()) text += "\r\n";
        text += "[" + section.strName + "]\r\n";
        for (const IniKey& key : section.keys) {
            // A leading '[' or ';' would make the line read as a section or a comment.
            if (key.strKey.empty() || HasLineBreak(key.strKey) || key.strKey.find('=') != std::string::npos ||
                IsBlank(key.strKey.front()) || IsBlank(key.strKey.back()) || key.strKey.front() == '[' ||
                key.strKey.front() == ';')
                return false;
            // An empty value passes and gives "Key=".
            if (HasLineBreak(key.strValue) ||
                (!key.strValue.empty() && (IsBlank(key.strValue.front()) || IsBlank(key.strValue.back()))))
                return false;
            text += key.strKey + "=" + key.strValue + "\r\n";
        }
    }
    strText = std::move(text);
    return true;
}

}  // namespace formats
