#include "game/tables/ShownItemName.h"

#include <cstring>

namespace {
constexpr unsigned kKoreanCodePage = 949;
constexpr size_t kPrefixBytes = 3;
}  // namespace

const char* ShownItemName(const ItemData& item, unsigned nCodePage) {
    const char* name = nCodePage == kKoreanCodePage ? item.DisplayName : item.Name;
    // A name filling its whole buffer has no terminator inside it: show nothing rather than read on.
    const size_t length = strnlen(name, kItemNameBytes);
    if (length <= kPrefixBytes || length >= static_cast<size_t>(kItemNameBytes)) return "";
    return name + kPrefixBytes;
}
