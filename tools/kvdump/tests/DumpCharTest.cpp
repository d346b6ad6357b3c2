// kvdump chf and cvf on the generated soldier and its hit volumes, and on files they refuse.
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvdump/DumpChar.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

// Checks the chf and cvf dumps against a generated soldier and its hit volumes, then against files
// that must be refused. The writers return byte vectors while the temporary tree takes strings, so
// content passes through this helper first; the iterator pair copies every byte, zeros included,
// where a C string would stop at the first one. Each stored file is then dumped by path, and both
// the text and the exit code are checked.
std::string CharBytes(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(KvDumpChar, TheSoldierAndItsHitVolumes) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("Animation/3rd_motion.chf",
                               CharBytes(formats::CharMeshBytes(formats::MakeThirdPersonChar()))));
    ASSERT_TRUE(tree.WriteFile("Animation/3rd_motion.cvf",
                               CharBytes(formats::HitVolumeBytes(formats::MakeThirdPersonHitVolumes()))));
    int nResult = -1;
    std::string text =
        kvdump_test::DumpFileText(&kvdump::DumpChf, tree.NativePath("Animation/3rd_motion.chf"), nResult);
    EXPECT_EQ(nResult, 0);
    // These lines are matched up to their line end, so extra text after one fails the test. The
    // body's 112 vertices and 168 faces are 14 times the weapon's 8 and 12, in step with the 14
    // bones.
    kvdump_test::ExpectDumpLines(
        text, {
                  "2 channels",
                  "14 bones",
                  "  bone 0 \"Bip01_Pelvis\" channel 0 parent none",
                  "  bone 4 \"Bip01_Head\" channel 1 parent \"Bip01_Neck\"",
                  "  node \"Body\" skinned, 112 vertices, 168 faces, 0 levels, morphed",
                  "  node \"Weapon\" on bone \"Bip01_R_Hand\", 8 vertices, 12 faces, 0 levels",
                  "  motion \"run\" loop length 0.8 speed 1, 8 bones animated, events: 0.2 0.6",
                  "  motion \"fire\" once length 0.3 speed 1, 2 bones animated, events: 0.05",
                  "  link \"NODE_gun_flame\" bone 13 \"Bip01_R_Hand\"",
                  "  slot 0 empty",
                  "  slot 1 \"Body\", 1 targets",
              });
    // Searched without a line end, so the line may go on after the centre. The cvf dump below must
    // give the same centre for the head.
    EXPECT_NE(text.find("  \"Bip01_Head\" centre (0, 0, 0.11)"), std::string::npos) << text;

    text = kvdump_test::DumpFileText(&kvdump::DumpCvf, tree.NativePath("Animation/3rd_motion.cvf"), nResult);
    EXPECT_EQ(nResult, 0);
    kvdump_test::ExpectDumpLines(text,
                                 {"3 entries", "  \"Bip01_Tail\" centre (0, 0, 0) half extents (1, 1, 1)",
                                  "  \"Bip01_Head\" centre (0, 0, 0.11) half extents (0.11, 0.11, 0.13)"});
}

TEST(KvDumpChar, RefusedFiles) {
    platform::testing::TempInstallTree tree;
    formats::CharMeshDesc newer = formats::MakeFirstPersonChar();
    // Only the version text differs from what the writer normally gets, so the refusal of this
    // file rests on the version.
    newer.version = "V.e.r.0.0.0.2.";
    ASSERT_TRUE(tree.WriteFile("Animation/newer.chf", CharBytes(formats::CharMeshBytes(newer))));
    std::string cut = CharBytes(formats::HitVolumeBytes(formats::MakeThirdPersonHitVolumes()));
    // One byte off the end is enough: the reader must notice that the last entry is incomplete.
    cut.resize(cut.size() - 1);
    ASSERT_TRUE(tree.WriteFile("Animation/cut.cvf", cut));
    int nResult = 0;
    (void)kvdump_test::DumpFileText(&kvdump::DumpChf, tree.NativePath("Animation/missing.chf"), nResult);
    EXPECT_EQ(nResult, 1);
    (void)kvdump_test::DumpFileText(&kvdump::DumpChf, tree.NativePath("Animation/newer.chf"), nResult);
    EXPECT_EQ(nResult, 1);
    (void)kvdump_test::DumpFileText(&kvdump::DumpCvf, tree.NativePath("Animation/cut.cvf"), nResult);
    EXPECT_EQ(nResult, 1);
}

}  // namespace
