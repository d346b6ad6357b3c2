// A shot in the training room: WinMain in-process on llvmpipe (offscreen SDL) with KV_TRAINING_MAP
// naming the demo map. Once the own soldier stands at his spawn and the view has settled, a second
// soldier is stood between him and the crate, and two scripted shots of his rifle go off: one at
// the other soldier, who flinches, and one at the crate's wall, which keeps a bullet hole. The
// frame after them is written to test-output/level/client-shot-frame.png for a person to look at.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/TrainingMap.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/leveldata/LevelFlags.h"
#include "game/tables/ItemTable.h"
#include "models/char/CharMesh.h"
#include "net/session/ClientSession.h"
#include "render/effects/DamageEffect.h"
#include "render/effects/DecalManager.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharMeshes.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/chars/models/CharModel.h"
#include "tools/kvcontent/ContentRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTargetSlot = 1;
const CVector3 kTargetFeet(440.0f, 0.0f, 470.0f);
const CVector3 kShotStart(470.0f, 60.0f, 460.0f);  // above and ahead of the car beside the spawn
const CVector3 kCrateMiddle(480.0f, 10.0f, 512.0f);

struct ShotFrame {
    int nStep = 0;  // 0 waiting for the soldier, 1 settling, 2 shots in flight, 3 done
    int nFrames = 0;
    float fLastTime = -1.0f;
    bool bOffline = false;
    bool bFired = false;
    bool bFlinched = false;
    int nAdded[2] = {0, 0};  // what AddShot answered
    int nLeft = -1;          // shots still in flight when the frame was taken
    bool bTargetKept = false;
    std::string strPaths;  // what the level and the soldiers put in the shots' way
    CVector3 vTargetAt;
    std::size_t nDecalsBefore = 0;
    std::size_t nHoles = 0;
    std::vector<std::uint32_t> frame;
    UINT nWidth = 0;
    UINT nHeight = 0;
};
ShotFrame s_shotFrame;

bool ShotFrameNewFrame(ShotFrame& s) {
    if (g_pGameApp->m_fTime == s.fLastTime) return false;
    s.fLastTime = g_pGameApp->m_fTime;
    return true;
}

// The other soldier, standing posed in the open left of the line to the crate.
CChar* StandTarget() {
    auto pSoldier = std::make_unique<CChar>();
    if (pSoldier->CreateModel(g_pGameApp, g_pCharTextureManager, g_pThirdPersonMesh[1]) != 1) return nullptr;
    pSoldier->m_nSlot = kTargetSlot;
    pSoldier->SetBranch(0);
    pSoldier->m_nView = CChar::kViewThirdPerson;
    pSoldier->m_fSpawnProtect = 0.0f;
    (void)pSoldier->SetPosition(kTargetFeet.x, kTargetFeet.y, kTargetFeet.z);
    (void)pSoldier->m_pModel->SetMotion(0, 0.0f, -1);
    (void)pSoldier->m_pModel->Update();
    CChar* pTarget = pSoldier.get();
    soldier_list::Slots()[kTargetSlot] = std::move(pSoldier);
    return pTarget;
}

// A bullet of the own soldier's marksman rifle (type letter C, a bullet) from the scripted start
// towards the point; what AddShot answered (0 when there was nothing to fire with).
int FireAt(const CVector3& vAt) {
    const ItemData* pRifle = g_ItemTable.FindItem("DC01");
    if (pRifle == nullptr || g_pShotManager == nullptr || g_pLocalChar == nullptr) return 0;
    ShotEvent shot;
    shot.kind = 1;
    shot.weaponIndex = pRifle->Index;
    shot.shooterSlot = g_pLocalChar->m_nSlot;
    shot.seatWeaponRow = 1;
    shot.pos = shot.prevPos = kShotStart;
    shot.velocity = vAt.Subtract(kShotStart).Normalize().Scale(6000.0f);
    shot.life = 1.0f;
    return g_pShotManager->AddShot(shot);
}

std::size_t CountHoles() {
    std::size_t n = 0;
    if (g_pDecalManager == nullptr) return 0;
    for (const Decal& d : g_pDecalManager->Decals())
        if (d.nKind > CDecalManager::kLastBloodKind) ++n;  // the holes (their kind follows the material)
    return n;
}

void ShotFramePoller() {
    ShotFrame& s = s_shotFrame;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (s.nStep == 0) {
        if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr) return;
        s.bOffline = g_pClientSession != nullptr && g_pClientSession->offlineMode != 0;
        s.nStep = 1;
        return;
    }
    if (!ShotFrameNewFrame(s)) return;
    if (s.nStep == 1) {
        const int nFade = g_DamageEffect.GetState(DAMAGEEFFECT_FADE);
        const int nBands = g_DamageEffect.GetState(DAMAGEEFFECT_BANDS);
        if (nFade == 1 || nFade == 4 || nBands == 1 || nBands == 4 || g_pLocalChar->m_fSpawnProtect > 0.0f) return;
        CChar* pTarget = StandTarget();
        if (pTarget == nullptr) {
            s.nStep = 3;
            (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
            return;
        }
        const CCharModel& model = *pTarget->m_pModel;
        const CVector4 chest = model.m_WorldMatrix.Transform(model.m_pMesh->m_vSphereCentre);
        s.nDecalsBefore = CountHoles();
        for (const CVector3& vAt : {CVector3(chest.x, chest.y, chest.z), kCrateMiddle}) {
            CVector3 vHit;
            std::int32_t nChar = -1, nUnit = -1;
            const int nWhat = CharData::RayTrace(kShotStart, kShotStart.Add(vAt.Subtract(kShotStart).Scale(1.5f)), &vHit,
                                                 &nChar, &nUnit);
            s.strPaths += std::to_string(nWhat) + " soldier " + std::to_string(nChar) + " unit " + std::to_string(nUnit) +
                          " at " + std::to_string(vHit.x) + "," + std::to_string(vHit.y) + "," + std::to_string(vHit.z) +
                          "; ";
        }
        s.nAdded[0] = FireAt(CVector3(chest.x, chest.y, chest.z));
        s.nAdded[1] = FireAt(kCrateMiddle);
        s.bFired = true;
        s.nStep = 2;
        s.nFrames = 0;
        return;
    }
    if (const CChar* pTarget = CharData::GetChar(kTargetSlot)) s.bFlinched = s.bFlinched || pTarget->m_nFlinchState >= 0;
    if (++s.nFrames < 6 || (g_pShotManager != nullptr && g_pShotManager->GetCount() > 0 && s.nFrames < 60)) return;
    s.nHoles = CountHoles();
    s.nLeft = g_pShotManager != nullptr ? g_pShotManager->GetCount() : -1;
    if (const CChar* pTarget = CharData::GetChar(kTargetSlot)) {
        s.bTargetKept = true;
        s.vTargetAt = pTarget->m_vPos;
    }
    s.frame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
    s.nStep = 3;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

class ClientShotFrameTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_shotFrame = ShotFrame{};
    }
    void TearDown() override {
        SetTrainingMapForTests(nullptr);
        ClientInstallTest::TearDown();
    }
};

TEST_F(ClientShotFrameTest, AScriptedShotFlinchesTheOtherSoldierAndHolesTheCrate) {
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&ShotFramePoller, &nResult);
    EXPECT_EQ(nResult, 0);
    const ShotFrame& s = s_shotFrame;
    ASSERT_EQ(s.nStep, 3) << "the shots were not fired (step " << s.nStep << ")\n" << strLog;
    EXPECT_TRUE(s.bOffline);
    ASSERT_TRUE(s.bFired) << strLog;
    EXPECT_GT(s.nAdded[0], 0);
    EXPECT_GT(s.nAdded[1], 0);
    EXPECT_EQ(s.nLeft, 0);
    EXPECT_TRUE(s.bTargetKept);
    EXPECT_EQ(s.vTargetAt.x, kTargetFeet.x);
    EXPECT_EQ(s.vTargetAt.z, kTargetFeet.z);
    EXPECT_TRUE(s.bFlinched) << "the other soldier did not flinch; " << s.strPaths;
    EXPECT_GT(s.nHoles, s.nDecalsBefore) << "no bullet hole on the crate";
    ASSERT_EQ(s.frame.size(), static_cast<std::size_t>(s.nWidth) * s.nHeight);
    WriteFrame("client-shot-frame.png", s.nWidth, s.nHeight, s.frame);
}

}  // namespace
