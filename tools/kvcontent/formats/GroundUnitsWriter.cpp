#include "tools/kvcontent/formats/GroundUnitsWriter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace formats {

namespace {

std::int32_t FloatWord(float f) {
    std::int32_t n = 0;
    std::memcpy(&n, &f, sizeof n);
    return n;
}

// A part's rest matrix: local x up, local y forward (+z), local z to the side (+x), at (x, y, z).
PhyMatrix Upright(float x, float y, float z) {
    return {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, x, y, z, 1};
}

PhyGeomRecord Box(const std::string& name, float fUp, float fForward, float fSide) {
    PhyGeomRecord geom;
    geom.strName = name;
    geom.nKind = 4;
    geom.size = {fUp, fForward, fSide};
    return geom;
}

PhyGeomRecord Sphere(const std::string& name, float fRadius) {
    PhyGeomRecord geom;
    geom.strName = name;
    geom.nKind = 1;
    geom.fRadius = fRadius;
    return geom;
}

// Appends a part with one shape, drawn with the part mesh "Vehicle\<drawn>.pkf"; its index.
std::int32_t AddPart(PhyPartSetRecord& set, const std::string& name, const PhyGeomRecord& shape, float fMass,
                     const PhyMatrix& matrix, const std::string& drawn,
                     const std::vector<std::int32_t>& noCollision = {}) {
    const auto nMesh = static_cast<std::int32_t>(set.meshes.size());
    set.meshes.push_back({name + "_Mesh", {shape}, std::nullopt});
    PhyPartRecord part;
    part.strName = name;
    part.strName2 = drawn + ".ASE";
    part.nValue = FloatWord(fMass);
    part.nMesh = nMesh;
    part.matrix = matrix;
    part.noCollision = noCollision;
    set.parts.push_back(part);
    return static_cast<std::int32_t>(set.parts.size() - 1);
}

// A hinge about the child's local axis, anchored at the child's local point; with limits when
// bLimited (low and high in radians).
void AddHinge(PhyPartSetRecord& set, std::int32_t nChild, std::int32_t nParent, const PhyVec3& axis,
              const PhyVec3& anchor, bool bLimited = false, float fLow = 0.0f, float fHigh = 0.0f) {
    PhyJointRecord joint;
    joint.words[0] = 3;
    joint.words[2] = bLimited ? 1u : 0u;
    joint.words[3] = static_cast<std::uint32_t>(FloatWord(fLow));
    joint.words[4] = static_cast<std::uint32_t>(FloatWord(fHigh));
    joint.point1 = anchor;
    joint.axes[0] = axis;
    joint.nPart1 = nChild;
    joint.nPart2 = nParent;
    set.joints.push_back(joint);
}

// A wheel joint at the wheel's centre: spin about the local x axis (the side), steering and
// suspension about fSteerUp times the up axis. bSteers gives steer word 0.
void AddWheelJoint(PhyPartSetRecord& set, std::int32_t nWheel, std::int32_t nBody, bool bSteers,
                   float fSteerUp = 1.0f) {
    PhyJointRecord joint;
    joint.words[0] = 4;
    joint.words[1] = bSteers ? 0u : 1u;
    joint.axes[0] = {1.0f, 0.0f, 0.0f};
    joint.axes[1] = {0.0f, 0.0f, 1.0f};
    joint.axes[2] = {0.0f, fSteerUp, 0.0f};
    joint.nPart1 = nWheel;
    joint.nPart2 = nBody;
    set.joints.push_back(joint);
}

// A wheel part: a sphere at (x, r, z) whose rest matrix is the plain translation (its spin axis
// is then world x, across the unit), never colliding with part 0.
std::int32_t AddWheel(PhyPartSetRecord& set, const std::string& name, float fRadius, float fMass, float x,
                      float z, const std::string& drawn) {
    PhyMatrix matrix = kPhyIdentity;
    matrix[12] = x;
    matrix[13] = fRadius;
    matrix[14] = z;
    return AddPart(set, name, Sphere(name + "_Sphere", fRadius), fMass, matrix, drawn, {0});
}

PhyInfoRecord BaseInfo() {
    PhyInfoRecord info = DemoUnitBaseInfo();
    info.bodies.clear();
    info.seats.clear();
    info.links.clear();
    info.values[11] = info.values[12] = info.values[13] = 0.0f;  // no centre-of-mass offset
    return info;
}

// A wheeled unit's springs (suspension spring and damper, contact spring and damper) and drive:
// top speeds forward and back (rigid-body units a second) reached by wheels of radius fRadius,
// two seconds to full drive and one back to none.
void SetWheelTuning(PhyInfoRecord& info, const std::array<float, 4>& springs, float fTop, float fReverse,
                    float fRadius) {
    info.values[0] = springs[0];
    info.values[1] = springs[1];
    info.values[6] = springs[2];
    info.values[7] = springs[3];
    info.values[16] = fTop / fRadius;
    info.values[17] = fReverse / fRadius;
    info.values[18] = info.values[16] * 0.5f;
    info.values[19] = info.values[16];
}

PhySeatRecord Seat(const char* szName, std::int32_t nDrives, const std::string& seatNode,
                   const std::string& weaponBody) {
    PhySeatRecord seat;
    seat.nControlsVehicle = nDrives;
    seat.firstNode = "None";
    seat.seatNode = seatNode;
    if (!weaponBody.empty()) seat.weaponBody = weaponBody;
    seat.strName = szName;
    return seat;
}

// A weapon body that turns joint nYaw about axis 0 and joint nPitch about axis 1.
PhyBodyRecord TurretBody(const std::string& name, std::int32_t nYaw, std::int32_t nPitch,
                         const std::string& muzzle) {
    PhyBodyRecord body;
    body.strName = name;
    body.weapons[0].muzzles = {muzzle};
    body.weapons[0].nFireInterval = 150;
    body.axes[0].joints = {nYaw};
    body.axes[0].fTurnRate = 1.0f;
    body.axes[1].joints = {nPitch};
    body.axes[1].fTurnRate = 1.0f;
    return body;
}

bool WriteGroundPhy(const PhyPartSetRecord& set, const PhyInfoRecord& info, std::string& bytes) {
    std::vector<std::uint8_t> out;
    AppendPhyPartSet(out, set);
    AppendPhyInfo(out, info);
    bytes.assign(out.begin(), out.end());
    return true;
}

// Where the tank's wheels stand (world x, z) and its hull's height: the first small tank's sizes
// times kDemoTankScale, so the hull is about ten rigid-body units long (near 200 game units,
// three and a half soldiers).
constexpr float kTankWheelRadius = 0.04f * kDemoTankScale;
constexpr float kTankWheelX = 0.12f * kDemoTankScale;
constexpr float kTankWheelSpacing = 0.08f * kDemoTankScale;
constexpr float kTankHullY = 0.1f * kDemoTankScale;

float TankWheelZ(int i) {
    return kTankWheelSpacing * static_cast<float>(i - kDemoTankWheelsPerSide / 2);
}

// A point or size of a part mesh of an upright part (local x up, y forward, z to the side) from
// the world's view of the unit at rest: across (+x), up, forward, in mesh units.
Float3 GroundP(float fAcross, float fUp, float fForward) {
    return {fUp, fForward, fAcross};
}

// P for the gun: its first small sizes, times its scale.
Float3 GunP(float fAcross, float fUp, float fForward) {
    return GroundP(fAcross * kDemoGunScale, fUp * kDemoGunScale, fForward * kDemoGunScale);
}

// P for the bike: its first small sizes, times its scale.
Float3 BikeP(float fAcross, float fUp, float fForward) {
    return GroundP(fAcross * kDemoBikeScale, fUp * kDemoBikeScale, fForward * kDemoBikeScale);
}

// P for the tank: its first small sizes, times its scale.
Float3 TankP(float fAcross, float fUp, float fForward) {
    return GroundP(fAcross * kDemoTankScale, fUp * kDemoTankScale, fForward * kDemoTankScale);
}

// A bone standing at a point of the mesh, whose node of the same name a seat or muzzle names.
void AddMountNode(PartMeshDesc& mesh, const std::string& name, Float3 at,
                  const MaterialRecordDesc& material) {
    mesh.bones.push_back(TranslatedBone(name, "", at, at));
    mesh.nodes.push_back(BoxNode(name, name, at, {0.02f, 0.02f, 0.02f}, material));
}

// A muzzle: a mount node whose bone lays its first axis along the barrel (the part's forward, y)
// and its second up (x), since a shot leaves along its muzzle's first axis.
void AddMuzzleNode(PartMeshDesc& mesh, const std::string& name, Float3 at,
                   const MaterialRecordDesc& material) {
    AddMountNode(mesh, name, at, material);
    BoneRecordDesc& bone = mesh.bones.back();
    const Matrix16 turn = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, at[0], at[1], at[2], 1};
    bone.bindLocalMatrix = turn;
    bone.bindMatrix = turn;
    bone.matrix = turn;
    // The same turn as a quaternion (x, y, z, w) in the loader's layout: half a turn about x + y.
    bone.rotation = {0.70710677f, 0.70710677f, 0.0f, 0.0f};
}

// A seat: a mount node whose bone looks backward along its second axis (see SeatBone).
void AddSeatNode(PartMeshDesc& mesh, const std::string& name, Float3 at, const MaterialRecordDesc& material) {
    AddMountNode(mesh, name, at, material);
    mesh.bones.back() = SeatBone(name, at);
}

// An untextured shadow box.
MeshNodeDesc GroundShadowBox(const std::string& name, Float3 centre, Float3 half) {
    MeshNodeDesc shadow = BoxNode(name, "NULL", centre, half, {});
    shadow.geometry.channels[0].reset();
    (void)MakeDrawGroups(shadow.geometry, false);
    return shadow;
}

// Closes a mesh: the idle animation, one empty track per bone.
PartMeshDesc Finished(PartMeshDesc mesh) {
    mesh.animation.name = mesh.name + "_Idle";
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    return mesh;
}

// A turret or a cannon: one painted box at the part's origin and, before it, the mount node its
// seat or its shot names, added by addMount (places and half sizes as P gives them).
using MountAdder = void (*)(PartMeshDesc&, const std::string&, Float3, const MaterialRecordDesc&);
PartMeshDesc BoxWithMount(const char* szName, const char* szPaint, MountAdder addMount, const char* szMount,
                          Float3 mountAt, const char* szBox, Float3 boxHalf) {
    PartMeshDesc mesh;
    mesh.name = szName;
    const MaterialRecordDesc paint = Textured(szPaint, "kv_car_demo.dds");
    addMount(mesh, szMount, mountAt, paint);
    mesh.nodes.push_back(BoxNode(szBox, "NULL", {0, 0, 0}, boxHalf, paint));
    return Finished(mesh);
}

// A wheel in its part's frame (which is the world's at rest: x across, y up, z forward): a tyre
// thin across and a hub plate off the axle on the outer side, so a turn of the wheel shows.
PartMeshDesc WheelMesh(const std::string& name, float fRadius, float fHalfWidth) {
    PartMeshDesc mesh;
    mesh.name = name;
    const MaterialRecordDesc tyre = Textured(name + "_Tyre", "kv_car_wheel.dds");
    mesh.nodes.push_back(BoxNode(name + "_Tyre", "NULL", {0, 0, 0}, {fHalfWidth, fRadius, fRadius}, tyre));
    mesh.nodes.push_back(BoxNode(name + "_Hub", "NULL", {fHalfWidth + 0.02f, 0.5f * fRadius, 0},
                                 {0.02f, 0.3f * fRadius, 0.3f * fRadius}, tyre));
    return Finished(mesh);
}

}  // namespace

PhyPartSetRecord DemoGunPartSet() {
    constexpr float k = kDemoGunScale;
    PhyPartSetRecord set;
    const std::int32_t nBase =
        AddPart(set, "FIXED_DemoGun_Body", Box("FIXED_DemoGun_Base_Box", 0.06f * k, 0.12f * k, 0.12f * k), 1.0f,
                Upright(0.0f, 0.03f * k, 0.0f), "FIXED_DemoGun_Base");
    const std::int32_t nTurret =
        AddPart(set, "FIXED_DemoGun_Turret", Box("FIXED_DemoGun_Turret_Box", 0.04f * k, 0.08f * k, 0.08f * k),
                0.1f, Upright(0.0f, 0.08f * k, 0.0f), "FIXED_DemoGun_Turret");
    const std::int32_t nCannon =
        AddPart(set, "FIXED_DemoGun_Cannon", Box("FIXED_DemoGun_Cannon_Box", 0.02f * k, 0.14f * k, 0.02f * k),
                0.05f, Upright(0.0f, 0.09f * k, 0.07f * k), "FIXED_DemoGun_Cannon");
    // The turret turns about the up axis; the cannon pitches about the side axis at its rear.
    AddHinge(set, nTurret, nBase, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    AddHinge(set, nCannon, nTurret, {0.0f, 0.0f, 1.0f}, {0.0f, -0.07f * k, 0.0f}, true, -0.2f, 0.5f);
    return set;
}

PhyInfoRecord DemoGunInfo() {
    PhyInfoRecord info = BaseInfo();
    info.bodies.push_back(TurretBody("FIXED_DemoGun_Turret", 0, 1, "FIXED_DemoGun_Muzzle"));
    info.seats.push_back(Seat("Gunner", 0, "FIXED_DemoGun_Seat", "FIXED_DemoGun_Turret"));
    ScaleDemoCamera(info, kDemoGunScale);
    return info;
}

bool WriteDemoGunPhy(std::string& bytes) {
    return WriteGroundPhy(DemoGunPartSet(), DemoGunInfo(), bytes);
}

PhyPartSetRecord DemoBikePartSet() {
    constexpr float r = kDemoBikeWheelRadius;
    constexpr float k = kDemoBikeScale;
    PhyPartSetRecord set;
    PhyGeomRecord capsule;
    capsule.strName = "MOTORCYCLE_DemoBike_Capsule";
    capsule.nKind = 2;
    capsule.fRadius = 0.025f * k;
    capsule.fLength = 0.16f * k;
    // The capsule's own z axis along the body's forward axis (its local y).
    capsule.matrix = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    // The bike faces its local +y like the car and the tank, its local z to its right.
    const std::int32_t nBody = AddPart(set, "MOTORCYCLE_DemoBike_Body", capsule, kDemoBikeBodyMass,
                                       Upright(0.0f, 0.09f * k, 0.0f), "MOTORCYCLE_DemoBike_Body");
    const std::int32_t nFront = AddWheel(set, "MOTORCYCLE_DemoBike_F_Wheel", r, kDemoBikeWheelMass, 0.0f,
                                         0.12f * k, "MOTORCYCLE_DemoBike_Wheel");
    const std::int32_t nRear = AddWheel(set, "MOTORCYCLE_DemoBike_B_Wheel", r, kDemoBikeWheelMass, 0.0f,
                                        -0.12f * k, "MOTORCYCLE_DemoBike_Wheel");
    // A positive steering value turns the front wheel to the left, as the car's.
    AddWheelJoint(set, nFront, nBody, true);
    AddWheelJoint(set, nRear, nBody, false);
    return set;
}

PhyInfoRecord DemoBikeInfo() {
    PhyInfoRecord info = BaseInfo();
    // The rear wheel's fixed motor torque takes it to a top speed of about 24 rigid-body units a
    // second (480 game units) in some seconds.
    SetWheelTuning(info, {1500.0f, 60.0f, 1.0e5f, 300.0f}, 24.0f, 6.0f, kDemoBikeWheelRadius);
    info.values[33] = kDemoBikeLeanGain;
    info.values[34] = kDemoBikeLeanDamping;
    info.values[35] = kDemoBikeFullLeanSpeed;
    ScaleDemoCamera(info, kDemoBikeScale);
    info.seats.push_back(Seat("Rider", 1, "MOTORCYCLE_DemoBike_Seat", ""));
    return info;
}

bool WriteDemoBikePhy(std::string& bytes) {
    return WriteGroundPhy(DemoBikePartSet(), DemoBikeInfo(), bytes);
}

PhyPartSetRecord DemoTankPartSet() {
    constexpr float k = kDemoTankScale;
    PhyPartSetRecord set;
    const std::int32_t nHull =
        AddPart(set, "DemoTank_Body", Box("DemoTank_Hull_Box", 0.08f * k, 0.44f * k, 0.2f * k),
                kDemoTankHullMass, Upright(0.0f, kTankHullY, 0.0f), "TANK_DemoTank_Body");
    for (int nSide = 0; nSide < 2; ++nSide)
        for (int i = 0; i < kDemoTankWheelsPerSide; ++i) {
            const std::string name =
                std::string(nSide == 0 ? "DemoTank_L_Wheel" : "DemoTank_R_Wheel") + std::to_string(i + 1);
            const std::int32_t nWheel =
                AddWheel(set, name, kTankWheelRadius, kDemoTankWheelMass,
                         nSide == 0 ? -kTankWheelX : kTankWheelX, TankWheelZ(i), "TANK_DemoTank_Wheel");
            AddWheelJoint(set, nWheel, nHull, false);
        }
    const std::int32_t nTurret =
        AddPart(set, "DemoTank_Turret", Box("DemoTank_Turret_Box", 0.04f * k, 0.12f * k, 0.12f * k), 1.2f,
                Upright(0.0f, 0.16f * k, 0.0f), "TANK_DemoTank_Turret");
    const std::int32_t nCannon =
        AddPart(set, "DemoTank_Cannon", Box("DemoTank_Cannon_Box", 0.015f * k, 0.16f * k, 0.015f * k), 0.3f,
                Upright(0.0f, 0.16f * k, 0.14f * k), "TANK_DemoTank_Cannon");
    AddHinge(set, nTurret, nHull, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    AddHinge(set, nCannon, nTurret, {0.0f, 0.0f, 1.0f}, {0.0f, -0.08f * k, 0.0f}, true, -0.1f, 0.4f);
    return set;
}

PhyInfoRecord DemoTankInfo() {
    PhyInfoRecord info = BaseInfo();
    // Ten wheels of 1 carry a hull of 10: soft suspension springs, and contacts stiff enough for its
    // weight. The ten wheel motors' fixed torque moves it to a top speed of 12 rigid-body units a
    // second (240 game units) in about four seconds and brakes it to rest in as many.
    SetWheelTuning(info, {300.0f, 30.0f, 30000.0f, 300.0f}, 12.0f, 5.0f, kTankWheelRadius);
    info.values[2] = info.values[3] = 30.0f;  // friction limit: each wheel carries about 21
    // Skid steering: the side a turn goes to runs at the inner factor of the drive, the other
    // side at the outer factor, so A (a positive steering value, which drives the left wheels
    // at the inner factor) turns the tank to the left as it turns the car.
    info.values[36] = -0.125f;  // inner-side factor
    info.values[37] = 0.83f;    // outer-side factor
    ScaleDemoCamera(info, kDemoTankScale);
    const auto nTurretJoint = static_cast<std::int32_t>(2 * kDemoTankWheelsPerSide);
    info.bodies.push_back(TurretBody("DemoTank_Turret", nTurretJoint, nTurretJoint + 1, "DemoTank_Muzzle"));
    info.seats.push_back(Seat("Driver", 1, "DemoTank_Seat", ""));
    info.seats.push_back(Seat("Gunner", 0, "DemoTank_Gunner_Seat", "DemoTank_Turret"));
    return info;
}

bool WriteDemoTankPhy(std::string& bytes) {
    return WriteGroundPhy(DemoTankPartSet(), DemoTankInfo(), bytes);
}

PartMeshDesc MakeDemoTankTrack(bool bLeft) {
    PartMeshDesc mesh;
    mesh.name = bLeft ? "Tank_DemoTank_Track_L" : "Tank_DemoTank_Track_R";
    const MaterialRecordDesc tread = Textured("Track", "kv_tank_track.dds");
    for (int i = 0; i < kDemoTankWheelsPerSide; ++i) {
        // The wheel's place relative to the hull in the hull's frame (up, forward, side), in mesh
        // units.
        const float fUp = (kTankWheelRadius - kTankHullY) * 10.0f;
        const float fForward = TankWheelZ(i) * 10.0f;
        const float fSide = (bLeft ? -kTankWheelX : kTankWheelX) * 10.0f;
        const std::string bone = std::string(bLeft ? "Bone_L_Wheel" : "Bone_R_Wheel") + std::to_string(i + 1);
        mesh.bones.push_back(TranslatedBone(bone, "", {fUp, fForward, fSide}, {fUp, fForward, fSide}));
        MeshNodeDesc segment;
        segment.name = mesh.name + "_Segment" + std::to_string(i + 1);
        segment.geometry = MakeBoxBlock({fUp, fForward, fSide}, TankP(0.2f, 0.45f, 0.4f));
        SkinRigidly(segment.geometry, bone, i, {fUp, fForward, fSide});
        segment.material = tread;
        mesh.nodes.push_back(segment);
    }
    mesh.animation.name = mesh.name + "_Idle";
    mesh.animation.controllers.assign(static_cast<std::size_t>(kDemoTankWheelsPerSide), std::nullopt);
    return mesh;
}

// The part meshes are ten times the rigid-body units; each box matches its part's collision
// shape (whose sizes are whole lengths, the boxes' half lengths).

PartMeshDesc MakeDemoGunBase() {
    PartMeshDesc mesh;
    mesh.name = "FIXED_DemoGun_Base";
    const MaterialRecordDesc paint = Textured("GunPaint", "kv_car_demo.dds");
    mesh.nodes.push_back(BoxNode("FIXED_DemoGun_Plinth", "NULL", {0, 0, 0}, GunP(0.6f, 0.3f, 0.6f), paint));
    mesh.shadowNodes.push_back(GroundShadowBox("FIXED_DemoGun_Base_SHADOW", {0, 0, 0}, GunP(0.6f, 0.3f, 0.6f)));
    return Finished(mesh);
}

PartMeshDesc MakeDemoGunTurret() {
    // The gunner sits behind the gun, above the plinth.
    return BoxWithMount("FIXED_DemoGun_Turret", "GunTurretPaint", &AddSeatNode, "FIXED_DemoGun_Seat",
                        GunP(0, 0.3f, -0.5f), "FIXED_DemoGun_Mantlet", GunP(0.4f, 0.2f, 0.4f));
}

PartMeshDesc MakeDemoGunCannon() {
    return BoxWithMount("FIXED_DemoGun_Cannon", "GunBarrelPaint", &AddMuzzleNode, "FIXED_DemoGun_Muzzle",
                        GunP(0, 0, 0.7f), "FIXED_DemoGun_Barrel", GunP(0.1f, 0.1f, 0.7f));
}

PartMeshDesc MakeDemoBikeBody() {
    PartMeshDesc mesh;
    mesh.name = "MOTORCYCLE_DemoBike_Body";
    const MaterialRecordDesc paint = Textured("BikePaint", "kv_car_demo.dds");
    AddSeatNode(mesh, "MOTORCYCLE_DemoBike_Seat", BikeP(0, 0.35f, -0.2f), paint);
    mesh.nodes.push_back(
        BoxNode("MOTORCYCLE_DemoBike_Frame", "NULL", {0, 0, 0}, BikeP(0.2f, 0.25f, 1.05f), paint));
    mesh.nodes.push_back(
        BoxNode("MOTORCYCLE_DemoBike_Tank", "NULL", BikeP(0, 0.3f, 0.3f), BikeP(0.18f, 0.1f, 0.25f), paint));
    mesh.nodes.push_back(BoxNode("MOTORCYCLE_DemoBike_Handlebar", "NULL", BikeP(0, 0.45f, 0.75f),
                                 BikeP(0.4f, 0.03f, 0.03f), paint));
    mesh.shadowNodes.push_back(
        GroundShadowBox("MOTORCYCLE_DemoBike_Body_SHADOW", {0, 0, 0}, BikeP(0.2f, 0.25f, 1.05f)));
    return Finished(mesh);
}

PartMeshDesc MakeDemoBikeWheel() {
    return WheelMesh("MOTORCYCLE_DemoBike_Wheel", kDemoBikeWheelRadius * 10.0f, 0.1f * kDemoBikeScale);
}

PartMeshDesc MakeDemoTankBody() {
    PartMeshDesc mesh;
    mesh.name = "TANK_DemoTank_Body";
    const MaterialRecordDesc paint = Textured("TankPaint", "kv_car_demo.dds");
    AddSeatNode(mesh, "DemoTank_Seat", TankP(0, 0.4f, 1.2f), paint);
    mesh.nodes.push_back(BoxNode("DemoTank_Hull", "NULL", {0, 0, 0}, TankP(1.0f, 0.4f, 2.2f), paint));
    // A sloped front plate's stand-in: a lower box ahead of the hull.
    mesh.nodes.push_back(
        BoxNode("DemoTank_Glacis", "NULL", TankP(0, -0.1f, 2.35f), TankP(0.9f, 0.25f, 0.15f), paint));
    mesh.shadowNodes.push_back(GroundShadowBox("DemoTank_Body_SHADOW", {0, 0, 0}, TankP(1.6f, 0.4f, 2.4f)));
    return Finished(mesh);
}

PartMeshDesc MakeDemoTankWheel() {
    return WheelMesh("TANK_DemoTank_Wheel", kTankWheelRadius * 10.0f, 0.15f * kDemoTankScale);
}

PartMeshDesc MakeDemoTankTurret() {
    return BoxWithMount("TANK_DemoTank_Turret", "TankTurretPaint", &AddSeatNode, "DemoTank_Gunner_Seat",
                        TankP(0, 0.3f, -0.3f), "DemoTank_Turret_Box", TankP(0.6f, 0.2f, 0.6f));
}

PartMeshDesc MakeDemoTankCannon() {
    return BoxWithMount("TANK_DemoTank_Cannon", "TankBarrelPaint", &AddMuzzleNode, "DemoTank_Muzzle",
                        TankP(0, 0, 0.8f), "DemoTank_Barrel", TankP(0.075f, 0.075f, 0.8f));
}

}  // namespace formats
