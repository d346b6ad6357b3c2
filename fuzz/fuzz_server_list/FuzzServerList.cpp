// The input is a whole server-list text. Every record's name and address must be terminated within
// their fields, be made of bytes of the text and hold no separator; indexes rise from 1 and never
// pass the number of "ADDSERVER" words.
#include "screens/lobby/ServerListText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

void CheckServerListField(const char* szField, std::size_t nBytes, std::string_view text) {
    const std::size_t n = strnlen(szField, nBytes);
    if (n == nBytes) std::abort();  // not terminated
    for (std::size_t i = 0; i < n; ++i) {
        const char c = szField[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') std::abort();
    }
    if (n > 0 && text.find(std::string_view(szField, n)) == std::string_view::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CServerListText parsed = ParseServerList(text);
    std::size_t nWords = 0;
    for (std::size_t at = text.find("ADDSERVER"); at != std::string_view::npos; at = text.find("ADDSERVER", at + 1))
        ++nWords;
    if (parsed.records.size() + parsed.refusedIndexes.size() > nWords) std::abort();
    int nLast = 0;
    for (const CServerListRecord& r : parsed.records) {
        if (r.nIndex <= nLast || static_cast<std::size_t>(r.nIndex) > nWords) std::abort();
        nLast = r.nIndex;
        CheckServerListField(r.szName, sizeof r.szName, text);
        CheckServerListField(r.szAddress, sizeof r.szAddress, text);
        if (r.szAddress[0] == '\0') std::abort();  // an address is a word: never empty
    }
    return 0;
}
