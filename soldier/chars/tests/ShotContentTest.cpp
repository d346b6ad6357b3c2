// The shot manager on the generated installation: what it loads, what a device loss and reset do
// to it, loading again and releasing, and an installation without its files.
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "soldier/chars/tests/ShotTestSupport.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace {

class ShotContent : public texture_test::RecordRendererTest {
protected:
    static void SetUpTestSuite() {
        std::string strError;
        s_bShotTreeReady = shot_test::OpenGeneratedTree(strError);
        if (!s_bShotTreeReady) ADD_FAILURE() << "the demo tree: " << strError;
    }
    static void TearDownTestSuite() { (void)g_DataManager.finalize(); }

    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        ASSERT_TRUE(s_bShotTreeReady);
        ASSERT_EQ(shot_test::LoadShotItems(), 1);
        soldier_fake::Reset();
        m_strSavedDir = platform::fs::GetThreadDirectory();
    }
    void TearDown() override {
        m_shots.Release();
        m_textures.Clear();
        g_ItemTable.Clear();
        (void)platform::fs::SetThreadDirectory(m_strSavedDir.c_str());
        texture_test::RecordRendererTest::TearDown();
    }
    CPrefabMesh* const* Meshes() {
        m_meshes = {m_shots.m_pGrenade.get(), m_shots.m_pFlash.get(),    m_shots.m_pSmoke.get(),
                    m_shots.m_pMissile.get(), m_shots.m_pMissile2.get(), m_shots.m_pShell.get()};
        return m_meshes.data();
    }
    // The device lost and reset around the manager's hooks, as the application's hooks run them.
    void LoseAndResetDevice() {
        platform::d3d::SimulateDeviceLost(Dev());
        EXPECT_EQ(m_shots.InvalidateDeviceObjects(&m_renderer), 1);
        for (int n = 0; n < 6; ++n) EXPECT_EQ(Meshes()[n]->m_pVertexBuffer, nullptr) << "mesh " << n;
        ASSERT_EQ(Dev()->SetStreamSource(0, nullptr, 0), D3D_OK);
        ASSERT_EQ(Dev()->SetIndices(nullptr, 0), D3D_OK);
        platform::d3d::RestoreLostDevice(Dev());
        EXPECT_EQ(platform::d3d::AuditResources(Dev()).nDefaultPoolAlive, 0);
        D3DPRESENT_PARAMETERS pp = texture_test::RecordDeviceParameters();
        ASSERT_EQ(Dev()->Reset(&pp), D3D_OK);
        EXPECT_EQ(m_shots.RestoreDeviceObjects(&m_renderer), 1);
    }
    // One rocket, one cannon shell and one bullet in flight, drawn: the number of draws from the
    // meshes' buffers and from memory.
    std::pair<std::size_t, std::size_t> DrawThreeShots() {
        m_shots.Clear();
        for (const char* szCode : {"DJ01", "FF01", "DB01"}) {
            ShotEvent shot = shot_test::MakeShot(szCode, CVector3(0.0f, 10.0f, -400.0f), CVector3(0.0f, 10.0f, -410.0f));
            EXPECT_GT(m_shots.AddShot(shot), 0);
            m_shots.m_Shots.back().pos = CVector3(0.0f, 10.0f, 0.0f);
        }
        m_pLog->Clear();
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        EXPECT_EQ(m_shots.Render(&m_renderer), 1);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        std::pair<std::size_t, std::size_t> counts;
        for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k)
            ++(m_pLog->Draw(k).pVertexBuffer != nullptr ? counts.first : counts.second);
        return counts;
    }

    static inline bool s_bShotTreeReady = false;
    CShotManager m_shots;
    CTextureManager m_textures;
    std::array<CPrefabMesh*, 6> m_meshes{};
    std::string m_strSavedDir;
};

TEST_F(ShotContent, LoadFindsTheMeshesAndTexturesAndTheyOutliveADeviceReset) {
    // Loaded twice, with a device loss and reset between, as a second engine-data load would.
    for (int nLoad = 0; nLoad < 2; ++nLoad) {
        SCOPED_TRACE(testing::Message() << "load " << nLoad);
        EXPECT_EQ(m_shots.Load(&m_renderer, &m_textures), 1);
        EXPECT_EQ(platform::fs::GetThreadDirectory() + "\\", std::string(GetDataFolder(2)));
        EXPECT_NE(m_shots.m_pBulletTrace, nullptr);
        EXPECT_NE(m_shots.m_pCannonTrace, nullptr);
        EXPECT_NE(m_shots.m_pGlow, nullptr);
        EXPECT_NE(m_shots.m_pBulletTrace, m_shots.m_pCannonTrace);
        for (int n = 0; n < 6; ++n) {
            ASSERT_NE(Meshes()[n], nullptr) << "mesh " << n;
            EXPECT_FALSE(Meshes()[n]->m_Nodes.empty()) << "mesh " << n;
            EXPECT_NE(Meshes()[n]->m_pVertexBuffer, nullptr) << "mesh " << n;
        }
        // The rocket and the shell from their buffers, the shell's glow and the bullet's two ribbons
        // from memory.
        const auto [nMeshDraws, nMemoryDraws] = DrawThreeShots();
        EXPECT_GT(nMeshDraws, 0u);
        EXPECT_EQ(nMemoryDraws, 3u);
        ASSERT_NO_FATAL_FAILURE(LoseAndResetDevice());
        for (int n = 0; n < 6; ++n) EXPECT_NE(Meshes()[n]->m_pVertexBuffer, nullptr) << "mesh " << n;
        EXPECT_EQ(DrawThreeShots(), std::make_pair(nMeshDraws, nMemoryDraws));
    }
    m_shots.Release();
    EXPECT_EQ(m_shots.GetCount(), 0);
    EXPECT_TRUE(m_shots.m_Shots.empty());
    for (int n = 0; n < 6; ++n) EXPECT_EQ(Meshes()[n], nullptr) << "mesh " << n;
    // The textures stay with their manager.
    for (const char* szName : {"Sprite\\e_BulletTrace.dds", "Sprite\\e_CannonTrace.dds", "Sprite\\flash_a.dds"})
        EXPECT_NE(m_textures.FindTexture(szName), nullptr) << szName;
}

TEST_F(ShotContent, AnInstallationWithoutTheFilesLeavesEmptyMeshesThatDrawNothing) {
    platform::testing::TempInstallTree empty;
    (void)g_DataManager.finalize();
    platform::fs::SetModuleFileNameForTests((empty.WindowsRoot() + "\\System\\Korvane.exe").c_str());
    ASSERT_EQ(SetupDataFolders(), 1);
    EXPECT_EQ(m_shots.Load(&m_renderer, &m_textures), 1);
    EXPECT_EQ(m_shots.m_pBulletTrace, nullptr);
    EXPECT_EQ(m_shots.m_pCannonTrace, nullptr);
    EXPECT_EQ(m_shots.m_pGlow, nullptr);
    for (int n = 0; n < 6; ++n) {
        ASSERT_NE(Meshes()[n], nullptr) << "mesh " << n;
        EXPECT_TRUE(Meshes()[n]->m_Nodes.empty()) << "mesh " << n;
    }
    ASSERT_NO_FATAL_FAILURE(LoseAndResetDevice());
    for (int n = 0; n < 6; ++n) EXPECT_EQ(Meshes()[n]->m_pVertexBuffer, nullptr) << "mesh " << n;
    // Nothing of the meshes is drawn; the bullet still draws, untextured.
    EXPECT_EQ(DrawThreeShots(), std::make_pair(std::size_t{0}, std::size_t{3}));
    // Back to the generated tree for the other tests.
    std::string strError;
    ASSERT_TRUE(shot_test::OpenGeneratedTree(strError)) << strError;
}

}  // namespace
