// The spawn map on the client program: WinMain in-process on llvmpipe (offscreen SDL) on a generated
// installation with the training map setting naming the demo map. Once the own soldier stands on
// the map, the self-kill key kills it: the training room's session applies its death command at
// once, which also starts the death timer, and when that has run the equipment grid and the spawn
// map open over the view, placed for the display's size. The frame is written to test-output/screens/spawn-map.png for a person to look at.
// Then the player walks on as a user would, with the mouse: a click on the own side's mark farthest
// from where the soldier fell chooses its point, a click on the spawn button asks to come back, and
// the offline respawn brings the soldier back at that point's spawn, not where it fell.
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/TrainingMap.h"
#include "game/client/tests/ClientLoopDriver.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/PlayerSpawn.h"
#include "net/services/EquipGrid.h"
#include "net/services/SpawnMapWnd.h"
#include "render/effects/DamageEffect.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "soldier/chars/Char.h"
#include "tools/kvcontent/ContentRows.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Where a walk step stands: waiting for the soldier, for the map, letting the map settle, waiting
// for the chosen mark, for the button's press to be taken, for the soldier to come back; done.
enum EWalkStep : int { kWaitSoldier, kWaitMap, kSettle, kWaitChoice, kWaitPress, kWaitBack, kDone };

struct SpawnMapShot {
    int nStep = kWaitSoldier;
    int nFrames = 0;
    float fLastTime = -1.0f;
    float fStepTime = 0.0f;  // the application time the step began
    std::unique_ptr<platform::testing::SdlEventInjector> pInput;
    bool bDead = false;
    std::vector<std::uint32_t> frame;
    UINT nWidth = 0;
    UINT nHeight = 0;
    std::size_t nHitMarks = 0;
    int nButtonState = -5;
    int nGrid = -5;
    int nTimer = -5;
    CRectangle rcWindow;
    CRectangle rcFirstMark;
    // The walk: the area chosen before the click, the one clicked, the button's state before and
    // after the press, where the soldier fell and where it came back.
    int nDefaultArea = -5;
    int nClickedArea = -5;
    int nChosenArea = -5;
    int nStateBeforePress = -5;
    int nStateAfterPress = -5;
    bool bPressTaken = false;
    bool bAliveAgain = false;
    CVector3 vFell;
    CVector3 vBack;
    // The clicked point's spawn positions, kept while the level is loaded: the client's shut-down
    // releases the level before the test reads them.
    std::vector<CVector3> clickedSpawns;
};
SpawnMapShot s_shot;

constexpr int kSpawnMapSettleFrames = 3;
// Bounds of the waits, in seconds of application time: the offline respawn comes at the next
// eleventh second of its countdown.
constexpr float kClickWait = 5.0f;
constexpr float kRespawnWait = 30.0f;

void CloseSpawnMapRun(SpawnMapShot& s) {
    s.nStep = kDone;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

void NextStep(SpawnMapShot& s, int nStep) {
    s.nStep = nStep;
    s.fStepTime = g_pGameApp->m_fTime;
}

// The control point that lists the spawn point with index nSpawn, or -1.
int AreaOfSpawn(int nSpawn) {
    if (nSpawn < 0 || static_cast<std::size_t>(nSpawn) >= g_PlayerSpawns.size()) return -1;
    const PlayerSpawn* pSpawn = g_PlayerSpawns[static_cast<std::size_t>(nSpawn)];
    for (std::size_t i = 0; i < LevelData::ControlPoints.size(); ++i) {
        const auto& spawns = LevelData::ControlPoints[i]->spawns;
        if (std::find(spawns.begin(), spawns.end(), pSpawn) != spawns.end()) return static_cast<int>(i);
    }
    return -1;
}

void Click(platform::testing::SdlEventInjector& input, int x, int y) {
    input.MouseMove(x, y, 0, 0);
    input.MouseButton(0, true);
    input.MouseButton(0, false);
}

// The screenshot, then a click on the mark whose spawn lies farthest from where the soldier fell,
// so that coming back there cannot be mistaken for staying down.
void ShootAndChooseMark(SpawnMapShot& s) {
    s.frame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
    s.nHitMarks = g_SpawnMapWnd.m_HitRects.size();
    (void)g_SpawnMapWnd.GetWindowRect(&s.rcWindow);
    if (!g_SpawnMapWnd.m_HitRects.empty()) s.rcFirstMark = g_SpawnMapWnd.m_HitRects.front();
    s.nDefaultArea = RoomServices::GetChosenSpawnArea();
    std::size_t nBest = g_SpawnMapWnd.m_HitRects.size();
    float fBest = -1.0f;
    for (std::size_t k = 0; k < g_SpawnMapWnd.m_HitRects.size() && k < g_SpawnMapWnd.m_HitIds.size(); ++k) {
        const int nId = g_SpawnMapWnd.m_HitIds[k];
        if (AreaOfSpawn(nId) < 0) continue;
        const CVector3& v = g_PlayerSpawns[static_cast<std::size_t>(nId)]->transform.position;
        const float fDistance = std::hypot(v.x - s.vFell.x, v.z - s.vFell.z);
        if (fDistance <= fBest) continue;
        fBest = fDistance;
        nBest = k;
    }
    if (nBest == g_SpawnMapWnd.m_HitRects.size()) {
        CloseSpawnMapRun(s);  // no mark of the own side: the test reports it
        return;
    }
    const CRectangle& rc = g_SpawnMapWnd.m_HitRects[nBest];
    s.nClickedArea = AreaOfSpawn(g_SpawnMapWnd.m_HitIds[nBest]);
    for (const PlayerSpawn* p : LevelData::ControlPoints[static_cast<std::size_t>(s.nClickedArea)]->spawns)
        s.clickedSpawns.push_back(p->transform.position);
    Click(*s.pInput, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    NextStep(s, kWaitChoice);
}

// The own soldier alive with the respawn screens done: back in the world.
bool SoldierBack() {
    return g_pLocalChar != nullptr && g_pLocalChar->m_nMove != CChar::kMoveDead &&
           RoomServices::GetLocalRespawnState() == 0;
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread.
void SpawnMapPoller() {
    SpawnMapShot& s = s_shot;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == kDone) return;
    if (g_pGameApp->m_fTime == s.fLastTime) return;
    s.fLastTime = g_pGameApp->m_fTime;
    const float fWaited = g_pGameApp->m_fTime - s.fStepTime;
    switch (s.nStep) {
        case kWaitSoldier:
            if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || !client_test::CloseStartUpPicture()) return;
            s.pInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
            s.pInput->KeyDown(VK_F4);
            s.pInput->KeyUp(VK_F4);
            NextStep(s, kWaitMap);
            return;
        case kWaitMap:
            s.bDead = g_pLocalChar != nullptr && g_pLocalChar->m_nMove == CChar::kMoveDead;
            s.nButtonState = g_SpawnMapWnd.m_nButtonState;
            s.nGrid = g_EquipGrid.IsVisible();
            s.nTimer = g_DamageEffect.GetState(DAMAGEEFFECT_DEATHTIMER);
            if (g_SpawnMapWnd.IsVisible() == 0) return;
            if (g_pLocalChar != nullptr) s.vFell = g_pLocalChar->m_vPos;
            NextStep(s, kSettle);
            s.nFrames = 0;
            return;
        case kSettle:
            if (++s.nFrames < kSpawnMapSettleFrames) return;
            ShootAndChooseMark(s);
            return;
        case kWaitChoice: {
            s.nChosenArea = RoomServices::GetChosenSpawnArea();
            if (s.nChosenArea != s.nClickedArea) {
                if (fWaited > kClickWait) CloseSpawnMapRun(s);
                return;
            }
            s.nStateBeforePress = g_SpawnMapWnd.m_nButtonState;
            const CRectangle& rc = g_SpawnMapWnd.m_rcButton;
            Click(*s.pInput, s.rcWindow.left + (rc.left + rc.right) / 2, s.rcWindow.top + (rc.top + rc.bottom) / 2);
            NextStep(s, kWaitPress);
            return;
        }
        case kWaitPress:
            // A taken press turns the button off until the room's next respawn wave, which brings
            // the soldier back and the button to normal. When the wave falls in the frame of the
            // press, the button is normal again by the next look, with the soldier back: the press
            // was taken all the same (only a press lets the wave spawn him).
            s.nStateAfterPress = g_SpawnMapWnd.m_nButtonState;
            s.bPressTaken = s.nStateAfterPress == CSpawnMapWnd::kButtonOff || SoldierBack();
            if (s.bPressTaken) {
                NextStep(s, kWaitBack);
            } else if (fWaited > kClickWait) {
                CloseSpawnMapRun(s);
            }
            return;
        case kWaitBack:
            s.bAliveAgain = SoldierBack();
            if (s.bAliveAgain) {
                s.vBack = g_pLocalChar->m_vPos;
                CloseSpawnMapRun(s);
            } else if (fWaited > kRespawnWait) {
                CloseSpawnMapRun(s);
            }
            return;
        default:
            return;
    }
}

class ClientSpawnMapFrameTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_shot = SpawnMapShot{};
    }
    void TearDown() override {
        s_shot.pInput.reset();
        SetTrainingMapForTests(nullptr);
        ClientInstallTest::TearDown();
    }
};

TEST_F(ClientSpawnMapFrameTest, TheSelfKilledSoldierChoosesAPointOnTheSpawnMapAndComesBackThere) {
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&SpawnMapPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    SpawnMapShot& s = s_shot;
    ASSERT_GE(s.nStep, kWaitChoice) << "the spawn map did not open (step " << s.nStep << ", dead " << s.bDead
                                    << ", button " << s.nButtonState << " grid " << s.nGrid << " timer " << s.nTimer
                                    << " channel " << g_ChannelType << ")\n"
                                    << strLog;
    EXPECT_TRUE(s.bDead) << "the map opens for a dead soldier";
    ASSERT_EQ(s.frame.size(), static_cast<std::size_t>(s.nWidth) * s.nHeight);
    WriteFrame("spawn-map.png", s.nWidth, s.nHeight, s.frame, "screens");

    // The window follows the display size: (480, 55) of the 1024 x 768 layout.
    EXPECT_EQ(s.rcWindow.left, static_cast<int>(480.0f * static_cast<float>(s.nWidth) / 1024.0f));
    EXPECT_EQ(s.rcWindow.top, static_cast<int>(55.0f * static_cast<float>(s.nHeight) / 768.0f));
    // The training room's player takes its team's side: the marks of both points of that side can
    // be clicked, those of the other side and the neutral one cannot.
    EXPECT_EQ(s.nHitMarks, 2u);
    ASSERT_GE(s.nClickedArea, 0) << "no mark of the own side";
    ASSERT_EQ(s.nChosenArea, s.nClickedArea) << "the click did not choose the mark (chosen before: "
                                             << s.nDefaultArea << ")";
    EXPECT_TRUE(s.nStateBeforePress == CSpawnMapWnd::kButtonNormal || s.nStateBeforePress == CSpawnMapWnd::kButtonHover)
        << "the button was not offered: " << s.nStateBeforePress;
    ASSERT_TRUE(s.bPressTaken) << "the press was not taken (button " << s.nStateAfterPress << ")";
    ASSERT_TRUE(s.bAliveAgain) << "the soldier did not come back\n" << strLog;

    // Back at the chosen point's spawn (within a step of settling on the ground), away from
    // where it fell.
    const std::vector<CVector3>& spawns = s.clickedSpawns;
    ASSERT_FALSE(spawns.empty());
    const auto within = [](const CVector3& a, const CVector3& b, float fWithin) {
        return std::fabs(a.x - b.x) <= fWithin && std::fabs(a.z - b.z) <= fWithin;
    };
    EXPECT_TRUE(std::any_of(spawns.begin(), spawns.end(),
                            [&](const CVector3& v) { return within(s.vBack, v, 2.0f); }))
        << "came back at " << s.vBack.x << " " << s.vBack.z;
    EXPECT_FALSE(within(s.vBack, s.vFell, 56.0f)) << "came back where it fell: " << s.vFell.x << " " << s.vFell.z;
}

}  // namespace
