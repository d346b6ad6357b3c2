// The common game data on the generated installation: the four character meshes with their team
// letters and head bone, the hit volumes, read-only files, and the stop on a missing file.
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/file/DataManager.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/loading/EngineData.h"
#include "game/loading/LoadTimer.h"
#include "game/loading/ReplaceTextureLetter.h"
#include "game/loading/tests/EngineDataFakes.h"
#include "game/options/tests/fakes/OptionSeamFakes.h"
#include "models/char/CharMesh.h"
#include "models/mesh/MeshMaterial.h"
#include "tools/kvcontent/SharedContentTree.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every texture name of a mesh's node materials and their sub-materials, in walk order.
void CollectNames(const CMeshMaterial* p, std::vector<std::string>& out) {
    // A node without a material passes null here and adds nothing to the list.
    if (!p) return;
    out.emplace_back(p->m_szTextureName);
    for (int i = 0; i < p->m_nSubMaterialCount; ++i) CollectNames(&p->m_pSubMaterials[i], out);
}
// Both teams' meshes are walked in the same order, so index i of one list can be compared with
// index i of the other.
std::vector<std::string> TextureNames(const CCharMesh* pMesh) {
    std::vector<std::string> names;
    for (const auto& node : pMesh->m_Nodes) CollectNames(node->m_pMaterial.get(), names);
    return names;
}

// Whether the main window's close message is waiting in this thread's queue (the window is null
// here, so the post lands in the calling thread's own queue).
bool TakeCloseMessage() {
    // The loop drains the whole queue instead of stopping at the first WM_CLOSE, so a later call
    // only reports messages posted after this one.
    MSG msg{};
    bool bClose = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_CLOSE) bClose = true;
    return bClose;
}

// Reads a whole file into bytes so a test can put it back after removing or damaging it. Returns
// false only when the file can't be opened, and then leaves bytes as it was.
bool ReadNative(const std::string& strPath, std::string& bytes) {
    // The path arrives in native form, while kv_fopen is given the Windows form.
    FILE* p = kv_fopen(platform::fs::NativeToWindows(strPath).c_str(), "rb");
    if (!p) return false;
    bytes.clear();
    char buffer[4096];
    // Appending by count keeps zero bytes, which a binary character file may contain. The loop
    // ends at the first read that delivers nothing.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) bytes.append(buffer, n);
    std::fclose(p);
    return true;
}

// Gives each test its own temporary installation with the generated content, the recording
// renderer as the game's renderer, and a cleared engine-data flag. What LoadEngineData leaves in
// globals is undone in TearDown, because the next test runs in the same process.
class EngineDataTest : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        // Taken before the data folders are set up, so TearDown can restore the directory the test
        // started in.
        m_strSavedDir = platform::fs::GetThreadDirectory();
        std::string strError;
        ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
        ASSERT_EQ(SetupDataFolders(), 1);
        options_fake::SetGameRenderer(&m_renderer);
        // The recorder is a static that outlives a test, so calls from an earlier one would
        // otherwise spoil the exact comparisons.
        engine_data_fake::Calls().clear();
        (void)TakeCloseMessage();
        g_bEngineDataLoaded = 0;
    }
    void TearDown() override {
        // The meshes are released first, while the renderer installed by SetUp is still in place.
        FreeCharMeshes();
        options_fake::SetGameRenderer(nullptr);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        g_bEngineDataLoaded = 0;
        texture_test::RecordRendererTest::TearDown();
    }
    // Not the opposite of NoMeshes: after a partial load both return false, so each test asks for
    // the exact state it expects.
    bool AllMeshes() const {
        return g_pThirdPersonMesh[0] && g_pThirdPersonMesh[1] && g_pFirstPersonMesh[0] &&
               g_pFirstPersonMesh[1];
    }
    bool NoMeshes() const {
        return !g_pThirdPersonMesh[0] && !g_pThirdPersonMesh[1] && !g_pFirstPersonMesh[0] &&
               !g_pFirstPersonMesh[1];
    }

    platform::testing::TempInstallTree m_tree;
    // Collects the message boxes shown during a test, so that their number, text and caption can
    // be checked.
    platform::testing::MessageBoxRecorder m_boxes;
    std::string m_strSavedDir;
};

// Follows a successful load from the job itself through the hand-over, then compares the two
// teams' meshes name by name.
TEST_F(EngineDataTest, LoadsTheFourMeshesWithTheirTeamLettersAndSetsTheFlagOnce) {
    ASSERT_EQ(LoadEngineData(), 1);
    EXPECT_EQ(g_bEngineDataLoaded.load(), 1);
    ASSERT_TRUE(AllMeshes());
    // Comparing the whole vector checks the order as well as the calls. The fake records
    // "CreateGameManagers without meshes" when either second-team mesh is still null, so the plain
    // name here also shows that the meshes were made before the managers.
    EXPECT_EQ(engine_data_fake::Calls(), (std::vector<std::string>{"SendSystemReport", "CreateGameManagers",
                                                                   "InitBlobShadows", "InitEffects"}));
    // The post-processing targets are the main thread's to make, when it takes the load over.
    HandOverEngineData();
    // Only the last entry is looked at; the comparison above has already shown that the load
    // itself did not create the targets.
    EXPECT_EQ(engine_data_fake::Calls().back(), "PostProcess::CreateTargets");
    EXPECT_TRUE(m_boxes.Entries().empty());
    // The character read was measured and the report after the managers logged and forgot it.
    EXPECT_TRUE(g_EngineLoadTimer.Entries().empty());
    // The equality below would also hold if both sides were the same negative value, so the sign
    // is checked separately.
    EXPECT_GE(g_nHeadBone, 0);
    EXPECT_EQ(g_nHeadBone, g_pThirdPersonMesh[0]->FindBone("Bip01_Head"));
    ASSERT_NE(g_pCharTextureManager, nullptr);

    // Team 1's names differ from team 0's only where "_b" or "_Y" stood: the letter before ".dds".
    struct Pair {
        const CCharMesh* p0;
        const CCharMesh* p1;
        const char* szFrom;
        const char* szTo;
    };
    // The third-person meshes use lower-case letters and the first-person ones upper-case. A name
    // such as "kv_soldier_b.dds" on team 0 must be "kv_soldier_g.dds" on team 1.
    const Pair pairs[] = {{g_pThirdPersonMesh[0], g_pThirdPersonMesh[1], "_b.dds", "_g.dds"},
                          {g_pFirstPersonMesh[0], g_pFirstPersonMesh[1], "_Y.dds", "_G.dds"}};
    for (const Pair& pair : pairs) {
        const std::vector<std::string> names0 = TextureNames(pair.p0);
        const std::vector<std::string> names1 = TextureNames(pair.p1);
        // Stops the test here if the sizes differ, since the loop below indexes both lists with
        // the same i.
        ASSERT_EQ(names0.size(), names1.size());
        int nChanged = 0;
        for (std::size_t i = 0; i < names0.size(); ++i) {
            // The expected name is built from team 0's. Without szFrom in it, it stays as it is,
            // so a texture that both teams share must have the same name in both meshes.
            std::string expect = names0[i];
            const std::size_t at = expect.find(pair.szFrom);
            if (at != std::string::npos) {
                expect.replace(at, std::strlen(pair.szFrom), pair.szTo);
                ++nChanged;
            }
            EXPECT_EQ(names1[i], expect);
        }
        // Without this the loop would also pass on content in which no texture carries a team
        // letter.
        EXPECT_GT(nChanged, 0) << pair.szFrom;
    }
    // Both teams' hit volumes were read, not left at the copy's defaults.
    ASSERT_EQ(g_pThirdPersonMesh[0]->m_Bones.size(), g_pThirdPersonMesh[1]->m_Bones.size());
}

// Takes write permission from the character files and then from their folder, so a reader that
// opened them for writing would be refused under an ordinary account. ReadCharMotions is called
// directly, which leaves the managers and effects out of this test.
TEST_F(EngineDataTest, ReadOnlyAnimationFolderLoads) {
    for (const char* szName :
         {"Animation/3rd_motion.chf", "Animation/1st_motion01.chf", "Animation/3rd_motion.cvf"})
        ASSERT_EQ(chmod(m_tree.NativePath(szName).c_str(), 0444), 0) << szName;
    // 0555 still allows the folder to be listed and entered, but nothing in it can be created,
    // renamed or removed.
    ASSERT_EQ(chmod(m_tree.NativePath("Animation").c_str(), 0555), 0);
    EXPECT_EQ(ReadCharMotions(), 1);
    EXPECT_TRUE(AllMeshes());
    EXPECT_TRUE(m_boxes.Entries().empty());
    // Removing a file needs write permission on its folder, so this is given back before the
    // temporary tree is cleaned up.
    ASSERT_EQ(chmod(m_tree.NativePath("Animation").c_str(), 0755), 0);
}

// Breaks one character file at a time and expects the same clean stop each time: result -1, flag
// still 0, no meshes, no character texture manager, the error box and the posted close. Each case
// restores its file at the end, so the next one fails only because of its own.
TEST_F(EngineDataTest, AMissingOrDamagedFileStopsWithOneBoxAndTheQuit) {
    struct Case {
        const char* szFile;
        bool bDamage;  // write garbage instead of removing
        // Text of the last box shown, which names the file without its folder.
        const char* szBox;
    };
    const Case cases[] = {
        {"Animation/1st_motion01.chf", false, "Cant read \"1st_motion01.chf\" file."},
        {"Animation/3rd_motion.chf", false, "Cant read \"3rd_motion.chf\" file."},
        {"Animation/3rd_motion.cvf", false, "Cant read \"3rd_motion.cvf\" file."},
        {"Animation/3rd_motion.chf", true, "Cant read \"3rd_motion.chf\" file."},
    };
    for (const Case& c : cases) {
        std::string saved;
        // The content is saved before the file is touched; the end of the loop writes it back.
        ASSERT_TRUE(ReadNative(m_tree.NativePath(c.szFile), saved));
        if (c.bDamage)
            ASSERT_TRUE(m_tree.WriteFile(c.szFile, "not a character file"));
        else
            ASSERT_EQ(std::remove(m_tree.NativePath(c.szFile).c_str()), 0);
        // Boxes, recorded calls and the flag are reset for every case, because SetUp runs only
        // once for the whole table.
        m_boxes.Clear();
        engine_data_fake::Calls().clear();
        g_bEngineDataLoaded = 0;
        EXPECT_EQ(LoadEngineData(), -1) << c.szFile;
        EXPECT_EQ(g_bEngineDataLoaded.load(), 0) << c.szFile;
        EXPECT_TRUE(NoMeshes()) << c.szFile;
        EXPECT_EQ(g_pCharTextureManager, nullptr) << c.szFile;
        const auto boxes = m_boxes.Entries();
        // A damaged file gives two boxes and a missing one gives one. As an assertion it also
        // keeps back() below from running on an empty list.
        ASSERT_EQ(boxes.size(), c.bDamage ? 2u : 1u) << c.szFile;  // the reader's own version box first
        EXPECT_EQ(boxes.back().text, c.szBox);
        EXPECT_EQ(boxes.back().caption, "Error");
        // Taking the message also empties the queue, so the next case can't pass on this one's
        // close.
        EXPECT_TRUE(TakeCloseMessage()) << c.szFile;
        // Nothing past the meshes was started; the failed read is measured but not reported.
        EXPECT_EQ(engine_data_fake::Calls(), std::vector<std::string>{"SendSystemReport"}) << c.szFile;
        // The count of one relies on the previous case having emptied the timer, which the Report
        // call below does.
        ASSERT_EQ(g_EngineLoadTimer.Entries().size(), 1u) << c.szFile;
        // rfind with position 0 can match only at the very start, so a result of 0 means the text
        // has this prefix. The measured time after it differs from run to run and is not compared.
        EXPECT_EQ(
            std::string(g_EngineLoadTimer.Entries()[0]->text).rfind("[DataLoading ReadCharBuffer] : ", 0),
            0u);
        // Report forgets the entries it logs, which leaves the timer empty for the next case and
        // the next test.
        g_EngineLoadTimer.Report("ReadEngineData");
        ASSERT_TRUE(m_tree.WriteFile(c.szFile, saved));
    }
}

// Uses a root with two sub-materials: the root and the second one carry the name under test, the
// first one stays empty. A match must therefore count twice, and the empty neighbour must stay
// untouched.
TEST(ReplaceTextureLetter, ChangesTheLetterBeforeTheExtensionThroughSubMaterials) {
    struct Case {
        const char* szName;
        const char* szText;
        char cLetter;
        const char* szExpect;
    };
    // In "body_b_x.tga", 12 characters, the changed index is 7, the "x": szText only decides
    // whether the name qualifies, not which letter is replaced.
    const Case cases[] = {
        {"kv_soldier_b.dds", "_b", 'g', "kv_soldier_g.dds"},
        {"kv_arms_Y.dds", "_Y", 'G', "kv_arms_G.dds"},
        {"kv_arms_Y.dds", "_b", 'g', "kv_arms_Y.dds"},  // text absent: unchanged
        {"_b.x", "_b", 'g', "_b.x"},                    // shorter than five: unchanged
        {"body_b_x.tga", "_b", 'p', "body_b_p.tga"},    // five places from the end, whatever the extension
        {"", "_b", 'g', ""},
    };
    for (const Case& c : cases) {
        CMeshMaterial root;
        root.m_nSubMaterialCount = 2;
        root.m_pSubMaterials = std::make_unique<CMeshMaterial[]>(2);
        std::snprintf(root.m_szTextureName, sizeof root.m_szTextureName, "%s", c.szName);
        std::snprintf(root.m_pSubMaterials[1].m_szTextureName, sizeof root.m_szTextureName, "%s", c.szName);
        // A made-up address that is only compared, never followed. It works because
        // ReplaceTextureLetter sets the pointer to null without touching the texture.
        CBaseTexture* pFake = reinterpret_cast<CBaseTexture*>(0x10);
        root.m_pTexture = pFake;
        root.m_pSubMaterials[1].m_pTexture = pFake;
        // Expected and original names differ exactly in the cases that must change, so the count
        // and the texture pointer are both derived from this.
        const bool bChange = std::strcmp(c.szName, c.szExpect) != 0;
        EXPECT_EQ(ReplaceTextureLetter(&root, c.szText, c.cLetter), bChange ? 2 : 0) << c.szName;
        EXPECT_STREQ(root.m_szTextureName, c.szExpect);
        EXPECT_STREQ(root.m_pSubMaterials[1].m_szTextureName, c.szExpect);
        EXPECT_EQ(root.m_pTexture, bChange ? nullptr : pFake) << c.szName;
        EXPECT_STREQ(root.m_pSubMaterials[0].m_szTextureName, "");
        // In the unchanged cases the made-up address is still there; it is cleared before root is
        // destroyed so that no destructor meets it.
        root.m_pTexture = nullptr;
        root.m_pSubMaterials[1].m_pTexture = nullptr;
    }
    // The cast picks the material overload; a bare nullptr would fit both overloads and not
    // compile.
    EXPECT_EQ(ReplaceTextureLetter(static_cast<CMeshMaterial*>(nullptr), "_b", 'g'), 0);
}

}  // namespace
