// kvdump ase on the demo exports: key counts and sampled values, materials and their bitmaps.
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvdump/DumpAse.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

// Writes demo scenes out as ASE text in a temporary install tree, runs the ase dump on the native
// path and searches the captured output for expected pieces. Between them the cases cover
// animation keys and sampled values, objects with their materials, and a scene built by hand with
// two maps in one material. The exit code is checked beside the text: 0 for a dump, 1 for a path
// where nothing was written.
TEST(KvDumpAse, PrintsKeysAndSampledValues) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("StaticMesh/Effect/kv_anim_node.ase",
                               formats::WriteAse(formats::MakeDemoAnimNodeAse())));
    // Starts at -1, so the 0 expected below can only come from the dump itself.
    int nResult = -1;
    const std::string text = kvdump_test::DumpFileText(
        &kvdump::DumpAse, tree.NativePath("StaticMesh/Effect/kv_anim_node.ase"), nResult);
    EXPECT_EQ(nResult, 0);
    EXPECT_NE(text.find("node \"Spinner\" parent \"\" keys: 7 position, 3 rotation, 2 scale; length 1.0000"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("position at 0.5000: 6.0000 1.0000 0.0000"), std::string::npos) << text;
    EXPECT_NE(text.find("scale at 1.0000: 2.0000 2.0000 2.0000"), std::string::npos) << text;
    // An object without faces still gets a line; its material prints as -1, while the first real
    // material is 0.
    EXPECT_NE(text.find("object \"Spinner\" parent \"\": 0 vertices, 0 faces, 1 groups, material -1"),
              std::string::npos)
        << text;
}

TEST(KvDumpAse, MaterialsAndMissingFiles) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("kv_box.ase", formats::WriteAse(formats::MakeDemoBoxAse())));
    int nResult = -1;
    const std::string text =
        kvdump_test::DumpFileText(&kvdump::DumpAse, tree.NativePath("kv_box.ase"), nResult);
    EXPECT_EQ(nResult, 0);
    EXPECT_NE(text.find("  material 1 \"Crate_glass_AB\" bitmap \"dxt5.dds\" AB"), std::string::npos) << text;
    EXPECT_NE(
        text.find(
            "object \"Glow_quad\" parent \"\": 4 vertices, 2 faces, 1 groups, material 0, alpha blended"),
        std::string::npos)
        << text;
    // Nothing was written at this path. nResult still holds 0 from the dump above, so the 1 must
    // come from this call.
    kvdump_test::DumpFileText(&kvdump::DumpAse, tree.NativePath("missing.ase"), nResult);
    EXPECT_EQ(nResult, 1);
}

TEST(KvDumpAse, BumpMapAfterTheDiffuseMapKeepsTheDiffuseBitmap) {
    formats::AseSceneDesc scene;
    // One material with two bitmaps: the bump entry must not replace wall_diffuse.tga as the
    // bitmap printed.
    scene.materials = {{"Wall", "wall_diffuse.tga", "", "", {}, {{"*MAP_BUMP", "wall_bump.tga"}}}};
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("wall.ase", formats::WriteAse(scene)));
    int nResult = -1;
    const std::string text =
        kvdump_test::DumpFileText(&kvdump::DumpAse, tree.NativePath("wall.ase"), nResult);
    EXPECT_EQ(nResult, 0);
    EXPECT_NE(text.find("material 0 \"Wall\" bitmap \"wall_diffuse.tga\""), std::string::npos) << text;
}

}  // namespace
