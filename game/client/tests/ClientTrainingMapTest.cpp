// The training map setting on the client program: WinMain in-process on llvmpipe (offscreen SDL) on
// a generated installation with KV_TRAINING_MAP naming the demo map. Once the engine data are in,
// the client opens the offline training room, loads the map and spawns the own soldier in first
// person, and once the spawn's fade-in, bands and protection blinking have run out the frame shows
// the map from the soldier's eyes with its forearms and weapon. The frame is written to
// test-output/level/client-training-frame.png for a person to look at; the markers of both control
// points are in it. A scripted run with keys injected into the window walks the own soldier into
// the demo ladder's rails and up it, and writes the view down from up it (without the arms) to
// test-output/level/client-training-ladder.png. A name missing from the map list is logged and the
// client stays at its start screen.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/ClientEntry.h"
#include "game/client/TrainingMap.h"
#include "game/client/tests/ClientLoopDriver.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FrameText.h"
#include "game/leveldata/ControlPointState.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LadderInfo.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "net/session/ClientSession.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentWriter.h"
#include "ui/toolkit/ImagePopup.h"

#include <kv/app/WinMain.h>
#include <kv/d3d8/D3D8.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/testing/WaitFactor.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/RuntimeFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the main thread's poller saw, read by the test once WinMain has returned.
struct TrainingShot {
    int nStep = 0;  // 0 waiting for the soldier, 1 drawing, 2 drawing without the arms, 3 done
    int nFrames = 0;
    float fLastTime = -1.0f;
    bool bOffline = false;
    bool bFirstPerson = false;
    std::vector<std::uint32_t> frame;
    std::vector<std::uint32_t> bareFrame;  // the same view with the first-person model left out
    int nMarkersShown = 0;                 // control points whose markers were fully faded in on that frame
    CFirstPersonCharModel* pArms = nullptr;
    std::uint32_t dwClear = 0;
    float fEyeAboveFeet = 0.0f;
    UINT nWidth = 0;
    UINT nHeight = 0;
    int nFramesWaited = 0;  // frames after the engine data, for the missing-map case
    bool bLevelSeen = false;
};
TrainingShot s_training;

constexpr int kTrainingSettleFrames = 2;
constexpr int kTrainingBareFrames = 2;
constexpr int kTrainingStartScreenFrames = 40;

bool TrainingNewFrame(TrainingShot& s) {
    if (g_pGameApp->m_fTime == s.fLastTime) return false;
    s.fLastTime = g_pGameApp->m_fTime;
    return true;
}

void TrainingClose(TrainingShot& s) {
    s.nStep = 3;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

// Whether the frame shows what the user keeps seeing: the level's fade-in from black and the bands
// that close in after it stand still, the opening's slow turn of the view under the map's name is
// over, and the own soldier's spawn protection (which blinks its arms lighter) is over. Until then
// each frame looks different, by how much time it took.
bool TrainingViewSettled() {
    const int nFade = g_DamageEffect.GetState(DAMAGEEFFECT_FADE);
    const int nBands = g_DamageEffect.GetState(DAMAGEEFFECT_BANDS);
    const bool bMoving = nFade == 1 || nFade == 4 || nBands == 1 || nBands == 4 ||
                         g_DamageEffect.GetState(DAMAGEEFFECT_INTRO) == 1;
    return !bMoving && g_pLocalChar->m_fSpawnProtect <= 0.0f;
}

// Whether every control point's marker has finished fading in or out: a marker fades in over half
// a second once its point is before the eye and out once it is behind, so right after the view
// stopped turning one may still be on its way.
bool TrainingMarkersSettled() {
    for (const ControlPointState& state : g_ControlPointStates)
        if (state.fade > 0.0f && state.fade < 0.99f) return false;
    return true;
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread.
void TrainingPoller() {
    TrainingShot& s = s_training;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (s.nStep == 0) {
        if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || !client_test::CloseStartUpPicture())
            return;
        s.bOffline = g_pClientSession != nullptr && g_pClientSession->offlineMode != 0;
        s.bFirstPerson = g_pLocalChar->m_nView == CChar::kViewFirstPerson;
        s.nStep = 1;
        s.nFrames = 0;
        return;
    }
    if (!TrainingNewFrame(s)) return;
    if (s.nStep == 1) {
        if (!TrainingViewSettled() || !TrainingMarkersSettled()) return;
        if (++s.nFrames < kTrainingSettleFrames) return;
        s.frame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
        s.dwClear = g_pGameApp->m_dwClearColor | 0xFF000000u;
        const CVector3 vEye = g_pCamera != nullptr ? g_pCamera->m_vEye : CVector3();
        s.fEyeAboveFeet = vEye.y - g_pLocalChar->m_vPos.y;
        // The markers the frame's control-point pass drew: those it had faded in completely (it
        // fades a marker in only while it draws it, in view or held at the screen's edge).
        for (const ControlPointState& state : g_ControlPointStates)
            s.nMarkersShown += state.fade > 0.99f ? 1 : 0;
        // Then a frame or two without the arms, to tell their pixels from the map's.
        s.pArms = g_pLocalChar->m_pFirstPersonModel;
        g_pLocalChar->m_pFirstPersonModel = nullptr;
        s.nStep = 2;
        s.nFrames = 0;
        return;
    }
    if (++s.nFrames < kTrainingBareFrames) return;
    UINT nWidth = 0;
    UINT nHeight = 0;
    s.bareFrame = client_test::ReadClientBackBuffer(&nWidth, &nHeight);
    g_pLocalChar->m_pFirstPersonModel = s.pArms;
    TrainingClose(s);
}

// A part of the frame, in fractions of its width and height.
struct FrameArea {
    float x0, x1, y0, y1;
};

// The sleeves are in the colour of team A's soldiers, a strong blue (blue well above red and
// green), and stay so under the map's sun.
bool SleeveColoured(int r, int g, int b) {
    return b > 90 && b > r + 60 && b > g + 30;
}
// The bare hands' skin, and the carbine's own colours: its black metal (dark and grey) and the
// dark green of its grip, fore-end and stock.
bool HandOrWeaponColoured(int r, int g, int b) {
    const bool bSkin = r > 150 && r > g + 20 && g > b + 20;
    const bool bBlack = r < 100 && g < 100 && b < 100 && std::abs(r - g) < 14 && std::abs(g - b) < 14;
    const bool bFurniture = g > 40 && g < 140 && g > r + 6 && g > b + 6 && std::abs(r - b) < 16;
    return bSkin || bBlack || bFurniture;
}

// Pixels of an area of a frame whose colour the test calls the part's.
std::size_t CountArmsColouredPixels(const std::vector<std::uint32_t>& frame, UINT nWidth, UINT nHeight,
                                    const FrameArea& area, bool (*coloured)(int, int, int)) {
    const auto x0 = static_cast<UINT>(area.x0 * static_cast<float>(nWidth));
    const auto x1 = static_cast<UINT>(area.x1 * static_cast<float>(nWidth));
    const auto y0 = static_cast<UINT>(area.y0 * static_cast<float>(nHeight));
    const auto y1 = static_cast<UINT>(area.y1 * static_cast<float>(nHeight));
    std::size_t n = 0;
    for (UINT y = y0; y < y1 && y < nHeight; ++y)
        for (UINT x = x0; x < x1 && x < nWidth; ++x) {
            const std::uint32_t c = frame[static_cast<std::size_t>(y) * nWidth + x];
            if (coloured(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                         static_cast<int>(c & 0xFF)))
                ++n;
        }
    return n;
}

// The missing map: some frames after the engine data, then the end.
void StartScreenPoller() {
    TrainingShot& s = s_training;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (g_bEngineDataLoaded.load() == 0 || !TrainingNewFrame(s)) return;
    s.bLevelSeen = s.bLevelSeen || g_bLevelLoading.load() != 0 || g_bLevelLoaded.load() != 0;
    if (++s.nFramesWaited == kTrainingStartScreenFrames) TrainingClose(s);
}

class ClientTrainingMapTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_training = TrainingShot{};
    }
    void TearDown() override {
        SetTrainingMapForTests(nullptr);
        ClientInstallTest::TearDown();
    }
};

TEST_F(ClientTrainingMapTest, TheDemoMapOpensOfflineAndShowsItFromTheOwnSoldiersEyes) {
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&TrainingPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    TrainingShot& s = s_training;
    ASSERT_EQ(s.nStep, 3) << "the soldier was not drawn (step " << s.nStep << ")\n" << strLog;
    EXPECT_TRUE(s.bOffline) << "the offline training room";
    EXPECT_TRUE(s.bFirstPerson);
    ASSERT_EQ(s.frame.size(), static_cast<size_t>(s.nWidth) * s.nHeight);
    EXPECT_NEAR(s.fEyeAboveFeet, 32.0f, 1.5f) << "the view from the soldier's eyes";

    WriteFrame("client-training-frame.png", s.nWidth, s.nHeight, s.frame);

    // Standing on the map (seen without the arms, which cover the middle of the bottom): sky at the
    // top, ground at the bottom, neither the clear colour, both clear of the bands at the edges.
    ASSERT_EQ(s.bareFrame.size(), s.frame.size());
    const std::uint32_t top = s.bareFrame[(s.nHeight / 8) * s.nWidth + s.nWidth / 2] | 0xFF000000u;
    const std::uint32_t bottom =
        s.bareFrame[(s.nHeight - s.nHeight / 8) * s.nWidth + s.nWidth / 2] | 0xFF000000u;
    EXPECT_NE(top, s.dwClear) << std::hex << top;
    EXPECT_NE(bottom, s.dwClear) << std::hex << bottom;
    EXPECT_NE(top, bottom) << std::hex << top;

    // The ground carries the grass's colours (green well above red and blue), not a glare: right
    // of the crate the soldier faces, beyond the basin's edge and below the ladder.
    int nGrass = 0, nWhite = 0, nGround = 0;
    for (UINT y = s.nHeight * 62 / 100; y < s.nHeight * 75 / 100; ++y)
        for (UINT x = s.nWidth * 78 / 100; x < s.nWidth * 95 / 100; ++x) {
            const std::uint32_t c = s.bareFrame[static_cast<std::size_t>(y) * s.nWidth + x];
            const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                      b = static_cast<int>(c & 0xFF);
            ++nGround;
            nGrass += g > r + 20 && g > b + 20 && g < 235 ? 1 : 0;
            nWhite += r >= 235 && g >= 235 && b >= 235 ? 1 : 0;
        }
    EXPECT_GT(nGrass, nGround / 2) << "the ground is not the grass's green (" << nWhite << " of " << nGround
                                   << " near white)";

    // The own soldier's forearms come up from the foot of the view in his team's colour, the left
    // one left of the middle and the right one at the lower right, and his hands hold the weapon,
    // in its own colours, in the lower right; none of those colours there once the first-person
    // model is left out.
    struct ArmsPart {
        const char* szName;
        FrameArea area;
        bool (*coloured)(int, int, int);
    };
    const ArmsPart parts[] = {{"the arms", {0.0f, 1.0f, 0.5f, 1.0f}, SleeveColoured},
                              {"the left forearm", {0.3f, 0.65f, 0.75f, 1.0f}, SleeveColoured},
                              {"the right forearm", {0.65f, 1.0f, 0.75f, 1.0f}, SleeveColoured},
                              {"the hands and weapon", {0.66f, 0.92f, 0.66f, 0.92f}, HandOrWeaponColoured}};
    for (const ArmsPart& part : parts) {
        const std::size_t nArms =
            CountArmsColouredPixels(s.frame, s.nWidth, s.nHeight, part.area, part.coloured);
        const std::size_t nBare =
            CountArmsColouredPixels(s.bareFrame, s.nWidth, s.nHeight, part.area, part.coloured);
        const float fPixels = (part.area.x1 - part.area.x0) * (part.area.y1 - part.area.y0) *
                              static_cast<float>(s.frame.size());
        EXPECT_GT(static_cast<float>(nArms), 0.05f * fPixels) << part.szName << " do not show";
        EXPECT_LT(nBare, nArms / 4) << "the colour in the area of " << part.szName << " is theirs";
    }

    // Of the demo map's four control points, the two before the soldier's eyes once the opening's
    // turn is over are marked, in view or at the edge of the screen, with their distances and
    // labels (seen in the written frame); the two behind him are not.
    EXPECT_EQ(s.nMarkersShown, 2);
}

// The training room behind the start-up picture, which the player has not closed yet.
struct BehindPictureShot {
    bool bDone = false;
    int nFrames = 0;
    bool bPictureShown = false;
    float fEyeAboveFeet = 0.0f;
    std::vector<std::uint32_t> frame;
    UINT nWidth = 0;
    UINT nHeight = 0;
};
BehindPictureShot s_behind;

constexpr int kBehindPictureMaxFrames = 400;

void BehindPicturePoller() {
    BehindPictureShot& s = s_behind;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.bDone) return;
    if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || g_pCamera == nullptr ||
        !TrainingNewFrame(s_training))
        return;
    // The level's fade-in over (or, should it wait for the picture, a good many frames).
    if (++s.nFrames < kTrainingSettleFrames ||
        (!TrainingViewSettled() && s.nFrames < kBehindPictureMaxFrames))
        return;
    s.bPictureShown = g_ImagePopup.IsVisible() != 0;
    s.fEyeAboveFeet = g_pCamera->m_vEye.y - g_pLocalChar->m_vPos.y;
    s.frame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
    s.bDone = true;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

TEST_F(ClientTrainingMapTest, BehindTheStartUpPictureTheRoomIsSeenFromTheSoldiersEyes) {
    s_behind = BehindPictureShot{};
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&BehindPicturePoller, &nResult);
    EXPECT_EQ(nResult, 0);
    const BehindPictureShot& s = s_behind;
    ASSERT_TRUE(s.bDone) << strLog;
    EXPECT_TRUE(s.bPictureShown) << "the start-up picture was still open";
    EXPECT_NEAR(s.fEyeAboveFeet, 32.0f, 1.5f) << "the view from the soldier's eyes";
    ASSERT_EQ(s.frame.size(), static_cast<size_t>(s.nWidth) * s.nHeight);
    WriteFrame("client-training-behind-picture.png", s.nWidth, s.nHeight, s.frame);
    // Beside the picture, which covers the middle: sky at the top, ground at the bottom.
    const std::uint32_t top = s.frame[(s.nHeight / 16) * s.nWidth + s.nWidth / 16] | 0xFF000000u;
    const std::uint32_t bottom =
        s.frame[(s.nHeight - s.nHeight / 16) * s.nWidth + s.nWidth / 16] | 0xFF000000u;
    const auto distance = [](std::uint32_t a, std::uint32_t b) {
        int n = 0;
        for (int k = 0; k < 24; k += 8)
            n += std::abs(static_cast<int>((a >> k) & 0xFF) - static_cast<int>((b >> k) & 0xFF));
        return n;
    };
    EXPECT_GT(distance(top, bottom), 60) << std::hex << top << " " << bottom << ": the ground does not show";
}

// The scripted run up the demo ladder, driven by the main thread's poller.
struct LadderRun {
    // 0 waiting for the settled view, 1 walking, 2 climbing, 3 done, 5 resting at the top
    int nStep = 0;
    int nFrames = 0;
    float fLastTime = -1.0f;
    CVector3 vStart;
    CVector3 vAtRails;  // where the walk ended
    CVector3 vTop;      // where the climb was stopped
    CVector3 vEye;
    int nWalkFrames = 0;
    int nStillFrames = 0;    // frames in a row the walk has not brought the soldier nearer the rails
    float fNearestZ = 0.0f;  // the farthest along the walk has brought him
    int nDownFrames = 0;     // frames drawn since the camera looked down over the top
    bool bMounted = false;
    bool bClimbedWhileWalking = false;  // on the ladder while the walk did not look up
    bool bClimbKey = false;             // W held, as the poller last chose
    float fLongestStep = 0.0f;          // the longest climb of one frame while W was held
    float fLastClimbY = 0.0f;
    std::chrono::steady_clock::time_point deadline;
    bool bTimedOut = false;
    int nStepAtEnd = 0;  // the step the time ran out in
    std::int16_t nStanceAtTop = -1;
    std::unique_ptr<platform::testing::SdlEventInjector> pKeys;
    CFirstPersonCharModel* pArms = nullptr;  // left out while the view down is drawn
    std::vector<std::uint32_t> frame;
    UINT nWidth = 0;
    UINT nHeight = 0;
};
LadderRun s_ladder;

constexpr float kLadderRunDistance = 40.0f;  // from the rails' face when the walk starts
// Feet this high up the 20 of the ladder stop the climb. Up to the top (less the margin below) that
// leaves 11, more than a frame of a quarter of a second climbs: shorter frames cannot step past it,
// and from the foot of the ladder a longer one (up to the top) ends in it at once.
constexpr float kLadderRunTop = 8.0f;
// How long the run may take on a loaded machine from the walk's start, grown by the build's wait
// factor. The loop driver's end limit counts from the first frame, before the map has loaded and the
// view settled, so the run's own is added to it: the run ends by its deadline and says where it
// stood, not by the driver's.
constexpr std::chrono::seconds kLadderRunLimit{40};
// The climb's pace up a ladder, a second; W is let go on a frame whose step would carry the
// climber's feet within this much of the top, where he steps off.
constexpr float kLadderClimbSpeed = 40.0f;
constexpr float kLadderTopMargin = 1.0f;
// The walk looks a little down: a level view is on the edge of looking up, where the eye's bob and
// its spring after a height change tip it either way from frame to frame.
constexpr float kLadderRunWalkPitch = 10.0f;
constexpr int kLadderRunRestFrames = 4;
constexpr int kLadderRunStillFrames = 5;

const LadderInfo* DemoLadder() {
    return g_Ladders.empty() ? nullptr : g_Ladders.front();
}

// W pressed or let go for the next frame. The injected key reaches the window's state only when
// the loop next looks at its events; a message posted behind it makes the loop look again before
// it draws (and moves) the next frame, so that frame's step is the one the key was chosen for.
void LadderRunClimbKey(LadderRun& s, bool bHeld) {
    if (bHeld == s.bClimbKey) return;
    s.bClimbKey = bHeld;
    if (bHeld)
        s.pKeys->KeyDown('W');
    else
        s.pKeys->KeyUp('W');
    (void)PostMessageA(g_hMainWnd, WM_NULL, 0, 0);
}

void LadderRunEnd(LadderRun& s) {
    if (s.pKeys != nullptr && (GetAsyncKeyState('W') & static_cast<SHORT>(0x8000)) != 0) s.pKeys->KeyUp('W');
    s.pKeys.reset();
    if (s.pArms != nullptr && g_pLocalChar != nullptr) g_pLocalChar->m_pFirstPersonModel = s.pArms;
    s.pArms = nullptr;
    TrainingClose(s_training);
    s.nStep = 3;
}

// The view: along +z (towards the ladder's rails, which face -z), pitched up (below 0) or down.
void LadderRunLook(float fPitch) {
    g_pCamera->m_fYaw = 0.0f;
    g_pCamera->m_fPitch = fPitch;
}

void LadderRunPoller() {
    LadderRun& s = s_ladder;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (s.nStep == 0) {
        if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || g_pCamera == nullptr ||
            !client_test::CloseStartUpPicture() || g_pTerrain == nullptr || DemoLadder() == nullptr ||
            !TrainingNewFrame(s_training) || !TrainingViewSettled())
            return;
        // In front of the ladder, level with it, looking at its rails; then W is held.
        const CMatrix4& top = DemoLadder()->top;
        const float x = top.m[3][0];
        const float z = DemoLadder()->pObject->m_Transform.position.z - kLadderRunDistance;
        float fGround = 0.0f;
        (void)g_pTerrain->GetHeight(&fGround, x, z);
        (void)g_pLocalChar->SetPosition(x, fGround, z);
        g_pLocalChar->m_fFallRefHeight = fGround;
        s.vStart = g_pLocalChar->m_vPos;
        LadderRunLook(kLadderRunWalkPitch);
        s.pKeys = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
        s.pKeys->Focus(true);
        s.pKeys->KeyDown('W');
        s.bClimbKey = true;
        s.deadline = std::chrono::steady_clock::now() + platform::testing::Scaled(kLadderRunLimit);
        s.nStep = 1;
        return;
    }
    if (!TrainingNewFrame(s_training)) return;
    ++s.nFrames;
    if (std::chrono::steady_clock::now() > s.deadline) {
        s.bTimedOut = true;
        s.nStepAtEnd = s.nStep;
        LadderRunEnd(s);
        return;
    }
    if (s.nStep == 1) {
        LadderRunLook(kLadderRunWalkPitch);
        // Not looking up, W walks the soldier into the rails and holds him there: no climb.
        s.bClimbedWhileWalking = s.bClimbedWhileWalking || g_pLocalChar->m_nStance == CChar::kStanceLadder;
        s.vAtRails = g_pLocalChar->m_vPos;
        // A loaded machine can give a frame in which the physics step does not move him yet, and
        // long frames can leave him rocking by a little at the rails: only several frames in a row
        // that bring him no nearer to them mean the rails hold him.
        const bool bNearer = s.nWalkFrames == 0 || s.vAtRails.z > s.fNearestZ + 0.05f;
        if (bNearer) s.fNearestZ = s.vAtRails.z;
        s.nStillFrames = bNearer ? 0 : s.nStillFrames + 1;
        if (++s.nWalkFrames < 10 || s.nStillFrames < kLadderRunStillFrames) return;
        // Stopped: looking up, the same key takes him on and up.
        s.nStep = 2;
        s.fLastClimbY = g_pLocalChar->m_vPos.y;
        LadderRunLook(-30.0f);
        return;
    }
    if (s.nStep == 2) {
        LadderRunLook(-30.0f);
        const float y = g_pLocalChar->m_vPos.y;
        if (s.bClimbKey) s.fLongestStep = std::max(s.fLongestStep, y - s.fLastClimbY);
        s.fLastClimbY = y;
        const bool bOnLadder = g_pLocalChar->m_nStance == CChar::kStanceLadder;
        s.bMounted = s.bMounted || bOnLadder;
        if (y - s.vStart.y < kLadderRunTop) {
            // A frame climbs for as long as the one before it took (g_fFrameTime): on a slow
            // machine one step may go from the middle of the ladder past its top, where the climber
            // steps off behind it. Such a frame he hangs with W let go, as a player on that machine
            // would tap the key, and climbs on in a shorter one.
            const float fTop = DemoLadder()->top.m[3][1];
            LadderRunClimbKey(s,
                              !bOnLadder || y + kLadderClimbSpeed * g_fFrameTime < fTop - kLadderTopMargin);
            return;
        }
        // Up the ladder: W goes, the view turns steeply down, and he hangs there. The view down is
        // judged without the arms and the weapon held low in the middle, which would hide the
        // rails or stand in for their grey.
        LadderRunClimbKey(s, false);
        s.pArms = g_pLocalChar->m_pFirstPersonModel;
        g_pLocalChar->m_pFirstPersonModel = nullptr;
        s.nStep = 5;
        s.nFrames = 0;
        return;
    }
    LadderRunLook(70.0f);
    // The frame drawn next still has the view of the last update, which ran after the previous
    // frame was drawn: only the frames after the camera itself has turned down show the new view.
    if (g_pCamera->m_vDirection.y < -0.5f) ++s.nDownFrames;
    if (++s.nFrames < kLadderRunRestFrames || s.nDownFrames < kLadderRunRestFrames) return;
    s.vTop = g_pLocalChar->m_vPos;
    s.nStanceAtTop = g_pLocalChar->m_nStance;
    s.vEye = g_pCamera->m_vEye;
    s.frame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
    LadderRunEnd(s);
}

TEST_F(ClientTrainingMapTest, AScriptedRunWalksTheOwnSoldierIntoTheLadderAndUpIt) {
    s_ladder = LadderRun{};
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog =
        RunClient(&LadderRunPoller, &nResult, CClientLoopDriver::kEndLimit + kLadderRunLimit);
    EXPECT_EQ(nResult, 0);
    LadderRun& s = s_ladder;
    ASSERT_EQ(s.nStep, 3) << strLog;
    ASSERT_FALSE(s.bTimedOut) << "the run did not end by step " << s.nStepAtEnd << " (walked to "
                              << s.vAtRails.z << ", climbed to " << s.fLastClimbY << ")\n"
                              << strLog;
    // The walk: along +z from the start up to the rails' face (the soldier is 12 wide).
    EXPECT_GT(s.vAtRails.z - s.vStart.z, kLadderRunDistance - 8.0f) << "the soldier did not walk";
    EXPECT_NEAR(s.vAtRails.x, s.vStart.x, 0.5f);
    EXPECT_GE(s.nWalkFrames, 10);
    EXPECT_FALSE(s.bClimbedWhileWalking) << "the walk, not looking up, took him onto the ladder";
    // The climb: on the ladder, held at the rails, well up it.
    EXPECT_TRUE(s.bMounted);
    EXPECT_EQ(s.nStanceAtTop, CChar::kStanceLadder) << "one frame climbed up to " << s.fLongestStep;
    EXPECT_GE(s.vTop.y - s.vStart.y, kLadderRunTop);
    EXPECT_NEAR(s.vTop.z, s.vAtRails.z, 0.5f);
    EXPECT_GT(s.vEye.y, s.vTop.y + 20.0f) << "the view from the climber's eyes";
    ASSERT_EQ(s.frame.size(), static_cast<size_t>(s.nWidth) * s.nHeight);
    WriteFrame("client-training-ladder.png", s.nWidth, s.nHeight, s.frame);
    // Looking down from up the ladder (drawn without the arms), the ground fills the middle of the
    // frame below the HUD at the top: most of it is the grass's green, not sky.
    ASSERT_GT(s.nWidth, 0u);
    int nGrass = 0, nSky = 0, nBand = 0;
    for (UINT y = s.nHeight * 35 / 100; y < s.nHeight * 60 / 100; ++y)
        for (UINT x = s.nWidth * 10 / 100; x < s.nWidth * 90 / 100; ++x) {
            const std::uint32_t c = s.frame[static_cast<std::size_t>(y) * s.nWidth + x];
            const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                      b = static_cast<int>(c & 0xFF);
            ++nBand;
            nGrass += g > r + 20 && g > b + 20 ? 1 : 0;
            nSky += b > r + 20 && b >= g ? 1 : 0;
        }
    EXPECT_GT(nGrass, nBand / 2) << "the ground does not show below the climber (" << nSky << " of " << nBand
                                 << " sky-blue)";
    EXPECT_LT(nSky, nBand / 10) << "sky where the ground should be";
    // The ladder's grey rails and rungs run down from the middle of the frame.
    int nGrey = 0, nBox = 0;
    for (UINT y = s.nHeight * 55 / 100; y < s.nHeight * 68 / 100; ++y)
        for (UINT x = s.nWidth * 40 / 100; x < s.nWidth * 60 / 100; ++x) {
            const std::uint32_t c = s.frame[static_cast<std::size_t>(y) * s.nWidth + x];
            const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                      b = static_cast<int>(c & 0xFF);
            ++nBox;
            nGrey += std::abs(r - g) < 16 && std::abs(g - b) < 16 && r > 24 && r < 220 ? 1 : 0;
        }
    EXPECT_GT(nGrey, nBox / 20) << "the ladder does not show below the climber";
}

// A new user's first steps on the demo map, driven by the main thread's poller with injected input:
// C crouches, C again lies down, Space stands up (the eye easing back up), the mouse turns and
// pitches the view, and, once it has turned away from the crate, W walks where the view looks.
struct FirstStepsRun {
    enum Step { kWaiting, kCrouching, kLyingDown, kStandingUp, kLooking, kTurningAway, kWalking, kDone };
    Step nStep = kWaiting;
    int nFrames = 0;  // frames in the current step
    int nTotalFrames = 0;
    std::unique_ptr<platform::testing::SdlEventInjector> pInput;
    std::vector<std::int16_t> stances;  // the stance after each step that changes it
    float fEyeStanding = 0.0f;          // the camera's eye above the feet, before the first key
    float fEyeCrouched = 0.0f;
    float fEyeProne = 0.0f;
    std::vector<float> standingEyes;  // the soldier's eye height in each frame after Space
    // The length of the frame that moved the eye to each of them: the next frame runs for as long
    // as the last one took (g_fFrameTime after it).
    std::vector<float> standingSteps;
    float fNextStep = 0.0f;
    float fEyeStoodUp = 0.0f;
    CVector3 vLookBefore, vLookAfter;  // the view direction around the mouse motion
    CVector3 vWalkFrom, vWalkTo;
    CVector3 vWalkLook;  // the level view direction the walk started with
    CVector3 vWalkEndLook;
    int nStill = 0;  // frames without mouse motion while turning away
    std::int16_t nMoveWhileWalking = -1;
};
FirstStepsRun s_steps;

constexpr int kFirstStepsMaxFrames = 900;
constexpr int kFirstStepsEaseFrames = 400;  // the most frames an eye may take to settle
constexpr int kFirstStepsMouseFrames = 8;
constexpr int kFirstStepsWalkFrames = 30;
constexpr int kFirstStepsMouseDx = 40;  // per frame: to the right
constexpr int kFirstStepsMouseDy = -6;  // per frame: up
// The eye eases to a new stance's height by this share of the gap a second; a frame longer than
// its inverse closes the gap.
constexpr float kFirstStepsEyeEase = 8.0f;

float EyeAboveFeet() {
    return g_pCamera->m_vEye.y - g_pLocalChar->m_vPos.y;
}

void FirstStepsEnd(FirstStepsRun& s) {
    if (s.pInput != nullptr && (GetAsyncKeyState('W') & static_cast<SHORT>(0x8000)) != 0)
        s.pInput->KeyUp('W');
    s.pInput.reset();
    s.nStep = FirstStepsRun::kDone;
    TrainingClose(s_training);
}

void FirstStepsPress(FirstStepsRun& s, int vk) {
    s.pInput->KeyDown(vk);
    s.pInput->KeyUp(vk);
}

void FirstStepsNext(FirstStepsRun& s, FirstStepsRun::Step nStep) {
    s.nStep = nStep;
    s.nFrames = 0;
}

void FirstStepsPoller() {
    FirstStepsRun& s = s_steps;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == FirstStepsRun::kDone) return;
    if (s.nStep == FirstStepsRun::kWaiting) {
        if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || g_pCamera == nullptr ||
            !client_test::CloseStartUpPicture() || !TrainingNewFrame(s_training) || !TrainingViewSettled())
            return;
        s.fEyeStanding = EyeAboveFeet();
        s.pInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
        s.pInput->Focus(true);
        FirstStepsPress(s, 'C');
        FirstStepsNext(s, FirstStepsRun::kCrouching);
        return;
    }
    if (!TrainingNewFrame(s_training)) return;
    const float fStep = s.fNextStep;
    s.fNextStep = g_fFrameTime;
    if (++s.nTotalFrames > kFirstStepsMaxFrames) {
        FirstStepsEnd(s);
        return;
    }
    CChar& c = *g_pLocalChar;
    ++s.nFrames;
    switch (s.nStep) {
        case FirstStepsRun::kCrouching:
            // Crouched once the eye has come down to its height.
            if (std::fabs(c.m_fEyeHeight - 22.4f) > 0.05f && s.nFrames < kFirstStepsEaseFrames) return;
            s.stances.push_back(c.m_nStance);
            s.fEyeCrouched = EyeAboveFeet();
            FirstStepsPress(s, 'C');
            FirstStepsNext(s, FirstStepsRun::kLyingDown);
            return;
        case FirstStepsRun::kLyingDown:
            if (std::fabs(c.m_fEyeHeight - 8.8f) > 0.05f && s.nFrames < kFirstStepsEaseFrames) return;
            s.stances.push_back(c.m_nStance);
            s.fEyeProne = EyeAboveFeet();
            FirstStepsPress(s, VK_SPACE);
            FirstStepsNext(s, FirstStepsRun::kStandingUp);
            return;
        case FirstStepsRun::kStandingUp:
            s.standingEyes.push_back(c.m_fEyeHeight);
            s.standingSteps.push_back(fStep);
            if (std::fabs(c.m_fEyeHeight - 32.0f) > 0.05f && s.nFrames < kFirstStepsEaseFrames) return;
            s.stances.push_back(c.m_nStance);
            s.fEyeStoodUp = EyeAboveFeet();
            s.vLookBefore = g_pCamera->m_vDirection;
            FirstStepsNext(s, FirstStepsRun::kLooking);
            return;
        case FirstStepsRun::kLooking:
            if (s.nFrames <= kFirstStepsMouseFrames) {
                s.pInput->MouseMove(512, 384, kFirstStepsMouseDx, kFirstStepsMouseDy);
                return;
            }
            // The camera smooths the mouse over several frames: a few still ones let it finish.
            if (s.nFrames < 2 * kFirstStepsMouseFrames + 10) return;
            s.vLookAfter = g_pCamera->m_vDirection;
            FirstStepsNext(s, FirstStepsRun::kTurningAway);
            return;
        case FirstStepsRun::kTurningAway: {
            // The soldier stands facing the demo crate: the mouse turns him on until he looks away
            // from it, into the open, and then W walks.
            const CVector3 d = g_pCamera->m_vDirection;
            const bool bAway = d.x * s.vLookBefore.x + d.z * s.vLookBefore.z < -0.5f;
            if (!bAway && s.nFrames < kFirstStepsEaseFrames) {
                s.pInput->MouseMove(512, 384, kFirstStepsMouseDx, 0);
                s.nStill = 0;
                return;
            }
            if (++s.nStill < kFirstStepsMouseFrames + 10) return;
            s.vWalkFrom = c.m_vPos;
            s.vWalkLook = CVector3(d.x, 0.0f, d.z).Normalize();
            s.pInput->KeyDown('W');
            FirstStepsNext(s, FirstStepsRun::kWalking);
            return;
        }
        case FirstStepsRun::kWalking:
            if (s.nFrames == kFirstStepsWalkFrames / 2) s.nMoveWhileWalking = c.m_nMove;
            if (s.nFrames < kFirstStepsWalkFrames) return;
            s.vWalkTo = c.m_vPos;
            s.vWalkEndLook = g_pCamera->m_vDirection;
            FirstStepsEnd(s);
            return;
        default:
            return;
    }
}

TEST_F(ClientTrainingMapTest, WalksCrouchesLiesDownAndLooksAroundWithKeysAndMouse) {
    s_steps = FirstStepsRun{};
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&FirstStepsPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    FirstStepsRun& s = s_steps;
    ASSERT_EQ(s.nStep, FirstStepsRun::kDone) << strLog;
    ASSERT_LE(s.nTotalFrames, kFirstStepsMaxFrames) << "the run stopped at step " << s.nStep << "\n"
                                                    << strLog;

    // C, C, Space: crouched, lying down, standing; the view sinks with each stance and comes back.
    EXPECT_EQ(s.stances,
              (std::vector<std::int16_t>{CChar::kStanceCrouch, CChar::kStanceProne, CChar::kStanceStand}));
    EXPECT_NEAR(s.fEyeStanding, 32.0f, 1.5f);
    EXPECT_NEAR(s.fEyeCrouched, 22.4f, 1.5f);
    EXPECT_NEAR(s.fEyeProne, 8.8f, 1.5f);
    EXPECT_NEAR(s.fEyeStoodUp, 32.0f, 1.5f);
    // Standing up eases the eye from 8.8 to 32, never past it and never back: a frame closes no more
    // of the gap than its length allows, so at a steady pace it takes several frames, while a
    // frame longer than an eighth of a second (a slow machine) may close all of it.
    ASSERT_GE(s.standingEyes.size(), 2u);
    ASSERT_EQ(s.standingSteps.size(), s.standingEyes.size());
    EXPECT_LT(s.standingEyes.front(), 32.0f - 4.0f) << "the eye jumped up";
    for (std::size_t i = 1; i < s.standingEyes.size(); ++i) {
        const float fGap = 32.0f - s.standingEyes[i - 1];
        const float fShare = std::min(1.0f, kFirstStepsEyeEase * s.standingSteps[i]);
        EXPECT_GE(s.standingEyes[i], s.standingEyes[i - 1] - 1e-4f) << "frame " << i;
        EXPECT_LE(s.standingEyes[i], 32.0f + 1e-3f) << "frame " << i;
        EXPECT_LE(s.standingEyes[i] - s.standingEyes[i - 1], fShare * fGap * 1.01f + 1e-3f)
            << "frame " << i << " of " << s.standingSteps[i] << " s rose from " << s.standingEyes[i - 1]
            << " to " << s.standingEyes[i];
    }

    // The mouse to the right and up: the view turns right (from its direction towards its right,
    // which is up x direction in this left-handed world) and looks higher.
    const CVector3 before(s.vLookBefore.x, 0.0f, s.vLookBefore.z);
    const CVector3 after(s.vLookAfter.x, 0.0f, s.vLookAfter.z);
    const float fTurn = before.z * after.x - before.x * after.z;  // the y of before x after
    EXPECT_GT(fTurn, 0.05f) << "the view did not turn right";
    EXPECT_GT(s.vLookAfter.y, s.vLookBefore.y + 0.02f) << "the view did not pitch up";

    // W walks along the new view direction.
    EXPECT_EQ(s.nMoveWhileWalking, CChar::kMoveMoving);
    const CVector3 walked(s.vWalkTo.x - s.vWalkFrom.x, 0.0f, s.vWalkTo.z - s.vWalkFrom.z);
    const float fWalked = std::sqrt(walked.LengthSq());
    EXPECT_GT(fWalked, 5.0f) << "the soldier did not walk";
    if (fWalked > 0.0f) {
        const float fAlong = (walked.x * s.vWalkLook.x + walked.z * s.vWalkLook.z) / fWalked;
        EXPECT_GT(fAlong, 0.95f) << "the walk (" << walked.x << ", " << walked.z
                                 << ") left the view direction (" << s.vWalkLook.x << ", " << s.vWalkLook.z
                                 << "), which ended at (" << s.vWalkEndLook.x << ", " << s.vWalkEndLook.z
                                 << ")";
    }
}

// The training map's opening as the player meets it: the start-up picture, the map loading
// behind it with its opening turn, the picture closed, the view once it has settled.
struct OpeningShots {
    int nStep = 0;  // 0 the picture alone, 1 the opening behind it, 2 waiting for the settled view, 3 done
    int nFrames = 0;
    int nSettledFrames = 0;
    int nOpeningFrames = 0;              // frames drawn while the opening ran behind the picture
    std::vector<std::uint32_t> picture;  // the map in behind the picture, before its opening
    std::vector<std::uint32_t> opening;  // the map's opening running behind the picture
    std::vector<std::uint32_t> settled;  // the picture closed and the view settled
    UINT nWidth = 0;
    UINT nHeight = 0;
};
OpeningShots s_opening;

constexpr int kOpeningMaxFrames = 1500;
constexpr int kOpeningPlateFrames = 4;

void OpeningPoller() {
    OpeningShots& s = s_opening;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (g_bEngineDataLoaded.load() == 0 || !g_bUICreated || !TrainingNewFrame(s_training)) return;
    if (++s.nFrames > kOpeningMaxFrames) {
        s.nStep = 3;
        (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
        return;
    }
    const bool bPicture = g_ImagePopup.IsVisible() != 0;
    if (s.nStep == 0) {
        // The map in behind the picture, the fade from black over, the bands coming in: the frame
        // before the opening starts.
        const int nFade = g_DamageEffect.GetState(DAMAGEEFFECT_FADE);
        if (!bPicture || g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || nFade == 1 || nFade == 4 ||
            g_DamageEffect.GetState(DAMAGEEFFECT_BANDS) != 1 ||
            g_DamageEffect.GetState(DAMAGEEFFECT_INTRO) != 0)
            return;
        s.picture = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
        s.nStep = 1;
        return;
    }
    if (s.nStep == 1) {
        // A few frames into the opening: it draws the plate from the frame after the one it began in.
        if (g_DamageEffect.GetState(DAMAGEEFFECT_INTRO) != 1 || !bPicture) return;
        if (++s.nOpeningFrames < kOpeningPlateFrames) return;
        s.opening = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
        (void)client_test::CloseStartUpPicture();
        s.nStep = 2;
        return;
    }
    if (g_pLocalChar == nullptr || !TrainingViewSettled() || bPicture) {
        s.nSettledFrames = 0;
        return;
    }
    if (++s.nSettledFrames < kTrainingSettleFrames) return;
    s.settled = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
    s.nStep = 3;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

// The training map shows no placeholder: its opening does not write the map's name plate across
// the start-up picture, the picture once closed leaves the view without the opening's dark bands,
// and the room line names the training and its map, not a room number and title of a room on a
// server that it does not have.
TEST_F(ClientTrainingMapTest, TheOpeningLeavesThePictureWholeAndTheViewWithoutBandsOrPlaceholders) {
    s_opening = OpeningShots{};
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&OpeningPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    const OpeningShots& s = s_opening;
    ASSERT_FALSE(s.settled.empty()) << "the view never settled (step " << s.nStep << ")\n" << strLog;
    ASSERT_EQ(s.picture.size(), static_cast<std::size_t>(s.nWidth) * s.nHeight);
    ASSERT_EQ(s.opening.size(), s.picture.size());
    WriteFrame("client-training-before-opening.png", s.nWidth, s.nHeight, s.picture);
    WriteFrame("client-training-opening.png", s.nWidth, s.nHeight, s.opening);
    WriteFrame("client-training-settled.png", s.nWidth, s.nHeight, s.settled);
    const auto at = [&s](const std::vector<std::uint32_t>& f, UINT x, UINT y) {
        return f[static_cast<std::size_t>(y) * s.nWidth + x] & 0xFFFFFFu;
    };
    // The plate's place (312, 334, 400 x 100 of the 1024 x 768 layout) lies inside the picture
    // (256, 128, 512 x 512): there the picture shows as it did before the opening began.
    int nChanged = 0, nPlate = 0;
    for (UINT y = s.nHeight * 334 / 768; y < s.nHeight * 434 / 768; ++y)
        for (UINT x = s.nWidth * 312 / 1024; x < s.nWidth * 712 / 1024; ++x) {
            ++nPlate;
            nChanged += at(s.picture, x, y) != at(s.opening, x, y) ? 1 : 0;
        }
    EXPECT_LT(nChanged, nPlate / 100) << "the map's name plate is drawn across the start-up picture";
    // Neither band: the top and foot rows the bands held (a tenth of the height, 0.6 in) show the
    // map, not black.
    const UINT nBand = s.nHeight / 10 * 6 / 10;
    for (const UINT y0 : {2u, s.nHeight - nBand + 2}) {
        int nBlack = 0, nRow = 0;
        for (UINT y = y0; y < y0 + nBand - 4; ++y)
            for (UINT x = 0; x < s.nWidth; x += 4) {
                const std::uint32_t c = at(s.settled, x, y);
                ++nRow;
                nBlack += ((c >> 16) & 0xFF) < 24 && ((c >> 8) & 0xFF) < 24 && (c & 0xFF) < 24 ? 1 : 0;
            }
        EXPECT_LT(nBlack, nRow / 4) << "a dark band at row " << y0;
    }
    // The room line (top left) names the training and the map.
    const client_test::CFrameTextReader text(m_tree.NativePath("Data"));
    ASSERT_GT(text.Fonts(), 0);
    const RECT line{0, 0, static_cast<LONG>(s.nWidth / 2), 24};
    EXPECT_TRUE(text.Shows(s.settled, s.nWidth, s.nHeight, "Training", &line)) << "the training";
    EXPECT_TRUE(text.Shows(s.settled, s.nWidth, s.nHeight, kvcontent::kDemoMapName, &line)) << "the map";
    EXPECT_FALSE(text.Shows(s.settled, s.nWidth, s.nHeight, "999", &line)) << "the offline room's number";
    EXPECT_FALSE(text.Shows(s.settled, s.nWidth, s.nHeight, "Open room", &line))
        << "a server room's lock state";
}

TEST_F(ClientTrainingMapTest, AMapMissingFromTheListIsLoggedAndTheClientStaysAtItsStartScreen) {
    SetTrainingMapForTests("NoSuchMap");
    int nResult = -1;
    const std::string strLog = RunClient(&StartScreenPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    ASSERT_EQ(s_training.nStep, 3) << strLog;
    EXPECT_FALSE(s_training.bLevelSeen);
    EXPECT_NE(strLog.find("KV_TRAINING_MAP: no map \"NoSuchMap\""), std::string::npos) << strLog;
    EXPECT_EQ(g_pLocalChar, nullptr);
}

}  // namespace

// What one client run of a pair saw once the map was in.
struct SecondRunState {
    bool bLevelIn = false;
    bool bSoldierMesh = false;
};
SecondRunState s_secondRun;

void SecondRunPoller() {
    SecondRunState& s = s_secondRun;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.bLevelIn) return;
    if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || !client_test::CloseStartUpPicture()) return;
    s.bLevelIn = true;
    s.bSoldierMesh = g_pThirdPersonMesh[0] != nullptr && g_pThirdPersonMesh[1] != nullptr;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

// The client started again in the same process loads the map again: the first run's shut-down
// left nothing of its level (a world whose vehicles pointed into the freed sound lists) for the
// second run's frames and loader to trip over.
TEST_F(ClientTrainingMapTest, TheDemoMapOpensAgainInASecondClientRunOfTheSameProcess) {
    for (int nRun = 0; nRun < 2; ++nRun) {
        // What a new process starts with: no close asked for, the training map not yet opened.
        s_secondRun = SecondRunState{};
        g_bQuit = 0;
        SetTrainingMapForTests(kvcontent::kDemoMapName);
        int nResult = -1;
        std::vector<platform::testing::MessageBoxRecorder::Entry> boxes;
        const std::string strLog =
            RunClient(&SecondRunPoller, &nResult, CClientLoopDriver::kEndLimit, "1", &boxes);
        EXPECT_EQ(nResult, 0) << "run " << nRun;
        EXPECT_TRUE(s_secondRun.bLevelIn) << "run " << nRun << ": the map never came in\n" << strLog;
        EXPECT_TRUE(s_secondRun.bSoldierMesh) << "run " << nRun;
        for (const auto& box : boxes)
            ADD_FAILURE() << "run " << nRun << " showed a box: " << box.caption << ": " << box.text;
        EXPECT_EQ(strLog.find("failed_function"), std::string::npos) << "run " << nRun;
    }
}
