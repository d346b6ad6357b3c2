#pragma once
// Soldier tests on the regression scene (the test ground, its crate and whatever units a test adds)
// with the list's soldiers on the generated meshes and their hit volumes: the generated
// installation written once for the program, the scene opened as the physics world of a loaded
// level, and soldiers posed where a test stands them; and the sound entries a test's soldiers
// started.
#include <gtest/gtest.h>

#include <kv/fs/Module.h>
#include <kv/mss/Mss.h>
#include <kv/testing/TempInstallTree.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/LevelFlags.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/tests/SoldierListSupport.h"
#include "tools/kvcontent/ContentSounds.h"
#include "tools/kvcontent/SharedContentTree.h"

namespace soldier_test {

class SoldierSceneFixture : public SoldierListFixture {
protected:
    static void SetUpTestSuite() {
        static platform::testing::TempInstallTree tree;
        static std::string strError;
        static const bool bWritten = kvcontent::PlaceContentTree(tree.WindowsRoot(), strError);
        (void)g_DataManager.finalize();
        platform::fs::SetModuleFileNameForTests((tree.WindowsRoot() + "\\System\\Korvane.exe").c_str());
        s_bTreeReady = bWritten && SetupDataFolders() == 1;
        if (!s_bTreeReady) ADD_FAILURE() << "the demo tree: " << strError;
    }
    static void TearDownTestSuite() { (void)g_DataManager.finalize(); }

    void SetUp() override {
        SoldierListFixture::SetUp();
        ASSERT_TRUE(s_bTreeReady);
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
    inline static bool s_bTreeReady = false;
};

// The demo sound entry of a sample length, as "list:index"; "? <ms>" when no single entry has it.
inline std::string SoundEntryOfLength(std::int32_t nMs) {
    std::string strFound;
    int nMatches = 0;
    for (const kvcontent::CWaveRow& row : kvcontent::WaveRows()) {
        if (static_cast<std::int64_t>(row.Frames()) * 1000 / row.nRate != nMs) continue;
        strFound = std::to_string(row.nList) + ":" + std::to_string(row.nIndex);
        ++nMatches;
    }
    return nMatches == 1 ? strFound : "? " + std::to_string(nMs);
}

// The sound entries started since the last call, in start order (each demo entry has its own
// length); every sample is stopped afterwards.
inline std::vector<std::string> PlayedSoundEntries() {
    std::vector<std::string> out;
    for (int h = 0; h < g_pSoundManager->m_nHandleCount; ++h) {
        HSAMPLE hSample = g_pSoundManager->GetSample(h);
        if (AIL_sample_status(hSample) != SMP_PLAYING) continue;
        std::int32_t nTotal = 0, nCurrent = 0;
        AIL_sample_ms_position(hSample, &nTotal, &nCurrent);
        out.push_back(SoundEntryOfLength(nTotal));
    }
    g_pSoundManager->StopAll();
    return out;
}

}  // namespace soldier_test
