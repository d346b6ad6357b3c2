#include "models/mesh/IndexRange.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The arrays are walked to their end without an early exit: a bad index is rare, and a loop
// without branches keeps eight indices a register. An index above the highest allowed one leaves
// a non-zero lane after an unsigned saturating subtraction of that highest one; the lanes are
// gathered with OR and tested once at the end.

#if defined(__SSE2__)

namespace {

constexpr std::size_t kLanes = 8;

bool AnyLaneSet(__m128i lanes) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(lanes, _mm_setzero_si128())) != 0xFFFF;
}

}  // namespace

bool IndicesBelow(const std::uint16_t* pIndices, std::size_t nCount, std::int32_t nLimit) {
    if (nCount == 0 || nLimit > 0xFFFF) return true;  // no 16-bit index reaches a larger limit
    if (nLimit <= 0) return false;
    const auto nHighest = static_cast<std::uint16_t>(nLimit - 1);
    const __m128i highest = _mm_set1_epi16(static_cast<short>(nHighest));
    __m128i above0 = _mm_setzero_si128(), above1 = above0, above2 = above0, above3 = above0;
    std::size_t i = 0;
    for (; i + 4 * kLanes <= nCount; i += 4 * kLanes) {
        const auto* p = reinterpret_cast<const __m128i*>(pIndices + i);
        above0 = _mm_or_si128(above0, _mm_subs_epu16(_mm_loadu_si128(p), highest));
        above1 = _mm_or_si128(above1, _mm_subs_epu16(_mm_loadu_si128(p + 1), highest));
        above2 = _mm_or_si128(above2, _mm_subs_epu16(_mm_loadu_si128(p + 2), highest));
        above3 = _mm_or_si128(above3, _mm_subs_epu16(_mm_loadu_si128(p + 3), highest));
    }
    std::uint16_t nTail = 0;
    for (; i < nCount; ++i) nTail |= static_cast<std::uint16_t>(pIndices[i] > nHighest);
    const __m128i above = _mm_or_si128(_mm_or_si128(above0, above1), _mm_or_si128(above2, above3));
    return !AnyLaneSet(above) && nTail == 0;
}

bool FaceCornersBelow(const MeshFace* pFaces, std::size_t nCount, std::int32_t nLimit) {
    static_assert(sizeof(MeshFace) == sizeof(__m128i) && offsetof(MeshFace, a) == 0 &&
                  offsetof(MeshFace, b) == 2 && offsetof(MeshFace, c) == 4);
    if (nCount == 0 || nLimit > 0xFFFF) return true;
    if (nLimit <= 0) return false;
    const auto nHighest = static_cast<short>(static_cast<std::uint16_t>(nLimit - 1));
    // One face a register; the lanes past the three corners subtract 0xFFFF and always leave 0.
    const __m128i highest = _mm_setr_epi16(nHighest, nHighest, nHighest, -1, -1, -1, -1, -1);
    __m128i above0 = _mm_setzero_si128(), above1 = above0, above2 = above0, above3 = above0;
    const auto* p = reinterpret_cast<const __m128i*>(pFaces);
    std::size_t f = 0;
    for (; f + 4 <= nCount; f += 4) {
        above0 = _mm_or_si128(above0, _mm_subs_epu16(_mm_loadu_si128(p + f), highest));
        above1 = _mm_or_si128(above1, _mm_subs_epu16(_mm_loadu_si128(p + f + 1), highest));
        above2 = _mm_or_si128(above2, _mm_subs_epu16(_mm_loadu_si128(p + f + 2), highest));
        above3 = _mm_or_si128(above3, _mm_subs_epu16(_mm_loadu_si128(p + f + 3), highest));
    }
    for (; f < nCount; ++f) above0 = _mm_or_si128(above0, _mm_subs_epu16(_mm_loadu_si128(p + f), highest));
    const __m128i above = _mm_or_si128(_mm_or_si128(above0, above1), _mm_or_si128(above2, above3));
    return !AnyLaneSet(above);
}

#else

bool IndicesBelow(const std::uint16_t* pIndices, std::size_t nCount, std::int32_t nLimit) {
    if (nCount == 0 || nLimit > 0xFFFF) return true;
    if (nLimit <= 0) return false;
    const auto nHighest = static_cast<std::uint16_t>(nLimit - 1);
    std::uint16_t nAbove = 0;
    for (std::size_t i = 0; i < nCount; ++i) nAbove |= static_cast<std::uint16_t>(pIndices[i] > nHighest);
    return nAbove == 0;
}

bool FaceCornersBelow(const MeshFace* pFaces, std::size_t nCount, std::int32_t nLimit) {
    if (nCount == 0 || nLimit > 0xFFFF) return true;
    if (nLimit <= 0) return false;
    const auto nHighest = static_cast<std::uint16_t>(nLimit - 1);
    std::uint16_t nAbove = 0;
    for (std::size_t f = 0; f < nCount; ++f)
        nAbove |= static_cast<std::uint16_t>((pFaces[f].a > nHighest) | (pFaces[f].b > nHighest) |
                                             (pFaces[f].c > nHighest));
    return nAbove == 0;
}

#endif
