// The local soldier's movement on the real collider and physics world of the regression scene: the
// test ground, a wall with a ladder against it, a free-standing ladder and the demo car, with the
// recording session seams and the sound manager on a loopback device. One row per scenario: where
// the soldier starts, what it does and what must follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Collision/brush/BspBrush.h"
#include "engine/math/Vector4.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LadderInfo.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/WaterValues.h"
#include "game/options/GameOption.h"
#include "models/static/StandardMesh.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/CharMovement.h"
#include "soldier/chars/CharSupply.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/tests/SoldierKeyWindow.h"
#include "soldier/chars/tests/SoldierUpdateSupport.h"
#include "soldier/services/fakes/NameTagFake.h"

namespace {

// The wall stands across x 276..324 with its face towards -z at z 298; the first ladder leans on
// that face, the second stands free further along x, and the third stands in a passage: a second
// wall 12.25 in front of its rails, so that a climber jumping off it cannot leave its reach.
constexpr float kWallLadderX = 300.0f;
constexpr float kLadderZ = 298.0f;
constexpr float kFreeLadderX = 600.0f;
constexpr float kPassageLadderX = 900.0f;
constexpr float kPassageWallZ = kLadderZ - 14.5f;
// Where a soldier (half as wide as 12) stands against a ladder's rails, 0.25 in front of its
// middle, and where its frames lead: hung 2 below the top, stepped off 10 behind it.
constexpr float kAtRailsZ = kLadderZ - 6.3f;
constexpr float kHeldZ = kLadderZ - 6.25f;
constexpr float kExitZ = kLadderZ + 10.0f;
// Behind a ladder: inside the reach of its back volume (entered from above), out of its front one's.
constexpr float kBehindZ = kLadderZ + 6.5f;
constexpr float kMoveFrame = 0.01f;

class SoldierMovement : public soldier_update_test::SoldierUpdate {
protected:
    [[nodiscard]] testscene::SceneOptions Options() const override {
        testscene::SceneOptions options;
        options.statics = {{"kv_wall", CVector3(kWallLadderX, 0.0f, kLadderZ + 2.0f), 90.0f},
                           {"kv_ladder", CVector3(kWallLadderX, 0.0f, kLadderZ), 0.0f},
                           {"kv_ladder", CVector3(kFreeLadderX, 0.0f, kLadderZ), 0.0f},
                           {"kv_ladder", CVector3(kPassageLadderX, 0.0f, kLadderZ), 0.0f},
                           {"kv_wall", CVector3(kPassageLadderX, 0.0f, kPassageWallZ), 90.0f}};
        return options;
    }
    void SetUp() override {
        soldier_update_test::SoldierUpdate::SetUp();
        if (HasFatalFailure()) return;
        nametag_fake::Reset();
        g_pPhysicWorld = &m_pScene->World();
        g_pTerrain = const_cast<CTerrain*>(&m_pScene->Ground());
        m_savedWater = g_bWaterEnable;
        m_fSavedRatio = g_fWaterHeightRatio;
        g_bWaterEnable = 0;
        g_fFrameTime = kMoveFrame;
        g_nUnderwaterSound = -1;
        g_fSlopeSlideTime = 0.0f;
        g_DamageEffect.Stop(DAMAGEEFFECT_BLOOD);
        m_camera.m_vDirection = CVector3(0.0f, 0.0f, 1.0f);  // level: not looking up
        for (const auto& pObject : m_pScene->Statics())
            if (std::string(pObject->m_pStandardMesh->m_szName) == "kv_ladder") AddLadder(*pObject);
    }
    void TearDown() override {
        for (LadderInfo* p : g_Ladders) delete p;
        g_Ladders.clear();
        g_bWaterEnable = m_savedWater;
        g_fWaterHeightRatio = m_fSavedRatio;
        g_pTerrain = nullptr;
        g_pPhysicWorld = nullptr;
        g_DamageEffect.Stop(DAMAGEEFFECT_BLOOD);
        nametag_fake::Reset();
        soldier_update_test::SoldierUpdate::TearDown();
    }
    // The ladder record the level loader makes of a placed demo ladder: its two climbing volumes
    // and the frames of its mesh's helpers "Bone_lad_Up" and "Bone_lad_01" carried into the world
    // by the object's matrix (the demo ladders stand unscaled).
    static void AddLadder(CStandardMeshObject& object) {
        auto pLadder = std::make_unique<LadderInfo>();
        pLadder->pObject = &object;
        for (const auto& pBrush : object.m_pStandardMesh->m_Brushes)
            if (pBrush->m_nKind == CBspBrush::kKindVolume0 || pBrush->m_nKind == CBspBrush::kKindVolume1)
                pLadder->nodes.push_back(pBrush.get());
        int nFrames = 0;
        for (const auto& pHelper : object.m_pStandardMesh->m_Helpers) {
            const std::string name = pHelper->m_szName;
            if (name != "Bone_lad_Up" && name != "Bone_lad_01") continue;
            (name == "Bone_lad_Up" ? pLadder->top : pLadder->bottom) =
                pHelper->m_Matrix.Multiply(object.m_Transform.world);
            ++nFrames;
        }
        ASSERT_EQ(pLadder->nodes.size(), 2u);
        ASSERT_EQ(nFrames, 2);
        g_Ladders.push_back(pLadder.release());
    }
    // The own soldier standing (or hanging) at the point, fallen from nowhere.
    CChar& Stand(const CVector3& vAt, bool bOnGround = true) {
        CChar& c = Build(soldier_update_test::kOwnSlot, vAt);
        c.m_bOnGround = c.m_bWasOnGround = bOnGround ? 1 : 0;
        c.m_fFallRefHeight = vAt.y;
        c.m_nView = CChar::kViewFirstPerson;
        return c;
    }
    void Move(CChar& c, int nFrames, const CVector3& vWish = CVector3()) {
        for (int i = 0; i < nFrames; ++i) ASSERT_EQ(MoveLocalChar(&c, &vWish), 1);
    }
    // Frames until the soldier lands (at most nMax); -1 when it did not.
    int FramesToLand(CChar& c, int nMax) {
        for (int i = 1; i <= nMax; ++i) {
            EXPECT_EQ(MoveLocalChar(&c, nullptr), 1);
            if (c.m_bOnGround != 0) return i;
        }
        return -1;
    }
    static std::vector<std::string> CallsStarting(const char* szPrefix) {
        std::vector<std::string> out;
        for (const std::string& s : soldier_fake::Get().calls)
            if (s.rfind(szPrefix, 0) == 0) out.push_back(s);
        return out;
    }

    std::int16_t m_savedWater = 0;
    float m_fSavedRatio = 0.0f;
};

TEST_F(SoldierMovement, FallDamageStartsPast110) {
    struct Case {
        const char* szWhat;
        float fHeight;
        bool bSession;
        int nChannelType;
        std::int16_t nGore;
        std::vector<std::string> damage;
        bool bBlood;
    };
    const Case cases[] = {
        {"exactly 110: no damage", 110.0f, true, 0, 1, {}, false},
        {"111 online: 222 points of kind 2", 111.0f, true, 0, 1, {"SendDamage 222 2"}, true},
        {"111 without gore: no blood on the screen", 111.0f, true, 0, 0, {"SendDamage 222 2"}, false},
        {"111 in channel type 1: not reported", 111.0f, true, 1, 1, {}, true},
        {"111 offline: not reported", 111.0f, false, 0, 1, {}, true},
    };
    for (const Case& c : cases) {
        soldier_fake::Get().calls.clear();
        soldier_fake::Get().bSession = c.bSession;
        nametag_fake::Get().nChannelType = c.nChannelType;
        g_Option.m_nEnableGore = c.nGore;
        g_DamageEffect.Stop(DAMAGEEFFECT_BLOOD);
        CChar& soldier = Stand(CVector3(512.0f, c.fHeight, 512.0f), false);
        ASSERT_GT(FramesToLand(soldier, 200), 0) << c.szWhat;
        EXPECT_FLOAT_EQ(soldier.m_vPos.y, 0.0f) << c.szWhat;
        EXPECT_EQ(CallsStarting("SendDamage"), c.damage) << c.szWhat;
        EXPECT_EQ(CallsStarting("AddCameraShake").size(), c.fHeight > 110.0f ? 1u : 0u) << c.szWhat;
        EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_BLOOD) != 0, c.bBlood) << c.szWhat;
        EXPECT_FLOAT_EQ(soldier.m_fFallRefHeight, 0.0f) << c.szWhat;
    }
}

TEST_F(SoldierMovement, AJumpLandsWithoutDamageAndADeadSwimmerTakesNone) {
    // A jump from flat ground lands where it started: landing motion and state, no damage.
    CChar& jumper = Stand(CVector3(512.0f, 0.0f, 512.0f));
    jumper.m_nMove = CChar::kMoveJump;
    jumper.m_vMoveVelocity = CVector3(0.0f, 250.0f, 0.0f);
    ASSERT_EQ(MoveLocalChar(&jumper, nullptr), 1);
    EXPECT_EQ(jumper.m_bOnGround, 0);
    ASSERT_GT(FramesToLand(jumper, 200), 0);
    EXPECT_EQ(jumper.m_nMove, CChar::kMoveStill);
    EXPECT_EQ(jumper.m_nLowerMotion, 320);
    EXPECT_TRUE(CallsStarting("SendDamage").empty());
    // A swimmer dropped 200 in one frame: only the living one is hurt.
    for (const bool bDead : {false, true}) {
        soldier_fake::Get().calls.clear();
        CChar& swimmer = Stand(CVector3(512.0f, 5.0f, 512.0f), false);
        swimmer.m_nStance = CChar::kStanceSwim;
        swimmer.m_nMove = bDead ? CChar::kMoveDead : CChar::kMoveStill;
        swimmer.m_fFallRefHeight = 200.0f;
        swimmer.m_vPush = CVector3(0.0f, -1000.0f, 0.0f);
        ASSERT_EQ(MoveLocalChar(&swimmer, nullptr), 1);
        ASSERT_EQ(swimmer.m_bOnGround, 1) << bDead;
        EXPECT_EQ(CallsStarting("SendDamage").size(), bDead ? 0u : 1u) << bDead;
    }
}

TEST_F(SoldierMovement, BrakingFollowsKeyboardSmoothing) {
    struct Case {
        float fSmoothing;
        float fDecel;  // units per second squared
    };
    for (const Case& c : {Case{0.0f, 2000.0f}, Case{0.5f, 1050.0f}}) {
        g_Option.m_fKeyboardResponse = (1.0f - c.fSmoothing) * 1.9f + 0.1f;
        g_fFrameTime = 0.009f;
        CChar& soldier = Stand(CVector3(512.0f, 0.0f, 512.0f));
        soldier.m_vPush = CVector3(144.0f, 0.0f, 0.0f);
        for (int i = 1; i <= 8; ++i) {
            ASSERT_EQ(MoveLocalChar(&soldier, nullptr), 1);
            EXPECT_NEAR(soldier.m_vPush.x, std::max(0.0f, 144.0f - c.fDecel * 0.009f * static_cast<float>(i)),
                        0.01f)
                << c.fSmoothing << " frame " << i;
            EXPECT_EQ(soldier.m_bOnGround, 1);
        }
    }
    // With the option at 0 the soldier stood still after 8 frames of 0.009 s: 0.072 s.
    g_Option.m_fKeyboardResponse = 2.0f;
    CChar& soldier = Stand(CVector3(512.0f, 0.0f, 512.0f));
    soldier.m_vPush = CVector3(0.0f, 0.0f, 144.0f);
    Move(soldier, 8);
    EXPECT_NEAR(soldier.m_vPush.z, 0.0f, 0.01f);
}

TEST_F(SoldierMovement, ShortMovesKeepTheGroundFlagAndTheCarIsGround) {
    // Hanging in the air with a frame too short to move 0.1: the flag of the last frame stays.
    for (const bool bOnGround : {true, false}) {
        CChar& soldier = Stand(CVector3(512.0f, 50.0f, 512.0f), bOnGround);
        soldier.m_vPush = CVector3();
        ASSERT_EQ(MoveLocalChar(&soldier, nullptr), 1);
        EXPECT_EQ(soldier.m_bOnGround, bOnGround ? 1 : 0);
        EXPECT_FLOAT_EQ(soldier.m_vPos.y, 50.0f) << "the body does not move";
    }
    // Dropped onto the demo car, the soldier comes to rest on it and stands.
    ASSERT_NE(Add("CAR_Demo", 512.0f, 1.0f, 800.0f), nullptr);
    Run(100, scene_test::Keys(""));
    CChar& soldier = Stand(CVector3(512.0f, 120.0f, 800.0f), false);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(MoveLocalChar(&soldier, nullptr), 1);
    EXPECT_GT(soldier.m_vPos.y, 5.0f) << "on the car, above the ground";
    EXPECT_EQ(soldier.m_bOnGround, 1);
}

// Walking into the parked demo car from its side, standing or lying, the soldier stops at its hull
// as at a wall: his body never enters the car's, at no frame rate. A long frame's fall (gravity
// pulls a soldier on the ground for the whole frame before the ground holds him) must not carry
// his probe under the hull's lower edge, 15.75 above the ground.
TEST_F(SoldierMovement, WalkingIntoTheCarStopsAtItsSide) {
    ASSERT_NE(Add("CAR_Demo", 512.0f, 1.0f, 800.0f), nullptr);  // along z, its side towards x
    Run(100, scene_test::Keys(""));
    // Straight at the side's middle, and at a slant towards the car's front end, where he slides
    // along the side and round the corner.
    struct Approach {
        const char* szWhat;
        float fDegrees;  // from straight at the side, towards the front end
        float fAlong;    // where on the side he aims, from its middle
    };
    const Approach approaches[] = {{"straight at the middle", 0.0f, 0.0f},
                                   {"slanting at the front end", 30.0f, 60.0f}};
    for (const Approach& a : approaches)
        for (const float fFrameTime : {0.02f, 0.1f, 0.2f})
            for (const std::int16_t nStance : {CChar::kStanceStand, CChar::kStanceProne}) {
                SCOPED_TRACE(std::string(a.szWhat) + ", stance " + std::to_string(nStance) + ", frames of " +
                             std::to_string(fFrameTime) + " s");
                g_fFrameTime = fFrameTime;
                const float c = std::cos(a.fDegrees * 0.017453292f), sn = std::sin(a.fDegrees * 0.017453292f);
                CChar& soldier =
                    Stand(CVector3(512.0f + 29.75f + 120.0f * c, 0.0f, 800.0f + a.fAlong - 120.0f * sn));
                soldier.m_nStance = nStance;
                const CVector3 wish(-150.0f * c, 0.0f, 150.0f * sn);
                // The hull is 59.5 wide and 140 long about the car's middle, the soldier's probe
                // reaches 8: once he has come up to it, he never stands nearer, frame after frame.
                float fNearest = 1e9f;
                for (int i = 0; i < static_cast<int>(4.0f / fFrameTime); ++i) {
                    ASSERT_EQ(MoveLocalChar(&soldier, &wish), 1);
                    const float dx = std::fabs(soldier.m_vPos.x - 512.0f) - 29.75f;
                    const float dz = std::fabs(soldier.m_vPos.z - 800.0f) - 70.0f;
                    const float fOut = std::hypot(std::max(dx, 0.0f), std::max(dz, 0.0f));
                    fNearest = std::min(fNearest, dx < 0.0f && dz < 0.0f ? std::max(dx, dz) : fOut);
                }
                EXPECT_GT(fNearest, 8.0f - 1.5f);
                if (a.fDegrees == 0.0f) {
                    EXPECT_LT(soldier.m_vPos.x - 512.0f, 29.75f + 8.0f + 3.0f);
                }
            }
}

// Walking square on at the parked demo car's wheels, or at its end, W held without turning, the
// soldier stops outside the tyres as outside the hull, at frame lengths up to the longest a client
// keeps (0.2 s). The tyres (radius 14, 10.5 wide) stand out of the hull's sides, their treads from
// 29.75 to 40.25 across the car's middle line and 45.5 along it from its middle: his body (6 either
// side of his line) never enters one, so his eye never passes over and into a tyre.
TEST_F(SoldierMovement, WalkingSquareOnAtTheCarsWheelsOrEndStopsOutsideThem) {
    ASSERT_NE(Add("CAR_Demo", 512.0f, 1.0f, 800.0f), nullptr);  // along z, its side towards x
    Run(100, scene_test::Keys(""));
    constexpr float kTyreInner = 29.75f, kTyreOuter = 40.25f, kTyreRadius = 14.0f, kAxle = 45.5f;
    constexpr float kBodyHalfWidth = 6.0f;
    struct Approach {
        const char* szWhat;
        CVector3 vFrom;  // feet, on the ground
        CVector3 vWish;
    } const approaches[] = {
        {"at the front wheel on its +x side", CVector3(512.0f + 160.0f, 0.0f, 800.0f + kAxle),
         CVector3(-150.0f, 0.0f, 0.0f)},
        {"at the rear wheel on its -x side", CVector3(512.0f - 160.0f, 0.0f, 800.0f - kAxle),
         CVector3(150.0f, 0.0f, 0.0f)},
        {"at its front end", CVector3(512.0f, 0.0f, 800.0f + 70.0f + 120.0f), CVector3(0.0f, 0.0f, -150.0f)},
    };
    // How far the soldier's line stands outside the nearest tyre's tread (negative inside it).
    const auto outsideTheTyres = [&](const CVector3& v) {
        float fNearest = 1e9f;
        for (const float fSide : {-1.0f, 1.0f})
            for (const float fAlong : {-kAxle, kAxle}) {
                const float fAcross = v.x - 512.0f;
                const float dx = fAcross * fSide < kTyreInner   ? kTyreInner - fAcross * fSide
                                 : fAcross * fSide > kTyreOuter ? fAcross * fSide - kTyreOuter
                                                                : -1.0f;
                const float dz = std::fabs(v.z - (800.0f + fAlong)) - kTyreRadius;
                const float fOut = dx < 0.0f && dz < 0.0f
                                       ? std::max(dx, dz)
                                       : std::hypot(std::max(dx, 0.0f), std::max(dz, 0.0f));
                fNearest = std::min(fNearest, fOut);
            }
        return fNearest;
    };
    for (const Approach& a : approaches)
        for (const float fFrameTime : {0.02f, 0.1f, 0.2f}) {
            SCOPED_TRACE(std::string(a.szWhat) + ", frames of " + std::to_string(fFrameTime) + " s");
            g_fFrameTime = fFrameTime;
            CChar& soldier = Stand(a.vFrom);
            float fNearestTyre = 1e9f, fNearestHull = 1e9f;
            for (int i = 0; i < static_cast<int>(4.0f / fFrameTime); ++i) {
                ASSERT_EQ(MoveLocalChar(&soldier, &a.vWish), 1);
                const CVector3& v = soldier.m_vPos;
                fNearestTyre = std::min(fNearestTyre, outsideTheTyres(v));
                const float dx = std::fabs(v.x - 512.0f) - 29.75f;
                const float dz = std::fabs(v.z - 800.0f) - 70.0f;
                fNearestHull =
                    std::min(fNearestHull, dx < 0.0f && dz < 0.0f
                                               ? std::max(dx, dz)
                                               : std::hypot(std::max(dx, 0.0f), std::max(dz, 0.0f)));
            }
            EXPECT_GE(fNearestTyre, kBodyHalfWidth) << "he walked into a tyre";
            EXPECT_GT(fNearestHull, 8.0f - 1.5f) << "he walked into the hull";
            // He came up to the car and stands before the face he walked at, not past it: a tyre
            // turns him aside, into the gap between the wheels, where the hull holds him.
            const bool bAlongX = a.vWish.x != 0.0f;
            const float fFrom = bAlongX ? a.vFrom.x - 512.0f : a.vFrom.z - 800.0f;
            const float fAt = bAlongX ? soldier.m_vPos.x - 512.0f : soldier.m_vPos.z - 800.0f;
            const float fFace = bAlongX ? 29.75f : 70.0f;
            EXPECT_GT(fAt * fFrom, 0.0f) << "he walked on past the car";
            EXPECT_GT(std::fabs(fAt), fFace + 8.0f - 1.5f) << "he stands inside the car";
            EXPECT_LT(std::fabs(fAt), std::fabs(fFrom) - 60.0f) << "he did not walk up to the car";
        }
}

TEST_F(SoldierMovement, OtherSoldiersShownInThirdPersonPushTheSoldierAside) {
    struct Case {
        const char* szWhat;
        float fOffset;  // along x from the other soldier's sphere centre
        std::int16_t nView;
        std::int16_t nMove;
        bool bPushed;
    };
    const Case cases[] = {
        {"5 away in third person: pushed along +x", 5.0f, CChar::kViewThirdPerson, CChar::kMoveStill, true},
        {"the same centre: no direction, no push", 0.0f, CChar::kViewThirdPerson, CChar::kMoveStill, false},
        {"in first person: not a body to keep clear of", 5.0f, CChar::kViewFirstPerson, CChar::kMoveStill,
         false},
        {"dead: not kept clear of", 5.0f, CChar::kViewThirdPerson, CChar::kMoveDead, false},
    };
    for (const Case& c : cases) {
        auto pOther = std::make_unique<CChar>();
        ASSERT_EQ(pOther->CreateModel(nullptr, nullptr, m_pBody.get()), 1);
        pOther->m_pModel->SetPosition(CVector3(512.0f, 0.0f, 512.0f));
        const CCharModel& model = *pOther->m_pModel;
        const CVector4 o = model.m_WorldMatrix.Transform(model.m_pMesh->m_vSphereCentre);
        const float r = model.m_pMesh->m_fSphereRadius / model.m_vScale.x;
        // The soldier's middle (20 above its feet) at the offset from the other's centre, hanging
        // in the air so that nothing but the push moves it sideways.
        CChar& soldier = Stand(CVector3(o.x + c.fOffset, o.y - 20.0f, o.z), false);
        pOther->m_nView = c.nView;
        pOther->m_nMove = c.nMove;
        soldier_list::Slots()[static_cast<std::size_t>(soldier_update_test::kRemoteSlot)] = std::move(pOther);
        ASSERT_EQ(MoveLocalChar(&soldier, nullptr), 1);
        const float fExpect = c.bPushed ? std::max(0.1f, (r + 20.0f) * 0.5f - c.fOffset) : 0.0f;
        EXPECT_NEAR(soldier.m_vPos.x - (o.x + c.fOffset), fExpect, 0.01f) << c.szWhat;
        EXPECT_NEAR(soldier.m_vPos.z, o.z, 0.01f) << c.szWhat;
    }
}

TEST_F(SoldierMovement, SteepTerrainSlides) {
    g_fFrameTime = 0.02f;
    // The basin's wall: 150 down over one quad of 16.
    const CVector3 vEdge(568.0f, 0.0f, 1792.0f);
    float fGround = 0.0f;
    ASSERT_TRUE(g_pTerrain->GetHeight(&fGround, vEdge.x, vEdge.z));
    float fDrop[2] = {};
    for (int nStraight = 0; nStraight < 2; ++nStraight) {
        const CVector3 vAt(vEdge.x, fGround, vEdge.z);
        constexpr int nQuadsAlong = testscene::kGroundPatches * testscene::kGroundQuads;
        std::int32_t& property = g_pTerrain->propertyMap[static_cast<std::size_t>(
            static_cast<int>(vAt.z / testscene::kGroundQuadSize) * nQuadsAlong +
            static_cast<int>(vAt.x / testscene::kGroundQuadSize))];
        const std::int32_t nSaved = property;
        if (nStraight == 1) property |= 4;
        g_fSlopeSlideTime = 0.0f;
        CChar& soldier = Stand(vAt);
        Move(soldier, 10);
        EXPECT_GT(g_fSlopeSlideTime, 0.0f) << nStraight;
        fDrop[nStraight] = vAt.y - soldier.m_vPos.y;
        EXPECT_GT(fDrop[nStraight], 0.0f) << nStraight;
        property = nSaved;
    }
    EXPECT_GT(fDrop[1], fDrop[0]) << "property 4 slides straight down, and faster";
    // Flat ground: the slide time is over.
    CChar& soldier = Stand(CVector3(512.0f, 0.0f, 512.0f));
    Move(soldier, 1);
    EXPECT_EQ(g_fSlopeSlideTime, 0.0f);
}

TEST_F(SoldierMovement, LaddersAreMountedFromBelowAndAbove) {
    soldier_test::SoldierKeyWindow keys;
    ASSERT_TRUE(keys.Open("SoldierMovementKeys"));
    struct Case {
        const char* szWhat;
        CVector3 vAt;
        bool bLookUp;
        bool bW;
        std::int16_t nExpectStance;
        int nExpectLadder;
    };
    const Case cases[] = {
        {"below, looking up", CVector3(kWallLadderX, 0.0f, kAtRailsZ), true, true, CChar::kStanceLadder, 0},
        {"below, looking down", CVector3(kWallLadderX, 0.0f, kAtRailsZ), false, true, CChar::kStanceStand,
         -1},
        {"below without W", CVector3(kWallLadderX, 0.0f, kAtRailsZ), true, false, CChar::kStanceStand, -1},
        {"behind the free ladder, looking down", CVector3(kFreeLadderX, 0.0f, kBehindZ), false, true,
         CChar::kStanceLadder, 1},
        {"behind the free ladder, looking up", CVector3(kFreeLadderX, 0.0f, kBehindZ), true, true,
         CChar::kStanceStand, -1},
        {"away from both", CVector3(kWallLadderX, 0.0f, 250.0f), true, true, CChar::kStanceStand, -1},
    };
    for (const Case& c : cases) {
        soldier_fake::Get().nCurLadder = -1;
        m_camera.m_vDirection = c.bLookUp ? CVector3(0.0f, 0.6f, 0.8f) : CVector3(0.0f, -0.6f, 0.8f);
        if (c.bW) keys.Hold('W');
        CChar& soldier = Stand(c.vAt);
        ASSERT_EQ(MoveLocalChar(&soldier, nullptr), 1);
        keys.Release('W');
        EXPECT_EQ(soldier.m_nStance, c.nExpectStance) << c.szWhat;
        EXPECT_EQ(soldier_fake::Get().nCurLadder, c.nExpectLadder) << c.szWhat;
        if (c.nExpectLadder == 1) {
            // Hung 2 below the top in front of the ladder, then drawn towards it up to its rails.
            EXPECT_NEAR(soldier.m_vPos.y, 18.0f, 0.01f) << c.szWhat;
            EXPECT_NEAR(soldier.m_vPos.z, kHeldZ, 0.1f) << c.szWhat;
            EXPECT_NEAR(soldier.m_vPos.x, kFreeLadderX, 0.01f) << c.szWhat;
        }
    }
}

TEST_F(SoldierMovement, SpaceJumpsOffTheLadderUnlessItsReachStillHoldsTheSoldier) {
    soldier_test::SoldierKeyWindow keys;
    ASSERT_TRUE(keys.Open("SoldierLadderJumpKeys"));
    struct Case {
        const char* szWhat;
        int nLadder;
        float fX;
        float fExpectZ;  // where the jump ends
        std::int16_t nExpectStance;
    };
    const Case cases[] = {
        {"against the wall: 6 along -Y, out of reach", 0, kWallLadderX, kAtRailsZ - 6.0f,
         CChar::kStanceStand},
        {"in the passage: the wall behind stops the jump within reach", 2, kPassageLadderX,
         kPassageWallZ + 2.0f + 6.0f, CChar::kStanceLadder},
    };
    for (const Case& c : cases) {
        // Hanging halfway up the ladder, against its rails.
        const CVector3 vAt(c.fX, 10.0f, kAtRailsZ);
        soldier_fake::Get().nCurLadder = c.nLadder;
        CChar& soldier = Stand(vAt, false);
        soldier.m_nStance = CChar::kStanceLadder;
        // Still: W and S are not held, so the soldier only stays centred and held on.
        ASSERT_EQ(MoveLocalChar(&soldier, nullptr), 1);
        EXPECT_EQ(soldier.m_nStance, CChar::kStanceLadder) << c.szWhat;
        EXPECT_NEAR(soldier.m_vPos.z, vAt.z, 0.1f) << c.szWhat;
        EXPECT_NEAR(soldier.m_vPos.y, vAt.y, 0.01f) << "no gravity on a ladder: " << c.szWhat;
        keys.Hold(VK_SPACE);
        ASSERT_EQ(MoveLocalChar(&soldier, nullptr), 1);
        keys.Release(VK_SPACE);
        EXPECT_NEAR(soldier.m_vPos.z, c.fExpectZ, 0.1f) << c.szWhat;
        EXPECT_NEAR(soldier.m_vPos.x, vAt.x, 0.05f) << c.szWhat;
        EXPECT_EQ(soldier.m_nLowerMotion, 209) << c.szWhat;
        EXPECT_EQ(soldier.m_nMove, CChar::kMoveJump) << c.szWhat;
        EXPECT_EQ(soldier.m_nStance, c.nExpectStance) << c.szWhat;
    }
    // A text input with the focus keeps the key from the ladder.
    soldier_fake::Get().nCurLadder = 0;
    const CVector3 vAt(kWallLadderX, 10.0f, kAtRailsZ);
    CChar& soldier = Stand(vAt, false);
    soldier.m_nStance = CChar::kStanceLadder;
    soldier_fake::Get().bTextInputFocused = true;
    keys.Hold(VK_SPACE);
    ASSERT_EQ(MoveLocalChar(&soldier, nullptr), 1);
    keys.Release(VK_SPACE);
    EXPECT_NE(soldier.m_nMove, CChar::kMoveJump);
    EXPECT_NEAR(soldier.m_vPos.z, vAt.z, 0.1f);
}

TEST_F(SoldierMovement, AClimberLookingUpClimbsToTheTopAndStepsOffBehindIt) {
    soldier_test::SoldierKeyWindow keys;
    ASSERT_TRUE(keys.Open("SoldierLadderClimbKeys"));
    m_camera.m_vDirection = CVector3(0.0f, 0.6f, 0.8f);
    // Mounted from below at the free ladder's rails.
    soldier_fake::Get().nCurLadder = -1;
    CChar& soldier = Stand(CVector3(kFreeLadderX, 0.0f, kAtRailsZ));
    keys.Hold('W');
    ASSERT_EQ(MoveLocalChar(&soldier, nullptr), 1);
    ASSERT_EQ(soldier.m_nStance, CChar::kStanceLadder);
    ASSERT_EQ(soldier_fake::Get().nCurLadder, 1);
    // 40 a second: 0.4 a frame, held on at the rails all the way up.
    float fTop = 0.0f;
    int nFrames = 0;
    while (soldier.m_nStance == CChar::kStanceLadder && nFrames < 100) {
        ASSERT_EQ(MoveLocalChar(&soldier, nullptr), 1);
        ++nFrames;
        if (soldier.m_nStance != CChar::kStanceLadder) break;
        EXPECT_NEAR(soldier.m_vPos.z, kHeldZ, 0.1f) << "frame " << nFrames;
        EXPECT_GE(soldier.m_vPos.y, fTop) << "frame " << nFrames;
        fTop = soldier.m_vPos.y;
    }
    keys.Release('W');
    EXPECT_GT(fTop, 19.5f);
    EXPECT_EQ(soldier.m_nStance, CChar::kStanceStand);
    EXPECT_GT(soldier.m_vPos.z, kLadderZ + 7.5f) << "behind the ladder, out of its reach";
    EXPECT_NEAR(soldier.m_vPos.z, kExitZ, 1.5f) << "stepped off at the exit point";
    EXPECT_LE(soldier.m_vPos.y, 20.0f);
    // The 20 of the ladder at 0.4 a frame, then the frame that steps off.
    EXPECT_GE(nFrames, 50);
    EXPECT_LE(nFrames, 53);
}

TEST_F(SoldierMovement, LadderIndexOfAnotherLevelEndsTheClimb) {
    soldier_fake::Get().nCurLadder = 7;  // the list holds three
    CChar& soldier = Stand(CVector3(512.0f, 0.0f, 512.0f));
    soldier.m_nStance = CChar::kStanceLadder;
    ASSERT_EQ(MoveLocalChar(&soldier, nullptr), 1);
    EXPECT_EQ(soldier.m_nStance, CChar::kStanceStand);
}

TEST_F(SoldierMovement, WaterIsEnteredAndLeft) {
    // The surface at -50 over the basin, whose floor lies at -150.
    const float H = g_pTerrain->heightScale;
    g_fWaterHeightRatio = (-50.0f + H * 0.5f) / H;
    g_bWaterEnable = 1;
    CChar& swimmer = Stand(CVector3(768.0f, -150.0f, 1792.0f));
    const std::int16_t nWeapon = swimmer.m_nWeapon;
    (void)Played();
    ASSERT_EQ(MoveLocalChar(&swimmer, nullptr), 1);
    EXPECT_EQ(swimmer.m_nStance, CChar::kStanceSwim);
    EXPECT_EQ(swimmer.m_nView, CChar::kViewFirstPerson);
    EXPECT_EQ(CallsStarting("SendGameCommand"), std::vector<std::string>{"SendGameCommand 155 -1 0"});
    EXPECT_EQ(CallsStarting("SetViewTransition"), std::vector<std::string>{"SetViewTransition 1"});
    const std::vector<std::string> entered = Played();
    EXPECT_NE(std::find(entered.begin(), entered.end(), "0:133"), entered.end());
    EXPECT_NE(std::find(entered.begin(), entered.end(), "0:135"), entered.end());
    // Out on the flat ground, standing: the weapon is drawn again with sound 134, and the
    // under-water sample (stopped by now) is forgotten.
    ASSERT_GE(g_nUnderwaterSound, 0);
    CChar& walker = Stand(CVector3(512.0f, 0.0f, 512.0f));
    walker.m_nStance = CChar::kStanceSwim;
    ASSERT_EQ(MoveLocalChar(&walker, nullptr), 1);
    EXPECT_EQ(walker.m_nStance, CChar::kStanceStand);
    EXPECT_EQ(walker.m_nWeapon, nWeapon);
    EXPECT_EQ(walker.m_nWeaponInHand, -1);
    EXPECT_EQ(walker.m_nAction, CChar::kActionWeaponChange);
    EXPECT_EQ(g_nUnderwaterSound, -1);
    const std::vector<std::string> left = Played();
    EXPECT_NE(std::find(left.begin(), left.end(), "0:134"), left.end());
}

}  // namespace
