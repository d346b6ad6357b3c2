// Input: two bytes giving the word list's length n (little-endian, cut to what is there), the n
// bytes of "Unifilterword", then texts in the system code page separated by NUL bytes. Each text
// is filtered from a buffer of exactly its size.
#include "game/wordfilter/WordFilter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::size_t nList = static_cast<std::size_t>(data[0] | (data[1] << 8));
    if (nList > size - 2) nList = size - 2;
    auto pFilter = std::make_unique<CWordFilter>();
    pFilter->ReadWordList(data + 2, nList);
    if (pFilter->GetEntryCount() > kWordFilterMaxEntries) __builtin_trap();
    for (int i = 0; i < pFilter->GetEntryCount(); ++i)
        if (pFilter->GetEntry(i).size() > static_cast<std::size_t>(kWordFilterMaxEntryChars)) __builtin_trap();
    const uint8_t* p = data + 2 + nList;
    const uint8_t* pEnd = data + size;
    while (p < pEnd) {
        const uint8_t* pNul = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<std::size_t>(pEnd - p)));
        const std::size_t nText = static_cast<std::size_t>((pNul ? pNul : pEnd) - p);
        auto pText = std::make_unique<char[]>(nText + 1);
        std::memcpy(pText.get(), p, nText);
        pText[nText] = '\0';
        pFilter->Reset();
        pFilter->Filter(pText.get());
        if (std::strlen(pFilter->GetResult()) > nText) __builtin_trap();
        p += nText + 1;
    }
    return 0;
}
