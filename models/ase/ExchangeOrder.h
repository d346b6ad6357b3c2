#pragma once
// The order the exporter's pairwise exchange sort leaves, without its all-pairs scan. That sort
// visits every position a from the first and, for every later position b in turn, exchanges the
// two items when the key at b is below the key at a. The outcome is sorted by key, but items of
// equal key end in an order of its own that a stable sort does not give, and the stored files
// depend on it.
#include <cstdint>
#include <vector>

// perm[i] = the index in keys of the item the sort leaves at position i. In time about
// n log n times the distinct keys met per position (a position's exchanges), never more than the
// pairwise scan's n squared comparisons: with many distinct keys the scan itself runs.
[[nodiscard]] std::vector<std::int32_t> PairwiseExchangeOrder(const std::vector<std::int64_t>& keys);
