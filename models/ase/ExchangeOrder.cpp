#include "models/ase/ExchangeOrder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

// Above this many distinct keys a position can take as many exchanges, and the plain scan is used.
constexpr std::size_t kIndexedDistinctKeys = 256;

// The index works on each key's rank among the distinct keys: the same order, in a tree small
// enough to stay in the cache.
using Rank = std::uint16_t;
constexpr Rank kSettled = std::numeric_limits<Rank>::max();

// The smallest rank of every power-of-two run of positions, to find the first position after p
// whose rank is below a bound in logarithmic time.
class CMinTree {
public:
    explicit CMinTree(const std::vector<Rank>& ranks)
        : m_nLeaves(std::bit_ceil(std::max<std::size_t>(ranks.size(), 1))), m_Min(2 * m_nLeaves, kSettled) {
        for (std::size_t i = 0; i < ranks.size(); ++i) m_Min[m_nLeaves + i] = ranks[i];
        for (std::size_t n = m_nLeaves - 1; n > 0; --n) m_Min[n] = std::min(m_Min[2 * n], m_Min[2 * n + 1]);
    }

    void Set(std::size_t i, Rank nRank) {
        std::size_t n = m_nLeaves + i;
        m_Min[n] = nRank;
        // Up to the first run whose smallest rank stays what it was: those above it keep theirs.
        for (n /= 2; n > 0; n /= 2) {
            const Rank nMin = std::min(m_Min[2 * n], m_Min[2 * n + 1]);
            if (m_Min[n] == nMin) break;
            m_Min[n] = nMin;
        }
    }

    // The smallest rank of all positions.
    [[nodiscard]] Rank Smallest() const { return m_Min[1]; }
    // The first position above p whose rank is below nBound, or -1.
    [[nodiscard]] std::int64_t FirstBelowAfter(std::size_t p, Rank nBound) const {
        std::size_t n = m_nLeaves + p;
        // Climb until a right sibling (a run wholly after p) holds a rank below the bound.
        for (;;) {
            if (n == 1) return -1;
            if ((n & 1) == 0 && m_Min[n + 1] < nBound) {
                n = n + 1;
                break;
            }
            n /= 2;
        }
        // Descend to its first such position.
        while (n < m_nLeaves) n = m_Min[2 * n] < nBound ? 2 * n : 2 * n + 1;
        return static_cast<std::int64_t>(n - m_nLeaves);
    }

private:
    std::size_t m_nLeaves;
    std::vector<Rank> m_Min;
};

// With few distinct keys: for every bound r, the set of positions whose rank is below r, as bits
// with a summary bit for each word holding any. The first position after p whose rank is below r
// is then the first member of one set after p, found in a word or two.
constexpr std::size_t kSetRanks = 16;

class CBelowSets {
public:
    CBelowSets(const std::vector<Rank>& ranks, std::size_t nRanks)
        : m_nWords((ranks.size() + 63) / 64),
          m_nSummary((m_nWords + 63) / 64),
          m_Bits(nRanks * m_nWords, 0),
          m_Summary(nRanks * m_nSummary, 0) {
        for (std::size_t i = 0; i < ranks.size(); ++i)
            for (std::size_t r = ranks[i] + 1u; r < nRanks; ++r) {
                m_Bits[r * m_nWords + i / 64] |= Bit(i);
                m_Summary[r * m_nSummary + i / 4096] |= Bit(i / 64);
            }
    }

    // Position i's rank rose from nFrom to nTo: it leaves the sets of the bounds above nFrom up to nTo.
    void Raise(std::size_t i, Rank nFrom, Rank nTo) {
        for (std::size_t r = nFrom + 1u; r <= nTo; ++r) {
            std::uint64_t& word = m_Bits[r * m_nWords + i / 64];
            word &= ~Bit(i);
            if (word == 0) m_Summary[r * m_nSummary + i / 4096] &= ~Bit(i / 64);
        }
    }

    // The first position above p whose rank is below nBound, or -1.
    [[nodiscard]] std::int64_t FirstBelowAfter(std::size_t p, Rank nBound) const {
        const std::uint64_t* pBits = &m_Bits[nBound * m_nWords];
        const std::size_t i = p + 1;
        const std::size_t w = i / 64;
        if (w >= m_nWords) return -1;
        if (const std::uint64_t word = pBits[w] & (~std::uint64_t{0} << (i % 64)); word != 0)
            return static_cast<std::int64_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
        // The first word after w holding a member, through the summary.
        const std::uint64_t* pSummary = &m_Summary[nBound * m_nSummary];
        std::size_t s = (w + 1) / 64;
        if (s >= m_nSummary) return -1;
        std::uint64_t summary = pSummary[s] & (~std::uint64_t{0} << ((w + 1) % 64));
        while (summary == 0) {
            if (++s >= m_nSummary) return -1;
            summary = pSummary[s];
        }
        const std::size_t nWord = s * 64 + static_cast<std::size_t>(std::countr_zero(summary));
        return static_cast<std::int64_t>(nWord * 64 +
                                         static_cast<std::size_t>(std::countr_zero(pBits[nWord])));
    }

private:
    static std::uint64_t Bit(std::size_t i) { return std::uint64_t{1} << (i % 64); }

    std::size_t m_nWords;
    std::size_t m_nSummary;
    std::vector<std::uint64_t> m_Bits;     // nRanks sets of m_nWords words
    std::vector<std::uint64_t> m_Summary;  // nRanks sets of m_nSummary words
};

// Each key's rank among the distinct keys in ascending order; false (ranks unfilled) when there
// are more than kIndexedDistinctKeys of them. *pRanks receives the number of distinct keys.
bool RankKeys(const std::vector<std::int64_t>& keys, std::vector<Rank>& ranks, std::size_t* pRanks) {
    std::vector<std::int64_t> distinct;
    distinct.reserve(kIndexedDistinctKeys);
    for (const std::int64_t nKey : keys) {
        const auto it = std::lower_bound(distinct.begin(), distinct.end(), nKey);
        if (it != distinct.end() && *it == nKey) continue;
        if (distinct.size() == kIndexedDistinctKeys) return false;
        distinct.insert(it, nKey);
    }
    ranks.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        ranks[i] =
            static_cast<Rank>(std::lower_bound(distinct.begin(), distinct.end(), keys[i]) - distinct.begin());
    *pRanks = distinct.size();
    return true;
}

}  // namespace

std::vector<std::int32_t> PairwiseExchangeOrder(const std::vector<std::int64_t>& keys) {
    const std::size_t n = keys.size();
    std::vector<std::int32_t> perm(n);
    for (std::size_t i = 0; i < n; ++i) perm[i] = static_cast<std::int32_t>(i);
    std::vector<Rank> at;  // the rank at each position as the exchanges go
    std::size_t nRanks = 0;
    if (!RankKeys(keys, at, &nRanks)) {
        std::vector<std::int64_t> keyAt = keys;
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b)
                if (keyAt[b] < keyAt[a]) {
                    std::swap(keyAt[a], keyAt[b]);
                    std::swap(perm[a], perm[b]);
                }
        return perm;
    }
    // Position a exchanges exactly with the positions after it whose key is below every key met at
    // a so far: each is the first such position after the previous exchange.
    if (nRanks <= kSetRanks) {
        // Positions up to a are never searched again, so only the exchanged later position's
        // rank is followed (it rises to a's).
        CBelowSets sets(at, nRanks);
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t p = a;;) {
                const std::int64_t b = sets.FirstBelowAfter(p, at[a]);
                if (b < 0) break;
                const auto nB = static_cast<std::size_t>(b);
                sets.Raise(nB, at[nB], at[a]);
                std::swap(at[a], at[nB]);
                std::swap(perm[a], perm[nB]);
                p = nB;
            }
        return perm;
    }
    CMinTree tree(at);
    for (std::size_t a = 0; a < n; ++a) {
        std::size_t p = a;
        // Only while an unsettled position holds a key below a's (a's own leaf is never below it:
        // it keeps the key a started with): in the common case none does, and a stays.
        while (tree.Smallest() < at[a]) {
            const std::int64_t b = tree.FirstBelowAfter(p, at[a]);
            if (b < 0) break;
            const auto nB = static_cast<std::size_t>(b);
            std::swap(at[a], at[nB]);
            std::swap(perm[a], perm[nB]);
            tree.Set(nB, at[nB]);
            p = nB;
        }
        tree.Set(a, kSettled);  // settled; the searches start after it from now on
    }
    return perm;
}
