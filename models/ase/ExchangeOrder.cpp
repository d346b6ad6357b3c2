#include "models/ase/ExchangeOrder.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace {

// Above this many distinct keys a position can take as many exchanges, and the plain scan is used.
constexpr std::size_t kIndexedDistinctKeys = 256;

constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

// The smallest key of every power-of-two run of positions, to find the first position after p
// whose key is below a bound in logarithmic time.
class CMinTree {
public:
    explicit CMinTree(const std::vector<std::int64_t>& keys)
        : m_nLeaves(std::bit_ceil(std::max<std::size_t>(keys.size(), 1))), m_Min(2 * m_nLeaves, kNone) {
        for (std::size_t i = 0; i < keys.size(); ++i) m_Min[m_nLeaves + i] = keys[i];
        for (std::size_t n = m_nLeaves - 1; n > 0; --n) m_Min[n] = std::min(m_Min[2 * n], m_Min[2 * n + 1]);
    }

    void Set(std::size_t i, std::int64_t nKey) {
        std::size_t n = m_nLeaves + i;
        m_Min[n] = nKey;
        // Up to the first run whose smallest key stays what it was: those above it keep theirs.
        for (n /= 2; n > 0; n /= 2) {
            const std::int64_t nMin = std::min(m_Min[2 * n], m_Min[2 * n + 1]);
            if (m_Min[n] == nMin) break;
            m_Min[n] = nMin;
        }
    }

    // The smallest key of all positions.
    [[nodiscard]] std::int64_t Smallest() const { return m_Min[1]; }
    // The first position above p whose key is below nBound, or -1.
    [[nodiscard]] std::int64_t FirstBelowAfter(std::size_t p, std::int64_t nBound) const {
        std::size_t n = m_nLeaves + p;
        // Climb until a right sibling (a run wholly after p) holds a key below the bound.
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
    std::vector<std::int64_t> m_Min;
};

std::size_t DistinctKeysAtMost(std::vector<std::int64_t> keys, std::size_t nLimit) {
    std::sort(keys.begin(), keys.end());
    std::size_t nDistinct = 0;
    for (std::size_t i = 0; i < keys.size() && nDistinct <= nLimit; ++i)
        if (i == 0 || keys[i] != keys[i - 1]) ++nDistinct;
    return nDistinct;
}

}  // namespace

std::vector<std::int32_t> PairwiseExchangeOrder(const std::vector<std::int64_t>& keys) {
    const std::size_t n = keys.size();
    std::vector<std::int32_t> perm(n);
    for (std::size_t i = 0; i < n; ++i) perm[i] = static_cast<std::int32_t>(i);
    std::vector<std::int64_t> at = keys;  // the key at each position as the exchanges go
    if (DistinctKeysAtMost(keys, kIndexedDistinctKeys) > kIndexedDistinctKeys) {
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b)
                if (at[b] < at[a]) {
                    std::swap(at[a], at[b]);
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
        tree.Set(a, kNone);  // settled; the searches start after it from now on
    }
    return perm;
}
