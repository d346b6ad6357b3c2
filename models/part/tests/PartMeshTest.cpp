// Part meshes: the generated vehicle parts read back, the segment-test tree and its ids, the
// version text and damaged files, and part meshes built from exports (levels of detail, bone
// selection, shadow nodes and the event object).
#include <kv/testing/MessageBoxRecorder.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Collision/obb/ObbTreeModel.h"
#include "models/char/CharModelRecords.h"
#include "models/part/AseBoneSelection.h"
#include "models/part/tests/PartTestSupport.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace {

using namespace part_test;

TEST(PartMesh, GeneratedBodyFindsEveryNodeThePhysicsFileNames) {
    auto mesh = MeshOf(formats::MakeDemoCarBody());
    EXPECT_STREQ(mesh->m_szName, "CAR_Demo_Body");
    for (const char* szName :
         {"CAR_Demo_Seat", "CAR_Demo_Gun", "CAR_Demo_Gun_Mount", "CAR_Demo_Muzzle_L", "CAR_Demo_Muzzle_R"}) {
        SCOPED_TRACE(szName);
        const int nNode = mesh->FindNode(szName);
        ASSERT_GE(nNode, 0);
        // Each hangs from the bone of its own name.
        const CMeshNode& node = *mesh->m_Nodes[static_cast<std::size_t>(nNode)];
        ASSERT_NE(node.m_pBone, nullptr);
        EXPECT_STREQ(node.m_pBone->m_szName, szName);
        EXPECT_EQ(node.m_nBoneIndex, mesh->FindBone(szName));
    }
    for (const char* szBone : formats::kDemoCarWheelBones) EXPECT_GE(mesh->FindBone(szBone), 0) << szBone;
    // Names are matched without regard to case; containment is case-sensitive.
    EXPECT_EQ(mesh->FindBone("car_demo_gun"), mesh->FindBone("CAR_Demo_Gun"));
    EXPECT_EQ(mesh->FindNode("car_demo_seat"), mesh->FindNode("CAR_Demo_Seat"));
    EXPECT_EQ(mesh->FindShadowNode("car_demo_body_shadow"), 0);
    EXPECT_EQ(mesh->FindShadowNode("CAR_Demo_Hull"), -1);
    EXPECT_EQ(mesh->FindNodeContaining("Muzzle_R"), mesh->FindNode("CAR_Demo_Muzzle_R"));
    EXPECT_EQ(mesh->FindNodeContaining("muzzle"), -1);
    std::vector<int> found{99};
    EXPECT_EQ(mesh->FindBonesContaining("Muzzle", found), 1);
    EXPECT_EQ(found,
              (std::vector<int>{mesh->FindBone("CAR_Demo_Muzzle_L"), mesh->FindBone("CAR_Demo_Muzzle_R")}));
    EXPECT_EQ(mesh->FindBonesContaining("muzzle", found), -1);
    EXPECT_TRUE(found.empty());
    // Bone parents by name; the hull's level, the glass material and the events.
    const CMeshBone& muzzle = *mesh->m_Bones[static_cast<std::size_t>(mesh->FindBone("CAR_Demo_Muzzle_L"))];
    ASSERT_NE(muzzle.m_pParent, nullptr);
    EXPECT_STREQ(muzzle.m_pParent->m_szName, "CAR_Demo_Gun");
    const CMeshNode& hull = *mesh->m_Nodes[static_cast<std::size_t>(mesh->FindNode("CAR_Demo_Hull"))];
    ASSERT_EQ(hull.m_Lods.size(), 1u);
    EXPECT_NE(hull.m_Lods[0], nullptr);
    EXPECT_EQ(hull.m_pBone, nullptr);  // "NULL" finds no bone
    const CMeshNode& glass = *mesh->m_Nodes[static_cast<std::size_t>(mesh->FindNode("CAR_Demo_Glass"))];
    EXPECT_EQ(glass.m_pMaterial->m_nAlphaBlendEnable, 1);
    ASSERT_NE(mesh->m_pAnimation, nullptr);
    EXPECT_EQ(mesh->m_pAnimation->m_Values, (std::vector<float>{0.1f, 0.5f}));
    // The tree holds every face of every drawable node and nothing of the shadow node.
    int nFaces = 0;
    for (const auto& node : mesh->m_Nodes) nFaces += node->m_nFaceCount;
    ASSERT_NE(mesh->m_pObbTree, nullptr);
    EXPECT_EQ(mesh->m_pObbTree->GetTriangleCount(), nFaces);
}

TEST(PartMesh, EmptyFileCarriesItsAnimationAndAnEmptyTree) {
    formats::PartMeshDesc desc;
    desc.name = "Empty";
    desc.animation.name = "still";
    desc.animation.length = 3.0f;
    desc.animation.values = {1.5f};
    auto mesh = MeshOf(desc);
    EXPECT_TRUE(mesh->m_Bones.empty());
    EXPECT_TRUE(mesh->m_Nodes.empty());
    EXPECT_TRUE(mesh->m_ShadowNodes.empty());
    ASSERT_NE(mesh->m_pAnimation, nullptr);
    EXPECT_STREQ(mesh->m_pAnimation->m_szName, "still");
    EXPECT_EQ(mesh->m_pAnimation->m_fLength, 3.0f);
    EXPECT_EQ(mesh->m_pAnimation->m_Values, std::vector<float>{1.5f});
    ASSERT_NE(mesh->m_pObbTree, nullptr);
    EXPECT_EQ(mesh->m_pObbTree->GetTriangleCount(), 0);
    EXPECT_FALSE(mesh->m_pObbTree->IsProcessed());
}

TEST(PartMesh, TriangleIdsAreNodeTimes20000PlusFace) {
    formats::PartMeshDesc desc;
    desc.name = "Ids";
    desc.nodes = {Box("A", 0), Box("B", 2), Box("C", 4)};
    desc.shadowNodes = {Box("A_SHADOW", 9)};
    auto mesh = MeshOf(desc);
    const CObbTreeModel& tree = *mesh->m_pObbTree;
    ASSERT_EQ(tree.GetTriangleCount(), 36);
    const ObbTriangle* pFound = nullptr;
    for (int i = 0; i < tree.GetTriangleCount(); ++i)
        if (tree.GetTriangles()[i].m_nId == 40007) pFound = &tree.GetTriangles()[i];
    ASSERT_NE(pFound, nullptr);
    // Face 7 of the third node, its corners as stored (no axis exchange).
    const CMeshNode& third = *mesh->m_Nodes[2];
    const MeshFace& face = third.m_pFaces[7];
    EXPECT_EQ(pFound->m_P1[0], third.m_pVertices[face.a].position[0]);
    EXPECT_EQ(pFound->m_P2[1], third.m_pVertices[face.b].position[1]);
    EXPECT_EQ(pFound->m_P3[2], third.m_pVertices[face.c].position[2]);
    EXPECT_GE(pFound->m_P1[0], 3.5);  // the third box stands at x = 4
}

TEST(PartMesh, VersionTextIsCheckedWithABox) {
    platform::testing::MessageBoxRecorder boxes;
    auto mesh = MeshOf(formats::MakeDemoCarWheel());
    for (const char* szVersion : {"V.e.r.0.0.1.1.", "V.e.r.0.0.0.2.", ""}) {
        SCOPED_TRACE(szVersion);
        boxes.Clear();
        formats::PartMeshDesc desc = formats::MakeDemoCarBody();
        desc.version = szVersion;
        EXPECT_EQ(LoadBytes(*mesh, formats::PartMeshBytes(desc)), -1);
        const auto entries = boxes.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, "Invalid partmesh file version.");
        EXPECT_EQ(entries[0].caption, "Error");
        EXPECT_EQ(entries[0].uType, 0x30u);
        EXPECT_STREQ(mesh->m_szName, "CAR_Demo_Wheel");  // unchanged
    }
    // A non-zero 15th byte is a wrong version too.
    boxes.Clear();
    std::vector<std::uint8_t> bytes = formats::PartMeshBytes(formats::MakeDemoCarBody());
    bytes[14] = 'x';
    EXPECT_EQ(LoadBytes(*mesh, bytes), -1);
    EXPECT_EQ(boxes.Entries().size(), 1u);
    EXPECT_EQ(mesh->Load(nullptr, nullptr, nullptr), 0);
}

// A damaged file is refused without a box and leaves the mesh as it was.
void ExpectRefused(const std::vector<std::uint8_t>& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    platform::testing::MessageBoxRecorder boxes;
    auto mesh = MeshOf(formats::MakeDemoCarWheel());
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadBytes(*mesh, bytes), -1);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("part mesh file damaged"), std::string::npos);
    EXPECT_TRUE(boxes.Entries().empty());
    EXPECT_STREQ(mesh->m_szName, "CAR_Demo_Wheel");
    EXPECT_EQ(mesh->m_Nodes.size(), 1u);
    EXPECT_EQ(mesh->FindBone("Wheel"), 0);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t nAt, std::int32_t nValue) {
    std::memcpy(bytes.data() + nAt, &nValue, 4);
}

TEST(PartMesh, DamagedFilesAreRefused) {
    std::vector<std::size_t> ends;
    const formats::PartMeshDesc body = formats::MakeDemoCarBody();
    const std::vector<std::uint8_t> good = formats::PartMeshBytes(body, &ends);
    ASSERT_EQ(ends.back(), good.size());
    // Cut at every record, and in the middle of each record.
    for (std::size_t i = 1; i < ends.size(); ++i) {
        ExpectRefused({good.begin(), good.begin() + static_cast<long>(ends[i] - 1)},
                      "cut before " + std::to_string(i));
        ExpectRefused({good.begin(), good.begin() + static_cast<long>(ends[i - 1])},
                      "cut after " + std::to_string(i - 1));
    }
    // Counts of -1 and 2147483647 at the bone, node and shadow node counts.
    const std::size_t nBoneCount = ends[1];
    const std::size_t nNodeCount = ends[2 + body.bones.size()];
    const std::size_t nShadowCount = ends[3 + body.bones.size() + body.nodes.size()];
    for (const std::size_t nAt : {nBoneCount, nNodeCount, nShadowCount})
        for (const std::int32_t nCount : {-1, INT_MAX}) {
            std::vector<std::uint8_t> bad = good;
            Put32(bad, nAt, nCount);
            ExpectRefused(bad, "count " + std::to_string(nCount) + " at " + std::to_string(nAt));
        }
    // A part name of 128 non-zero bytes.
    formats::PartMeshDesc longName = body;
    std::vector<std::uint8_t> bad = formats::PartMeshBytes(longName);
    std::memset(bad.data() + 15, 'N', 128);
    ExpectRefused(bad, "unterminated name");
    // A stored influence naming the bone past the last one; -1 (no bone) is accepted.
    formats::PartMeshDesc wheel = formats::MakeDemoCarWheel();
    wheel.nodes[0].geometry.skin[3].influences[0].boneIndex = 1;
    ExpectRefused(formats::PartMeshBytes(wheel), "influence index equal to the bone count");
    wheel.nodes[0].geometry.skin[3].influences[0].boneIndex = -1;
    CPartMesh mesh;
    EXPECT_EQ(LoadBytes(mesh, formats::PartMeshBytes(wheel)), 1);
}

TEST(PartMesh, LevelOfDetailNamesFromExports) {
    struct Case {
        const char* szWhat;
        std::vector<formats::AseObjectDesc> objects;
        std::vector<std::string> nodes;  // expected drawable node names
        std::vector<int> bodyLods;       // per level entry of "Body": 1 present, 0 empty
    };
    const Case cases[] = {
        {"LOD2 before its base is dropped", {Quad("LOD2_Body"), Quad("Body")}, {"Body"}, {}},
        {"LOD2 after its base is entry 1", {Quad("Body"), Quad("LOD2_Body", "", 1)}, {"Body"}, {0, 1}},
        {"LOD1 and LOD2", {Quad("Body"), Quad("LOD2_Body"), Quad("LOD1_Body")}, {"Body"}, {1, 1}},
        {"LOD0 takes the rest as its name", {Quad("LOD0_Body")}, {"Body"}, {}},
        {"a negative level too", {Quad("LOD-3_Body")}, {"Body"}, {}},
        {"a level above 255 is a plain name",
         {Quad("Body"), Quad("LOD300_Body")},
         {"Body", "LOD300_Body"},
         {}},
        {"no number", {Quad("Body"), Quad("LODx_Body")}, {"Body", "LODx_Body"}, {}},
        {"no underscore", {Quad("Body"), Quad("LOD1Body")}, {"Body", "LOD1Body"}, {}},
        {"nothing after the underscore", {Quad("Body"), Quad("LOD1_")}, {"Body", "LOD1_"}, {}},
        {"LOD inside a name", {Quad("Body"), Quad("Body_LOD1")}, {"Body", "Body_LOD1"}, {}},
        {"level of a missing base", {Quad("Body"), Quad("LOD1_Wing")}, {"Body"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        auto mesh = MeshOfAse(Scene(c.objects));
        std::vector<std::string> names;
        for (const auto& node : mesh->m_Nodes) names.emplace_back(node->m_szName);
        EXPECT_EQ(names, c.nodes);
        const int nBody = mesh->FindNode("Body");
        ASSERT_GE(nBody, 0);
        std::vector<int> lods;
        for (const CMeshGeometry* pLod : mesh->m_Nodes[static_cast<std::size_t>(nBody)]->m_Lods)
            lods.push_back(pLod != nullptr ? 1 : 0);
        EXPECT_EQ(lods, c.bodyLods);
    }
}

TEST(PartMesh, BoneSelectionFromExports) {
    formats::AseObjectDesc keyed = Quad("Keyed");
    keyed.positionSamples = {{0, {0, 0, 0}}, {4800, {0, 0, 1}}};
    formats::AseObjectDesc skinned = Quad("Skinned", "Helper");
    for (int v = 0; v < 4; ++v) skinned.physique.push_back({false, "Helper", {}});
    const auto mesh = MeshOfAse(
        Scene({Helper("Helper"), keyed, Quad("UnderHelper", "helper"), Quad("UnderKeyed", "Keyed"),
               Quad("UnderPlain", "UnderKeyed"), Quad("Orphan", "Missing"), skinned, Quad("Root")}));
    std::vector<std::string> bones;
    for (const auto& bone : mesh->m_Bones) bones.emplace_back(bone->m_szName);
    // A helper always; a keyed object always; an unanimated, unskinned object only under a helper
    // or an animated object (parents matched without regard to case).
    EXPECT_EQ(bones, (std::vector<std::string>{"Helper", "Keyed", "UnderHelper", "UnderKeyed"}));
    // The keyed node hangs from its own bone; the skinned one resolved its skin bones.
    const CMeshNode& keyedNode = *mesh->m_Nodes[static_cast<std::size_t>(mesh->FindNode("Keyed"))];
    EXPECT_STREQ(keyedNode.m_szParentName, "Keyed");
    EXPECT_EQ(keyedNode.m_nBoneIndex, 1);
    const CMeshNode& skinnedNode = *mesh->m_Nodes[static_cast<std::size_t>(mesh->FindNode("Skinned"))];
    ASSERT_NE(skinnedNode.m_pSkin, nullptr);
    EXPECT_EQ(skinnedNode.m_pSkin[0].m_pInfluences[0].m_nBoneIndex, 0);
    // Controllers for the bones; the animation is named for part meshes.
    ASSERT_NE(mesh->m_pAnimation, nullptr);
    EXPECT_STREQ(mesh->m_pAnimation->m_szName, "PhysicBaseMeshPart");
    ASSERT_EQ(mesh->m_pAnimation->m_Controllers.size(), 4u);
    ASSERT_NE(mesh->m_pAnimation->m_Controllers[1], nullptr);
    EXPECT_EQ(mesh->m_pAnimation->m_Controllers[1]->m_PositionKeys.size(), 2u);
    EXPECT_FLOAT_EQ(mesh->m_pAnimation->m_fLength, 1.0f);
    // Flag 0: a bone without keys gets empty tracks, sampled as its stored pose.
    ASSERT_NE(mesh->m_pAnimation->m_Controllers[0], nullptr);
    EXPECT_TRUE(mesh->m_pAnimation->m_Controllers[0]->m_PositionKeys.empty());
}

TEST(PartMesh, AseHasAnimatedObjectWalksTheNames) {
    formats::AseObjectDesc keyed = Quad("Keyed");
    keyed.scaleKeys = {{0, {1, 1, 1}}};
    CAseModel model;
    ASSERT_EQ(ase_test::LoadText(formats::WriteAse(Scene({Quad("Plain"), keyed, Helper("Marker")})), model),
              1);
    struct Case {
        std::vector<std::string> names;
        bool bExpected;
    };
    const Case cases[] = {
        {{"Plain", ""}, false},
        {{"keyed", ""}, true},
        {{"MARKER", ""}, true},
        {{"Plain", "Keyed", ""}, true},
        {{"Missing", "Keyed", ""}, false},
        {{"", "Keyed"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::array<char, 128>> names(c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i)
            std::strncpy(names[i].data(), c.names[i].c_str(), 127);
        EXPECT_EQ(
            AseHasAnimatedObject(&model, reinterpret_cast<const char(*)[128]>(names.data()), names.size()),
            c.bExpected)
            << testing::PrintToString(c.names);
    }
    EXPECT_TRUE(AseListHasName(&model, "marker"));
    EXPECT_FALSE(AseListHasName(&model, ""));
    EXPECT_FALSE(AseListHasName(nullptr, "Plain"));
}

TEST(PartMesh, EventObjectSetsTheEventTimes) {
    for (const int nKeys : {1, 3}) {
        SCOPED_TRACE(nKeys);
        formats::AseObjectDesc events = Quad("node_nodification");
        for (int k = 0; k < nKeys; ++k) events.scaleKeys.push_back({1600 * k, {1, 1, 1}});
        auto mesh = MeshOfAse(Scene({Helper("Hub"), events}));
        ASSERT_NE(mesh->m_pAnimation, nullptr);
        // The object is a bone (it has keys) but gets no controller.
        const int nBone = mesh->FindBone("Node_Nodification");
        ASSERT_GE(nBone, 0);
        EXPECT_EQ(mesh->m_pAnimation->m_Controllers[static_cast<std::size_t>(nBone)], nullptr);
        if (nKeys == 1)
            EXPECT_TRUE(mesh->m_pAnimation->m_Values.empty());
        else
            EXPECT_EQ(mesh->m_pAnimation->m_Values, (std::vector<float>{1.0f / 3.0f, 2.0f / 3.0f}));
    }
}

TEST(PartMesh, RotorExportResolvesSkinAndParentsIgnoringCase) {
    formats::AseSceneDesc scene = formats::MakeDemoRotorAse();
    // The blades name their bone in another case than the hub's own name.
    for (auto& physique : scene.objects[1].physique) physique.rigidBone = "ROTOR_HUB";
    scene.objects[1].parent = "rotor_hub";
    auto mesh = MeshOfAse(scene, "kv_rotor");
    EXPECT_STREQ(mesh->m_szName, "kv_rotor");
    const int nHub = mesh->FindBone("Rotor_Hub");
    ASSERT_GE(nHub, 0);
    const int nBlades = mesh->FindNode("Seat[0,1,2,3]_BH_Fprofel_rot01");
    ASSERT_GE(nBlades, 0);
    const CMeshNode& blades = *mesh->m_Nodes[static_cast<std::size_t>(nBlades)];
    ASSERT_NE(blades.m_pSkin, nullptr);
    for (int v = 0; v < blades.m_nVertexCount; ++v)
        EXPECT_EQ(blades.m_pSkin[v].m_pInfluences[0].m_nBoneIndex, nHub);
    ASSERT_EQ(blades.m_Lods.size(), 1u);
    ASSERT_NE(blades.m_Lods[0], nullptr);
    ASSERT_NE(blades.m_Lods[0]->m_pSkin, nullptr);
    EXPECT_EQ(blades.m_Lods[0]->m_pSkin[0].m_pInfluences[0].m_nBoneIndex, nHub);
    // Bind-space influence positions: the hub stands at y = 2, the blades at y = 1.95.
    EXPECT_NEAR(blades.m_pSkin[0].m_pInfluences[0].position[1], -0.05f, 1e-4f);
    EXPECT_EQ(mesh->FindShadowNode("Rotor_SHADOW"), 0);
    EXPECT_EQ(mesh->FindNode("Rotor_SHADOW"), -1);
    ASSERT_NE(mesh->m_pAnimation, nullptr);
    EXPECT_EQ(mesh->m_pAnimation->m_Values, (std::vector<float>{1.0f / 3.0f, 2.0f / 3.0f}));
    EXPECT_FLOAT_EQ(mesh->m_pAnimation->m_fLength, 1.0f);
    EXPECT_NE(mesh->m_pAnimation->m_Controllers[static_cast<std::size_t>(nHub)], nullptr);
    // The generated body resolves parents ignoring case as well.
    formats::PartMeshDesc body = formats::MakeDemoCarBody();
    body.bones[5].parentName = "car_demo_gun_mount";
    body.nodes[5].parentName = "CAR_DEMO_GUN";
    auto loaded = MeshOf(body);
    ASSERT_NE(loaded->m_Bones[5]->m_pParent, nullptr);
    EXPECT_STREQ(loaded->m_Bones[5]->m_pParent->m_szName, "CAR_Demo_Gun_Mount");
    EXPECT_EQ(loaded->m_Nodes[5]->m_nBoneIndex, 5);
}

TEST(PartMesh, NullInputsChangeNothing) {
    CPartMesh mesh;
    EXPECT_EQ(mesh.BuildFromAse(nullptr, "x", nullptr, nullptr), -1);
    EXPECT_EQ(mesh.ApplyAnimation(nullptr), -1);
    EXPECT_EQ(mesh.ResolveSkinBones(nullptr), -1);
    EXPECT_EQ(mesh.ResolveNodeSkinBones(nullptr), -1);
    EXPECT_EQ(mesh.m_pAnimation, nullptr);
    CMeshGeometry unskinned;
    EXPECT_EQ(mesh.ResolveSkinBones(&unskinned), -1);  // no faces
}

TEST(PartMesh, ApplyAnimationSamplesKeysAndFallsBackToTheBindPose) {
    auto mesh = MeshOf(formats::MakeDemoCarBody());
    MotionEntry motion{1, 1.0f, mesh->m_pAnimation.get()};
    MotionChannel state;
    state.current = &motion;
    state.time = 0.1f;
    ASSERT_EQ(mesh->ApplyAnimation(&state), 1);
    mesh->UpdateBoneMatrices();
    const CMeshBone& gun = *mesh->m_Bones[5];
    const CMeshBone& muzzle = *mesh->m_Bones[6];
    // The gun has recoiled 0.2 back from its mount; the muzzle follows it. (The body is stored in
    // its own frame: x up from its origin 0.8 above the ground, y forward; every length times the
    // car's scale.)
    constexpr float k = formats::kDemoCarScale;
    EXPECT_NEAR(gun.m_Matrix.m[3][1], 0.0f, 1e-4f);
    EXPECT_NEAR(gun.m_Matrix.m[3][0], 0.65f * k, 1e-4f);
    EXPECT_NEAR(muzzle.m_Matrix.m[3][1], 0.8f * k, 1e-4f);
    // Without a motion every bone takes its bind-local matrix.
    state.current = nullptr;
    ASSERT_EQ(mesh->ApplyAnimation(&state), 1);
    EXPECT_NEAR(mesh->m_Bones[5]->m_Matrix.m[3][1], 0.15f * k, 1e-5f);
}

}  // namespace
