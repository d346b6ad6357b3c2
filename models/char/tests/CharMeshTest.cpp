// Character mesh files: loading the generated soldier, refusing damaged files without touching the
// earlier content, hit-volume files, copies, motion order and the derived sphere and boxes.
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/MessageBox.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "models/char/tests/CharTestSupport.h"

namespace {

using namespace char_test;

TEST(CharMesh, LoadsTheSoldier) {
    const formats::CharMeshDesc desc = formats::MakeThirdPersonChar();
    CCharMesh mesh;
    ASSERT_EQ(LoadDesc(mesh, desc), 1);
    ASSERT_EQ(mesh.m_Bones.size(), desc.bones.size());
    for (std::size_t i = 0; i < desc.bones.size(); ++i) {
        EXPECT_STREQ(mesh.m_Bones[i]->m_szName, desc.bones[i].name.c_str());
        const int nParent =
            desc.bones[i].parentName.empty() ? -1 : mesh.FindBone(desc.bones[i].parentName.c_str());
        EXPECT_EQ(mesh.m_Bones[i]->m_pParent, nParent < 0 ? nullptr : mesh.m_Bones[nParent].get()) << i;
    }
    EXPECT_EQ(mesh.m_nChannelCount, 1);
    ASSERT_EQ(mesh.m_Nodes.size(), 2u);
    EXPECT_NE(mesh.m_Nodes[0]->m_pSkin, nullptr);
    EXPECT_EQ(mesh.m_Nodes[0]->m_pBone, nullptr);     // skinned nodes hang from no bone
    const int nHand = mesh.FindBone("bip01_r_hand");  // names compare without regard to case
    ASSERT_GE(nHand, 0);
    EXPECT_EQ(mesh.m_Nodes[1]->m_nBoneIndex, nHand);
    EXPECT_EQ(mesh.m_Nodes[1]->m_pBone, mesh.m_Bones[nHand].get());
    ASSERT_EQ(mesh.m_Motions.size(), 3u);
    for (const auto& motion : mesh.m_Motions) EXPECT_EQ(motion->m_Controllers.size(), mesh.m_Bones.size());
    ASSERT_EQ(mesh.m_Links.size(), 2u);
    EXPECT_EQ(mesh.FindLink("NODE_gun_out"), 1);
    EXPECT_EQ(mesh.m_Links[0]->m_nBoneIndex, nHand);
    EXPECT_EQ(mesh.m_Links[0]->m_pBone, mesh.m_Bones[nHand].get());
    // The empty first slot does not hide the morph after it, and the body finds it by name.
    ASSERT_EQ(mesh.m_Morphs.size(), 2u);
    EXPECT_EQ(mesh.m_Morphs[0], nullptr);
    EXPECT_EQ(mesh.FindMorph("body"), 1);
    EXPECT_EQ(mesh.m_Nodes[0]->m_pMorph, mesh.m_Morphs[1].get());
    EXPECT_EQ(mesh.m_MorphAnimations.size(), 1u);
    EXPECT_EQ(mesh.FindBone("Bip01_Tail"), -1);
    EXPECT_GT(mesh.m_fSphereRadius, 0.5f);
}

TEST(CharMesh, MissingStreams) {
    CCharMesh mesh;
    EXPECT_EQ(mesh.Load(nullptr), 0);
    EXPECT_EQ(mesh.LoadHitVolumes(nullptr), -1);
}

// The fingerprint of a loaded mesh that every refused file must leave as it was.
struct Snapshot {
    explicit Snapshot(const CCharMesh& mesh)
        : bones(mesh.m_Bones.size()),
          nodes(mesh.m_Nodes.size()),
          motions(mesh.m_Motions.size()),
          links(mesh.m_Links.size()),
          slots(mesh.m_Morphs.size()),
          channels(mesh.m_nChannelCount),
          radius(mesh.m_fSphereRadius),
          firstBone(mesh.m_Bones.empty() ? "" : mesh.m_Bones[0]->m_szName) {}
    bool operator==(const Snapshot&) const = default;
    std::size_t bones, nodes, motions, links, slots;
    int channels;
    float radius;
    std::string firstBone;
};

void Put32(std::vector<std::uint8_t>& bytes, std::size_t nAt, std::int32_t nValue) {
    std::memcpy(&bytes[nAt], &nValue, 4);
}

// A count field of a character file: what it counts, where it stands (each starts where the
// previous record ended) and the fewest bytes one of its records takes.
struct CountField {
    const char* what;
    std::size_t at;
    std::size_t minRecord;
};

std::vector<CountField> CountFields(const formats::CharMeshDesc& d, const std::vector<std::size_t>& ends) {
    const std::size_t B = d.bones.size(), N = d.nodes.size(), M = d.motions.size(), L = d.links.size(),
                      K = d.morphSlots.size();
    return {{"bones", ends[0], kBoneRecordSize},
            {"nodes", ends[1 + B], 1},
            {"motions", ends[2 + B + N], 1},
            {"links", ends[4 + B + N + M], kLinkRecordSize},
            {"morph slots", ends[5 + B + N + M + L], 2},
            {"morph animations", ends[6 + B + N + M + L + K], 1}};
}

TEST(CharMesh, DamagedFilesLeaveTheEarlierContent) {
    const formats::CharMeshDesc soldier = formats::MakeThirdPersonChar();
    std::vector<std::size_t> ends;
    const std::vector<std::uint8_t> good = formats::CharMeshBytes(soldier, &ends);
    const std::size_t B = soldier.bones.size(), N = soldier.nodes.size(), M = soldier.motions.size();
    const std::vector<CountField> counts = CountFields(soldier, ends);

    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> damaged;
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        damaged.push_back({"cut after record " + std::to_string(i), {good.begin(), good.begin() + ends[i]}});
        damaged.push_back(
            {"cut inside record " + std::to_string(i + 1), {good.begin(), good.begin() + ends[i] + 1}});
    }
    for (const auto& count : counts)
        for (std::int32_t n : {-1, 2147483647}) {
            auto bytes = good;
            Put32(bytes, count.at, n);
            damaged.push_back({std::string(count.what) + " count " + std::to_string(n), bytes});
        }
    for (std::int32_t n : {6, -1}) {
        auto bytes = good;
        Put32(bytes, ends[3 + B + N + M], n);
        damaged.push_back({"channel count " + std::to_string(n), bytes});
    }
    {
        formats::CharMeshDesc desc = soldier;
        desc.nodes[0].geometry.skin[5].influences[0].boneIndex = static_cast<std::int32_t>(B);
        damaged.push_back({"influence naming the bone count", formats::CharMeshBytes(desc)});
    }
    {
        // The last slot's flag set, its morph record missing: the animation count follows.
        formats::CharMeshDesc desc = soldier;
        desc.morphSlots = {std::nullopt};
        desc.morphAnimations.clear();
        auto bytes = formats::CharMeshBytes(desc);
        bytes[bytes.size() - 6] = 1;
        damaged.push_back({"morph flag without its record", bytes});
    }
    {
        auto bytes = good;
        std::memset(&bytes[ends[1] + 4], 'A', 128);  // the first bone's name, after its channel
        damaged.push_back({"bone name of 128 bytes", bytes});
    }

    platform::testing::MessageBoxRecorder boxes;
    CCharMesh mesh;
    ASSERT_EQ(LoadBytes(mesh, good), 1);
    const Snapshot before(mesh);
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadBytes(mesh, bytes), -1);
        EXPECT_TRUE(Snapshot(mesh) == before);
    }
    // Only the cuts inside the version text show the box; damage after it is reported on stderr.
    for (const auto& entry : boxes.Entries()) EXPECT_EQ(entry.text, "Invalid character file version.");
    EXPECT_EQ(boxes.Entries().size(), 0u);
}

// Each count is checked against the bytes really left after the records before it, which those
// records read themselves: a count that fits the file as a whole but not its rest is refused where
// it stands, before a single record of it is read.
TEST(CharMesh, CountsAreCheckedAgainstTheBytesLeftAfterTheRecordsBefore) {
    const formats::CharMeshDesc soldier = formats::MakeThirdPersonChar();
    std::vector<std::size_t> ends;
    const std::vector<std::uint8_t> good = formats::CharMeshBytes(soldier, &ends);
    // The bone count comes first: the bytes left are the whole rest of the file.
    std::vector<CountField> counts = CountFields(soldier, ends);
    counts.erase(counts.begin());
    CCharMesh mesh;
    ASSERT_EQ(LoadBytes(mesh, good), 1);
    const Snapshot before(mesh);
    for (const auto& count : counts) {
        SCOPED_TRACE(count.what);
        const std::size_t nLeft = good.size() - count.at - 4;
        auto bytes = good;
        Put32(bytes, count.at, static_cast<std::int32_t>(nLeft / count.minRecord + 1));
        CRecordStream in(bytes);
        EXPECT_EQ(mesh.Load(in.File()), -1);
        EXPECT_EQ(in.Position(), static_cast<long>(count.at + 4));
        EXPECT_TRUE(Snapshot(mesh) == before);
    }
}

TEST(CharMesh, NewerVersionShowsTheBoxAndKeepsTheMesh) {
    platform::testing::MessageBoxRecorder boxes;
    CCharMesh mesh;
    ASSERT_EQ(LoadDesc(mesh, formats::MakeFirstPersonChar()), 1);
    const Snapshot before(mesh);
    for (const char* version : {"V.e.r.0.0.0.2.", "v.e.r.0.0.0.1.", "V.e.r.0.0.0.1"}) {
        SCOPED_TRACE(version);
        formats::CharMeshDesc desc = formats::MakeThirdPersonChar();
        desc.version = version;
        boxes.Clear();
        EXPECT_EQ(LoadDesc(mesh, desc), -1);
        ASSERT_EQ(boxes.Entries().size(), 1u);
        EXPECT_EQ(boxes.Entries()[0].text, "Invalid character file version.");
        EXPECT_EQ(boxes.Entries()[0].caption, "Error");
        EXPECT_EQ(boxes.Entries()[0].uType, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_TRUE(Snapshot(mesh) == before);
    }
}

formats::CharMeshDesc ThreeBones() {
    formats::CharMeshDesc desc;
    desc.bones = {Bone("A", "", 0, {0, 0, 0}, {0, 0, 0}), Bone("B", "A", 0, {1, 0, 0}, {1, 0, 0}),
                  Bone("C", "B", 0, {1, 0, 0}, {2, 0, 0})};
    return desc;
}

formats::ControllerRecordDesc Named(const char* szName) {
    formats::ControllerRecordDesc controller;
    controller.name = szName;
    controller.positions = {{{0, 0, 0}, 0.0f}};
    return controller;
}

TEST(CharMesh, MotionsAreMatchedToBonesByName) {
    formats::CharMeshDesc desc = ThreeBones();
    formats::MotionRecordDesc full, fewer;
    full.name = "full";  // one per bone, in another order: taken to be in bone order
    full.controllers = {Named("C"), Named("A"), Named("B")};
    fewer.name = "fewer";  // reordered by name; "Nope" matches no bone and is dropped
    fewer.controllers = {Named("Nope"), Named("c")};
    desc.motions = {full, fewer};
    auto mesh = MeshOf(desc);
    const auto& kept = mesh->m_Motions[0]->m_Controllers;
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_STREQ(kept[0]->m_szName, "C");
    EXPECT_STREQ(kept[1]->m_szName, "A");
    const auto& moved = mesh->m_Motions[1]->m_Controllers;
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0], nullptr);
    EXPECT_EQ(moved[1], nullptr);
    ASSERT_NE(moved[2], nullptr);
    EXPECT_STREQ(moved[2]->m_szName, "c");
}

// A NULL-parented skinned node: rigid vertices at x = -1 and 1 on A, one rigid vertex at B's origin,
// and a blended vertex whose B influence (at B-space x = 3) has the given weight.
formats::CharMeshDesc WeightedBody(float fWeight) {
    formats::CharMeshDesc desc = ThreeBones();
    formats::MeshNodeDesc node;
    node.name = "Body";
    node.parentName = "null";
    auto rigid = [](const char* bone, int b, formats::Float3 p) {
        formats::SkinVertexRecordDesc skin;
        skin.influences.push_back({bone, 1.0f, b, p, {0, 0, 1}});
        return skin;
    };
    formats::SkinVertexRecordDesc blended;
    blended.kind = 1;
    blended.influences = {{"A", 0.1f, 0, {4, 0, 0}, {0, 0, 1}}, {"B", fWeight, 1, {3, 0, 0}, {0, 0, 1}}};
    node.geometry.skin = {rigid("A", 0, {-1, 0, 0}), rigid("A", 0, {1, 0, 2}), rigid("B", 1, {0, 0, 0}),
                          blended};
    for (const auto& skin : node.geometry.skin) {
        formats::MeshVertexDesc v;
        v.position = skin.influences[0].position;
        node.geometry.vertices.push_back(v);
    }
    node.geometry.faces = {{0, 1, 2, 0, 0, -1, 0}, {1, 2, 3, 0, 0, -1, 0}};
    node.geometry.faceNormals = {{0, 0, 1}, {0, 0, 1}};
    node.geometry.groupFaceCounts = {2};
    EXPECT_TRUE(formats::MakeDrawGroups(node.geometry, true));
    desc.nodes = {node};
    return desc;
}

TEST(CharMesh, DefaultHitVolumesFromTheSkinWeights) {
    const struct {
        float weight;
        float extentB;
        float centreB;
    } rows[] = {{0.29f, 0.0f, 0.0f}, {0.30f, 1.5f, 1.5f}, {1.0f, 1.5f, 1.5f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.weight);
        auto mesh = MeshOf(WeightedBody(row.weight));
        const CMeshBone& a = *mesh->m_Bones[0];
        const CMeshBone& b = *mesh->m_Bones[1];
        ExpectNear3(CVector3(a.m_HitMatrix.m[3][0], a.m_HitMatrix.m[3][1], a.m_HitMatrix.m[3][2]), 0, 0, 1);
        ExpectNear3(a.m_vHitExtents, 1, 0, 1);
        EXPECT_NEAR(b.m_vHitExtents.x, row.extentB, 1e-5f);
        EXPECT_NEAR(b.m_HitMatrix.m[3][0], row.centreB, 1e-5f);
        // A bone no vertex leans on keeps no volume.
        EXPECT_EQ(mesh->m_Bones[2]->m_vHitExtents.LengthSq(), 0.0f);
    }
}

TEST(CharMesh, HitVolumeFileSkipsUnknownBones) {
    auto mesh = MeshOf(formats::MakeThirdPersonChar());
    const int nHead = mesh->FindBone("Bip01_Head"), nSpine = mesh->FindBone("Bip01_Spine1");
    const CVector3 defaultHead = mesh->m_Bones[nHead]->m_vHitExtents;
    ASSERT_EQ(LoadVolumes(*mesh, formats::HitVolumeBytes(formats::MakeThirdPersonHitVolumes())), 1);
    ExpectNear3(mesh->m_Bones[nHead]->m_vHitExtents, 0.11f, 0.11f, 0.13f);
    // The spine's entry follows the unknown bone's and still applies.
    ExpectNear3(mesh->m_Bones[nSpine]->m_vHitExtents, 0.17f, 0.12f, 0.12f);
    EXPECT_FLOAT_EQ(mesh->m_Bones[nSpine]->m_HitMatrix.m[3][2], 0.1f);

    // Damaged files change no bone, also not the entries before the damage.
    auto good = formats::HitVolumeBytes({{"Bip01_Head", formats::IdentityMatrix16(), {9, 9, 9}}});
    auto cut = good;
    cut.resize(cut.size() - 1);
    auto huge = good;
    Put32(huge, 0, 2147483647);
    auto negative = good;
    Put32(negative, 0, -1);
    auto longName = formats::HitVolumeBytes({{"Bip01_Head", formats::IdentityMatrix16(), {9, 9, 9}},
                                             {"Bip01_Head", formats::IdentityMatrix16(), {8, 8, 8}}});
    longName.resize(longName.size() - 3);
    for (const auto& bytes : {cut, huge, negative, longName}) {
        EXPECT_EQ(LoadVolumes(*mesh, bytes), -1);
        ExpectNear3(mesh->m_Bones[nHead]->m_vHitExtents, 0.11f, 0.11f, 0.13f);
    }
    // A name filling its field is cut inside it, the entry still read.
    auto fullName =
        formats::HitVolumeBytes({{std::string(128, 'Q'), formats::IdentityMatrix16(), {1, 1, 1}}});
    EXPECT_EQ(LoadVolumes(*mesh, fullName), 1);
    (void)defaultHead;
}

TEST(CharMesh, CopyHasNoMorphsAndItsOwnDefaultBoxes) {
    auto source = MeshOf(formats::MakeThirdPersonChar());
    const int nHead = source->FindBone("Bip01_Head");
    const CVector3 defaultHead = source->m_Bones[nHead]->m_vHitExtents;
    ASSERT_EQ(LoadVolumes(*source, formats::HitVolumeBytes(formats::MakeThirdPersonHitVolumes())), 1);
    CCharMesh copy;
    EXPECT_EQ(copy.CopyFrom(nullptr), 0);
    ASSERT_EQ(copy.CopyFrom(source.get()), 1);
    EXPECT_TRUE(copy.m_Morphs.empty());
    EXPECT_TRUE(copy.m_MorphAnimations.empty());
    EXPECT_EQ(copy.m_Nodes[0]->m_pMorph, nullptr);
    ExpectNear3(copy.m_Bones[nHead]->m_vHitExtents, defaultHead.x, defaultHead.y, defaultHead.z);
    EXPECT_EQ(copy.m_nChannelCount, source->m_nChannelCount);
    EXPECT_EQ(copy.m_fSphereRadius, source->m_fSphereRadius);
    // Parents, links and rigid nodes point into the copy's own bones.
    for (std::size_t i = 0; i < copy.m_Bones.size(); ++i)
        if (copy.m_Bones[i]->m_pParent != nullptr) {
            EXPECT_EQ(copy.m_Bones[i]->m_pParent,
                      copy.m_Bones[copy.FindBone(copy.m_Bones[i]->m_szParentName)].get());
        }
    EXPECT_EQ(copy.m_Links[0]->m_pBone, copy.m_Bones[copy.m_Links[0]->m_nBoneIndex].get());
    EXPECT_EQ(copy.m_Nodes[1]->m_pBone, copy.m_Bones[copy.m_Nodes[1]->m_nBoneIndex].get());
    ASSERT_EQ(copy.m_Motions.size(), source->m_Motions.size());
    EXPECT_NE(copy.m_Motions[0].get(), source->m_Motions[0].get());
}

TEST(CharMesh, BoundingSphere) {
    // Over the skinned vertices with y and z exchanged.
    const formats::CharMeshDesc arm = formats::MakeTwoBoneArm(0.0f);
    double sum[3] = {};
    for (const auto& v : arm.nodes[0].geometry.vertices)
        for (int k = 0; k < 3; ++k) sum[k] += v.position[static_cast<std::size_t>(k)];
    const double n = static_cast<double>(arm.nodes[0].geometry.vertices.size());
    auto mesh = MeshOf(arm);
    ExpectNear3(mesh->m_vSphereCentre, static_cast<float>(sum[0] / n), static_cast<float>(sum[2] / n),
                static_cast<float>(sum[1] / n));
    // Ends of the strip at x = 0 and x = 2 around a mean of 1: sqrt(1 + 0.15^2 + 0.15^2).
    EXPECT_NEAR(mesh->m_fSphereRadius, std::sqrt(1.0f + 2 * 0.0225f), 1e-4f);

    // Without a skinned node: over every node; without vertices: zero.
    formats::CharMeshDesc rigid = ThreeBones();
    formats::MeshNodeDesc box;
    box.name = "Box";
    box.parentName = "B";
    for (float x : {2.0f, 4.0f}) {
        formats::MeshVertexDesc v;
        v.position = {x, 6.0f, 0.0f};
        box.geometry.vertices.push_back(v);
    }
    box.geometry.vertices.push_back(box.geometry.vertices[0]);
    box.geometry.faces = {{0, 1, 2, 0, 0, -1, 0}};
    box.geometry.faceNormals = {{0, 0, 1}};
    box.geometry.groupFaceCounts = {1};
    ASSERT_TRUE(formats::MakeDrawGroups(box.geometry, true));
    rigid.nodes = {box};
    mesh = MeshOf(rigid);
    ExpectNear3(mesh->m_vSphereCentre, 8.0f / 3.0f, 0.0f, 6.0f);
    EXPECT_NEAR(mesh->m_fSphereRadius, 4.0f / 3.0f, 1e-5f);
    mesh = MeshOf(ThreeBones());
    ExpectNear3(mesh->m_vSphereCentre, 0, 0, 0);
    EXPECT_EQ(mesh->m_fSphereRadius, 0.0f);
}

}  // namespace
