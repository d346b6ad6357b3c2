// The world on the rigid-body library: its tuning read back, the physics log channel, the
// contact records and surfaces of the near callback (through the contact-joint seam), the step's
// bookkeeping, the soldier probe and the unit limit.
#include <gtest/gtest.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "physics/unit/tests/UnitTestSupport.h"
#include "physics/world/PhysicLog.h"

namespace {

using namespace unit_test;

const CPhysicUnitPart* PartOf(dGeomID geom) {
    return static_cast<const CPhysicUnitPart*>(dGeomGetData(geom));
}

class PhysicWorldTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        m_pWorld->m_pfnMakeContactJoint = &RecordJoint;
        m_pWorld->m_pContactJointContext = &m_joints;
    }
    // A box unit of sides (2, 2, 2) rigid-body units whose bottom is fGap above the ground top.
    CTestUnit* AddBox(float x, float fGap, int nKind = kUnitCar, float fMassScale = 68.0f) {
        formats::PhyInfoRecord info = PlainInfo();
        info.values[10] = fMassScale;
        return AddUnit(PhyBytes(OnePartSet({BoxShape(2.0f, 2.0f, 2.0f)}, 10.0f, x, 1.0f + fGap, 0.0f), info),
                       nKind);
    }
    std::vector<MadeJoint> m_joints;
};

TEST_F(PhysicWorldTest, InitTuningReadsBackThroughTheLibrary) {
    dVector3 gravity;
    dWorldGetGravity(g_odeWorld, gravity);
    EXPECT_EQ(gravity[0], 0.0);
    EXPECT_EQ(gravity[1], -15.0);
    EXPECT_EQ(gravity[2], 0.0);
    EXPECT_DOUBLE_EQ(dWorldGetERP(g_odeWorld), 0.5);
    EXPECT_DOUBLE_EQ(dWorldGetCFM(g_odeWorld), 0.0001);
    EXPECT_EQ(dWorldGetQuickStepNumIterations(g_odeWorld), 40);
    EXPECT_DOUBLE_EQ(dWorldGetContactMaxCorrectingVel(g_odeWorld), 10.0);
    ASSERT_NE(g_odeContactGroup, nullptr);
    // The probe: a capsule of radius 8 and length 20 game units standing upright.
    ASSERT_EQ(dGeomGetClass(m_pWorld->m_probeGeom), dCapsuleClass);
    dReal radius = 0.0, length = 0.0;
    dGeomCapsuleGetParams(m_pWorld->m_probeGeom, &radius, &length);
    EXPECT_NEAR(radius, 8.0 * 0.05, 1e-6);
    EXPECT_NEAR(length, 20.0 * 0.05, 1e-6);
    const dReal* R = dGeomGetRotation(m_pWorld->m_probeGeom);
    EXPECT_NEAR(std::fabs(R[1 * 4 + 2]), 1.0, 1e-6);  // its z axis is the world's y
    EXPECT_EQ(dGeomGetSpace(m_pWorld->m_probeGeom), m_pWorld->m_probeSpace);
    // The contact template before any unit loads it.
    EXPECT_EQ(g_ContactSurface.mode,
              dContactSoftERP | dContactSoftCFM | dContactSlip1 | dContactSlip2 | dContactApprox1);
    EXPECT_EQ(g_ContactSurface.mu, static_cast<double>(1.8f));
    EXPECT_EQ(g_ContactSurface.soft_cfm, static_cast<double>(1.8f));
    EXPECT_EQ(g_ContactSurface.slip2, static_cast<double>(0.1f));
    EXPECT_EQ(g_bMakeContactJoints, 1);
}

struct LogLine {
    std::string text;
    LPARAM channel;
};
std::mutex g_logMutex;
std::vector<LogLine> g_logLines;

LRESULT LogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_LOG_MESSAGE) {
        std::lock_guard lock(g_logMutex);
        g_logLines.push_back({reinterpret_cast<const char*>(w), l});
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

TEST_F(PhysicWorldTest, LibraryMessagesBecomeOneLineOnThePhysicsChannel) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &LogProc;
    wc.lpszClassName = "KvPhysicLogWindow";
    (void)RegisterClassA(&wc);
    HWND hWnd = CreateWindowExA(0, "KvPhysicLogWindow", "log", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    g_logLines.clear();
    g_hMainWnd = hWnd;
    dMessage(42, "body %d is odd", 7);
    g_hMainWnd = nullptr;
    dMessage(43, "nobody listens");
    DestroyWindow(hWnd);
    UnregisterClassA("KvPhysicLogWindow", nullptr);
    ASSERT_EQ(g_logLines.size(), 1u);
    EXPECT_EQ(g_logLines[0].text, "ODE Message 42: body 7 is odd");
    EXPECT_EQ(g_logLines[0].channel, kPhysicLogChannel);
    EXPECT_EQ(kPhysicLogChannel, 0x8CA);
}

TEST_F(PhysicWorldTest, LevelContactsAreRecordedFromTheUnitsSideInGameUnits) {
    BoxGround ground;
    CTestUnit* pUnit = AddBox(0.0f, -0.01f);  // sunk 0.01 into the ground
    ASSERT_NE(pUnit, nullptr);
    pUnit->EnableBodies(true);
    pUnit->CountEnabledBodies();
    ground.FillNearItems(*m_pWorld);
    EXPECT_EQ(m_pWorld->Step(), 1);
    ASSERT_FALSE(pUnit->Contacts.empty());
    EXPECT_EQ(pUnit->Contacts.size(), pUnit->StepContacts.size());
    for (const CPhysicContact& c : pUnit->Contacts) {
        EXPECT_EQ(PartOf(c.contact.geom.g1), pUnit->Parts[0].get());
        EXPECT_EQ(PartOf(c.contact.geom.g2), nullptr);
        EXPECT_NEAR(c.contact.geom.normal[1], 1.0, 1e-5);  // moving the unit along it separates
        EXPECT_NEAR(c.contact.geom.pos[1], 0.0, 0.5);      // the ground top, in game units
        EXPECT_LE(std::fabs(c.contact.geom.pos[0]), 1.0 / 0.05 + 1e-3);
        EXPECT_NEAR(c.contact.geom.depth, 0.01 / 0.05, 0.05);
    }
    // Floor surface from the unit's info block, one joint per contact, unit body first.
    ASSERT_EQ(m_joints.size(), pUnit->Contacts.size());
    double dCfm = 0.0, dErp = 0.0;
    m_pWorld->SpringToSoftness(1000.0f, 0.01f, dCfm, dErp);
    for (const MadeJoint& j : m_joints) {
        EXPECT_EQ(j.contact.surface.mode, dContactBounce | dContactSoftERP | dContactSoftCFM);
        EXPECT_EQ(j.contact.surface.mu, 5.0);
        EXPECT_DOUBLE_EQ(j.contact.surface.soft_erp, dErp);
        EXPECT_DOUBLE_EQ(j.contact.surface.soft_cfm, dCfm);
        EXPECT_EQ(j.contact.surface.bounce, static_cast<double>(0.01f));
        EXPECT_EQ(j.b1, pUnit->Parts[0]->Body);
        EXPECT_EQ(j.b2, nullptr);
    }
    // A second step starts from empty step lists; the frame list keeps growing until cleared.
    const std::size_t nFirst = pUnit->StepContacts.size();
    (void)m_pWorld->Step();
    EXPECT_GT(pUnit->StepContacts.size(), nFirst);
    m_pWorld->ClearFrameContacts();
    EXPECT_TRUE(pUnit->StepContacts.empty());
    EXPECT_FALSE(pUnit->Contacts.empty());
}

TEST_F(PhysicWorldTest, AWallGetsTheWallSurface) {
    BoxGround wall(100.0f, static_cast<float>(M_PI / 2.0));  // the ground turned upright
    CTestUnit* pUnit = AddBox(-2.0f, 5.0f);
    ASSERT_NE(pUnit, nullptr);
    // The wall's face is the plane x = 0, facing -x: the box's side 0.01 into it.
    const dReal* p = dBodyGetPosition(pUnit->Parts[0]->Body);
    dBodySetPosition(pUnit->Parts[0]->Body, -1.0 + 0.01, p[1], p[2]);
    pUnit->EnableBodies(true);
    pUnit->CountEnabledBodies();
    wall.FillNearItems(*m_pWorld);
    (void)m_pWorld->Step();
    ASSERT_FALSE(m_joints.empty());
    for (const MadeJoint& j : m_joints) {
        EXPECT_EQ(j.contact.surface.mode, dContactMu2 | dContactFDir1 | dContactSoftERP | dContactSoftCFM |
                                              dContactSlip1 | dContactSlip2 | dContactApprox1);
        EXPECT_EQ(j.contact.surface.mu, 5.0);
        EXPECT_EQ(j.contact.surface.mu2, static_cast<double>(0.1f));
        EXPECT_EQ(j.contact.surface.slip1, 1.0);
        EXPECT_EQ(j.contact.fdir1[1], 1.0);
    }
}

TEST_F(PhysicWorldTest, UnitPairsWeighTheirImpactsByMass) {
    CTestUnit* pLight = AddBox(0.0f, 5.0f, kUnitCar, 68.0f);
    CTestUnit* pHeavy = AddBox(1.9f, 5.0f, kUnitCar, 136.0f);  // overlaps the first by 0.1
    ASSERT_NE(pLight, nullptr);
    ASSERT_NE(pHeavy, nullptr);
    dBodySetLinearVel(pLight->Parts[0]->Body, 2.0, 0.0, 0.0);  // drives into the heavy one
    pLight->EnableBodies(true);
    pHeavy->EnableBodies(true);
    pLight->CountEnabledBodies();
    pHeavy->CountEnabledBodies();
    (void)m_pWorld->Step();
    ASSERT_FALSE(pLight->Contacts.empty());
    ASSERT_EQ(pLight->Contacts.size(), pHeavy->Contacts.size());
    for (const MadeJoint& j : m_joints) {
        EXPECT_EQ(j.contact.surface.mode, dContactBounce | dContactSoftERP | dContactSoftCFM);
        EXPECT_EQ(j.contact.surface.mu, static_cast<double>(0.1f));
    }
    // Each side's record starts with its own geom and sees the other side's normal reversed.
    const CPhysicContact& a = pLight->Contacts[0];
    const CPhysicContact& b = pHeavy->Contacts[0];
    EXPECT_EQ(PartOf(a.contact.geom.g1), pLight->Parts[0].get());
    EXPECT_EQ(PartOf(b.contact.geom.g1), pHeavy->Parts[0].get());
    EXPECT_EQ(a.GetOtherUnit(), pHeavy);
    EXPECT_EQ(a.GetPartOfUnit(pLight), pLight->Parts[0].get());
    EXPECT_NEAR(a.contact.geom.normal[0], -b.contact.geom.normal[0], 1e-6);
    // Closing speed 2 along x: the light unit's record is doubled by the heavier partner.
    EXPECT_NEAR(b.ImpactSpeed, 2.0f * kPhysicSpeedFactor, 1e-3);
    EXPECT_NEAR(a.ImpactSpeed, 2.0f * b.ImpactSpeed, 1e-3);
}

TEST_F(PhysicWorldTest, GeomsOfOneUnitMakeJointsButNoRecords) {
    formats::PhyPartSetRecord set = OnePartSet({BoxShape(2.0f, 2.0f, 2.0f)}, 10.0f, 0.0f, 10.0f, 0.0f);
    set.parts[0].strName = "R_pelvis";
    formats::PhyPartRecord limb = set.parts[0];
    limb.strName = "R_limb";
    limb.matrix[12] = 1.5f;  // overlaps the pelvis
    set.parts.push_back(limb);
    CTestUnit* pDoll = AddUnit(PhyBytes(set, PlainInfo()), kUnitRagdoll);
    ASSERT_NE(pDoll, nullptr);
    EXPECT_EQ(pDoll->Parts[0]->Role, kRoleBody);
    pDoll->EnableBodies(true);
    pDoll->CountEnabledBodies();
    (void)m_pWorld->Step();
    EXPECT_FALSE(m_joints.empty());
    EXPECT_TRUE(pDoll->Contacts.empty());
    for (const MadeJoint& j : m_joints) EXPECT_EQ(j.contact.surface.mu, static_cast<double>(0.1f));
}

TEST_F(PhysicWorldTest, AnInactiveUnitGetsLevelRecordsButNoJoints) {
    BoxGround ground;
    CTestUnit* pUnit = AddBox(0.0f, -0.01f);
    ASSERT_NE(pUnit, nullptr);
    pUnit->EnableBodies(false);
    pUnit->CountEnabledBodies();
    ASSERT_EQ(pUnit->EnabledBodyCount, 0);
    ground.FillNearItems(*m_pWorld);
    (void)m_pWorld->Step();
    EXPECT_FALSE(pUnit->Contacts.empty());
    EXPECT_TRUE(m_joints.empty());
}

TEST_F(PhysicWorldTest, DestroyedUnitsParkFarBelowAndFixedUnitsHoldTheirSpawn) {
    CTestUnit* pWreck = AddBox(0.0f, 5.0f);
    CTestUnit* pGun = AddBox(10.0f, 5.0f, kUnitFixed);
    ASSERT_NE(pWreck, nullptr);
    ASSERT_NE(pGun, nullptr);
    PhysicPose spawn;
    spawn.position[0] = 200.0f;
    spawn.position[1] = 120.0f;
    spawn.remember = true;
    pGun->PlaceAt(spawn);
    pWreck->Destroyed = true;
    pGun->EnableBodies(true);
    for (int i = 0; i < 50; ++i) (void)m_pWorld->Step();
    CVector3 p;
    ASSERT_TRUE(pWreck->GetBodyWorldPose(&p, nullptr));
    // The unit stands at (0, -60000, 0): its body at its rest place (0, 6) from there.
    EXPECT_NEAR(p.y / 0.05f, -60000.0f + 6.0f / 0.05f, 0.5f);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    ASSERT_TRUE(pGun->GetBodyWorldPose(&p, nullptr));
    EXPECT_NEAR(p.x, 200.0f * 0.05f + 10.0f, 1e-4f);  // spawn plus the part's rest place (10, 6)
    EXPECT_NEAR(p.y, 120.0f * 0.05f + 6.0f, 1e-4f);
}

TEST_F(PhysicWorldTest, TheSoldierProbeIsPushedOutOfUnits) {
    // No unit: a zero move comes back exactly, a move along z arrives.
    const CVector3 start(12.345f, 6.5f, -7.25f);
    bool bOnUnit = false;
    const CVector3 same = m_pWorld->CollideCharacter(start, CVector3(0.0f, 0.0f, 0.0f), &bOnUnit);
    EXPECT_EQ(same.x, start.x);
    EXPECT_EQ(same.y, start.y);
    EXPECT_EQ(same.z, start.z);
    const CVector3 moved =
        m_pWorld->CollideCharacter(CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 9.0f), &bOnUnit);
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.z, 9.0f, 1e-3f);
    EXPECT_FALSE(bOnUnit);
    // A box body 40 game units wide centred at x = 0: walking into it from the side stops at its face.
    CTestUnit* pUnit = AddBox(0.0f, 0.0f);  // occupies x -1..1, y 0..2 in rigid-body units
    ASSERT_NE(pUnit, nullptr);
    const CVector3 pushed =
        m_pWorld->CollideCharacter(CVector3(-40.0f, 0.0f, 0.0f), CVector3(25.0f, 0.0f, 0.0f), &bOnUnit);
    EXPECT_LT(pushed.x, -20.0f - 8.0f + 1.0f);  // face at -20, probe radius 8
    EXPECT_GT(pushed.x, -20.0f - 8.0f - 3.0f);
    EXPECT_NEAR(pushed.z, 0.0f, 1e-3f);
    EXPECT_FALSE(bOnUnit);
    // Feet just into its top (y 40): the probe's lowest point is 18 below its centre, so the
    // contacts lie more than 16 below the centre.
    bOnUnit = false;
    (void)m_pWorld->CollideCharacter(CVector3(0.0f, 37.5f, 0.0f), CVector3(0.5f, 0.0f, 0.0f), &bOnUnit);
    EXPECT_TRUE(bOnUnit);
}

TEST_F(PhysicWorldTest, SpringsBecomeSoftnessWithTheStepLength) {
    struct Case {
        float k, d;
        double erp, cfm;
    };
    const Case cases[] = {{30.0f, 1.0f, 0.3 / 1.3, 1.0 / 1.3},
                          {1000.0f, 0.01f, 10.0 / 10.01, 1.0 / 10.01},
                          {0.0f, 2.0f, 0.0, 0.5}};
    for (const Case& c : cases) {
        double dCfm = 0.0, dErp = 0.0;
        m_pWorld->SpringToSoftness(c.k, c.d, dCfm, dErp);
        EXPECT_NEAR(dErp, c.erp, 1e-6) << c.k;
        EXPECT_NEAR(dCfm, c.cfm, 1e-6) << c.k;
    }
}

TEST_F(PhysicWorldTest, GatheringGivesEveryRecordThePartsMeanImpact) {
    CTestUnit* pUnit = AddBox(0.0f, 5.0f);
    ASSERT_NE(pUnit, nullptr);
    for (float f : {1.0f, 2.0f, 6.0f}) {
        CPhysicContact c;
        c.ImpactSpeed = f;
        pUnit->Parts[0]->PartContacts.push_back(c);
    }
    m_pWorld->GatherUnitContacts(pUnit);
    ASSERT_EQ(pUnit->Contacts.size(), 3u);
    ASSERT_EQ(pUnit->StepContacts.size(), 3u);
    for (const CPhysicContact& c : pUnit->Contacts) EXPECT_FLOAT_EQ(c.ImpactSpeed, 3.0f);
}

TEST_F(PhysicWorldTest, TheListEndsAtTwoHundredUnits) {
    for (int i = 0; i < CPhysicWorld::kMaxUnits; ++i)
        ASSERT_TRUE(m_pWorld->AddUnit(new CTestUnit(m_pWorld.get(), kUnitCar)));
    CTestUnit extra(m_pWorld.get(), kUnitCar);
    EXPECT_FALSE(m_pWorld->AddUnit(&extra));
    EXPECT_EQ(m_pWorld->GetUnitCount(), 200);
    EXPECT_EQ(m_pWorld->GetUnit(-1), nullptr);
    EXPECT_EQ(m_pWorld->GetUnit(200), nullptr);
    EXPECT_NE(m_pWorld->GetUnit(199), nullptr);
    EXPECT_FALSE(m_pWorld->SetSurfaceFromUnit(200));
}

// Two maps in a row, each built on a loading thread and stepped here after the hand-over flag.
TEST(PhysicWorldMaps, TwoMapsInARowBothMakeContacts) {
    for (int nMap = 0; nMap < 2; ++nMap) {
        SCOPED_TRACE(nMap);
        std::unique_ptr<CPhysicWorld> pWorld;
        std::unique_ptr<BoxGround> pGround;
        std::atomic<bool> bLoaded{false};
        std::thread loader([&] {
            pWorld = std::make_unique<CPhysicWorld>();
            pWorld->m_fScale = 0.05f;
            (void)pWorld->Init(nullptr, nullptr);
            pGround = std::make_unique<BoxGround>();
            auto pUnit = std::make_unique<CTestUnit>(pWorld.get(), kUnitCar);
            std::string strReason;
            if (LoadBytes(*pUnit,
                          PhyBytes(OnePartSet({BoxShape(2, 2, 2)}, 10.0f, 0.0f, 1.5f, 0.0f), PlainInfo()),
                          strReason) &&
                pUnit->Create() && pWorld->AddUnit(pUnit.get()))
                pUnit.release();
            bLoaded.store(true, std::memory_order_release);
        });
        loader.join();
        ASSERT_TRUE(bLoaded.load(std::memory_order_acquire));
        ASSERT_EQ(pWorld->GetUnitCount(), 1);
        CPhysicUnit* pUnit = pWorld->GetUnit(0);
        pUnit->EnableBodies(true);
        bool bTouched = false;
        for (int i = 0; i < 100 && !bTouched; ++i) {
            pGround->FillNearItems(*pWorld);
            (void)pWorld->Step();
            bTouched = !pUnit->Contacts.empty();
        }
        EXPECT_TRUE(bTouched);
        pGround.reset();
        pWorld.reset();
        EXPECT_EQ(g_odeWorld, nullptr);
    }
}

}  // namespace

namespace {

using namespace unit_test;

// A demo car standing on the ground box (its wheels just touching), its wheel surfaces recorded.
class WheelSurfaces : public PhysicWorldTest {
protected:
    CTestUnit* AddCar(int nKind) {
        std::string bytes;
        EXPECT_TRUE(formats::WriteDemoCarPhy(bytes));
        CTestUnit* pCar = AddUnit(bytes, nKind);
        if (pCar == nullptr) return nullptr;
        PhysicPose pose;
        pose.position[1] = -0.002f / 0.05f;  // wheels 0.002 into the ground
        pCar->PlaceAt(pose);
        pCar->EnableBodies(true);
        pCar->CountEnabledBodies();
        return pCar;
    }
    // The recorded joints of wheel bodies.
    std::vector<MadeJoint> WheelJoints(const CTestUnit& car) const {
        std::vector<MadeJoint> out;
        for (const MadeJoint& j : m_joints)
            for (std::size_t i = 1; i < car.Parts.size(); ++i)
                if (j.b1 == car.Parts[i]->Body || j.b2 == car.Parts[i]->Body) out.push_back(j);
        return out;
    }
};

TEST_F(WheelSurfaces, SlipFollowsTheWheelsSpinAndItsAxisLeadsTheFriction) {
    BoxGround ground;
    CTestUnit* pCar = AddCar(kUnitCar);
    ASSERT_NE(pCar, nullptr);
    // Spin the left front wheel about its axle: its joint's second angle rate.
    dBodySetAngularVel(pCar->Parts[1]->Body, 3.0, 0.0, 0.0);
    ground.FillNearItems(*m_pWorld);
    (void)m_pWorld->Step();
    const std::vector<MadeJoint> joints = WheelJoints(*pCar);
    ASSERT_EQ(joints.size(), 4u);  // one contact per wheel
    for (const MadeJoint& j : joints) {
        const dSurfaceParameters& s = j.contact.surface;
        EXPECT_EQ(s.mode, dContactMu2 | dContactFDir1 | dContactBounce | dContactSoftERP | dContactSoftCFM |
                              dContactSlip1 | dContactSlip2 | dContactApprox1);
        // The demo car's friction as its file gives it.
        EXPECT_EQ(s.mu, static_cast<double>(formats::DemoCarInfo().values[2]));
        EXPECT_EQ(s.mu2, static_cast<double>(formats::DemoCarInfo().values[3]));
        EXPECT_EQ(s.slip1, static_cast<double>(0.01f));
        EXPECT_EQ(s.bounce, static_cast<double>(0.01f));
        // The wheel's local z axis in the world: the wheels stand unturned, so (0, 0, 1).
        EXPECT_NEAR(j.contact.fdir1[2], 1.0, 1e-6);
        // The spun wheel: slip2 grew with |rate| x the unit's slip2 (0.01).
        if (j.b1 == pCar->Parts[1]->Body || j.b2 == pCar->Parts[1]->Body)
            EXPECT_NEAR(s.slip2, 3.0 * static_cast<double>(0.01f) + static_cast<double>(0.01f), 1e-3);
        else
            EXPECT_NEAR(s.slip2, static_cast<double>(0.01f), 1e-4);
    }
    // The wheel contacts carry no impact.
    for (const CPhysicContact& c : pCar->Contacts) EXPECT_EQ(c.ImpactSpeed, 0.0f);
}

// A wheel turned about its axle (as a held wheel stops at any angle) keeps its first friction
// direction along the ground and square to the axle: the way it rolls, not its spun local z.
TEST_F(WheelSurfaces, TheFrictionLeadsAlongThePathAtAnySpinAngle) {
    BoxGround ground;
    CTestUnit* pCar = AddCar(kUnitCar);
    ASSERT_NE(pCar, nullptr);
    for (const double dDegrees : {0.0, 40.0, 90.0, 160.0, 250.0}) {
        SCOPED_TRACE(dDegrees);
        m_joints.clear();
        PhysicPose pose;
        pose.position[1] = -0.002f / 0.05f;
        pCar->PlaceAt(pose);
        dMatrix3 R;
        dRFromAxisAndAngle(R, 1.0, 0.0, 0.0, dDegrees * 0.017453292519943295);
        for (std::size_t i = 1; i <= 4; ++i) dBodySetRotation(pCar->Parts[i]->Body, R);
        ground.FillNearItems(*m_pWorld);
        (void)m_pWorld->Step();
        const std::vector<MadeJoint> joints = WheelJoints(*pCar);
        ASSERT_EQ(joints.size(), 4u);
        for (const MadeJoint& j : joints) {
            EXPECT_NEAR(std::fabs(j.contact.fdir1[2]), 1.0, 1e-3) << "along the car's path";
            EXPECT_NEAR(j.contact.fdir1[1], 0.0, 1e-3) << "not into the ground";
        }
    }
}

TEST_F(WheelSurfaces, ATankSlipsAlongAsItSlipsAcross) {
    BoxGround ground;
    CTestUnit* pTank = AddCar(kUnitTank);
    ASSERT_NE(pTank, nullptr);
    dBodySetAngularVel(pTank->Parts[2]->Body, 5.0, 0.0, 0.0);
    ground.FillNearItems(*m_pWorld);
    (void)m_pWorld->Step();
    const std::vector<MadeJoint> joints = WheelJoints(*pTank);
    ASSERT_FALSE(joints.empty());
    for (const MadeJoint& j : joints) EXPECT_EQ(j.contact.surface.slip1, j.contact.surface.slip2);
}

TEST_F(WheelSurfaces, ASlopeSteeperThanTheLimitIsSlippery) {
    for (const float fDegrees : {30.0f, 70.0f}) {
        SCOPED_TRACE(fDegrees);
        m_joints.clear();
        const float fTilt = fDegrees * static_cast<float>(M_PI) / 180.0f;
        BoxGround slope(100.0f, fTilt, true);
        // A lone wheel part (role 1) resting on the slope at the origin.
        formats::PhyPartSetRecord set = OnePartSet({SphereShape(0.04f)}, 0.01f, 0.0f, 0.0f, 0.0f);
        set.parts[0].strName = "T_L_Wheel";
        CTestUnit* pWheel = AddUnit(PhyBytes(set, PlainInfo()));
        ASSERT_NE(pWheel, nullptr);
        // On the slope's surface through the origin, 0.002 deep along its normal.
        const double n[3] = {-std::sin(fTilt), std::cos(fTilt), 0.0};
        dBodySetPosition(pWheel->Parts[0]->Body, n[0] * 0.038, n[1] * 0.038, 0.0);
        pWheel->EnableBodies(true);
        pWheel->CountEnabledBodies();
        slope.FillNearItems(*m_pWorld);
        (void)m_pWorld->Step();
        ASSERT_FALSE(m_joints.empty());
        const bool bSlippery = fDegrees > 60.0f;
        for (const MadeJoint& j : m_joints) {
            EXPECT_EQ(j.contact.surface.mu, bSlippery ? 0.1 : 5.0);
            EXPECT_EQ(j.contact.surface.slip1, bSlippery ? 0.01 : static_cast<double>(0.01f));
        }
        for (CPhysicUnit* pUnit : m_pWorld->m_units) pUnit->Destroyed = true;
    }
}

}  // namespace
