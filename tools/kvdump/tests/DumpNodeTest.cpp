// kvdump node on the demo skinned export and on a stored node: counts after welding, the skin
// summary, groups with their primitive types, the material tree and the level list.
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/MeshWriter.h"
#include "tools/kvdump/DumpNode.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

// Dumps nodes from two sources through the same command: an ASE export, from which nodes have to
// be built, and a binary node assembled by hand here. The expected lines cover hierarchy, vertex
// and face counts, skinning, draw batches, materials and levels of detail. The stored node is then
// cut short to check that a refusal prints nothing and returns 1.
TEST(KvDumpNode, NodesBuiltFromTheDemoSkinnedExport) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("StaticMesh/Effect/kv_bone_chain.ase",
                               formats::WriteAse(formats::MakeDemoBoneChainAse())));
    int nResult = -1;
    const std::string text = kvdump_test::DumpFileText(
        &kvdump::DumpNode, tree.NativePath("StaticMesh/Effect/kv_bone_chain.ase"), nResult);
    EXPECT_EQ(nResult, 0);
    // The skin line accounts for every vertex: 2 rigid and 2 blended make the 4 of the mesh.
    kvdump_test::ExpectDumpLines(
        text,
        {
            "node \"Bone_Root\" parent \"NULL\"",
            "node \"Bone_Upper_Arm\" parent \"Bone_Root\"",
            "node \"Arm_skin\" parent \"NULL\"",
            "  4 vertices, 2 faces, 4 draw vertices",
            "  skin: 2 rigid, 2 blended vertices; bones: \"Bone_Fore_Arm\" \"Bone_Root\" \"Bone_Upper_Arm\"",
            "  material \"\" disabled texture \"\" states blend 0 test 0 func 5 ref 0x0 dest 6 src 5 z 1 "
            "zwrite 1 cull 2 options",
            "  0 levels of detail",
        });
    // The search stops at the batch number, so the way the two faces are split into primitives is
    // left open.
    EXPECT_NE(text.find("  group 0: 2 faces, material none; batch 0: "), std::string::npos) << text;
}

TEST(KvDumpNode, AStoredNodeWithItsGroupsMaterialsAndLevels) {
    formats::GeometryBlockDesc quad;
    quad.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{1, 1, 0}}};
    quad.faces = {{0, 1, 2, 0, 0}, {2, 1, 3, 0, 1}};
    quad.groupFaceCounts = {1, 1};
    // Each entry is a primitive type with its indices. Type 1 in the first group prints as "strip
    // 3"; types 0 and 2 in the second share one batch and print as "list 3 fan 3", 3 being the
    // index count.
    quad.drawGroups = {{{{1, {0, 1, 2}}}}, {{{0, {2, 1, 3}}, {2, {2, 1, 3}}}}};
    formats::MaterialRecordDesc sub;
    sub.enabled = 1;
    sub.name = "Chrome (/R)";
    sub.textureName = "chrome.dds";
    formats::MaterialRecordDesc top;
    top.name = "Multi";
    // Two sub-materials for two groups: the groups print the sub-material's name, not "Multi".
    top.subs = {sub, sub};
    // The second level is left empty on purpose: it still counts, giving 2 levels, and prints as
    // absent.
    formats::MeshNodeDesc node{"Wheel", "Axle", quad, top, {quad, std::nullopt}};
    std::vector<std::uint8_t> bytes;
    formats::AppendMeshNode(bytes, node);
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("wheel.dmf", std::string(bytes.begin(), bytes.end())));
    int nResult = -1;
    const std::string text =
        kvdump_test::DumpFileText(&kvdump::DumpNode, tree.NativePath("wheel.dmf"), nResult);
    EXPECT_EQ(nResult, 0);
    // The top material never sets enabled and prints as disabled, the sub-material sets it to 1.
    // Since line ends are matched, "reflective" must follow the options of "Chrome (/R)" and must
    // not follow those of "Multi".
    kvdump_test::ExpectDumpLines(
        text,
        {
            "node \"Wheel\" parent \"Axle\"",
            "  group 0: 1 faces, material \"Chrome (/R)\"; batch 0: strip 3",
            "  group 1: 1 faces, material \"Chrome (/R)\"; batch 0: list 3 fan 3",
            "  material \"Multi\" disabled texture \"\" states blend 0 test 0 func 5 ref 0x0 dest 6 src 5 "
            "z 1 zwrite 1 cull 2 options",
            "    material \"Chrome (/R)\" enabled texture \"chrome.dds\" states blend 0 test 0 func 5 ref "
            "0x0 dest 6 src 5 z 1 zwrite 1 cull 2 options reflective",
            "  2 levels of detail",
            "  level 1:",
            "  level 2: absent",
        });

    // With the last 3 bytes gone the node can't be read to its end, and no partial dump may
    // appear.
    bytes.resize(bytes.size() - 3);
    ASSERT_TRUE(tree.WriteFile("cut.dmf", std::string(bytes.begin(), bytes.end())));
    EXPECT_EQ(kvdump_test::DumpFileText(&kvdump::DumpNode, tree.NativePath("cut.dmf"), nResult), "");
    EXPECT_EQ(nResult, 1);
    kvdump_test::DumpFileText(&kvdump::DumpNode, tree.NativePath("missing.dmf"), nResult);
    EXPECT_EQ(nResult, 1);
}

}  // namespace
