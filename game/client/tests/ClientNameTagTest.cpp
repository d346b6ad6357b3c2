// The name over a soldier in the middle of the view: WinMain in-process on llvmpipe (offscreen SDL)
// on a generated installation, in the training room on the demo map, with a second soldier in a
// room slot of its own. The own soldier stands west of the demo crate and looks at it; the other
// soldier is put where the middle of the view passes through its body - in front of the crate, just
// behind it, or behind the camera - and the display draws its name only when nothing of the level
// stands between and its side is not the viewer's. Each placement is drawn twice, the soldier
// first nameless and then named, and the display's name line is compared between the two frames.
// (The headline font's text cache cannot tell: the own side's name tags in the scene use that
// font too.) The named frames are written to test-output/screens/name-tag-*.png.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/TrainingMap.h"
#include "game/client/tests/ClientLoopDriver.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/PlayerSpawn.h"
#include "models/terrain/Terrain.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "tools/kvcontent/ContentRows.h"

#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The demo crate (a 16-unit box turned 30 degrees about its middle) and where the view aims:
// low on its middle, so that the line of sight goes on past it above the ground for a while.
constexpr float kCrateX = 480.0f, kCrateZ = 512.0f;
constexpr float kAimHeight = 9.0f;
// The own soldier, west of the crate on its line (clear of the car south of it), far enough for
// the line of sight to fall slowly: it passes the crate under its lid and a soldier's length
// behind it is still in the air. The view looks along +x (camera yaw -90).
constexpr float kOwnX = kCrateX - 262.0f;
constexpr float kLookEast = -90.0f;
// How far above a soldier's feet the line of sight is to pass through its body.
constexpr float kBodyHeight = 30.0f;
// The room slot of the second soldier (the own one holds slot 0).
constexpr int kOtherSlot = 5;
constexpr int kCaseFrames = 5;
// How much redder than green a pixel of the name line grows under a name, and how many such
// pixels a name makes at the least (a short name in the smallest window has well over this).
constexpr int kReddening = 12;
constexpr int kRedOverRest = 40;  // and red it is: the settled light leaves the ground white or yellow
constexpr int kNamePixels = 20;

enum class Place { InFront, BehindCrate, BehindCamera };

struct TagCase {
    const char* szName;  // also the soldier's name while the case runs
    Place place;
    bool bSameSide;
    bool bDrawn;
};
constexpr std::array<TagCase, 4> kTagCases = {{{"TagFront", Place::InFront, false, true},
                                              {"TagCrate", Place::BehindCrate, false, false},
                                              {"TagBack", Place::BehindCamera, false, false},
                                              {"TagAlly", Place::InFront, true, false}}};

struct TagResult {
    bool bDone = false;
    std::int16_t nTrace = -9;  // the segment test of the middle of the view, for the failure text
    std::int32_t nChar = -9;
    CVector3 vHit;
    CVector3 vSoldier;
    int nReddened = -1;  // pixels of the name line turned red against the frame without a name
    std::vector<std::uint32_t> frame;
};

struct TagRun {
    int nStep = 0;  // 0 waiting for the own soldier, 1 aiming, 2 the cases, 3 done
    int nFrames = 0;
    float fLastTime = -1.0f;
    float fPitchSign = 0.0f;  // which sign of the camera's pitch looks down
    float fAimError = 1e9f;   // height of the middle of the view over the aim at the crate
    bool bSettled = false;
    bool bAimed = false;
    float fPitch = 0.0f;
    std::size_t nCase = 0;
    int nOwnTeam = -1;
    bool bEveryNameShown = false;  // the room kind whose players see every soldier's name
    std::string strFailure;
    std::vector<std::uint32_t> unnamed;  // the running case's placement drawn while nameless
    UINT nWidth = 0, nHeight = 0;
    std::array<TagResult, kTagCases.size()> results;
};
TagRun s_tagRun;

// The display writes the name half-transparent red on a line 415 layout rows down a 1024 x 768
// layout, centred across the screen: below the middle of the view where the soldier stands, so
// only the middle part of the line is looked at (a name at the line's left end is not where the
// player looks for it). Between two frames of the same view the name line differs only by the
// name: its pixels grow redder against green.
int ReddenedNameLinePixels(const std::vector<std::uint32_t>& frame, const std::vector<std::uint32_t>& unnamed,
                           UINT nWidth, UINT nHeight) {
    if (frame.size() != static_cast<std::size_t>(nWidth) * nHeight || unnamed.size() != frame.size()) return -1;
    const float sy = static_cast<float>(nHeight) / 768.0f;
    const auto nTop = static_cast<UINT>(413.0f * sy), nBottom = static_cast<UINT>(437.0f * sy);
    const auto redness = [](std::uint32_t c) {
        return static_cast<int>((c >> 16) & 0xFF) - static_cast<int>((c >> 8) & 0xFF);
    };
    int nRed = 0;
    const UINT nLeft = nWidth * 35 / 100, nRight = nWidth * 65 / 100;
    for (UINT y = nTop; y < nBottom && y < nHeight; ++y)
        for (UINT x = nLeft; x < nRight; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * nWidth + x;
            const std::uint32_t c = frame[i];
            const int nRedOverRest = static_cast<int>((c >> 16) & 0xFF) -
                                     std::max(static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF));
            nRed += nRedOverRest >= kRedOverRest && redness(c) - redness(unnamed[i]) >= kReddening ? 1 : 0;
        }
    return nRed;
}

CVector3 ViewDirection() {
    const CVector3& eye = g_pCamera->m_vEye;
    const CVector3& at = g_pCamera->GetLookAt();
    CVector3 d(at.x - eye.x, at.y - eye.y, at.z - eye.z);
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return fLength > 1e-6f ? d.Scale(1.0f / fLength) : CVector3(0.0f, 0.0f, 1.0f);
}

void TagRunStop(TagRun& s, const char* szWhy) {
    if (szWhy != nullptr) s.strFailure = szWhy;
    if (CharData::GetChar(kOtherSlot) != nullptr) CharData::DeleteChar(kOtherSlot);
    g_RoomSlots[kOtherSlot] = CRoomPlayerSlot{};
    s.nStep = 3;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

// The own soldier stands west of the crate, facing east; the pitch follows the eye so that the
// middle of the view meets the crate at kAimHeight.
void StandAndAim(TagRun& s) {
    CChar* pOwn = CharData::GetLocalChar();
    float fGround = 0.0f;
    (void)g_pTerrain->GetHeight(&fGround, kOwnX, kCrateZ);
    (void)pOwn->SetPosition(kOwnX, fGround, kCrateZ);
    pOwn->m_fFallRefHeight = fGround;
    g_pCamera->m_fYaw = kLookEast;
    if (s.fPitchSign == 0.0f) {
        g_pCamera->m_fPitch = 10.0f;
        return;
    }
    if (s.bAimed) {
        g_pCamera->m_fPitch = s.fPitch;  // the very same view in every case
        return;
    }
    // Where the middle of the view passed the crate in the last frame, corrected towards the aim.
    float fCrateGround = 0.0f;
    (void)g_pTerrain->GetHeight(&fCrateGround, kCrateX, kCrateZ);
    const CVector3& eye = g_pCamera->m_vEye;
    const CVector3 d = ViewDirection();
    const float fDistance = kCrateX - eye.x;
    s.fAimError = eye.y + d.y / d.x * fDistance - kAimHeight;
    g_pCamera->m_fPitch += s.fPitchSign * std::atan2(s.fAimError, fDistance) * 180.0f / 3.14159265f;
}

// Puts the other soldier where the middle of the view passes kBodyHeight above its feet, at the
// depth the case asks for; the smoothing that moves a remote soldier is given the same place.
CVector3 PlaceOther(const TagCase& c) {
    const CVector3& eye = g_pCamera->m_vEye;
    const CVector3 d = ViewDirection();
    // Along the view: half-way to the crate, or a soldier's width past its far side; behind the
    // camera the same distance as in front, at the eye's level.
    float fAlong = 0.0f;
    if (c.place == Place::InFront) fAlong = (kCrateX - 40.0f - eye.x) / d.x;
    if (c.place == Place::BehindCrate) fAlong = (kCrateX + 36.0f - eye.x) / d.x;
    if (c.place == Place::BehindCamera) fAlong = -(kCrateX - 40.0f - eye.x) / d.x;
    const CVector3 vBody = eye.Add(d.Scale(fAlong));
    const CVector3 vFeet(vBody.x, vBody.y - kBodyHeight, vBody.z);
    CChar* pOther = CharData::GetChar(kOtherSlot);
    (void)pOther->SetPosition(vFeet.x, vFeet.y, vFeet.z);
    pOther->m_Smooth.m_vPosFrom = vFeet;
    pOther->m_Smooth.m_vPosTo = vFeet;
    pOther->m_Smooth.m_fPosTimer = pOther->m_Smooth.m_fSmoothTime;
    return vFeet;
}

void StartCase(TagRun& s, const TagCase& c) {
    CRoomPlayerSlot& slot = g_RoomSlots[kOtherSlot];
    (void)std::snprintf(slot.profile.nickname, sizeof slot.profile.nickname, "%s", c.szName);
    const int nOther = s.nOwnTeam == 0 ? 1 : 0;
    slot.team = c.bSameSide ? s.nOwnTeam : nOther;
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread.
void TagPoller() {
    TagRun& s = s_tagRun;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (s.nStep == 0) {
        if (g_bLevelLoaded.load() == 0 || CharData::GetLocalChar() == nullptr || g_pCamera == nullptr ||
            g_pTerrain == nullptr || g_pClientSession == nullptr || !client_test::CloseStartUpPicture())
            return;
        if (g_PlayerSpawns.empty()) return TagRunStop(s, "the demo map has no spawn point");
        // The second soldier in a slot of its own, on the other side.
        s.nOwnTeam = g_RoomSlots[0].team;
        s.bEveryNameShown = g_ChannelType == 1 && g_pClientSession->room.roomKind == 1;
        CRoomPlayerSlot& slot = g_RoomSlots[kOtherSlot];
        slot.slotIndex = kOtherSlot;
        slot.roundStats.branch = g_RoomSlots[0].roundStats.branch;
        slot.roundStats.weapon = g_RoomSlots[0].roundStats.weapon;
        StartCase(s, TagCase{"", Place::BehindCamera, false, false});
        CharData::SpawnChar(kOtherSlot, g_PlayerSpawns.front());
        if (CharData::GetChar(kOtherSlot) == nullptr) return TagRunStop(s, "the second soldier was not spawned");
        s.nStep = 1;
        return;
    }
    if (g_pGameApp->m_fTime == s.fLastTime) return;
    s.fLastTime = g_pGameApp->m_fTime;
    StandAndAim(s);
    if (s.nStep == 1 && !s.bSettled) {
        // The screen's fade-in and the spawn's protection change every frame's colours.
        const int nFade = g_DamageEffect.GetState(DAMAGEEFFECT_FADE);
        const int nBands = g_DamageEffect.GetState(DAMAGEEFFECT_BANDS);
        s.bSettled = nFade != 1 && nFade != 4 && nBands != 1 && nBands != 4 &&
                     CharData::GetLocalChar()->m_fSpawnProtect <= 0.0f;
        return;
    }
    if (s.nStep == 1) {
        (void)PlaceOther(TagCase{"", Place::BehindCamera, false, false});
        if (++s.nFrames < kCaseFrames) return;
        // The pitch of 10 set so far shows which sign looks down.
        if (s.fPitchSign == 0.0f) {
            s.fPitchSign = ViewDirection().y < 0.0f ? 1.0f : -1.0f;
            s.nFrames = 0;
            return;
        }
        if (!s.bAimed) {
            if (std::fabs(s.fAimError) > 0.5f && s.nFrames < 60) return;
            s.bAimed = true;
            s.fPitch = g_pCamera->m_fPitch;
            s.nFrames = 0;
            return;
        }
        StartCase(s, kTagCases[0]);
        g_RoomSlots[kOtherSlot].profile.nickname[0] = '\0';
        s.nStep = 2;
        s.nFrames = 0;
        return;
    }
    const TagCase& c = kTagCases[s.nCase];
    TagResult& r = s.results[s.nCase];
    r.vSoldier = PlaceOther(c);
    ++s.nFrames;
    // First the placement without a name, then with it: the two frames differ only by the name.
    if (s.nFrames == kCaseFrames) {
        s.unnamed = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
        StartCase(s, c);
        return;
    }
    if (s.nFrames < 2 * kCaseFrames) return;
    r.bDone = true;
    UINT nWidth = 0, nHeight = 0;
    r.frame = client_test::ReadClientBackBuffer(&nWidth, &nHeight);
    r.nReddened = nWidth == s.nWidth && nHeight == s.nHeight ? ReddenedNameLinePixels(r.frame, s.unnamed, nWidth, nHeight) : -1;
    const CVector3& eye = g_pCamera->m_vEye;
    std::int32_t nUnit = -1;
    r.nTrace = CharData::RayTrace(eye, eye.Add(ViewDirection().Scale(5000.0f)), &r.vHit, &r.nChar, &nUnit);
    s.nFrames = 0;
    if (++s.nCase == kTagCases.size()) return TagRunStop(s, nullptr);
    StartCase(s, kTagCases[s.nCase]);
    g_RoomSlots[kOtherSlot].profile.nickname[0] = '\0';
}

class ClientNameTagTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_tagRun = TagRun{};
    }
    void TearDown() override {
        g_RoomSlots[kOtherSlot] = CRoomPlayerSlot{};
        SetTrainingMapForTests(nullptr);
        ClientInstallTest::TearDown();
    }
};

TEST_F(ClientNameTagTest, AnEnemyInTheMiddleOfTheViewIsNamedUnlessTheCrateOrTheCameraHidesIt) {
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&TagPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    const TagRun& s = s_tagRun;
    ASSERT_EQ(s.nStep, 3) << "the cases did not run (step " << s.nStep << ", case " << s.nCase << ")\n" << strLog;
    ASSERT_TRUE(s.strFailure.empty()) << s.strFailure;
    ASSERT_FALSE(s.bEveryNameShown) << "the training room names the own side too";
    for (std::size_t i = 0; i < kTagCases.size(); ++i) {
        const TagCase& c = kTagCases[i];
        const TagResult& r = s.results[i];
        ASSERT_TRUE(r.bDone) << c.szName;
        ASSERT_GE(r.nReddened, 0) << c.szName << ": the frames were not read";
        WriteFrame((std::string("name-tag-") + c.szName + ".png").c_str(), s.nWidth, s.nHeight, r.frame, "screens");
        const std::string strWhere = std::string(c.szName) + ": the middle of the view met " +
                                     std::to_string(r.nTrace) + " (soldier " + std::to_string(r.nChar) + ") at " +
                                     std::to_string(r.vHit.x) + "," + std::to_string(r.vHit.y) + "; the soldier's feet at " +
                                     std::to_string(r.vSoldier.x) + "," + std::to_string(r.vSoldier.y);
        if (c.bDrawn)
            EXPECT_GE(r.nReddened, kNamePixels) << strWhere;
        else
            EXPECT_LT(r.nReddened, kNamePixels / 4) << strWhere;
    }
    // In front the middle of the view met the soldier itself, on either side.
    for (const std::size_t i : {std::size_t{0}, std::size_t{3}}) {
        EXPECT_EQ(s.results[i].nTrace, 2) << kTagCases[i].szName;
        EXPECT_EQ(s.results[i].nChar, kOtherSlot) << kTagCases[i].szName;
    }
    // What hid the soldier behind the crate was the crate: the middle of the view met the level
    // inside the crate's box.
    const TagResult& crate = s.results[1];
    EXPECT_EQ(crate.nTrace, 0);
    EXPECT_NEAR(crate.vHit.z, kCrateZ, 12.0f);
    EXPECT_NEAR(crate.vHit.x, kCrateX, 12.0f);
    EXPECT_LE(crate.vHit.y, 17.0f);
}

}  // namespace
