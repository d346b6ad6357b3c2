#pragma once
// The server-list text: the local file "Serverlist.list" or the same text downloaded. It is read as
// words separated by white space (blanks, tabs, line ends; a zero byte separates words too), not as
// lines. A word that begins with ";" or "//" is passed over, and so is every word other than
// "ADDSERVER" (case matters), which starts a record: a tag, the server's name, its address, then
// four decimal integers (value, second, third, load).
//
// Words are at most 255 bytes: the rest of a longer word is passed over, never read as a word of its
// own. A name is cut to 127 bytes without splitting a double-byte character (nor leaving a lead
// byte alone at its end). An address longer than 66 bytes refuses its record: a cut address would
// name another server. The integers start at 0 for every record; the first word that is not a whole
// decimal number in the int range ends them (it is then read again as an ordinary word), so a short
// record passes 0s. A text that ends before the address gives no record.
//
// Pure: reads only the bytes given. Any thread.
#include <cstddef>
#include <span>
#include <vector>

constexpr std::size_t kServerListWordBytes = 255;
constexpr std::size_t kServerListNameBytes = 128;     // with its terminating zero
constexpr std::size_t kServerListAddressBytes = 67;  // with its terminating zero

struct CServerListRecord {
    int nIndex = 0;  // the record's number in the text, from 1; refused records are counted too
    char szName[kServerListNameBytes] = {};
    char szAddress[kServerListAddressBytes] = {};
    int nValue = 0;
    int nLoad = 0;
};

struct CServerListText {
    std::vector<CServerListRecord> records;  // in text order
    std::vector<int> refusedIndexes;         // records refused for an address over 66 bytes
};

[[nodiscard]] CServerListText ParseServerList(std::span<const char> text);

// The length of text without its last word when that word runs to the end: what is left of a text
// cut off at a size bound, so no piece of a longer word is taken for a whole one.
[[nodiscard]] std::size_t WholeServerListWords(std::span<const char> text);
