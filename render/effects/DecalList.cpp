/*
 * Keeps the live decals in the order they were added, each holding a range of a fixed vertex ring.
 * Place picks the next range and, when the end is reached, restarts at 0 and marks the live
 * decals' vertices in m_OlderOwner; Add must follow with that range, and uses the marks to drop
 * the older decals it meets. The first m_nBeforeRestart decals are those from before the restart.
 */
#include "render/effects/DecalList.h"

#include <algorithm>

namespace {

// Half-open ranges: 0..4 and 4..8 do not overlap.
bool RangesOverlap(std::int32_t a, std::int32_t na, std::int32_t b, std::int32_t nb) {
    return a < b + nb && b < a + na;
}

}  // namespace

CDecalList::CDecalList(int nRingVertices)
    : m_OlderOwner(static_cast<std::size_t>(std::max(nRingVertices, 0)), -1) {}

void CDecalList::Mark(const Decal& decal, std::int32_t nOwner) {
    const auto nRing = static_cast<std::int32_t>(m_OlderOwner.size());
    const std::int32_t nFrom = std::clamp(decal.nFirstVertex, 0, nRing);
    const std::int32_t nTo = std::clamp(decal.nFirstVertex + decal.nVertexCount, nFrom, nRing);
    std::fill(m_OlderOwner.begin() + nFrom, m_OlderOwner.begin() + nTo, nOwner);
}

std::int32_t CDecalList::Place(int nPoints) {
    const std::int32_t nFirst =
        m_Decals.empty() ? 0 : m_Decals.back().nFirstVertex + m_Decals.back().nVertexCount;
    // With a ring of 100 and the last decal ending at 96, six points do not fit and the ring
    // restarts.
    if (nFirst + nPoints <= static_cast<std::int32_t>(m_OlderOwner.size())) return nFirst;
    // Every live decal now lies where the ring will be written again.
    for (std::size_t i = m_nBeforeRestart; i < m_Decals.size(); ++i)
        Mark(m_Decals[i], m_Decals[i].nFirstVertex);
    m_nBeforeRestart = m_Decals.size();
    return 0;
}

void CDecalList::Add(const Decal& decal) {
    // Live decals hold disjoint ranges, so the older ones the new range meets are the distinct
    // marks along it; they are removed from the front of the list on until all are found.
    const auto nRing = static_cast<std::int32_t>(m_OlderOwner.size());
    const std::int32_t nFrom = std::clamp(decal.nFirstVertex, 0, nRing);
    const std::int32_t nTo = std::clamp(decal.nFirstVertex + decal.nVertexCount, nFrom, nRing);
    int nMet = 0;
    for (std::int32_t v = nFrom; v < nTo; ++v) {
        const std::int32_t nOwner = m_OlderOwner[static_cast<std::size_t>(v)];
        // Counts a mark only where it changes, so each older decal counts once.
        if (nOwner >= 0 && (v == nFrom || nOwner != m_OlderOwner[static_cast<std::size_t>(v - 1)])) ++nMet;
    }
    for (std::size_t i = 0; nMet > 0 && i < m_nBeforeRestart;) {
        const Decal& old = m_Decals[i];
        if (!RangesOverlap(old.nFirstVertex, old.nVertexCount, decal.nFirstVertex, decal.nVertexCount)) {
            ++i;
            continue;
        }
        Mark(old, -1);
        // The next decal moves into index i, so i stays.
        m_Decals.erase(m_Decals.begin() + static_cast<std::ptrdiff_t>(i));
        --m_nBeforeRestart;
        --nMet;
    }
    m_Decals.push_back(decal);
}

void CDecalList::Age(float fFrameTime) {
    for (Decal& decal : m_Decals) decal.fLife -= fFrameTime;
    // Written as a negation so that a not-a-number life also expires.
    const auto expired = [](const Decal& decal) { return !(decal.fLife > 0.0f); };
    // Marks and count are updated before the erase, while the indices still hold.
    for (std::size_t i = 0; i < m_nBeforeRestart; ++i)
        if (expired(m_Decals[i])) Mark(m_Decals[i], -1);
    const auto itOlder = m_Decals.begin() + static_cast<std::ptrdiff_t>(m_nBeforeRestart);
    m_nBeforeRestart -= static_cast<std::size_t>(std::count_if(m_Decals.begin(), itOlder, expired));
    std::erase_if(m_Decals, expired);
}

void CDecalList::Clear() {
    for (std::size_t i = 0; i < m_nBeforeRestart; ++i) Mark(m_Decals[i], -1);
    m_Decals.clear();
    m_nBeforeRestart = 0;
}
