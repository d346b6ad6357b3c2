// Morph records: applying weights, blending, sampling and the stored layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "models/anim/Morph.h"
#include "models/anim/tests/RecordStream.h"
#include "models/mesh/MeshGeometry.h"
#include "tools/kvcontent/formats/AnimWriter.h"

using anim_test::CRecordStream;

namespace {

// The value-initialised array starts all positions and normals at zero, and x = i then tells the
// vertices apart, so a test can see both a moved vertex and one left at its base.
void MakeGeometry(CMeshGeometry& geometry, int nVertices) {
    geometry.m_nVertexCount = nVertices;
    geometry.m_pVertices = new MeshVertex[static_cast<std::size_t>(nVertices)]();
    for (int i = 0; i < nVertices; ++i) geometry.m_pVertices[i].position[0] = static_cast<float>(i);
}

// The set goes through its stored form: the writer makes the bytes and Read rebuilds it. It has
// three slots with the middle one absent. Slot 0 moves vertex 1 by 10 in y (normal z by 1) and
// vertex 3 by 5 on each axis; slot 2 moves vertex 0 by 4 in z.
std::unique_ptr<CMorphTargetSet> TwoTargets() {
    formats::MorphTargetSetDesc desc = {
        std::vector<formats::MorphDeltaDesc>{{1, {0, 10, 0}, {0, 0, 1}}, {3, {5, 5, 5}, {}}}, std::nullopt,
        std::vector<formats::MorphDeltaDesc>{{0, {0, 0, 4}, {}}}};
    std::vector<std::uint8_t> bytes;
    formats::AppendMorphTargetSet(bytes, desc);
    CRecordStream in(bytes);
    auto set = std::make_unique<CMorphTargetSet>();
    EXPECT_EQ(set->Read(in.File()), 1);
    // Read must stop exactly at the end of the record, or whatever follows a set in a larger
    // record would be read from the wrong place.
    EXPECT_EQ(in.Position(), static_cast<long>(bytes.size()));
    return set;
}

TEST(MorphTargetSet, AppliesFromTheBaseAndSkipsSmallWeightsAndStrayIndices) {
    std::unique_ptr<CMorphTargetSet> pSet = TwoTargets();
    CMorphTargetSet& set = *pSet;
    ASSERT_EQ(set.m_Targets.size(), 3u);
    EXPECT_EQ(set.m_Targets[1], nullptr);
    CMeshGeometry geometry;
    MakeGeometry(geometry, 3);  // the delta for vertex 3 equals the count: skipped
    ASSERT_EQ(set.PrepareVertices(&geometry), 1);
    // Zero, a negative weight and one as small as 0.000009 must leave the vertices untouched. The
    // middle weight of 1.0 falls on the absent target, which has to be passed over without
    // shifting the weights of later targets.
    for (float w : {0.0f, -1.0f, 0.000009f}) {
        const std::vector<float> weights = {w, 1.0f, w};
        EXPECT_EQ(set.Apply(&geometry, &weights), 1);
        EXPECT_EQ(geometry.m_pVertices[1].position[1], 0.0f) << w;
        EXPECT_EQ(geometry.m_pVertices[0].position[2], 0.0f) << w;
    }
    // Slot 0 gives 0.5 * 10 = 5 in y and 0.5 * 1 = 0.5 in the normal; slot 2 gives 0.25 * 4 = 1 in
    // z. Were the second call to add to the first instead of starting from the prepared base, y
    // would be 10.
    const std::vector<float> weights = {0.5f, 1.0f, 0.25f};
    EXPECT_EQ(set.Apply(&geometry, &weights), 1);
    EXPECT_EQ(set.Apply(&geometry, &weights), 1);  // twice equals once
    EXPECT_EQ(geometry.m_pVertices[1].position[1], 5.0f);
    EXPECT_EQ(geometry.m_pVertices[1].normal[2], 0.5f);
    EXPECT_EQ(geometry.m_pVertices[0].position[2], 1.0f);
    // No delta names vertex 2, so it keeps its base x of 2.
    EXPECT_EQ(geometry.m_pVertices[2].position[0], 2.0f);
    const std::vector<float> one = {1.0f};  // fewer weights than targets
    // With no weight for slot 2, vertex 0 returns from z = 1 to its base of 0, so a missing weight
    // acts as zero.
    EXPECT_EQ(set.Apply(&geometry, &one), 1);
    EXPECT_EQ(geometry.m_pVertices[0].position[2], 0.0f);
    // The results differ by case: 1 for applied, 0 for a set with nothing to apply, -1 for a null
    // argument.
    EXPECT_EQ(set.Apply(nullptr, &one), -1);
    EXPECT_EQ(set.Apply(&geometry, nullptr), -1);
    CMorphTargetSet empty;
    EXPECT_EQ(empty.Apply(&geometry, &one), 0);
    CMeshGeometry none;
    EXPECT_EQ(empty.PrepareVertices(&none), -1);
}

TEST(MorphTargetSet, GeometryWithoutVerticesIsLeftAloneAndKeepsTheBase) {
    std::unique_ptr<CMorphTargetSet> pSet = TwoTargets();
    CMeshGeometry geometry;
    MakeGeometry(geometry, 3);
    ASSERT_EQ(pSet->PrepareVertices(&geometry), 1);
    const std::vector<float> weights = {1.0f, 0.0f, 0.0f};

    CMeshGeometry none;     // no vertices at all
    CMeshGeometry counted;  // a count without an array
    counted.m_nVertexCount = 3;
    // The null check on the weights comes before the check for vertices, so the same empty
    // geometry answers 0 with weights and -1 without.
    for (CMeshGeometry* pEmpty : {&none, &counted}) {
        EXPECT_EQ(pSet->Apply(pEmpty, &weights), 0);
        EXPECT_EQ(pSet->Apply(pEmpty, nullptr), -1) << "null weights stay an error";
        EXPECT_EQ(pEmpty->m_pVertices, nullptr);
    }
    // The count is put back to 0 so that the geometry no longer claims vertices it has no array
    // for when it is destroyed.
    counted.m_nVertexCount = 0;
    // The base kept from the real geometry still applies to it.
    EXPECT_EQ(pSet->m_nCachedVertexCount, 3);
    EXPECT_EQ(pSet->Apply(&geometry, &weights), 1);
    EXPECT_EQ(geometry.m_pVertices[1].position[1], 10.0f);
    EXPECT_EQ(geometry.m_pVertices[1].position[0], 1.0f);
}

TEST(MorphTargetSet, AbsentTargetCostsTwoBytes) {
    std::vector<std::uint8_t> bytes;
    formats::AppendMorphTargetSet(bytes, {std::nullopt, std::nullopt});
    // Four bytes hold the target count, and each absent target adds two more.
    EXPECT_EQ(bytes.size(), 4u + 2u + 2u);
    CRecordStream in(bytes);
    CMorphTargetSet set;
    EXPECT_EQ(set.Read(in.File()), 1);
    EXPECT_EQ(set.m_Targets.size(), 2u);
}

TEST(MorphWeights, BlendIsEasedAndCoversTheLongerList) {
    CMorphWeights a, b;
    a.m_Weights = {0.0f, 1.0f, 1.0f};
    b.m_Weights = {1.0f, 1.0f};
    const CMorphWeights half = a.Blend(b, 0.5f);
    ASSERT_EQ(half.m_Weights.size(), 3u);
    // At 0.5 the shares are not 0.5 each but about 0.7071 for the receiver and 0.2929 for the
    // argument, which add up to 1. So 0 towards 1 gives 0.2929, 1 towards 1 stays 1, and the third
    // weight, missing in b and taken as 0, gives 0.7071.
    EXPECT_NEAR(half.m_Weights[0], 0.2929f, 1e-4f);
    EXPECT_NEAR(half.m_Weights[1], 1.0f, 1e-6f);
    EXPECT_NEAR(half.m_Weights[2], 0.7071f, 1e-4f);
    EXPECT_NEAR(b.Blend(a, 1.0f).m_Weights[2], 1.0f, 1e-6f);
}

// Two keys share the time 1.0 with different weights, so the animation jumps there and a lookup
// has to choose between them.
formats::MorphAnimationRecordDesc SampleAnimation() {
    return {1,
            "smile",
            2.0f,
            {{0.0f, {0.0f, 1.0f}}, {1.0f, {1.0f, 0.0f}}, {1.0f, {0.5f, 0.5f}}, {2.0f, {0.0f, 0.0f}}}};
}

TEST(MorphAnimation, SamplesBetweenAndBeyondItsKeys) {
    std::vector<std::uint8_t> bytes;
    formats::AppendMorphAnimationRecord(bytes, SampleAnimation());
    CRecordStream in(bytes);
    CMorphAnimation animation;
    ASSERT_EQ(animation.Read(in.File()), 1);
    EXPECT_EQ(animation.m_nPlayMode, 1);
    EXPECT_STREQ(animation.m_szName, "smile");
    ASSERT_EQ(animation.m_Keys.size(), 4u);
    // Times before the first key and after the last one hold the weights of that end key.
    EXPECT_EQ(animation.Sample(-3.0f).m_Weights, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(animation.Sample(9.0f).m_Weights, (std::vector<float>{0.0f, 0.0f}));
    // Halfway from {0, 1} to the first key at 1.0, {1, 0}, the first weight follows the same eased
    // curve as Blend.
    EXPECT_NEAR(animation.Sample(0.5f).m_Weights[0], 0.2929f, 1e-4f);
    // Two keys at 1 s: key p (the later) unchanged.
    EXPECT_EQ(animation.Sample(1.0f).m_Weights, (std::vector<float>{0.5f, 0.5f}));
    CMorphAnimation empty;
    EXPECT_TRUE(empty.Sample(0.0f).m_Weights.empty());
    EXPECT_EQ(empty.FindPrevKey(0.0f), -1);
}

TEST(MorphRecords, EveryCutAndBadCountIsRefused) {
    formats::NodeMorphRecordDesc morph;
    morph.base = {std::vector<formats::MorphDeltaDesc>{{0, {1, 2, 3}, {}}}, std::nullopt};
    morph.name = "Face";
    morph.levels = {std::nullopt,
                    formats::MorphTargetSetDesc{std::vector<formats::MorphDeltaDesc>{{1, {}, {}}}}};
    std::vector<std::uint8_t> morphBytes;
    formats::AppendNodeMorphRecord(morphBytes, morph);
    {
        // The whole record has to read well first; otherwise the refusals of the shortened ones
        // below would prove nothing about the cut.
        CRecordStream in(morphBytes);
        CNodeMorph read;
        ASSERT_EQ(read.Read(in.File()), 1);
        EXPECT_STREQ(read.m_szName, "Face");
        ASSERT_EQ(read.m_LodSets.size(), 2u);
        EXPECT_EQ(read.m_LodSets[0], nullptr);
        ASSERT_NE(read.m_LodSets[1], nullptr);
        EXPECT_EQ(read.m_LodSets[1]->m_Targets[0]->m_Deltas[0].vertexIndex, 1);
    }
    std::vector<std::uint8_t> animationBytes;
    formats::AppendMorphAnimationRecord(animationBytes, SampleAnimation());
    // Each shorter prefix, from no bytes to one byte missing, must fail and leave the targets
    // empty, so a failed read exposes no half-filled record.
    for (std::size_t cut = 0; cut < morphBytes.size(); ++cut) {
        CRecordStream in(
            std::vector<std::uint8_t>(morphBytes.begin(), morphBytes.begin() + static_cast<long>(cut)));
        CNodeMorph read;
        EXPECT_EQ(read.Read(in.File()), -1) << cut;
        EXPECT_TRUE(read.m_Targets.empty()) << cut;
    }
    for (std::size_t cut = 0; cut < animationBytes.size(); ++cut) {
        CRecordStream in(std::vector<std::uint8_t>(animationBytes.begin(),
                                                   animationBytes.begin() + static_cast<long>(cut)));
        CMorphAnimation read;
        EXPECT_EQ(read.Read(in.File()), -1) << cut;
        EXPECT_TRUE(read.m_Keys.empty()) << cut;
    }
    for (std::int32_t count : {-1, std::numeric_limits<std::int32_t>::max(), 70000}) {
        std::vector<std::uint8_t> bytes;
        formats::AppendI32(bytes, 0);
        formats::AppendFixedName(bytes, "a", 64);
        formats::AppendF32(bytes, 1.0f);
        formats::AppendI32(bytes, count);
        // The 560000 zero bytes are eight for each of 70000 entries, so that count is not simply
        // followed by an empty stream. The set further down gets its count with nothing behind it.
        bytes.resize(bytes.size() + 8u * 70000u, 0);
        CRecordStream in(bytes);
        CMorphAnimation read;
        EXPECT_EQ(read.Read(in.File()), -1) << count;
        std::vector<std::uint8_t> setBytes;
        formats::AppendI32(setBytes, count);
        CRecordStream setIn(setBytes);
        CMorphTargetSet set;
        EXPECT_EQ(set.Read(setIn.File()), -1) << count;
    }
    std::vector<std::uint8_t> unterminated;
    formats::AppendI32(unterminated, 0);
    // All 64 bytes of the name are filled, leaving no terminating zero, and the counts around it
    // are zero, so the name is what gets the record refused.
    unterminated.insert(unterminated.end(), 64, 'n');
    formats::AppendI32(unterminated, 0);
    CRecordStream in(unterminated);
    CNodeMorph read;
    EXPECT_EQ(read.Read(in.File()), -1);
    CMorphWeights weights;
    EXPECT_EQ(weights.Read(nullptr), -1);
}

}  // namespace
