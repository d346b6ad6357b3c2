// kvdump smf and tmf on the generated ladder and pine, and on a file the reader refuses.
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/StaticMeshWriter.h"
#include "tools/kvdump/DumpStatic.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

// Builds the ladder with the content writer and dumps it through its native path. The ids run from
// 0 to 11, one for each of the 12 triangles, so a face dropped or numbered twice changes the last
// line.
TEST(KvDumpStatic, TheLadderListsItsVolumesHelpersAndIds) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("StaticMesh/StandardMesh/kv_ladder.smf",
                               formats::WriteSmf(formats::MakeDemoLadderSmf())));
    // Starts at a value the test does not accept, so the 0 below has to come from the dump itself.
    int nResult = -1;
    const std::string text = kvdump_test::DumpFileText(
        kvdump::DumpSmf, tree.NativePath("StaticMesh/StandardMesh/kv_ladder.smf"), nResult);
    EXPECT_EQ(nResult, 0);
    kvdump_test::ExpectDumpLines(text,
                                 {
                                     "standard mesh \"kv_ladder\" kind 0 fileValue 128: 1 levels of detail",
                                     "level 0: node \"kv_ladder\" parent \"NULL\"",
                                     "3 hulls",
                                     "hull 0: kind -1, 6 planes",
                                     "hull 1: kind 1, 6 planes",
                                     "hull 2: kind 2, 6 planes",
                                     "box (-2 0 -0.25) - (2 20 0.25)",
                                     "2 helpers",
                                     "helper 0: \"Bone_lad_Up\"",
                                     "helper 1: \"Bone_lad_01\"",
                                     "adjacency: 0 faces",
                                     "segment tree (flags 0): 12 triangles, ids 0 1 2 3 4 5 6 7 8 9 10 11",
                                 });
}

// The triangle count can be worked out from the ids: 7 for the trunk (0 to 5 and 7), 4 from 100000
// and 4 from 200000 make 15. Leaving out face 6 does not renumber face 7, so ids still name the
// faces of the source mesh.
TEST(KvDumpStatic, ThePineListsBothNodeListsAndLeavesTheCapOut) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(
        tree.WriteFile("StaticMesh/TreeMesh/kv_pine.tmf", formats::WriteTmf(formats::MakeDemoPineTmf())));
    int nResult = -1;
    const std::string text = kvdump_test::DumpFileText(
        kvdump::DumpTmf, tree.NativePath("StaticMesh/TreeMesh/kv_pine.tmf"), nResult);
    EXPECT_EQ(nResult, 0);
    kvdump_test::ExpectDumpLines(
        text, {
                  "tree mesh \"kv_pine\" kind 1: 1 solid, 2 pass-through nodes",
                  "solid 0: node \"trunk\" parent \"NULL\"",
                  "pass-through 1: node \"crown_top\" parent \"NULL\"",
                  "1 hulls",
                  // The trunk's cap (face 6) carries "f" and is left out.
                  "segment tree (flags 0): 15 triangles, ids 0 1 2 3 4 5 7 100000 100001 100002 "
                  "100003 200000 200001 200002 200003",
              });
}

// Both failures must give result 1 and an empty text, which means nothing may be printed before
// the file has been accepted.
TEST(KvDumpStatic, ARefusedOrMissingFileIsOne) {
    platform::testing::TempInstallTree tree;
    // Keeps the first 40 bytes of the same ladder that dumps well above, so the cut is the one
    // reason for the refusal.
    ASSERT_TRUE(tree.WriteFile("cut.smf", formats::WriteSmf(formats::MakeDemoLadderSmf()).substr(0, 40)));
    // Starts at 0, the success value, so the 1 expected next must have been set by the call.
    int nResult = 0;
    EXPECT_TRUE(kvdump_test::DumpFileText(kvdump::DumpSmf, tree.NativePath("cut.smf"), nResult).empty());
    EXPECT_EQ(nResult, 1);
    EXPECT_TRUE(kvdump_test::DumpFileText(kvdump::DumpTmf, tree.NativePath("missing.tmf"), nResult).empty());
    EXPECT_EQ(nResult, 1);
}

}  // namespace
