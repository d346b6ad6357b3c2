// Loading and building units: roles, masses, geoms, joints with their tuning read back through
// the rigid-body library, wheel ratios, bounds, placement and the refusals of content the library
// cannot take.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <limits>

#include "physics/unit/tests/UnitTestSupport.h"

// The units hold their shapes in geom transforms, which the library marks as outdated.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using namespace unit_test;

// NaN fails every ordered comparison, so a check such as f <= 0 lets it through. The refusal cases
// below therefore expect the reason "not finite" for it and not the reason given for a zero or
// negative size.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class UnitBuild : public WorldFixture {};

TEST_F(UnitBuild, KindNamesAndTheirEnd) {
    CTestUnit unit(m_pWorld.get(), kUnitVoid);
    const char* names[] = {"VOID",       "CAR",       "TANK",  "AIRPLANE", "HELICOPTER", "BOAT",
                           "MOTORCYCLE", "EXPLOSION", "FIXED", "FRAGMENT", "RAGDOLL"};
    for (int k = 0; k <= 10; ++k) {
        // The buffer is filled anew in each round, so a call that writes nothing fails here
        // instead of passing on the name left by the round before.
        char sz[32] = "untouched";
        unit.Kind = k;
        unit.GetKindName(sz);
        EXPECT_STREQ(sz, names[k]);
    }
    char sz[32] = "untouched";
    // Kinds 0 to 10 have names, so 11 is the first number past the end. The caller's buffer must
    // then stay as it was, and a caller that wants a defined text has to fill it beforehand.
    unit.Kind = 11;
    unit.GetKindName(sz);
    EXPECT_STREQ(sz, "untouched");
}

TEST_F(UnitBuild, RolesComeFromTheNameInTheirOrder) {
    struct Case {
        const char* szName;
        int nKind;
        int nRole;
    };
    // The order of the tests on the name matters: "Tank_L_Wheel_Body" holds both a wheel and a
    // body mark and becomes a left wheel, role 1. A wheel without a side also gets 1. The body
    // mark needs its underscore and its capital, so "Body" and "Tank_body" get 0, and the pelvis
    // counts as a body in a ragdoll but not in a car.
    const Case cases[] = {
        {"Tank_L_Wheel_Body", kUnitCar, 1}, {"Tank_R_Wheel", kUnitCar, 2}, {"Tank_Wheel", kUnitCar, 1},
        {"Tank_Turret", kUnitCar, 4},       {"Tank_Cannon", kUnitCar, 3},  {"Tank_Body", kUnitCar, 5},
        {"Man_pelvis", kUnitRagdoll, 5},    {"Man_pelvis", kUnitCar, 0},   {"Body", kUnitCar, 0},
        {"Tank_body", kUnitCar, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        formats::PhyPartSetRecord set = OnePartSet({SphereShape(0.5f)});
        set.parts[0].strName = c.szName;
        CTestUnit* pUnit = AddUnit(PhyBytes(set, PlainInfo()), c.nKind);
        ASSERT_NE(pUnit, nullptr);
        EXPECT_EQ(pUnit->Parts[0]->Role, c.nRole);
        // Each unit here has a single part, so the body part's index is 0 when that part got role
        // 5, and -1 says that the unit has no body part.
        EXPECT_EQ(pUnit->GetBodyPartIndex(), c.nRole == 5 ? 0 : -1);
    }
}

// A wheel's ratio is the smallest wheel radius divided by its own: 0.4 / 0.5 = 0.8 for the left
// wheel and 0.4 / 0.4 = 1 for the right one. The box is no wheel and keeps 1.
TEST_F(UnitBuild, WheelRatiosUseTheSmallestRadius) {
    formats::PhyPartSetRecord set = OnePartSet({BoxShape(2, 1, 4)});
    for (float r : {0.5f, 0.4f}) {
        set.meshes.push_back({"W", {SphereShape(r)}, std::nullopt});
        formats::PhyPartRecord wheel;
        wheel.strName = r > 0.45f ? "T_L_Wheel" : "T_R_Wheel";
        // The record's integer field carries the bits of a float. Casting 1.0f directly would
        // store the integer 1, which read back as a float is almost zero.
        wheel.nValue = static_cast<std::int32_t>(WordOf(1.0f));
        wheel.nMesh = static_cast<std::int32_t>(set.meshes.size() - 1);
        set.parts.push_back(wheel);
    }
    CTestUnit* pUnit = AddUnit(PhyBytes(set, PlainInfo()));
    ASSERT_NE(pUnit, nullptr);
    EXPECT_FLOAT_EQ(pUnit->Parts[0]->WheelRatio, 1.0f);
    EXPECT_FLOAT_EQ(pUnit->Parts[1]->WheelRatio, 0.8f);
    EXPECT_FLOAT_EQ(pUnit->Parts[2]->WheelRatio, 1.0f);
}

// The factor on a part's mass is scale / 68 * 0.9 + 0.1, so a scale of 68 leaves the mass alone
// and 34 gives 0.55, turning 10 into 5.5. A part mass of 0 is replaced by 0.001 before the factor,
// since the library needs a mass above zero.
TEST_F(UnitBuild, MassesFollowThePartMassAndTheInfoScale) {
    struct Case {
        float fPartMass;
        float fMassScale;
        bool bShapes;
        double dExpected;
    };
    const Case cases[] = {
        {10.0f, 68.0f, true, 10.0 * (68.0f * 0.014705882f * 0.9f + 0.1f)},
        {10.0f, 34.0f, true, 10.0 * (34.0f * 0.014705882f * 0.9f + 0.1f)},
        {0.0f, 68.0f, true, 0.001 * (68.0f * 0.014705882f * 0.9f + 0.1f)},
        {7.0f, 34.0f, false, 7.0},  // a part without shapes gets no factor
    };
    for (const Case& c : cases) {
        formats::PhyInfoRecord info = PlainInfo();
        info.values[10] = c.fMassScale;
        formats::PhyPartSetRecord set = OnePartSet({BoxShape(2, 2, 2)}, c.fPartMass);
        // A mesh index of -1 stands for no mesh, which leaves the part with a body but no shapes.
        if (!c.bShapes) set.parts[0].nMesh = -1;
        CTestUnit* pUnit = AddUnit(PhyBytes(set, info));
        ASSERT_NE(pUnit, nullptr);
        dMass mass;
        dBodyGetMass(pUnit->Parts[0]->Body, &mass);
        EXPECT_NEAR(mass.mass, c.dExpected, 1e-5) << c.fPartMass << " " << c.fMassScale;
        EXPECT_EQ(pUnit->Parts[0]->GetShapeCount(), c.bShapes ? 1 : 0);
    }
}

TEST_F(UnitBuild, ShapesBecomeGeomsCentredOnTheBody) {
    formats::PhyGeomRecord box = BoxShape(2, 2, 2);
    // Elements 12 to 14 of these matrices hold the translation, so this moves the box along x.
    box.matrix[12] = 1.0f;  // two boxes side by side: the centre of mass lies between them
    formats::PhyGeomRecord other = BoxShape(2, 2, 2);
    other.matrix[12] = 3.0f;
    formats::PhyGeomRecord capsule;
    capsule.nKind = 2;
    capsule.fRadius = 0.5f;
    capsule.fLength = 1.0f;
    capsule.matrix[12] = 2.0f;
    formats::PhyGeomRecord cylinder = capsule;
    cylinder.nKind = 3;
    formats::PhyGeomRecord unknown = capsule;
    unknown.nKind = 9;
    CTestUnit* pUnit =
        AddUnit(PhyBytes(OnePartSet({box, other, capsule, cylinder, unknown}, 10.0f, 0, 5, 0), PlainInfo()));
    ASSERT_NE(pUnit, nullptr);
    const CPhysicUnitPart& part = *pUnit->Parts[0];
    ASSERT_EQ(part.GetShapeCount(), 5);
    // The fourth expected class is a sphere: a cylinder record, kind 3, is held by the library as
    // a sphere geom and not as a cylinder.
    const int kinds[] = {dBoxClass, dBoxClass, dCapsuleClass, dSphereClass};
    // The loop stops before the fifth shape. An unknown kind keeps its transform, so shape numbers
    // still match the record, but there is no inner geom to ask for a class.
    for (int s = 0; s < 4; ++s) {
        dGeomID transform = part.Transforms[static_cast<std::size_t>(s)];
        // The transform's user data points back at the part, which is how code holding only a
        // geom, such as a contact, can find the part it belongs to.
        EXPECT_EQ(dGeomGetData(transform), &part);
        EXPECT_EQ(dGeomGetBody(transform), part.Body);
        EXPECT_EQ(dGeomGetCategoryBits(transform), 999u);  // unit number -1 + 1000
        dGeomID inner = dGeomTransformGetGeom(transform);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(dGeomGetClass(inner), kinds[s]);
    }
    EXPECT_EQ(dGeomTransformGetGeom(part.Transforms[4]), nullptr);  // unknown kind: no geom
    // The centre of mass (x = 2 by symmetry) is the body's origin.
    EXPECT_NEAR(part.PartInfo->m_fUnitMatrix[0][12], 2.0f, 1e-5f);
    // The first box was built at x = 1 and the body's origin lies at x = 2, so within the body the
    // box stands at 1 - 2 = -1. The body itself moves to x = 2, and y = 5 comes from the part's
    // rest position.
    EXPECT_NEAR(dGeomGetPosition(dGeomTransformGetGeom(part.Transforms[0]))[0], -1.0, 1e-5);
    EXPECT_NEAR(dBodyGetPosition(part.Body)[0], 2.0, 1e-5);
    EXPECT_NEAR(dBodyGetPosition(part.Body)[1], 5.0, 1e-5);
    dMass mass;
    dBodyGetMass(part.Body, &mass);
    // The library requires a body's centre of mass to be at its origin. This is why the shapes are
    // shifted and not the mass.
    EXPECT_NEAR(mass.c[0], 0.0, 1e-9);
}

TEST_F(UnitBuild, BoundsOfAOneBoxUnitAreTheBoxGrownByOne) {
    CTestUnit* pUnit =
        AddUnit(PhyBytes(OnePartSet({BoxShape(2, 4, 6)}, 10.0f, 1.0f, 2.0f, 3.0f), PlainInfo()));
    ASSERT_NE(pUnit, nullptr);
    float box[6];
    pUnit->GetAABB(box);
    // The box measures 2 x 4 x 6 around (1, 2, 3), so it runs from 0 to (2, 4, 6). Divided by 0.05
    // its far corner is (40, 80, 120) in game units, and growing by 1 on each side gives -1 to
    // (41, 81, 121).
    const float expected[6] = {0.0f / 0.05f - 1, 0.0f / 0.05f - 1, 0.0f / 0.05f - 1,
                               2.0f / 0.05f + 1, 4.0f / 0.05f + 1, 6.0f / 0.05f + 1};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1e-3f) << i;
    float body[6];
    ASSERT_TRUE(pUnit->GetBodyBounds(body));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(body[i], expected[i], 1e-3f) << i;
    float shape[6];
    // The part has one shape, number 0. Both neighbouring numbers must be refused, not read past
    // the ends of the list.
    EXPECT_FALSE(pUnit->Parts[0]->GetShapeBounds(1, 0.05f, shape));
    EXPECT_FALSE(pUnit->Parts[0]->GetShapeBounds(-1, 0.05f, shape));
}

TEST_F(UnitBuild, AutoDisableValuesReadBack) {
    CTestUnit* pUnit = AddUnit(PhyBytes(OnePartSet({BoxShape(2, 2, 2)}), PlainInfo()));
    ASSERT_NE(pUnit, nullptr);
    dBodyID body = pUnit->Parts[0]->Body;
    // Switching the bodies off also turns the library's auto-disable on, so a body that is woken
    // can fall asleep again by itself. Switching them on clears that flag, and the bodies then
    // stay awake until told otherwise.
    pUnit->EnableBodies(false);
    EXPECT_FALSE(dBodyIsEnabled(body));
    EXPECT_DOUBLE_EQ(dBodyGetAutoDisableLinearThreshold(body), 1.0);
    EXPECT_DOUBLE_EQ(dBodyGetAutoDisableAngularThreshold(body), 0.5);
    EXPECT_EQ(dBodyGetAutoDisableSteps(body), 100);
    // An idle time of 0 takes time out of the library's decision, which leaves the 100 idle steps
    // as the condition.
    EXPECT_DOUBLE_EQ(dBodyGetAutoDisableTime(body), 0.0);
    EXPECT_EQ(dBodyGetAutoDisableFlag(body), 1);
    pUnit->EnableBodies(true);
    EXPECT_TRUE(dBodyIsEnabled(body));
    EXPECT_EQ(dBodyGetAutoDisableFlag(body), 0);
    // EnabledBodyCount is a stored number, so it is counted again here before it is read.
    pUnit->CountEnabledBodies();
    EXPECT_EQ(pUnit->EnabledBodyCount, 1);
}

// A two-part unit joined by one joint record of the given words, axes along x, y and z.
formats::PhyPartSetRecord JointSet(std::array<std::uint32_t, 8> words) {
    formats::PhyPartSetRecord set = OnePartSet({BoxShape(2, 2, 2)});
    set.meshes.push_back({"C", {SphereShape(0.5f)}, std::nullopt});
    formats::PhyPartRecord child;
    child.strName = "T_Arm";
    child.nValue = static_cast<std::int32_t>(WordOf(2.0f));
    child.nMesh = 1;
    // The arm rests 3 along x from its own origin, and the joint's point is given in the arm's
    // frame. Point -1 therefore lands at 3 - 1 = 2 in the world, the anchor the tests read back.
    child.matrix[12] = 3.0f;
    set.parts.push_back(child);
    formats::PhyJointRecord joint;
    joint.words = words;
    joint.point1 = {-1.0f, 0.0f, 0.0f};
    joint.axes[0] = {1.0f, 0.0f, 0.0f};
    joint.axes[1] = {0.0f, 1.0f, 0.0f};
    joint.axes[2] = {0.0f, 0.0f, 1.0f};
    // The joint's first part is the child and its second the parent, so the arm hangs on part 0.
    // Exchanging the two numbers reverses the parent link, which the cycle case below uses.
    joint.nPart1 = 1;
    joint.nPart2 = 0;
    set.joints.push_back(joint);
    return set;
}

std::array<std::uint32_t, 8> Words(std::uint32_t nKind, std::uint32_t nSub) {
    // Words 3 and 4 are the hinge's low and high stops. The last three are half ranges used as
    // plus and minus: a universal joint takes 0.6 for its first axis and 0.3 for its second, and
    // the ball's motor takes 0.9, 0.3 and 0.6 for its axes 1, 2 and 3. All differ, so a mixed-up
    // word shows.
    return {nKind, 1, nSub, WordOf(-0.5f), WordOf(0.75f), WordOf(0.3f), WordOf(0.6f), WordOf(0.9f)};
}

TEST_F(UnitBuild, EveryJointKindReadsBackItsTuning) {
    // These values reach the library as floats widened to double, and 0.2f widened is not equal to
    // 0.2. The exact comparisons below need the same rounding, while values set as doubles, such
    // as 0.4, are compared with plain literals.
    const double f02 = static_cast<double>(0.2f), f1e6 = static_cast<double>(0.000001f);
    const double f0005 = static_cast<double>(0.005f), f01 = static_cast<double>(0.1f);
    {  // hinge with limits
        CTestUnit* pUnit = AddUnit(PhyBytes(JointSet(Words(3, 1)), PlainInfo()));
        ASSERT_NE(pUnit, nullptr);
        dJointID j = pUnit->Joints[0]->Joint;
        ASSERT_EQ(dJointGetType(j), dJointTypeHinge);
        EXPECT_EQ(dJointGetBody(j, 0), pUnit->Parts[1]->Body);
        EXPECT_EQ(dJointGetBody(j, 1), pUnit->Parts[0]->Body);
        dVector3 anchor, axis;
        dJointGetHingeAnchor(j, anchor);
        dJointGetHingeAxis(j, axis);
        EXPECT_NEAR(anchor[0], 2.0, 1e-5);  // (-1, 0, 0) through the arm's rest matrix
        EXPECT_NEAR(axis[0], 1.0, 1e-6);
        EXPECT_FLOAT_EQ(static_cast<float>(dJointGetHingeParam(j, dParamLoStop)), -0.5f);
        EXPECT_FLOAT_EQ(static_cast<float>(dJointGetHingeParam(j, dParamHiStop)), 0.75f);
        EXPECT_EQ(dJointGetHingeParam(j, dParamStopERP), f02);
        EXPECT_EQ(dJointGetHingeParam(j, dParamStopCFM), f1e6);
        EXPECT_EQ(dJointGetHingeParam(j, dParamFudgeFactor), f0005);
        EXPECT_EQ(dJointGetHingeParam(j, dParamFMax), 1.0);
        EXPECT_EQ(dJointGetHingeParam(j, dParamCFM), 0.00001);
        // The parent link and the depth follow from the joint record: the second part becomes the
        // parent, and a part without a parent has depth 0.
        EXPECT_EQ(pUnit->Parts[1]->Parent, pUnit->Parts[0].get());
        EXPECT_EQ(pUnit->Parts[1]->Depth, 1);
        EXPECT_EQ(pUnit->Parts[0]->Depth, 0);
    }
    {  // hinge without the limit flag keeps the library's open stops
        CTestUnit* pUnit = AddUnit(PhyBytes(JointSet(Words(3, 0)), PlainInfo()));
        ASSERT_NE(pUnit, nullptr);
        EXPECT_EQ(dJointGetHingeParam(pUnit->Joints[0]->Joint, dParamLoStop), -dInfinity);
    }
    {  // hinge-2: parent first; axis 1 the third vector, axis 2 the first
        CTestUnit* pUnit = AddUnit(PhyBytes(JointSet(Words(4, 0)), PlainInfo()));
        ASSERT_NE(pUnit, nullptr);
        dJointID j = pUnit->Joints[0]->Joint;
        ASSERT_EQ(dJointGetType(j), dJointTypeHinge2);
        EXPECT_EQ(dJointGetBody(j, 0), pUnit->Parts[0]->Body);
        dVector3 a1, a2;
        dJointGetHinge2Axis1(j, a1);
        dJointGetHinge2Axis2(j, a2);
        EXPECT_NEAR(a1[2], 1.0, 1e-6);
        EXPECT_NEAR(a2[0], 1.0, 1e-6);
        EXPECT_EQ(dJointGetHinge2Param(j, dParamFMax), DBL_MAX);
        EXPECT_EQ(dJointGetHinge2Param(j, dParamCFM), 0.001);
        EXPECT_EQ(dJointGetHinge2Param(j, dParamStopERP), 0.4);
        EXPECT_EQ(dJointGetHinge2Param(j, dParamStopCFM2), 0.001);
        EXPECT_EQ(dJointGetHinge2Param(j, dParamStopERP2), 0.4);
        // SetupJoints (run by AddUnit) replaced the built suspension (0.1f, 2) with the info's.
        EXPECT_NEAR(dJointGetHinge2Param(j, dParamSuspensionERP), 0.2308, 1e-4);
        EXPECT_NEAR(dJointGetHinge2Param(j, dParamSuspensionCFM), 0.7692, 1e-4);
        (void)f01;
    }
    {  // universal
        // Kind 5 covers two constructions and the subtype chooses: 2 builds a universal joint,
        // while 1, in the next block, builds a ball with a motor.
        CTestUnit* pUnit = AddUnit(PhyBytes(JointSet(Words(5, 2)), PlainInfo()));
        ASSERT_NE(pUnit, nullptr);
        dJointID j = pUnit->Joints[0]->Joint;
        ASSERT_EQ(dJointGetType(j), dJointTypeUniversal);
        EXPECT_FLOAT_EQ(static_cast<float>(dJointGetUniversalParam(j, dParamLoStop)), -0.6f);
        EXPECT_FLOAT_EQ(static_cast<float>(dJointGetUniversalParam(j, dParamHiStop)), 0.6f);
        EXPECT_FLOAT_EQ(static_cast<float>(dJointGetUniversalParam(j, dParamLoStop2)), -0.3f);
        EXPECT_FLOAT_EQ(static_cast<float>(dJointGetUniversalParam(j, dParamHiStop2)), 0.3f);
        EXPECT_EQ(dJointGetUniversalParam(j, dParamStopERP2), f02);
        EXPECT_EQ(dJointGetUniversalParam(j, dParamFudgeFactor2), f0005);
        dVector3 a1;
        dJointGetUniversalAxis1(j, a1);
        EXPECT_NEAR(a1[2], 1.0, 1e-6);
    }
    {  // ball with its angular motor (subtype 1 limits the first axis too)
        CTestUnit* pUnit = AddUnit(PhyBytes(JointSet(Words(5, 1)), PlainInfo()));
        ASSERT_NE(pUnit, nullptr);
        // A ball has its handles in Ball and Motor, and Joint stays null. Code that walks the
        // joints must not take a null Joint to mean that the parts are unconnected.
        EXPECT_EQ(pUnit->Joints[0]->Joint, nullptr);
        dJointID m = pUnit->Joints[0]->Motor;
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(dJointGetType(m), dJointTypeAMotor);
        EXPECT_EQ(dJointGetAMotorMode(m), dAMotorEuler);
        EXPECT_FLOAT_EQ(static_cast<float>(dJointGetAMotorParam(m, dParamLoStop)), -0.9f);
        EXPECT_FLOAT_EQ(static_cast<float>(dJointGetAMotorParam(m, dParamHiStop2)), 0.3f);
        EXPECT_FLOAT_EQ(static_cast<float>(dJointGetAMotorParam(m, dParamLoStop3)), -0.6f);
        // A motor force of 0 means the angular motor does not drive the parts and only enforces
        // its stops.
        EXPECT_EQ(dJointGetAMotorParam(m, dParamFMax3), 0.0);
        EXPECT_EQ(dJointGetType(pUnit->Joints[0]->Ball), dJointTypeBall);
    }
    for (std::uint32_t nKind : {0u, 6u}) {  // no joint at all
        CTestUnit* pUnit = AddUnit(PhyBytes(JointSet(Words(nKind, 0)), PlainInfo()));
        ASSERT_NE(pUnit, nullptr);
        // The record still gets its entry in Joints, with null handles, so the entries keep the
        // numbering of the file.
        EXPECT_EQ(pUnit->Joints[0]->Joint, nullptr);
        EXPECT_EQ(pUnit->Joints[0]->Motor, nullptr);
        EXPECT_EQ(dBodyGetNumJoints(pUnit->Parts[1]->Body), 0);
    }
}

// The messages the rigid-body library gives while a case builds its units.
int s_nLibraryMessages = 0;
// The library's message handler takes no user pointer, so the count has to live in a static
// variable.
void CountLibraryMessage(int, const char*, va_list) {
    ++s_nLibraryMessages;
}

// A universal joint gets the axes of its record whichever way they lie, and the library never
// finds one of them along the other axis it holds at that moment (it starts with defaults of its
// own, the second along y): it would complain of a zero vector and measure the joint's angles
// from a frame it could not build.
TEST_F(UnitBuild, UniversalJointsTakeTheirAxesWithoutALibraryComplaint) {
    struct Case {
        const char* szWhat;
        formats::PhyVec3 second, third;  // axis 2 is the second vector, axis 1 the third
    } const cases[] = {
        {"axis 1 along z, axis 2 along y", {0, 1, 0}, {0, 0, 1}},
        {"axis 1 along y, axis 2 along x", {1, 0, 0}, {0, 1, 0}},
        {"axis 1 along y, axis 2 along z", {0, 0, 1}, {0, 1, 0}},
        {"axis 1 along -y, axis 2 slanted", {0.6f, 0, 0.8f}, {0, -1, 0}},
        {"axis 1 along x, axis 2 along z", {0, 0, 1}, {1, 0, 0}},
    };
    // The handler belongs to the whole library and not to one world, so the previous one is kept
    // and put back after the cases.
    dMessageFunction* pfnBefore = dGetMessageHandler();
    dSetMessageHandler(&CountLibraryMessage);
    for (const Case& c : cases) {
        formats::PhyPartSetRecord set = JointSet(Words(5, 2));
        set.joints[0].axes[1] = c.second;
        set.joints[0].axes[2] = c.third;
        // The count restarts just before the unit is built and is checked before the joint is
        // queried, so it covers this case's build alone.
        s_nLibraryMessages = 0;
        CTestUnit* pUnit = AddUnit(PhyBytes(set, PlainInfo()));
        ASSERT_NE(pUnit, nullptr) << c.szWhat;
        EXPECT_EQ(s_nLibraryMessages, 0) << c.szWhat;
        dJointID j = pUnit->Joints[0]->Joint;
        ASSERT_EQ(dJointGetType(j), dJointTypeUniversal) << c.szWhat;
        dVector3 a1, a2, anchor;
        dJointGetUniversalAxis1(j, a1);
        dJointGetUniversalAxis2(j, a2);
        dJointGetUniversalAnchor(j, anchor);
        // The record's order is turned round here: the library's axis 1 comes from the third
        // vector and axis 2 from the second. The vectors in the table have length 1, so they can
        // be compared with the axes read back without scaling.
        const formats::PhyVec3 want[2] = {c.third, c.second};
        const dReal* got[2] = {a1, a2};
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(got[k][i], want[k][static_cast<std::size_t>(i)], 1e-5)
                    << c.szWhat << ", axis " << k + 1;
        }
        EXPECT_NEAR(anchor[0], 2.0, 1e-5) << c.szWhat;  // (-1, 0, 0) through the arm's rest matrix
        // At rest the joint stands at its zero angles, measured from the axes it holds.
        EXPECT_NEAR(dJointGetUniversalAngle1(j), 0.0, 1e-6) << c.szWhat;
        EXPECT_NEAR(dJointGetUniversalAngle2(j), 0.0, 1e-6) << c.szWhat;
    }
    dSetMessageHandler(pfnBefore);
}

TEST_F(UnitBuild, ContentTheLibraryCannotTakeIsRefusedWithItsReason) {
    struct Case {
        const char* szName;
        formats::PhyPartSetRecord set;
        const char* szReason;
    };
    std::vector<Case> cases;
    // Zero and -1 are finite but no size, so the reason names the dimension. Infinity is above
    // zero and would pass a sign check, so like NaN it has to be caught by the test for finite
    // values.
    for (float f : {0.0f, -1.0f, kNaN, kInf}) {
        cases.push_back(
            {"box side", OnePartSet({BoxShape(2, f, 2)}), std::isfinite(f) ? "box side" : "not finite"});
        cases.push_back({"radius", OnePartSet({SphereShape(f)}), std::isfinite(f) ? "radius" : "not finite"});
    }
    formats::PhyGeomRecord capsule;
    capsule.nKind = 2;
    capsule.fRadius = 0.5f;
    capsule.fLength = -1.0f;
    cases.push_back({"length", OnePartSet({capsule}), "length below 0"});
    // A cylinder of no length weighs nothing: the library's mass check stops on it when the part
    // is built (a damaged copy of the demo car's file gave one).
    formats::PhyGeomRecord flatCylinder = capsule;
    // A capsule without length would still have its round ends and so a volume. A cylinder has
    // none, so for it a length of 0 is refused as well as one below 0.
    flatCylinder.nKind = 3;
    flatCylinder.fLength = 0.0f;
    cases.push_back({"cylinder length", OnePartSet({flatCylinder}), "cylinder of no length"});
    formats::PhyPartSetRecord rest = OnePartSet({BoxShape(2, 2, 2)});
    rest.parts[0].matrix[5] = kNaN;
    cases.push_back({"rest matrix", rest, "rest matrix"});
    formats::PhyPartSetRecord anchor = JointSet(Words(3, 0));
    anchor.joints[0].point1[1] = kNaN;
    cases.push_back({"anchor", anchor, "anchor"});
    formats::PhyPartSetRecord cycle = JointSet(Words(3, 0));
    formats::PhyJointRecord back = cycle.joints[0];
    back.nPart1 = 0;
    back.nPart2 = 1;
    // The first joint makes part 0 the parent of part 1, and this one makes part 1 the parent of
    // part 0. A walk up the parents to find a depth would never end.
    cycle.joints.push_back(back);
    cases.push_back({"two-part cycle", cycle, "cycle"});
    formats::PhyPartSetRecord self = JointSet(Words(3, 0));
    self.joints[0].nPart2 = 1;
    cases.push_back({"joint to itself", self, "cycle"});
    formats::PhyPartSetRecord parallel = JointSet(Words(4, 0));
    // A hinge-2 takes its axes from the third and the first vector. Setting the third to x makes
    // them equal, and two parallel axes span no plane to build the joint's frame from.
    parallel.joints[0].axes[2] = {1.0f, 0.0f, 0.0f};
    cases.push_back({"parallel hinge-2 axes", parallel, "parallel"});
    formats::PhyPartSetRecord far = OnePartSet({BoxShape(2, 2, 2)});
    // 1e30 is a finite float, so the check for finite values lets it through, but its square is
    // beyond the range of a float. It needs a limit of its own.
    far.meshes[0].geoms[0].matrix[12] = 1e30f;
    cases.push_back({"shape placed too far", far, "too large"});
    formats::PhyPartSetRecord skew = OnePartSet({BoxShape(2, 2, 2)});
    skew.meshes[0].geoms[0].matrix[1] = 0.5f;
    cases.push_back({"shape matrix not a rotation", skew, "not a rotation"});
    formats::PhyPartSetRecord flat = OnePartSet({BoxShape(2, 2, 2)});
    flat.parts[0].matrix[0] = 0.0f;
    cases.push_back({"rest matrix not a rotation", flat, "not a rotation"});
    // A rest matrix with a rotation but no rigid last column: the pose relative to its parent that
    // a jointed part takes through the inverse put a damaged demo car's turret 10^24 away, and the
    // world, stepped, stopped in the library's rotation check.
    for (const int nAt : {3, 7, 11, 15}) {
        formats::PhyPartSetRecord projective = JointSet(Words(3, 0));
        // In a rigid matrix elements 3, 7 and 11 are 0 and element 15 is 1. Here 0.5 breaks the
        // first three and 1e-20 the last; being small but not zero, 1e-20 would also pass a mere
        // test against division by zero.
        projective.parts[1].matrix[static_cast<std::size_t>(nAt)] = nAt == 15 ? 1e-20f : 0.5f;
        cases.push_back({"rest matrix's last column", projective, "last column"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // The unit is made directly and not through AddUnit, because the test goes on to ask the
        // refused unit what it kept.
        CTestUnit unit(m_pWorld.get(), kUnitCar);
        std::string strReason;
        EXPECT_FALSE(LoadBytes(unit, PhyBytes(c.set, PlainInfo()), strReason));
        EXPECT_NE(strReason.find(c.szReason), std::string::npos) << strReason;
        // A refused load leaves no part set behind, so CreateParts has nothing to build from and
        // must return false as well.
        EXPECT_FALSE(unit.PartSet);
        EXPECT_FALSE(unit.CreateParts());
    }
    CTestUnit unit(m_pWorld.get(), kUnitCar);
    EXPECT_FALSE(unit.Load(nullptr));
    // Info values that reach the library.
    struct InfoCase {
        int nIndex;
        float fValue;
        const char* szReason;
    };
    const InfoCase infoCases[] = {{12, kNaN, "not finite"},
                                  {2, kInf, "not finite"},
                                  {11, 1e30f, "too far out"},
                                  {6, 0.0f, "no softness"}};
    for (const InfoCase& c : infoCases) {
        SCOPED_TRACE(c.nIndex);
        formats::PhyInfoRecord info = PlainInfo();
        info.values[static_cast<std::size_t>(c.nIndex)] = c.fValue;
        // Only both values at 0 leave the contact without softness: a spring and damper turn into
        // CFM = 1 / (hk + d), which has no value when k and d are both 0.
        if (c.nIndex == 6) info.values[7] = 0.0f;  // contact spring and damper both 0
        CTestUnit other(m_pWorld.get(), kUnitCar);
        std::string strReason;
        EXPECT_FALSE(LoadBytes(other, PhyBytes(OnePartSet({BoxShape(2, 2, 2)}), info), strReason));
        EXPECT_NE(strReason.find(c.szReason), std::string::npos) << strReason;
    }
}

TEST_F(UnitBuild, JointsWithoutTheirPartsJoinNothing) {
    formats::PhyPartSetRecord noFirst = JointSet(Words(4, 0));
    noFirst.joints[0].nPart1 = -1;
    formats::PhyPartSetRecord noSecond = JointSet(Words(4, 0));
    noSecond.joints[0].nPart2 = -1;
    formats::PhyPartSetRecord hingeAlone = JointSet(Words(3, 0));
    hingeAlone.joints[0].nPart2 = -1;
    // A hinge-2, kind 4, needs both of its parts. With either one missing the unit still loads,
    // but no joint is made.
    for (const auto* pSet : {&noFirst, &noSecond}) {
        CTestUnit* pUnit = AddUnit(PhyBytes(*pSet, PlainInfo()));
        ASSERT_NE(pUnit, nullptr);
        EXPECT_EQ(pUnit->Joints[0]->Joint, nullptr);
    }
    // A hinge with only its first part turns that part about a point of the world.
    CTestUnit* pUnit = AddUnit(PhyBytes(hingeAlone, PlainInfo()));
    ASSERT_NE(pUnit, nullptr);
    ASSERT_NE(pUnit->Joints[0]->Joint, nullptr);
    // The library takes a null second body as the fixed world, so the arm hangs from a point in
    // space.
    EXPECT_EQ(dJointGetBody(pUnit->Joints[0]->Joint, 1), nullptr);
    // There is no result to compare: the steps show that the library runs with a joint that has
    // only one body.
    for (int i = 0; i < 10; ++i) (void)m_pWorld->Step();
}

TEST_F(UnitBuild, OddButSafeContentIsBuilt) {
    // Parts without shapes, joint kinds 0 and 6, eleven seat records.
    formats::PhyPartSetRecord set = JointSet(Words(6, 0));
    set.parts[0].nMesh = -1;
    set.parts[1].nMesh = -1;
    formats::PhyInfoRecord info = PlainInfo();
    while (info.seats.size() < 11) {
        info.seats.push_back(info.seats[0]);
        // The name is set after the push, so the copies are called "Seat2" to "Seat11", and
        // "Seat11" is the record with index 10.
        info.seats.back().strName = "Seat" + std::to_string(info.seats.size());
    }
    CTestUnit* pUnit = AddUnit(PhyBytes(set, info));
    ASSERT_NE(pUnit, nullptr);
    // A unit holds ten seats, numbered 0 to 9. The eleventh record is dropped without refusing the
    // file, so neither its number nor its name can be found below.
    EXPECT_EQ(pUnit->GetNumRide(), 10);
    EXPECT_TRUE(pUnit->SetLocalSeat(9));
    EXPECT_FALSE(pUnit->SetLocalSeat(10));
    // A refused SetLocalSeat leaves the seat chosen before in place.
    EXPECT_EQ(pUnit->LocalSeat, 9);
    EXPECT_EQ(pUnit->FindSeat("Seat11"), -1);
    EXPECT_EQ(pUnit->GetBodyPartIndex(), 0);
    float box[6];
    EXPECT_FALSE(pUnit->GetBodyBounds(box));  // a body part without shapes
    for (int i = 0; i < 20; ++i) (void)m_pWorld->Step();
    CVector3 p;
    ASSERT_TRUE(pUnit->GetBodyWorldPose(&p, nullptr));
    EXPECT_TRUE(std::isfinite(p.y));
    EXPECT_LT(p.y, 0.0f);  // it falls freely
}

TEST_F(UnitBuild, MeshNamesThatLeaveTheFolderAreMissing) {
    // The three names leave the folder in different ways: by climbing with "..", by naming a drive
    // and by starting at the root.
    EXPECT_EQ(FindOrLoadPartMesh(m_pWorld.get(), "x", "Vehicle\\..\\..\\x.ASE"), nullptr);
    EXPECT_EQ(FindOrLoadPartMesh(m_pWorld.get(), "x", "C:\\x.ASE"), nullptr);
    EXPECT_EQ(FindOrLoadPartMesh(m_pWorld.get(), "x", "\\x.ASE"), nullptr);
    // A refused name must leave nothing in the cache, not even an empty entry.
    EXPECT_TRUE(m_pWorld->m_modelCache.empty());
}

TEST_F(UnitBuild, PlacementAndTheRenderBlend) {
    CTestUnit* pUnit =
        AddUnit(PhyBytes(OnePartSet({BoxShape(2, 2, 2)}, 10.0f, 0.0f, 1.0f, 0.0f), PlainInfo()));
    ASSERT_NE(pUnit, nullptr);
    PhysicPose pose;
    // PlaceAt takes game units and the library's positions are 0.05 times those: 100 becomes 5 and
    // -40 becomes -2. The part's rest height of 1 is kept on top of the pose, so y reads 1.
    pose.position[0] = 100.0f;
    pose.position[2] = -40.0f;
    pUnit->PlaceAt(pose);
    EXPECT_EQ(pUnit->SpawnPosition.x, 0.0f);  // not remembered
    pose.remember = true;
    pUnit->PlaceAt(pose);
    EXPECT_EQ(pUnit->SpawnPosition.x, 100.0f);
    const dReal* p = dBodyGetPosition(pUnit->Parts[0]->Body);
    EXPECT_NEAR(p[0], 5.0, 1e-5);
    EXPECT_NEAR(p[1], 1.0, 1e-5);
    EXPECT_NEAR(p[2], -2.0, 1e-5);
    // Two recorded states, blended half way: drawn translations are positions / 0.05.
    pUnit->RecordPartStates();
    // The body is moved by hand between the two recordings, so the states hold x = 5 and x = 7.
    // Blended with 0.5 they give 6, drawn at 6 / 0.05 = 120.
    dBodySetPosition(pUnit->Parts[0]->Body, 7.0, 1.0, -2.0);
    pUnit->RecordPartStates();
    pUnit->InterpolatePartMatrices(0.5f);
    EXPECT_NEAR(pUnit->Parts[0]->RenderMatrix.m[3][0], 6.0f / 0.05f, 1e-3f);
    EXPECT_NEAR(pUnit->Parts[0]->RenderMatrix.m[3][1], 1.0f / 0.05f, 1e-3f);
    EXPECT_NEAR(pUnit->Parts[0]->RenderMatrix.m[0][0], 2.0f, 1e-6f);  // the model scale
    CVector3 pos;
    ASSERT_TRUE(pUnit->GetBodyPose(&pos, nullptr));
    // GetBodyPose answers from the blended state in game units. GetBodyMatrix, at the end of the
    // test, gives the library's own position, 5, without that scale.
    EXPECT_NEAR(pos.x, 6.0f / 0.05f, 1e-3f);
    // ReturnToSpawn puts the body back and stops it.
    dBodySetLinearVel(pUnit->Parts[0]->Body, 1.0, 2.0, 3.0);
    // The spawn point is the pose placed with remember set, x = 100, so the body goes back to 5.
    // Its speed has to be cleared too, or the next step would carry it off again.
    pUnit->ReturnToSpawn();
    EXPECT_NEAR(dBodyGetPosition(pUnit->Parts[0]->Body)[0], 5.0, 1e-5);
    EXPECT_EQ(dBodyGetLinearVel(pUnit->Parts[0]->Body)[1], 0.0);
    CMatrix4 m;
    pUnit->GetBodyMatrix(m);
    EXPECT_NEAR(m.m[3][0], 5.0f, 1e-5f);
}

TEST_F(UnitBuild, AWheelContactHasNoImpact) {
    formats::PhyPartSetRecord set = OnePartSet({SphereShape(0.5f)});
    set.parts[0].strName = "T_L_Wheel";
    CTestUnit* pUnit = AddUnit(PhyBytes(set, PlainInfo()));
    ASSERT_NE(pUnit, nullptr);
    dBodySetLinearVel(pUnit->Parts[0]->Body, 0.0, -3.0, 0.0);
    CPhysicContact c;
    // The contact is given only a geom and a normal. The part, with its role and its velocity, is
    // reached through that geom.
    c.contact.geom.g1 = pUnit->Parts[0]->Transforms[0];
    c.contact.geom.normal[1] = 1.0;
    // A speed left over from before shows that the wheel's early answer also resets the field to
    // 0.
    c.ImpactSpeed = 5.0f;
    EXPECT_FALSE(c.ComputeImpact());
    EXPECT_EQ(c.ImpactSpeed, 0.0f);
    // Changing the role alone turns the same contact into one with an impact. The body moves at -3
    // along the normal, so the vector keeps the sign, -3, while the impact speed is the positive 3
    // times the factor.
    pUnit->Parts[0]->Role = kRoleBody;
    EXPECT_TRUE(c.ComputeImpact());
    EXPECT_NEAR(c.ImpactSpeed, 3.0f * kPhysicSpeedFactor, 1e-4f);
    EXPECT_NEAR(c.ContactVector[1], -3.0f, 1e-6f);
}

TEST_F(UnitBuild, SeatQueries) {
    formats::PhyInfoRecord info = PlainInfo();
    for (int i = 0; i < 2; ++i) {
        info.seats.push_back(info.seats[0]);
        // Only seat 0 still controls the vehicle, so riders in seats 1 and 2 do not count as
        // drivers.
        info.seats.back().nControlsVehicle = 0;
        info.seats.back().strName = "Gunner" + std::to_string(i);
    }
    CTestUnit* pUnit = AddUnit(PhyBytes(OnePartSet({BoxShape(2, 2, 2)}), info));
    ASSERT_NE(pUnit, nullptr);
    EXPECT_EQ(pUnit->GetRideSeat(-1), nullptr);
    EXPECT_EQ(pUnit->FindSeat("Gunner1"), 2);
    EXPECT_FALSE(pUnit->SetLocalSeat(3));
    EXPECT_EQ(pUnit->LocalSeat, -1);
    pUnit->Seats[1].Rider = 4;
    pUnit->Seats[2].Rider = 7;
    // Seat counts outside 1 to 10 give no riders, although seats 1 and 2 are taken at this moment.
    for (int n : {0, 11}) {
        pUnit->SeatCount = n;
        EXPECT_EQ(pUnit->GetRiderCount(), 0);
    }
    pUnit->SeatCount = 3;
    EXPECT_EQ(pUnit->GetRiderCount(), 2);
    EXPECT_EQ(pUnit->GetDriverSeat(), -1);
    pUnit->Seats[0].Rider = 9;
    EXPECT_EQ(pUnit->GetDriverSeat(), 0);
    EXPECT_EQ(pUnit->GetFirstRiderSlot(), 9);
    // A negative rider stands for a slot stored as -1 - slot: -3 means slot 2 and -5 means slot 4.
    // GetControllerSlot picks the seat with the latest stamp and decodes it, so raising seat 1 to
    // 51 changes the answer from 2 to 4.
    pUnit->Seats[0].Rider = -3;
    pUnit->Seats[0].Stamp = 50;
    pUnit->Seats[1].Rider = -5;
    pUnit->Seats[1].Stamp = 50;
    EXPECT_EQ(pUnit->GetControllerSlot(), 2);  // a tie answers from the first: -1 - (-3)
    pUnit->Seats[1].Stamp = 51;
    EXPECT_EQ(pUnit->GetControllerSlot(), 4);
}

}  // namespace
