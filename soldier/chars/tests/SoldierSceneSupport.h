#pragma once
// Soldier tests on the regression scene (the test ground, its crate and whatever units a test adds)
// with the list's soldiers on the generated meshes and their hit volumes: the generated
// installation written once for the program, the scene opened as the physics world of a loaded
// level, and soldiers posed where a test stands them.
#include <gtest/gtest.h>

#include <kv/fs/Module.h>
#include <kv/testing/TempInstallTree.h>

#include <memory>
#include <string>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "game/leveldata/LevelFlags.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/tests/SoldierListSupport.h"
#include "tools/kvcontent/ContentWriter.h"

namespace soldier_test {

class SoldierSceneFixture : public SoldierListFixture {
protected:
    static void SetUpTestSuite() {
        static platform::testing::TempInstallTree tree;
        static std::string strError;
        static const bool bWritten = kvcontent::WriteContentTree(tree.WindowsRoot(), strError);
        (void)g_DataManager.finalize();
        platform::fs::SetModuleFileNameForTests((tree.WindowsRoot() + "\\System\\Korvane.exe").c_str());
        s_bSceneTreeReady = bWritten && SetupDataFolders() == 1;
        if (!s_bSceneTreeReady) ADD_FAILURE() << "the demo tree: " << strError;
    }
    static void TearDownTestSuite() { (void)g_DataManager.finalize(); }

    // The soldiers' hit volumes as the loader reads them beside the mesh, and the scene as the
    // loaded level's world.
    void SetUp() override {
        SoldierListFixture::SetUp();
        ASSERT_TRUE(s_bSceneTreeReady);
        ASSERT_EQ(char_test::LoadVolumes(*m_pBody, formats::HitVolumeBytes(formats::MakeThirdPersonHitVolumes(
                                                       formats::kDemoSoldierSize))),
                  1);
        m_pScene = std::make_unique<testscene::CRegressionScene>();
        std::string strReason;
        ASSERT_TRUE(m_pScene->Open(strReason)) << strReason;
        g_pPhysicWorld = &m_pScene->World();
        g_bLevelLoaded = 1;
    }
    void TearDown() override {
        g_bLevelLoaded = 0;
        g_pPhysicWorld = nullptr;
        m_pScene.reset();
        SoldierListFixture::TearDown();
    }
    // The soldier of the slot, standing posed at (x, 0, z) in third-person view; the height of its
    // hit sphere's centre.
    float Stand(int nSlot, float x, float z) {
        CChar* pSoldier = CharData::GetChar(nSlot);
        EXPECT_NE(pSoldier, nullptr) << nSlot;
        if (pSoldier == nullptr) return 0.0f;
        (void)pSoldier->SetPosition(x, 0.0f, z);
        CCharModel& model = *pSoldier->m_pModel;
        EXPECT_EQ(model.SetMotion(0, 0.0f, -1), 1);
        EXPECT_EQ(model.Update(), 1);
        return model.m_WorldMatrix.Transform(model.m_pMesh->m_vSphereCentre).y;
    }
    // Moves a soldier far from everything a test does.
    static void SendAway(int nSlot) {
        if (CChar* pSoldier = CharData::GetChar(nSlot)) (void)pSoldier->SetPosition(-5000.0f, 0.0f, -5000.0f);
    }

    std::unique_ptr<testscene::CRegressionScene> m_pScene;
    static inline bool s_bSceneTreeReady = false;
};

}  // namespace soldier_test
