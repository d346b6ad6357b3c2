/*
 * Joins server records into one text in memory, checking each word field first so that every
 * record line splits at its blanks into exactly eight words.
 */
#include "tools/kvcontent/formats/ServerListWriter.h"

#include <cstring>

namespace formats {
namespace {

constexpr const char* kRecordWord = "ADDSERVER";

// The limit counts bytes and is itself allowed: with nMax 127, a name of 127 bytes passes and one
// of 128 fails. A std::string can hold a zero byte, so that is refused too.
bool IsServerListWord(const std::string& s, std::size_t nMax) {
    if (s.empty() || s.size() > nMax) return false;
    for (const char c : s)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\0') return false;
    return true;
}

}  // namespace

std::vector<CServerListLine> DemoServerList() {
    return {
        {"KV", "Local-Quiet", "127.0.0.1", 1, 0, 0, 100},
        {"KV", "Local-Normal", "127.0.0.1", 2, 0, 0, 1400},
        {"KV", "Local-Full", "127.0.0.1", 3, 0, 0, 3451},
    };
}

bool WriteServerList(const char* szTitle, const std::vector<CServerListLine>& lines, std::string& strText) {
    // A comment mark hides only its own word: the word that starts a record must not stand in one.
    if (szTitle == nullptr || std::strpbrk(szTitle, "\r\n") != nullptr || std::strstr(szTitle, kRecordWord) != nullptr)
        return false;
    // The title check does not cover this fixed legend, so it must stay free of the record word as
    // well.
    std::string text = std::string("// ") + szTitle + "\r\n; one record a line: tag name address value second third load\r\n";
    for (const CServerListLine& line : lines) {
        if (!IsServerListWord(line.strTag, 255) || !IsServerListWord(line.strName, 127) ||
            !IsServerListWord(line.strAddress, 66))
            return false;
        text += std::string(kRecordWord) + " " + line.strTag + " " + line.strName + " " + line.strAddress + " " +
                std::to_string(line.nValue) + " " + std::to_string(line.nSecond) + " " + std::to_string(line.nThird) +
                " " + std::to_string(line.nLoad) + "\r\n";
    }
    // Assigned only after the last record has passed; an empty list still succeeds, with just the
    // two comment lines.
    strText = std::move(text);
    return true;
}

}  // namespace formats
