/*
 * Writes a Lua script of string assignments after one comment line. WriteLuaTable checks the title
 * and each id with IsLuaName, lets AppendQuoted escape the values, and builds everything in a
 * local string that reaches the caller only when all checks have passed.
 */
#include "tools/kvcontent/formats/LuaTableWriter.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace formats {
namespace {

constexpr std::string_view kKeywords[] = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                          "for", "function", "if",     "in",   "local",  "nil",   "not",
                                          "or",  "repeat",   "return", "then", "true",   "until", "while"};

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLuaName(const std::string& s) {
    if (s.empty() || !IsLetter(s.front())) return false;
    for (char c : s)
        if (!IsLetter(c) && !IsDigit(c)) return false;
    for (std::string_view keyword : kKeywords)
        if (s == keyword) return false;
    return true;
}

void AppendQuoted(const std::string& text, std::string& out) {
    out += '"';
    for (char c : text) {
        // Plain char may be signed: without the cast, bytes from 0x80 up could compare as below
        // 0x20 and be escaped. A line feed comes out as \010.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || b < 0x20 || b == 0x7F) {
            char escape[8];
            // Three digits always, so a digit that follows cannot extend the escape.
            std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(b));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

bool WriteLuaTable(const char* szTitle, const std::vector<LuaGlobal>& globals, std::string& strText) {
    if (!szTitle) return false;
    // A line feed in the title would end the "--" comment and leave the rest to run as Lua.
    for (const char* p = szTitle; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) > 0x7E) return false;
    std::string text = "-- ";
    text += szTitle;
    text += '\n';
    for (const LuaGlobal& global : globals) {
        if (!IsLuaName(global.strId)) return false;
        text += global.strId;
        text += " = ";
        AppendQuoted(global.strText, text);
        text += '\n';
    }
    strText = std::move(text);
    return true;
}

}  // namespace formats
