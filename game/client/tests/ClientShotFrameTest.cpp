// A shot in the training room: WinMain in-process on llvmpipe (offscreen SDL) with KV_TRAINING_MAP
// naming the demo map. Once the own soldier stands at his spawn and the view has settled, a second
// soldier, his carbine in his hands, is stood between him and the crate, and two scripted shots of his rifle go off: one at
// the other soldier, who flinches, and one at the crate's wall, which keeps a bullet hole. The
// frame after them is written to test-output/level/client-shot-frame.png for a person to look at.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/TrainingMap.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/RoundOpening.h"
#include "game/leveldata/LevelFlags.h"
#include "game/tables/ItemTable.h"
#include "models/char/CharMesh.h"
#include "net/session/ClientSession.h"
#include "render/effects/DecalManager.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharMeshes.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/chars/models/CharModel.h"
#include "tools/kvcontent/ContentRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kTargetSlot = 1;
const CVector3 kTargetFeet(440.0f, 0.0f, 470.0f);
const CVector3 kShotStart(470.0f, 60.0f, 460.0f);  // above and ahead of the car beside the spawn
const CVector3 kCrateMiddle(480.0f, 10.0f, 512.0f);
constexpr float kTargetYaw = 180.0f;  // facing back along the line the own soldier looks down

struct ShotFrame {
    int nStep = 0;  // 0 waiting for the soldier, 1 settling, 2 shots in flight, 3 done
    int nFrames = 0;
    float fLastTime = -1.0f;
    bool bIntroSeen = false;
    bool bOffline = false;
    bool bFired = false;
    bool bFlinched = false;
    int nAdded[2] = {0, 0};  // what AddShot answered
    int nLeft = -1;          // shots still in flight when the frame was taken
    bool bTargetKept = false;
    bool bTargetArmed = false;  // the carbine in his hands, its part shown on his model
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

// The weapon the other soldier holds: the carbine every branch carries first.
int TargetWeapon() {
    const ItemData* pCarbine = g_ItemTable.FindItem("DB01");
    return pCarbine != nullptr ? pCarbine->Index : -1;
}

// The other soldier, standing posed in the open left of the line to the crate and facing the own
// soldier, his carbine in his
// hands as the soldier list arms a slot's soldier: the nodes of the weapon the new model shows are
// hidden, the slot's weapon's shown, and both weapon numbers set to it.
CChar* StandTarget() {
    auto pSoldier = std::make_unique<CChar>();
    if (pSoldier->CreateModel(g_pGameApp, g_pCharTextureManager, g_pThirdPersonMesh[1]) != 1) return nullptr;
    pSoldier->m_nSlot = kTargetSlot;
    pSoldier->SetBranch(0);
    const int nWeapon = TargetWeapon();
    if (nWeapon < 0) return nullptr;
    (void)pSoldier->ShowWeapon(pSoldier->m_nWeapon, 0);
    (void)pSoldier->ShowWeapon(nWeapon, 1);
    pSoldier->m_nWeapon = pSoldier->m_nWeaponInHand = static_cast<std::int16_t>(nWeapon);
    pSoldier->m_nView = CChar::kViewThirdPerson;
    pSoldier->m_fSpawnProtect = 0.0f;
    (void)pSoldier->SetPosition(kTargetFeet.x, kTargetFeet.y, kTargetFeet.z);
    pSoldier->m_fYaw = kTargetYaw;  // where he looks; his body turns to it
    pSoldier->SetModelRotation(0.0f, kTargetYaw, 0.0f);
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
        if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || !client_test::CloseStartUpPicture())
            return;
        s.bOffline = g_pClientSession != nullptr && g_pClientSession->offlineMode != 0;
        s.nStep = 1;
        return;
    }
    if (!ShotFrameNewFrame(s)) return;
    if (s.nStep == 1) {
        if (!client_test::RoundOpeningOver(s.bIntroSeen)) return;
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
            const int nWhat = CharData::RayTrace(
                kShotStart, kShotStart.Add(vAt.Subtract(kShotStart).Scale(1.5f)), &vHit, &nChar, &nUnit);
            s.strPaths += std::to_string(nWhat) + " soldier " + std::to_string(nChar) + " unit " +
                          std::to_string(nUnit) + " at " + std::to_string(vHit.x) + "," +
                          std::to_string(vHit.y) + "," + std::to_string(vHit.z) + "; ";
        }
        s.nAdded[0] = FireAt(CVector3(chest.x, chest.y, chest.z));
        s.nAdded[1] = FireAt(kCrateMiddle);
        s.bFired = true;
        s.nStep = 2;
        s.nFrames = 0;
        return;
    }
    if (const CChar* pTarget = CharData::GetChar(kTargetSlot))
        s.bFlinched = s.bFlinched || pTarget->m_nFlinchState >= 0;
    if (++s.nFrames < 6 || (g_pShotManager != nullptr && g_pShotManager->GetCount() > 0 && s.nFrames < 60))
        return;
    s.nHoles = CountHoles();
    s.nLeft = g_pShotManager != nullptr ? g_pShotManager->GetCount() : -1;
    if (const CChar* pTarget = CharData::GetChar(kTargetSlot)) {
        s.bTargetKept = true;
        s.vTargetAt = pTarget->m_vPos;
        const CCharModel& model = *pTarget->m_pModel;
        const int nGun = model.m_pMesh->FindNode("gun");
        s.bTargetArmed = pTarget->m_nWeaponInHand == TargetWeapon() && nGun >= 0 &&
                         model.m_NodeInstances[static_cast<std::size_t>(nGun)]->visible != 0;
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
    EXPECT_TRUE(s.bTargetArmed) << "the other soldier does not hold his carbine; " << s.strPaths;
    EXPECT_EQ(s.vTargetAt.x, kTargetFeet.x);
    EXPECT_EQ(s.vTargetAt.z, kTargetFeet.z);
    EXPECT_TRUE(s.bFlinched) << "the other soldier did not flinch; " << s.strPaths;
    EXPECT_GT(s.nHoles, s.nDecalsBefore) << "no bullet hole on the crate";
    ASSERT_EQ(s.frame.size(), static_cast<std::size_t>(s.nWidth) * s.nHeight);
    WriteFrame("client-shot-frame.png", s.nWidth, s.nHeight, s.frame);
    // What the player sees: the grass beyond the basin left of the crate, and the crate's wood in
    // the middle where the shots went.
    ASSERT_GT(s.nWidth, 0u);
    const auto count = [&s](int nLeft, int nTop, int nRight, int nBottom, bool (*test)(int, int, int)) {
        int n = 0, nAll = 0;
        for (UINT y = s.nHeight * nTop / 100; y < s.nHeight * nBottom / 100; ++y)
            for (UINT x = s.nWidth * nLeft / 100; x < s.nWidth * nRight / 100; ++x) {
                const std::uint32_t c = s.frame[static_cast<std::size_t>(y) * s.nWidth + x];
                ++nAll;
                n += test(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                          static_cast<int>(c & 0xFF))
                         ? 1
                         : 0;
            }
        return std::pair<int, int>(n, nAll);
    };
    const auto grass = count(30, 36, 44, 46, [](int r, int g, int b) { return g > r + 20 && g > b + 20; });
    EXPECT_GT(grass.first, grass.second / 2) << "no ground beyond the basin, left of the crate";
    const auto wood = count(42, 45, 58, 60, [](int r, int g, int b) { return r > g + 15 && g > b + 10; });
    EXPECT_GT(wood.first, wood.second / 4) << "no crate in the middle";
}

// The other soldier seen from 3 m (about 67 units at the soldier's 40), the own arms and weapon
// left out of the frame, then the same view without him.
struct HeightShot {
    int nStep = 0;  // 0 waiting, 1 settling, 2 showing the other soldier, 3 without him, 4 done
    int nFrames = 0;
    float fLastTime = -1.0f;
    bool bIntroSeen = false;
    CVector3 vFeet;
    float fTopRow = 0.0f, fFeetRow = 0.0f;  // where his feet and a 40-unit top project
    CFirstPersonCharModel* pArms = nullptr;
    std::vector<std::uint32_t> frame, bareFrame;
    UINT nWidth = 0;
    UINT nHeight = 0;
};
HeightShot s_height;

constexpr float kThreeMetres = 67.0f;
constexpr float kSoldierHeight = 40.0f;

void LookWest() {
    g_pCamera->m_fYaw = 90.0f;
    g_pCamera->m_fPitch = 0.0f;
}

float ProjectedRow(const CVector3& v, UINT nHeight) {
    const CMatrix4 viewProjection = g_pGameApp->m_matView.Multiply(g_pGameApp->m_matProj);
    const CVector4 clip = viewProjection.Transform(v);
    return (1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(nHeight);
}

void HeightPoller() {
    HeightShot& s = s_height;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 4) return;
    if (s.nStep == 0) {
        if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || g_pCamera == nullptr ||
            !client_test::CloseStartUpPicture())
            return;
        s.nStep = 1;
        return;
    }
    if (g_pGameApp->m_fTime == s.fLastTime) return;
    s.fLastTime = g_pGameApp->m_fTime;
    LookWest();
    if (s.nStep == 1) {
        if (!client_test::RoundOpeningOver(s.bIntroSeen)) return;
        if (++s.nFrames < 4) return;  // the view turned west and settled
        const CVector3 d = CVector3(g_pCamera->m_vDirection.x, 0.0f, g_pCamera->m_vDirection.z).Normalize();
        const CVector3 vEye = g_pCamera->m_vEye;
        s.vFeet = CVector3(vEye.x + d.x * kThreeMetres, g_pLocalChar->m_vPos.y, vEye.z + d.z * kThreeMetres);
        CChar* pTarget = StandTarget();
        if (pTarget == nullptr) {
            s.nStep = 4;
            (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
            return;
        }
        (void)pTarget->SetPosition(s.vFeet.x, s.vFeet.y, s.vFeet.z);
        (void)pTarget->m_pModel->Update();
        s.pArms = g_pLocalChar->m_pFirstPersonModel;
        g_pLocalChar->m_pFirstPersonModel = nullptr;
        s.nStep = 2;
        s.nFrames = 0;
        return;
    }
    if (++s.nFrames < 3) return;
    if (s.nStep == 2) {
        s.frame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
        s.fFeetRow = ProjectedRow(s.vFeet, s.nHeight);
        s.fTopRow = ProjectedRow(s.vFeet.Add(CVector3(0.0f, kSoldierHeight, 0.0f)), s.nHeight);
        // Out of sight behind the own soldier.
        if (CChar* pTarget = CharData::GetChar(kTargetSlot)) {
            const CVector3 vBehind = s.vFeet.Subtract(g_pCamera->m_vDirection.Scale(3.0f * kThreeMetres));
            (void)pTarget->SetPosition(vBehind.x, s.vFeet.y, vBehind.z);
        }
        s.nStep = 3;
        s.nFrames = 0;
        return;
    }
    UINT nWidth = 0, nHeight = 0;
    s.bareFrame = client_test::ReadClientBackBuffer(&nWidth, &nHeight);
    g_pLocalChar->m_pFirstPersonModel = s.pArms;
    s.nStep = 4;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

// What a player sees of another soldier three metres away: a figure from the ground to the height
// the game's stances, eye and hit boxes are made for, in one piece from the boots to the helmet.
TEST_F(ClientShotFrameTest, AnotherSoldierSeenFromThreeMetresStandsFortyUnitsTallInOnePiece) {
    s_height = HeightShot{};
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&HeightPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    const HeightShot& s = s_height;
    ASSERT_EQ(s.nStep, 4) << strLog;
    ASSERT_EQ(s.frame.size(), static_cast<std::size_t>(s.nWidth) * s.nHeight);
    ASSERT_EQ(s.bareFrame.size(), s.frame.size());
    WriteFrame("client-soldier-3m.png", s.nWidth, s.nHeight, s.frame);
    // His pixels: those the frame without him has otherwise, in the middle third of the width; his
    // shadow on the ground (the same colour only darker) is not him, nor the map's cable, drawn pure
    // black, which the wind moves between the two frames.
    std::vector<int> rows(s.nHeight, 0);
    for (UINT y = 0; y < s.nHeight; ++y)
        for (UINT x = s.nWidth / 3; x < 2 * s.nWidth / 3; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * s.nWidth + x;
            int n = 0;
            for (int k = 0; k < 24; k += 8)
                n += std::abs(static_cast<int>((s.frame[i] >> k) & 0xFF) -
                              static_cast<int>((s.bareFrame[i] >> k) & 0xFF));
            if (n <= 30) continue;
            if ((s.frame[i] & 0xFFFFFFu) == 0 || (s.bareFrame[i] & 0xFFFFFFu) == 0) continue;
            float fLow = 10.0f, fHigh = 0.0f;
            for (int k = 0; k < 24; k += 8) {
                const float fBare =
                    static_cast<float>(std::max(1, static_cast<int>((s.bareFrame[i] >> k) & 0xFF)));
                const float f = static_cast<float>((s.frame[i] >> k) & 0xFF) / fBare;
                fLow = std::min(fLow, f);
                fHigh = std::max(fHigh, f);
            }
            const bool bShadow = fHigh < 1.0f && fHigh - fLow < 0.12f;
            if (!bShadow) ++rows[y];
        }
    int nTop = -1, nBottom = -1;
    for (UINT y = 0; y < s.nHeight; ++y)
        if (rows[y] >= 2) {
            if (nTop < 0) nTop = static_cast<int>(y);
            nBottom = static_cast<int>(y);
        }
    ASSERT_GE(nTop, 0) << "the other soldier does not show";
    const float fWant = s.fFeetRow - s.fTopRow;
    const auto fSeen = static_cast<float>(nBottom - nTop + 1);
    EXPECT_NEAR(fSeen, fWant, 0.1f * fWant) << "rows " << nTop << " to " << nBottom << ", a 40-unit soldier "
                                            << s.fTopRow << " to " << s.fFeetRow;
    EXPECT_NEAR(static_cast<float>(nBottom), s.fFeetRow, 0.06f * fWant) << "standing on the ground";
    // In one piece: no row between his boots and his helmet without him.
    int nGaps = 0;
    for (int y = nTop; y <= nBottom; ++y) nGaps += rows[static_cast<std::size_t>(y)] == 0 ? 1 : 0;
    EXPECT_EQ(nGaps, 0) << "rows without the soldier between his feet and his head";
}

}  // namespace
