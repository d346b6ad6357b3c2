#include "models/ase/ExchangeOrder.h"

#include <algorithm>
#include <bit>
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

// Each key's rank among the distinct keys in ascending order; false (ranks unfilled) when there
// are more than kIndexedDistinctKeys of them.
bool RankKeys(const std::vector<std::int64_t>& keys, std::vector<Rank>& ranks) {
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
        ranks[i] = static_cast<Rank>(std::lower_bound(distinct.begin(), distinct.end(), keys[i]) - distinct.begin());
    return true;
}

}  // namespace

std::vector<std::int32_t> PairwiseExchangeOrder(const std::vector<std::int64_t>& keys) {
    const std::size_t n = keys.size();
    std::vector<std::int32_t> perm(n);
    for (std::size_t i = 0; i < n; ++i) perm[i] = static_cast<std::int32_t>(i);
    std::vector<Rank> at;  // the rank at each position as the exchanges go
    if (!RankKeys(keys, at)) {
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
