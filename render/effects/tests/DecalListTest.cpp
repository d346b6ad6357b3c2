// The decal list against the bookkeeping it replaces (a walk over every decal from before the
// ring's restart at each new decal), over long random runs on small rings: many restarts, decals
// of every size, lives that end in the middle of the list, writes that fail after their place was
// taken, and clears. Any other set or order of decals shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "render/effects/DecalList.h"

namespace {

// The former bookkeeping, as it stood in the decal manager.
class CWalkedList {
public:
    explicit CWalkedList(int nRing) : m_nRing(nRing) {}
    std::int32_t Place(int nPoints) {
        std::int32_t nFirst =
            m_Decals.empty() ? 0 : m_Decals.back().nFirstVertex + m_Decals.back().nVertexCount;
        if (nFirst + nPoints > m_nRing) {
            nFirst = 0;
            m_nBeforeRestart = m_Decals.size();
        }
        return nFirst;
    }
    void Add(const Decal& decal) {
        const auto itOlder = m_Decals.begin() + static_cast<std::ptrdiff_t>(m_nBeforeRestart);
        const auto itKept = std::remove_if(m_Decals.begin(), itOlder, [&decal](const Decal& old) {
            return old.nFirstVertex < decal.nFirstVertex + decal.nVertexCount &&
                   decal.nFirstVertex < old.nFirstVertex + old.nVertexCount;
        });
        m_nBeforeRestart -= static_cast<std::size_t>(itOlder - itKept);
        m_Decals.erase(itKept, itOlder);
        m_Decals.push_back(decal);
    }
    void Age(float fFrameTime) {
        for (Decal& decal : m_Decals) decal.fLife -= fFrameTime;
        const auto expired = [](const Decal& decal) { return !(decal.fLife > 0.0f); };
        const auto itOlder = m_Decals.begin() + static_cast<std::ptrdiff_t>(m_nBeforeRestart);
        m_nBeforeRestart -= static_cast<std::size_t>(std::count_if(m_Decals.begin(), itOlder, expired));
        std::erase_if(m_Decals, expired);
    }
    void Clear() {
        m_Decals.clear();
        m_nBeforeRestart = 0;
    }
    std::vector<Decal> m_Decals;
    std::size_t m_nBeforeRestart = 0;

private:
    int m_nRing;
};

void ExpectSame(const CDecalList& ours, const CWalkedList& walked, int nStep) {
    ASSERT_EQ(ours.BeforeRestart(), walked.m_nBeforeRestart) << "step " << nStep;
    ASSERT_EQ(ours.Items().size(), walked.m_Decals.size()) << "step " << nStep;
    for (std::size_t i = 0; i < walked.m_Decals.size(); ++i) {
        const Decal& a = ours.Items()[i];
        const Decal& b = walked.m_Decals[i];
        ASSERT_EQ(a.nFirstVertex, b.nFirstVertex) << "step " << nStep << " decal " << i;
        ASSERT_EQ(a.nVertexCount, b.nVertexCount) << "step " << nStep << " decal " << i;
        ASSERT_EQ(a.nKind, b.nKind) << "step " << nStep << " decal " << i;
        ASSERT_EQ(a.fLife, b.fLife) << "step " << nStep << " decal " << i;
    }
}

TEST(DecalList, KeepsTheDecalsTheWalkOverTheOlderOnesKept) {
    struct Row {
        int nRing;
        int nMaxPoints;
        unsigned nSeed;
    };
    for (const Row& row : {Row{60, 9, 1}, Row{200, 9, 2}, Row{97, 5, 3}, Row{1000, 9, 4}, Row{24, 9, 5}}) {
        std::mt19937 rng(row.nSeed);
        std::uniform_int_distribution<int> points(3, row.nMaxPoints), percent(0, 99);
        std::uniform_real_distribution<float> life(0.5f, 10.0f), frame(0.0f, 0.6f);
        CDecalList ours(row.nRing);
        CWalkedList walked(row.nRing);
        int nKind = 0;
        for (int nStep = 0; nStep < 20000; ++nStep) {
            const int nChance = percent(rng);
            if (nChance < 80) {
                const int n = points(rng);
                const std::int32_t nFirst = ours.Place(n);
                ASSERT_EQ(nFirst, walked.Place(n)) << "step " << nStep;
                if (nChance < 3) continue;  // the ring could not be locked: no decal
                const Decal decal{nFirst, n, nKind++, life(rng), nullptr};
                ours.Add(decal);
                walked.Add(decal);
            } else if (nChance < 99) {
                const float fFrame = frame(rng);
                ours.Age(fFrame);
                walked.Age(fFrame);
            } else {
                ours.Clear();
                walked.Clear();
            }
            ExpectSame(ours, walked, nStep);
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
