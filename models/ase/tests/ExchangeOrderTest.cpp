// The exporter's face order without its pairwise scan: the indexed order against the scan itself,
// on key lists where equal keys abound (the order among them is what a stable sort would change),
// and the whole face sort of an object against the scan over its faces and texture corners.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "models/ase/AseModel.h"
#include "models/ase/ExchangeOrder.h"

namespace {

// The exporter's sort as written: every later position against each position, exchanging when
// the later key is below.
std::vector<std::int32_t> ScanOrder(std::vector<std::int64_t> keys) {
    std::vector<std::int32_t> perm(keys.size());
    for (std::size_t i = 0; i < perm.size(); ++i) perm[i] = static_cast<std::int32_t>(i);
    for (std::size_t a = 0; a < keys.size(); ++a)
        for (std::size_t b = a + 1; b < keys.size(); ++b)
            if (keys[b] < keys[a]) {
                std::swap(keys[a], keys[b]);
                std::swap(perm[a], perm[b]);
            }
    return perm;
}

std::vector<std::int64_t> RandomKeys(std::size_t n, int nDistinct, unsigned nSeed) {
    std::mt19937 rng(nSeed);
    std::uniform_int_distribution<int> pick(0, nDistinct - 1);
    std::vector<std::int64_t> keys(n);
    for (std::int64_t& k : keys) k = static_cast<std::int64_t>(pick(rng)) * 7 - 20;
    return keys;
}

TEST(ExchangeOrder, TheIndexedOrderIsTheScansOrder) {
    std::vector<std::int64_t> descending(300), twoRuns;
    for (std::size_t i = 0; i < descending.size(); ++i)
        descending[i] = 1000 - static_cast<std::int64_t>(i / 3);
    for (int i = 0; i < 200; ++i) twoRuns.push_back(i % 2 == 0 ? 5 : 1);
    // The next lower key thousands of positions on, past many whole runs of 64.
    std::vector<std::int64_t> farApart(9000, 9);
    farApart[4100] = 2;
    farApart[8990] = 2;
    farApart[8999] = 0;
    farApart[70] = 5;
    // The index orders keys by their rank among the distinct ones: the ends of the key range too.
    std::vector<std::int64_t> extremes = RandomKeys(1000, 4, 6);
    for (std::int64_t& k : extremes)
        k = k == -20 ? std::numeric_limits<std::int64_t>::min()
            : k == 1 ? std::numeric_limits<std::int64_t>::max()
                     : k;
    const std::pair<const char*, std::vector<std::int64_t>> rows[] = {
        {"no keys", {}},
        {"one key", {4}},
        {"two keys over 2,000 items", RandomKeys(2000, 2, 1)},
        {"eight keys over 3,000 items", RandomKeys(3000, 8, 2)},
        {"100 keys over 3,000 items", RandomKeys(3000, 100, 3)},
        {"256 keys over 2,000 items (the most the index takes)", RandomKeys(2000, 256, 4)},
        {"1,000 keys over 2,000 items (the scan runs)", RandomKeys(2000, 1000, 5)},
        {"descending in threes", descending},
        {"alternating high and low", twoRuns},
        {"already sorted", {1, 1, 2, 2, 3, 3, 3}},
        {"the smallest and largest keys among others", extremes},
        {"16 keys over 3,000 items", RandomKeys(3000, 16, 7)},
        {"17 keys over 3,000 items", RandomKeys(3000, 17, 8)},
        {"three keys over 10,000 items", RandomKeys(10000, 3, 9)},
        {"low keys far apart", farApart},
    };
    for (const auto& [szWhat, keys] : rows) EXPECT_EQ(PairwiseExchangeOrder(keys), ScanOrder(keys)) << szWhat;
    // The order among equal keys is the scan's own, not a stable sort's.
    const std::vector<std::int64_t> keys = {3, 2, 2, 1};
    EXPECT_EQ(PairwiseExchangeOrder(keys),
              (std::vector<std::int32_t>{3, 2, 1, 0}));  // a stable sort: 3, 1, 2, 0
}

// The face sort as the exporter wrote it, over the faces and their texture corners.
void ScanSortFaces(AseGeomObject& object, const AseMaterial* pMaterial) {
    const int nFaces = object.m_nFaceCount;
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(nFaces), 0);
    for (int f = 0; f < nFaces; ++f) {
        const AseMaterial* pSub = AseChooseSubMaterial(pMaterial, object.m_pFaces[f].materialId);
        flags[static_cast<std::size_t>(f)] =
            pSub != nullptr && pSub->m_szBitmap[0] != '\0' ? pSub->m_bAlphaBlendName : 0;
    }
    for (int a = 0; a < nFaces; ++a)
        for (int b = a + 1; b < nFaces; ++b) {
            const std::uint8_t fa = flags[static_cast<std::size_t>(a)],
                               fb = flags[static_cast<std::size_t>(b)];
            const bool bSwap = (fa == fb && object.m_pFaces[b].materialId < object.m_pFaces[a].materialId) ||
                               (fa != 0 && fb == 0);
            if (!bSwap) continue;
            std::swap(object.m_pFaces[a], object.m_pFaces[b]);
            std::swap(flags[static_cast<std::size_t>(a)], flags[static_cast<std::size_t>(b)]);
            for (int c = 0; c < 2; ++c) {
                std::uint16_t* pCorners = object.m_Channels[c].m_pFaceCorners;
                if (object.m_bChannelPresent[c] == 0 || pCorners == nullptr) continue;
                for (int k = 0; k < 3; ++k) std::swap(pCorners[a * 3 + k], pCorners[b * 3 + k]);
            }
        }
}

// nFaces faces drawn at random over five material ids (0 to 4) with their own corners in both
// channels; ids past the material's list take its last entry.
void FillObject(AseGeomObject& object, int nFaces, unsigned nSeed) {
    std::mt19937 rng(nSeed);
    std::uniform_int_distribution<int> id(0, 4), corner(0, 999);
    object.m_nFaceCount = nFaces;
    object.m_pFaces = new MeshFace[static_cast<std::size_t>(nFaces)];
    for (int c = 0; c < 2; ++c) {
        object.m_bChannelPresent[c] = 1;
        object.m_Channels[c].m_pFaceCorners = new std::uint16_t[3 * static_cast<std::size_t>(nFaces)];
    }
    for (int f = 0; f < nFaces; ++f) {
        object.m_pFaces[f].a = static_cast<std::uint16_t>(corner(rng));
        object.m_pFaces[f].b = static_cast<std::uint16_t>(corner(rng));
        object.m_pFaces[f].c = static_cast<std::uint16_t>(f);
        object.m_pFaces[f].materialId = id(rng);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 3; ++k)
                object.m_Channels[c].m_pFaceCorners[f * 3 + k] = static_cast<std::uint16_t>(corner(rng));
    }
}

TEST(ExchangeOrder, AnObjectsFacesAndCornersEndWhereTheScanLeavesThem) {
    // Sub-materials 1 and 3 blend; sub-material 2 names "AB" but has no bitmap, so it does not.
    AseMaterial material;
    material.m_nSubCount = 4;
    material.m_pSubs = std::make_unique<AseMaterial[]>(4);
    for (int i = 0; i < 4; ++i) {
        AseMaterial& sub = material.m_pSubs[static_cast<std::size_t>(i)];
        AseCopyName(sub.m_szName, kAseNameSize, i % 2 == 1 || i == 2 ? "Layer AB" : "Layer");
        AseCopyName(sub.m_szBitmap, kAseNameSize, i == 2 ? "" : "layer.tga");
        sub.m_bAlphaBlendName = i % 2 == 1 || i == 2 ? 1 : 0;
    }
    for (unsigned nSeed : {1u, 2u, 3u}) {
        AseGeomObject ours, scanned;
        FillObject(ours, 1500, nSeed);
        FillObject(scanned, 1500, nSeed);
        ASSERT_TRUE(CAseModel::SortFacesByMaterial(&ours, &material));
        ScanSortFaces(scanned, &material);
        for (int f = 0; f < ours.m_nFaceCount; ++f) {
            // The third corner numbers the face as it came.
            ASSERT_EQ(ours.m_pFaces[f].c, scanned.m_pFaces[f].c) << "seed " << nSeed << " position " << f;
            ASSERT_EQ(ours.m_pFaces[f].a, scanned.m_pFaces[f].a);
            ASSERT_EQ(ours.m_pFaces[f].materialId, scanned.m_pFaces[f].materialId);
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(ours.m_Channels[c].m_pFaceCorners[f * 3 + k],
                              scanned.m_Channels[c].m_pFaceCorners[f * 3 + k]);
        }
        EXPECT_EQ(ours.m_nGroupCount, 5);
    }
}

}  // namespace
