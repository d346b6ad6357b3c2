// The per-frame control step of a soldier: riders seated on a demo car of the regression scene
// (the seat's matrix, or the body's centre at twice the size when the seat gives none) and the
// smoothing and motion choice of everybody else.
#include <memory>

#include "engine/services/GameGlobals.h"
#include "models/char/CharMesh.h"
#include "models/char/tests/CharTestSupport.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

namespace {

constexpr int kRiderSeat = 1;  // the demo car's gunner

class SoldierControlStep : public scene_test::DemoTreeScene {
protected:
    void SetUp() override {
        scene_test::DemoTreeScene::SetUp();
        soldier_fake::Reset();
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = 5;
        m_fSavedFrameTime = g_fFrameTime;
        g_fFrameTime = 0.02f;
        m_pMesh = char_test::MeshOf(formats::MakeThirdPersonSoldier());
        ASSERT_EQ(m_soldier.CreateModel(nullptr, nullptr, m_pMesh.get()), 1);
        m_pCar = Add("CAR_Demo", 40.0f, 10.0f, 60.0f);
        ASSERT_NE(m_pCar, nullptr);
        m_soldier.m_nStance = CChar::kStanceRiding;
        m_soldier.m_pRideUnit = m_pCar;
        m_soldier.m_nRideSeat = kRiderSeat;
        m_soldier.m_vPos = CVector3(1.0f, 2.0f, 3.0f);
        m_soldier.m_nAction = CChar::kActionFire;
        m_soldier.m_nMove = CChar::kMoveMoving;
    }
    void TearDown() override {
        m_soldier.m_pRideUnit = nullptr;
        g_fFrameTime = m_fSavedFrameTime;
        soldier_fake::Reset();
        scene_test::DemoTreeScene::TearDown();
    }
    // The centre of the car's body bounds.
    CVector3 BodyCentre() const {
        float box[6] = {};
        EXPECT_TRUE(m_pCar->GetBodyBounds(box));
        return CVector3((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
    }
    void ExpectAt(const CVector3& v, const CVector3& expected) const {
        EXPECT_NEAR(v.x, expected.x, 1e-3f);
        EXPECT_NEAR(v.y, expected.y, 1e-3f);
        EXPECT_NEAR(v.z, expected.z, 1e-3f);
    }

    std::unique_ptr<CCharMesh> m_pMesh;
    CChar m_soldier;
    CPhysicUnit* m_pCar = nullptr;
    float m_fSavedFrameTime = 0.0f;
};

TEST_F(SoldierControlStep, ARiderSitsOnItsSeatsMatrix) {
    CMatrix4 seat;
    ASSERT_TRUE(m_pCar->GetSeatMatrix(seat, kRiderSeat));
    EXPECT_EQ(CChar::UpdateControl(&m_soldier, 3), 1);
    EXPECT_EQ(m_soldier.m_nAction, CChar::kActionNone);
    EXPECT_EQ(m_soldier.m_nMove, CChar::kMoveStill);
    const CVector3 vSeat(seat.m[3][0], seat.m[3][1], seat.m[3][2]);
    ExpectAt(m_soldier.m_vPos, vSeat);
    ExpectAt(m_soldier.m_vPrevPos, CVector3(1.0f, 2.0f, 3.0f));
    ExpectAt(m_soldier.m_vVelocity, vSeat.Subtract(CVector3(1.0f, 2.0f, 3.0f)).Scale(50.0f));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(m_soldier.m_pModel->m_WorldMatrix.m[r][c], seat.m[r][c]);
    // Slot 3 is not the player's own: the smoothing stays on the seat.
    ExpectAt(m_soldier.m_Smooth.m_vPosFrom, vSeat);
    ExpectAt(m_soldier.m_Smooth.m_vPosTo, vSeat);
}

TEST_F(SoldierControlStep, WithoutASeatMatrixTheRiderSitsAtTheBodysCentreAtTwiceTheSize) {
    m_pCar->GetRideSeat(kRiderSeat)->m_szSeatNode[0] = '\0';
    // The player's own rider (slot 5) keeps its smoothing targets.
    m_soldier.m_Smooth.m_vPosTo = CVector3(7.0f, 7.0f, 7.0f);
    EXPECT_EQ(CChar::UpdateControl(&m_soldier, 5), 1);
    const CVector3 vCentre = BodyCentre();
    ExpectAt(m_soldier.m_vPos, vCentre);
    const CMatrix4& m = m_soldier.m_pModel->m_WorldMatrix;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(m.m[i][i], 2.0f);
        EXPECT_FLOAT_EQ(m.m[i][(i + 1) % 3], 0.0f);
    }
    ExpectAt(CVector3(m.m[3][0], m.m[3][1], m.m[3][2]), vCentre);
    ExpectAt(m_soldier.m_Smooth.m_vPosTo, CVector3(7.0f, 7.0f, 7.0f));
}

TEST_F(SoldierControlStep, TheRidersVelocityFollowsTheFrameTimeRule) {
    struct Case {
        const char* szWhat;
        float fFrameTime;
        bool bKept;  // the velocity before the step stays
        bool bZero;
    };
    const Case cases[] = {{"a frame of exactly 0 keeps it", 0.0f, true, false},
                          {"a frame too short to divide by stops it", 1e-7f, false, true},
                          {"a negative one as short", -1e-7f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        g_fFrameTime = c.fFrameTime;
        m_soldier.m_vVelocity = CVector3(4.0f, 5.0f, 6.0f);
        ASSERT_EQ(CChar::UpdateControl(&m_soldier, 3), 1);
        if (c.bKept) ExpectAt(m_soldier.m_vVelocity, CVector3(4.0f, 5.0f, 6.0f));
        if (c.bZero) ExpectAt(m_soldier.m_vVelocity, CVector3());
    }
}

TEST_F(SoldierControlStep, OthersAreSmoothedAndOnlySmoothedOnesChooseMotions) {
    EXPECT_EQ(CChar::UpdateControl(nullptr, 0), -1);
    // A dead rider, a rider of no unit and a soldier of another seat stay where they are.
    struct Case {
        const char* szWhat;
        std::int16_t nMove;
        bool bUnit;
        int nSeat;
    };
    for (const Case& c : {Case{"dead", CChar::kMoveDead, true, kRiderSeat}, Case{"no unit", 0, false, kRiderSeat},
                          Case{"no seat", 0, true, -1}, Case{"a seat the car lacks", 0, true, 9}}) {
        SCOPED_TRACE(c.szWhat);
        m_soldier.m_nMove = c.nMove;
        m_soldier.m_pRideUnit = c.bUnit ? m_pCar : nullptr;
        m_soldier.m_nRideSeat = c.nSeat;
        m_soldier.m_vPos = CVector3(1.0f, 2.0f, 3.0f);
        ASSERT_EQ(CChar::UpdateControl(&m_soldier, 3), 1);
        ExpectAt(m_soldier.m_vPos, CVector3(1.0f, 2.0f, 3.0f));
    }
    // On foot: an unsmoothed soldier chooses nothing, a smoothed one walks and takes its motions.
    m_soldier.m_pRideUnit = nullptr;
    m_soldier.m_nStance = CChar::kStanceStand;
    m_soldier.m_nMove = CChar::kMoveStill;
    ASSERT_EQ(CChar::UpdateControl(&m_soldier, 3), 1);
    EXPECT_EQ(m_soldier.m_nLowerMotion, 0);
    m_soldier.m_Smooth.m_bNetSmooth = 1;
    m_soldier.SetNetPosition(11.0f, 2.0f, 3.0f);
    ASSERT_EQ(CChar::UpdateControl(&m_soldier, 3), 1);
    EXPECT_GT(m_soldier.m_vPos.x, 1.0f);
    EXPECT_EQ(m_soldier.m_nLowerMotion, 320);  // the standing still motion
}

}  // namespace
