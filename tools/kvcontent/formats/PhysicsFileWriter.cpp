#include "tools/kvcontent/formats/PhysicsFileWriter.h"

#include <cmath>
#include <cstring>

namespace formats {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) {
    PutU32(out, static_cast<std::uint32_t>(v));
}
void PutF32(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    PutU32(out, u);
}
void PutVec(std::vector<std::uint8_t>& out, const PhyVec3& v) {
    for (float f : v) PutF32(out, f);
}
void PutMatrix(std::vector<std::uint8_t>& out, const PhyMatrix& m) {
    for (float f : m) PutF32(out, f);
}
void PutName(std::vector<std::uint8_t>& out, const std::string& str, std::size_t nSize) {
    for (std::size_t i = 0; i < nSize; ++i)
        out.push_back(i < str.size() ? static_cast<std::uint8_t>(str[i]) : 0);
}
std::uint32_t FloatBits(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
std::int32_t CountOr(const std::optional<std::int32_t>& field, std::size_t nReal) {
    return field ? *field : static_cast<std::int32_t>(nReal);
}

void PutOptionalName(std::vector<std::uint8_t>& out, const std::optional<std::string>& name) {
    PutI32(out, name ? 1 : 0);
    if (name) PutName(out, *name, 256);
}

}  // namespace

int PhyVersionOf(const std::string& strVersionText) {
    int nVersion = 0;
    for (std::size_t i = 5;
         i < 8 && i < strVersionText.size() && strVersionText[i] >= '0' && strVersionText[i] <= '9'; ++i)
        nVersion = nVersion * 10 + (strVersionText[i] - '0');
    return nVersion;
}

void AppendPhyPartSet(std::vector<std::uint8_t>& out, const PhyPartSetRecord& set) {
    PutI32(out, CountOr(set.nMeshCountField, set.meshes.size()));
    PutI32(out, CountOr(set.nPartCountField, set.parts.size()));
    PutI32(out, CountOr(set.nJointCountField, set.joints.size()));
    for (const PhyMeshRecord& mesh : set.meshes) {
        PutName(out, mesh.strName, 128);
        PutI32(out, CountOr(mesh.nGeomCountField, mesh.geoms.size()));
        for (const PhyGeomRecord& geom : mesh.geoms) {
            PutName(out, geom.strName, 128);  // the name comes before the kind
            PutI32(out, geom.nKind);
            PutF32(out, geom.fRadius);
            PutF32(out, geom.fLength);
            PutVec(out, geom.size);
            PutMatrix(out, geom.matrix);
        }
    }
    for (const PhyPartRecord& part : set.parts) {
        PutName(out, part.strName, 128);
        PutI32(out, part.nValue);
        PutVec(out, part.a);
        PutVec(out, part.b);
        PutVec(out, part.c);
        PutMatrix(out, part.matrix);
        PutName(out, part.strName2, 128);
        PutI32(out, part.nValue2);
        PutI32(out, part.nMesh);
        PutI32(out, CountOr(part.nNoCollisionCountField, part.noCollision.size()));
        for (std::int32_t n : part.noCollision) PutI32(out, n);
    }
    for (const PhyJointRecord& joint : set.joints) {
        for (std::uint32_t n : joint.words) PutU32(out, n);
        PutVec(out, joint.point1);
        PutVec(out, joint.point2);
        for (const PhyVec3& axis : joint.axes) PutVec(out, axis);
        PutI32(out, joint.nPart1);
        PutI32(out, joint.nPart2);
    }
}

void AppendPhyInfo(std::vector<std::uint8_t>& out, const PhyInfoRecord& info) {
    PutName(out, info.strVersionText, 8);
    const int nVersion = PhyVersionOf(info.strVersionText);
    for (int i = 0; i < kPhyValueCount; ++i) {
        if (nVersion < 4 && (i == kPhyDragIndex || i == kPhyDragIndex + 1)) continue;
        if (nVersion < 2 && i >= kPhyExtra2Index && i < kPhyExtra2Index + 6) continue;
        PutF32(out, info.values[static_cast<std::size_t>(i)]);
    }
    PutI32(out, CountOr(info.nBodyCountField, info.bodies.size()));
    for (const PhyBodyRecord& body : info.bodies) {
        for (const PhyWeaponRecord& weapon : body.weapons) {
            PutI32(out, CountOr(weapon.nMuzzleCountField, weapon.muzzles.size()));
            for (const std::string& muzzle : weapon.muzzles) PutName(out, muzzle, 128);
            PutI32(out, weapon.nHasRecoil);
            if (weapon.nHasRecoil != 0) {
                PutName(out, weapon.strRecoilNode, 256);
                PutF32(out, weapon.fRecoilForce);
            }
            PutU32(out, weapon.nFireInterval);
        }
        for (const PhyAxisRecord& axis : body.axes) {
            PutI32(out, CountOr(axis.nJointCountField, axis.joints.size()));
            for (std::int32_t n : axis.joints) PutI32(out, n);
            PutF32(out, axis.fTurnRate);
        }
        PutName(out, body.strName, 256);
    }
    PutI32(out, CountOr(info.nSeatCountField, info.seats.size()));
    for (const PhySeatRecord& seat : info.seats) {
        PutI32(out, seat.nControlsVehicle);
        PutOptionalName(out, seat.firstNode);
        PutOptionalName(out, seat.seatNode);
        PutOptionalName(out, seat.weaponBody);
        PutName(out, seat.strName, 256);
    }
    PutI32(out, CountOr(info.nLinkCountField, info.links.size()));
    for (const PhyLinkRecord& link : info.links) {
        PutName(out, link.strLinkName, 256);
        PutI32(out, link.nLinkFlag);
        PutName(out, link.strPartA, 256);
        PutName(out, link.strNodeA, 256);
        PutName(out, link.strPartB, 256);
        PutName(out, link.strNodeB, 256);
    }
    if (nVersion >= 3) {
        PutI32(out, CountOr(info.mountCountFields[0], info.spheres.size()));
        for (const PhySphereRecord& sphere : info.spheres) AppendPhySphere(out, sphere);
        PutI32(out, CountOr(info.mountCountFields[1], info.wings.size()));
        for (const PhyWingRecord& wing : info.wings) AppendPhyWing(out, wing);
        PutI32(out, CountOr(info.mountCountFields[2], info.animators.size()));
        for (const PhyNodeAnimatorRecord& animator : info.animators) AppendPhyNodeAnimator(out, animator);
        PutI32(out, CountOr(info.mountCountFields[3], info.thrusters.size()));
        for (const PhyThrusterRecord& thruster : info.thrusters) AppendPhyThruster(out, thruster);
    }
}

void AppendPhyControllerBlock(std::vector<std::uint8_t>& out, const PhyControllerBlock& block) {
    PutVec(out, block.min);
    PutVec(out, block.max);
    PutVec(out, block.rate);
    PutVec(out, block.rate2);
    PutVec(out, block.maxVelocity);
    PutI32(out, block.nKind);
    // The file's flag order: velocity mode, use-rate2, free, the fourth.
    out.push_back(block.nVelocityMode);
    out.push_back(block.nUseRate2);
    out.push_back(block.nFree);
    out.push_back(block.nFourth);
}

void AppendPhySphere(std::vector<std::uint8_t>& out, const PhySphereRecord& sphere) {
    PutName(out, sphere.strBody, 256);
    PutName(out, sphere.strNode, 256);
    PutF32(out, sphere.fRadius);
    PutF32(out, sphere.fDrag);
    PutF32(out, sphere.fDensity);
}

void AppendPhyWing(std::vector<std::uint8_t>& out, const PhyWingRecord& wing) {
    AppendPhyControllerBlock(out, wing.controller);
    PutName(out, wing.strBody, 256);
    PutName(out, wing.strNode, 256);
    PutF32(out, wing.fArea);
    PutF32(out, wing.fFlapArea);
    PutF32(out, wing.fSpare);
}

void AppendPhyNodeAnimator(std::vector<std::uint8_t>& out, const PhyNodeAnimatorRecord& animator) {
    AppendPhyControllerBlock(out, animator.controller);
    PutName(out, animator.strSeat, 256);
    PutName(out, animator.strPart, 256);
    PutName(out, animator.strNode, 256);
    PutName(out, animator.strFourth, 256);
}

void AppendPhyThruster(std::vector<std::uint8_t>& out, const PhyThrusterRecord& thruster) {
    PutName(out, thruster.strBody, 256);
    PutName(out, thruster.strNode, 256);
    PutF32(out, thruster.fMin);
    PutF32(out, thruster.fMax);
    PutF32(out, thruster.fRise);
    PutF32(out, thruster.fFall);
    out.push_back(thruster.nUnderwaterOnly);
    PutI32(out, thruster.nKind);
}

PhyPartSetRecord DemoCarPartSet() {
    // Everything in rigid-body units, a tenth of the part meshes' units, the first small car's
    // sizes times kDemoCarScale ("CAR_Demo_Body.pkf": hull half extents 0.085 x 0.035 x 0.2 around
    // a centre 0.08 up; "CAR_Demo_Wheel.pkf": a tyre of radius 0.04, 0.03 wide, all times the
    // scale). The car stands on y = 0 facing +z.
    constexpr float k = kDemoCarScale;
    constexpr float kWheelRadius = 0.04f * k;
    constexpr float kWheelX = 0.1f * k;
    constexpr float kWheelZ = 0.13f * k;
    PhyPartSetRecord set;
    PhyMeshRecord body{"CAR_Demo_Body_Mesh", {}, std::nullopt};
    // The hull's own box: as wide, high and long as the hull drawn, so that what meets the body
    // (the ground, a crate, a soldier walking up to it) meets it where the player sees it.
    PhyGeomRecord hull;
    hull.strName = "CAR_Demo_Body_Box";
    hull.nKind = 4;
    hull.fRadius = 0.035f * k;
    hull.fLength = 0.33f * k;
    hull.size = {0.17f * k, 0.07f * k, 0.4f * k};
    // The box's x across, its y up and its z along the body's forward axis (its local y): rows are
    // the box's x, y and z in the body frame.
    hull.matrix = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    body.geoms.push_back(hull);
    set.meshes.push_back(body);
    PhyPartRecord bodyPart;
    bodyPart.strName = "CAR_Demo_Body";
    bodyPart.strName2 = "CAR_Demo_Body.ASE";
    bodyPart.nValue = static_cast<std::int32_t>(FloatBits(kDemoCarBodyMass));
    bodyPart.nMesh = 0;
    bodyPart.matrix = kDemoCarBodyRest;
    set.parts.push_back(bodyPart);
    struct Wheel {
        const char* szName;
        float x, z;
        bool bSteered;
    };
    const Wheel wheels[] = {{"CAR_Demo_L_Wheel", -kWheelX, kWheelZ, true},
                            {"CAR_Demo_R_Wheel", kWheelX, kWheelZ, true},
                            {"CAR_Demo_LB_Wheel", -kWheelX, -kWheelZ, false},
                            {"CAR_Demo_RB_Wheel", kWheelX, -kWheelZ, false}};
    for (const Wheel& wheel : wheels) {
        const auto nMesh = static_cast<std::int32_t>(set.meshes.size());
        PhyMeshRecord mesh{std::string(wheel.szName) + "_Mesh", {}, std::nullopt};
        PhyGeomRecord sphere;
        sphere.strName = std::string(wheel.szName) + "_Sphere";
        sphere.nKind = 1;
        sphere.fRadius = kWheelRadius;
        mesh.geoms.push_back(sphere);
        set.meshes.push_back(mesh);
        PhyPartRecord part;
        part.strName = wheel.szName;
        part.strName2 = "CAR_Demo_Wheel.ASE";  // one wheel mesh for the four wheels
        part.nValue = static_cast<std::int32_t>(FloatBits(kDemoCarWheelMass));
        part.nMesh = nMesh;
        part.matrix[12] = wheel.x;
        part.matrix[13] = kWheelRadius;
        part.matrix[14] = wheel.z;
        part.noCollision = {0};  // a wheel never collides with its own car body
        const auto nPart = static_cast<std::int32_t>(set.parts.size());
        set.parts.push_back(part);
        PhyJointRecord joint;
        joint.words[0] = 4;  // wheel joint with suspension
        joint.words[1] = wheel.bSteered ? kDemoSteeredWheelWord : 1;
        // In the wheel's rest frame: the anchor at its centre, the spin axis first, the forward
        // axis second, the steering and suspension axis third.
        joint.point1 = {0.0f, 0.0f, 0.0f};
        joint.axes[0] = {1.0f, 0.0f, 0.0f};
        joint.axes[1] = {0.0f, 0.0f, 1.0f};
        joint.axes[2] = {0.0f, 1.0f, 0.0f};
        joint.nPart1 = nPart;  // the wheel hangs from the body
        joint.nPart2 = 0;
        set.joints.push_back(joint);
    }
    // The gunner's turret on the roof behind the fixed gun, and its cannon: parts 5 and 6, joints
    // 4 (yaw) and 5 (pitch). Both turn about their anchors when the turret seat aims; their geoms
    // never collide, so their spheres only give them mass.
    const struct {
        const char* szName;
        const char* szMesh;
        float fRadius, fMass, fHeight;
        std::int32_t nParent;
        PhyVec3 hingeAxis;
        bool bStops;
    } turret[] = {{"CAR_Demo_Turret",
                   "CAR_Demo_Turret.ASE",
                   0.02f * k,
                   kDemoCarTurretMass,
                   0.13f * k,
                   0,
                   {0, 1, 0},
                   false},
                  {"CAR_Demo_Cannon",
                   "CAR_Demo_Cannon.ASE",
                   0.01f * k,
                   kDemoCarCannonMass,
                   0.14f * k,
                   5,
                   {1, 0, 0},
                   true}};
    for (const auto& t : turret) {
        const auto nMesh = static_cast<std::int32_t>(set.meshes.size());
        PhyMeshRecord mesh{std::string(t.szName) + "_Mesh", {}, std::nullopt};
        PhyGeomRecord sphere;
        sphere.strName = std::string(t.szName) + "_Sphere";
        sphere.nKind = 1;
        sphere.fRadius = t.fRadius;
        mesh.geoms.push_back(sphere);
        set.meshes.push_back(mesh);
        PhyPartRecord part;
        part.strName = t.szName;
        part.strName2 = t.szMesh;
        part.nValue = static_cast<std::int32_t>(FloatBits(t.fMass));
        part.nMesh = nMesh;
        part.matrix[13] = t.fHeight;
        part.matrix[14] = kDemoCarTurretZ;
        part.noCollision = {0};
        const auto nPart = static_cast<std::int32_t>(set.parts.size());
        set.parts.push_back(part);
        PhyJointRecord joint;
        joint.words[0] = 3;  // hinge
        joint.words[1] = 1;
        joint.words[2] = t.bStops ? 1 : 0;
        joint.words[3] = FloatBits(kDemoCannonLowStop);
        joint.words[4] = FloatBits(kDemoCannonHighStop);
        // The hinge axis first; then the axis the aim's side test uses; the gun's forward axis
        // third. The three form a right-handed frame (first x second = third), as aiming needs.
        joint.axes[0] = t.hingeAxis;
        joint.axes[1] = t.bStops ? PhyVec3{0, 1, 0} : PhyVec3{-1, 0, 0};
        joint.axes[2] = {0, 0, 1};
        joint.nPart1 = nPart;
        joint.nPart2 = t.nParent;
        set.joints.push_back(joint);
    }
    return set;
}

void ScaleDemoCamera(PhyInfoRecord& info, float k) {
    for (const int nValue : {24, 25, 28, 29, 30}) info.values[static_cast<std::size_t>(nValue)] *= k;
    info.values[27] *= std::sqrt(k);
}

PhyInfoRecord DemoCarInfo() {
    PhyInfoRecord info = DemoUnitBaseInfo();
    // A body of 8 on wheels of 0.5: soft suspension springs, contacts stiff enough for its weight,
    // and the four wheel motors' fixed torque taking it to 25 rigid-body units a second (500 game
    // units) in some seconds; its centre of mass as far below the body's origin as its size gives.
    constexpr float k = kDemoCarScale;
    constexpr float kWheelRadius = 0.04f * k;
    info.values[0] = 300.0f;  // suspension spring and damper
    info.values[1] = 30.0f;
    // A contact's friction is a force limit, not a share of its load: four wheels carrying 40
    // each hold about one and a half times their load.
    info.values[2] = info.values[3] = 60.0f;
    info.values[6] = 30000.0f;  // contact spring and damper
    info.values[7] = 300.0f;
    info.values[11] *= k;
    info.values[16] = 25.0f / kWheelRadius;  // top wheel speed, forward and back
    info.values[17] = 8.0f / kWheelRadius;
    info.values[18] = info.values[16] * 0.5f;  // two seconds to full drive
    info.values[19] = info.values[16];
    ScaleDemoCamera(info, k);
    return info;
}

PhyInfoRecord DemoUnitBaseInfo() {
    PhyInfoRecord info;
    info.strVersionText = "PHYV0004";
    // The centre of mass sits 0.02 below the body's origin along its up axis (local x). The
    // camera settings (ExtraScalar2 to ExtraScalar5, ExtraVector1 and ExtraVector2, in the body's
    // frame: x up, y forward) suit a unit of about ten units: the lagging view glides in 0.3 s to
    // 8 above and 30 behind, the orbit view circles at 30 around a point 3 above the body and 5
    // higher still, and backs off as the speed nears 80.
    info.values = {30.0f, 1.0f,   5.0f, 5.0f,    0.01f,   0.01f,  1000.0f, 0.01f,  0.01f, 0.001f,
                   68.0f, -0.02f, 0.0f, 0.0f,    0.02f,   0.5f,   30.0f,   10.0f,  3.0f,  3.0f,
                   2.0f,  2.0f,   1.0f, 300.0f,  8.0f,    -30.0f, 0.0f,    80.0f,  30.0f, 5.0f,
                   3.0f,  0.0f,   0.0f, 0.0001f, 0.0001f, 8.0f,   0.83f,   -0.125f};
    PhyBodyRecord body;
    body.strName = "CAR_Demo_Body";
    body.weapons[0].muzzles = {"CAR_Demo_Muzzle_L", "CAR_Demo_Muzzle_R"};
    body.weapons[0].nHasRecoil = 1;
    body.weapons[0].strRecoilNode = "CAR_Demo_Gun";
    body.weapons[0].fRecoilForce = 150.0f;
    body.weapons[0].nFireInterval = 120;
    info.bodies.push_back(body);
    PhySeatRecord seat;
    seat.nControlsVehicle = 1;
    seat.firstNode = "None";
    seat.seatNode = "CAR_Demo_Seat";
    seat.weaponBody = "CAR_Demo_Body";
    seat.strName = "Driver";
    info.seats.push_back(seat);
    PhyLinkRecord link;
    link.strLinkName = "CAR_Demo_Gun_Link";
    link.nLinkFlag = 1;
    link.strPartA = "CAR_Demo_Body";
    link.strNodeA = "CAR_Demo_Gun";
    link.strPartB = "CAR_Demo_Body";
    link.strNodeB = "CAR_Demo_Gun_Mount";
    info.links.push_back(link);
    // The gunner's seat: its weapon body turns the turret (joint 4) and the cannon (joint 5).
    PhyBodyRecord turretBody;
    turretBody.strName = "CAR_Demo_Turret";
    turretBody.weapons[0].muzzles = {"CAR_Demo_Cannon_Muzzle_L", "CAR_Demo_Cannon_Muzzle_R"};
    turretBody.weapons[0].nHasRecoil = 1;
    turretBody.weapons[0].strRecoilNode = "CAR_Demo_Cannon_Barrel";
    turretBody.weapons[0].fRecoilForce = 50.0f;
    turretBody.weapons[0].nFireInterval = 500;
    turretBody.axes[0].joints = {4};
    turretBody.axes[0].fTurnRate = 1.0f;
    turretBody.axes[1].joints = {5};
    turretBody.axes[1].fTurnRate = 0.5f;
    info.bodies.push_back(turretBody);
    PhySeatRecord gunner;
    gunner.nControlsVehicle = 0;
    gunner.firstNode = "None";
    gunner.seatNode = "CAR_Demo_Gunner";
    gunner.weaponBody = "CAR_Demo_Turret";
    gunner.strName = "Gunner";
    info.seats.push_back(gunner);
    // The driver's steering wheel follows A and D and centres itself (degrees about the column).
    PhyNodeAnimatorRecord steering;
    steering.controller.min = {0, 0, -kDemoSteeringLimit};
    steering.controller.max = {0, 0, kDemoSteeringLimit};
    steering.controller.rate = {0, 0, kDemoSteeringRate};
    steering.controller.rate2 = {0, 0, kDemoSteeringRate};
    steering.controller.nKind = 2;
    steering.controller.nVelocityMode = 1;
    steering.strSeat = "Driver";
    steering.strPart = "CAR_Demo_Body";
    steering.strNode = "Steer";
    info.animators.push_back(steering);
    return info;
}

void AddDemoMountRecords(PhyInfoRecord& info) {
    PhySphereRecord sphere;
    sphere.strBody = "CAR_Demo_Body";
    sphere.strNode = "CAR_Demo_Floater_Front";
    sphere.fRadius = 0.05f;
    sphere.fDrag = 0.06f;
    sphere.fDensity = 1.5f;
    info.spheres.push_back(sphere);
    PhyWingRecord wing;
    wing.controller.min = {-20, 0, 0};
    wing.controller.max = {20, 0, 0};
    wing.controller.rate = {40, 0, 0};
    wing.controller.rate2 = {80, 0, 0};
    wing.controller.nKind = 1;
    wing.controller.nVelocityMode = 1;
    wing.controller.nUseRate2 = 1;
    wing.strBody = "CAR_Demo_Body";
    wing.strNode = "CAR_Demo_Steering";
    wing.fArea = 0.2f;
    wing.fFlapArea = 0.05f;
    wing.fSpare = 1.0f;
    info.wings.push_back(wing);
    PhyNodeAnimatorRecord animator;
    animator.controller.rate = {0, 0, 30};
    animator.controller.nFree = 1;
    animator.controller.nFourth = 1;
    animator.strSeat = "Driver";
    animator.strPart = "CAR_Demo_Body";
    animator.strNode = "Steer";
    animator.strFourth = "Spare";
    info.animators.push_back(animator);
    PhyThrusterRecord thruster;
    thruster.strBody = "CAR_Demo_Body";
    thruster.strNode = "CAR_Demo_Engine";
    thruster.fMin = -2.0f;
    thruster.fMax = 5.0f;
    thruster.fRise = 2.5f;
    thruster.fFall = 1.0f;
    thruster.nUnderwaterOnly = 1;
    thruster.nKind = 1;
    info.thrusters.push_back(thruster);
}

bool WriteDemoCarPhy(std::string& bytes) {
    std::vector<std::uint8_t> out;
    AppendPhyPartSet(out, DemoCarPartSet());
    AppendPhyInfo(out, DemoCarInfo());
    bytes.assign(out.begin(), out.end());
    return true;
}

}  // namespace formats
