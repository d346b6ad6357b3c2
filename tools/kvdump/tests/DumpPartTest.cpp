// kvdump pkf and prf on the generated car body and flag, and on files they refuse.
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/PartMeshWriter.h"
#include "tools/kvdump/DumpPart.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

// Checks the pkf dump on a generated car body and the prf dump on a generated flag, then files
// both must refuse. Content goes from a description through the writer to a byte vector, and this
// helper turns that into the string the temporary tree stores, keeping zero bytes. Accepted files
// print to the captured stream and return 0. Refused ones leave that stream empty, return 1 and
// explain themselves on stderr.
std::string PartBytes(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(KvDumpPart, TheCarBodyWithItsSeatGroups) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Body.pkf",
                               PartBytes(formats::PartMeshBytes(formats::MakeDemoCarBody()))));
    int nResult = -1;
    const std::string text = kvdump_test::DumpFileText(
        &kvdump::DumpPkf, tree.NativePath("StaticMesh/Vehicle/CAR_Demo_Body.pkf"), nResult);
    EXPECT_EQ(nResult, 0);
    // The mirror names both seats in its brackets and so must appear in the group of seat 0 and of
    // seat 1, while the dash is in the first alone. The 120 triangles of the tree equal 10 nodes
    // of 12 faces, the count the hull and mirror show.
    kvdump_test::ExpectDumpLines(
        text, {
                  "part \"CAR_Demo_Body\"",
                  "10 bones",
                  "  bone 5 \"CAR_Demo_Gun\" parent \"CAR_Demo_Gun_Mount\"",
                  "  bone 9 \"Steer\" parent none",
                  "10 nodes",
                  "seat 0 group: \"Seat[0]_Dash\" \"Seat[0,1]_Mirror\"",
                  "seat 1 group: \"Seat[0,1]_Mirror\"",
                  "1 shadow nodes",
                  "animation \"CAR_Demo_Recoil\" once length 0.5 speed 1, 1 bones animated, events: 0.1 0.5",
                  "tree: 120 triangles",
              });
    // These are searched as parts of lines, since more may follow them on the same line.
    EXPECT_NE(text.find("  node \"CAR_Demo_Hull\" unparented, 8 vertices, 12 faces, 1 levels"),
              std::string::npos);
    EXPECT_NE(text.find("  node \"CAR_Demo_Gun\" on bone \"CAR_Demo_Gun\""), std::string::npos);
    EXPECT_NE(text.find("material \"CarGlass_AB\" blended"), std::string::npos);
    EXPECT_NE(text.find("\"Seat[0,1]_Mirror\" unparented, 8 vertices, 12 faces, 0 levels, material "
                        "\"CarPaint\", seats 0 1"),
              std::string::npos);
}

TEST(KvDumpPart, TheFlagPrefab) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(
        tree.WriteFile("StaticMesh/Flag/Flag_1.prf", PartBytes(formats::PrefabBytes(formats::MakeDemoFlag(1)))));
    int nResult = -1;
    const std::string text =
        kvdump_test::DumpFileText(&kvdump::DumpPrf, tree.NativePath("StaticMesh/Flag/Flag_1.prf"), nResult);
    EXPECT_EQ(nResult, 0);
    // The controller has rotation keys only, and its length of 2 is also the length of the clock.
    kvdump_test::ExpectDumpLines(text, {
                                           "2 nodes",
                                           "3 bones",
                                           "  bone 1 \"Flag_B1\" parent \"Flag_B0\"",
                                           "  controller 2: 0 position, 5 rotation, 0 scale keys, length 2",
                                           "clock time 0 speed 1 length 2",
                                       });
    EXPECT_NE(text.find("  node \"Flag_Cloth\" skinned, 8 vertices"), std::string::npos);
}

TEST(KvDumpPart, RefusedFiles) {
    // Declared before any dump so that a message box raised by a refusal is recorded for the count
    // at the end.
    platform::testing::MessageBoxRecorder boxes;
    platform::testing::TempInstallTree tree;
    formats::PartMeshDesc body = formats::MakeDemoCarBody();
    // The mesh stays as generated; only the version text is changed.
    body.version = "V.e.r.0.0.1.1.";
    ASSERT_TRUE(tree.WriteFile("a.pkf", PartBytes(formats::PartMeshBytes(body))));
    std::vector<std::uint8_t> flag = formats::PrefabBytes(formats::MakeDemoFlag(0));
    flag.resize(flag.size() - 3);
    ASSERT_TRUE(tree.WriteFile("b.prf", PartBytes(flag)));
    int nResult = -1;
    // Capturing has to start before the first refused dump and is ended by GetCapturedStderr, so
    // one text holds the messages of all three.
    testing::internal::CaptureStderr();
    EXPECT_EQ(kvdump_test::DumpFileText(&kvdump::DumpPkf, tree.NativePath("a.pkf"), nResult), "");
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(kvdump_test::DumpFileText(&kvdump::DumpPrf, tree.NativePath("b.prf"), nResult), "");
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(kvdump_test::DumpFileText(&kvdump::DumpPrf, tree.NativePath("missing.prf"), nResult), "");
    EXPECT_EQ(nResult, 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("is not a part mesh"), std::string::npos);
    EXPECT_NE(errors.find("is not a prefab"), std::string::npos);
    EXPECT_NE(errors.find("cannot open"), std::string::npos);
    // Three files are refused, but exactly one box may be raised.
    EXPECT_EQ(boxes.Entries().size(), 1u);
}

}  // namespace
