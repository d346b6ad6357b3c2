#include "tools/kvcontent/formats/DemoAirWaterUnits.h"

#include <cmath>
#include <cstring>

namespace formats {

namespace {

std::uint32_t FloatBits(float f) {
    std::uint32_t n = 0;
    std::memcpy(&n, &f, sizeof n);
    return n;
}

// The body's local x up, local y forward, local z along world +x, its origin at height y.
PhyMatrix BodyRest(float y) {
    return {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, y, 0, 1};
}

// A point of the body mesh from the world's view of a unit at rest: across (+x), up, forward. The
// mesh and the body share their frame, whose first axis is up and second forward.
Float3 P(float fAcross, float fUp, float fForward) {
    return {fUp, fForward, fAcross};
}

// A capsule whose own z axis lies along the body's forward axis (local y).
PhyGeomRecord ForwardCapsule(const std::string& name, float fRadius, float fLength) {
    PhyGeomRecord capsule;
    capsule.strName = name;
    capsule.nKind = 2;
    capsule.fRadius = fRadius;
    capsule.fLength = fLength;
    capsule.matrix = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    return capsule;
}

PhyPartRecord Part(const std::string& name, const std::string& mesh, float fMass, std::int32_t nMesh) {
    PhyPartRecord part;
    part.strName = name;
    part.strName2 = mesh;
    part.nValue = static_cast<std::int32_t>(FloatBits(fMass));
    part.nMesh = nMesh;
    return part;
}

// A wheel joint hanging part nPart from the body (part 0): spin axis x, forward z, the steering
// and suspension axis y, anchored at the part's centre. Word 1 is 0 for a wheel that steers.
PhyJointRecord WheelJoint(std::int32_t nPart, bool bSteered) {
    PhyJointRecord joint;
    joint.words[0] = 4;
    joint.words[1] = bSteered ? 0 : 1;
    joint.axes[0] = {1.0f, 0.0f, 0.0f};
    joint.axes[1] = {0.0f, 0.0f, 1.0f};
    joint.axes[2] = {0.0f, 1.0f, 0.0f};
    joint.nPart1 = nPart;
    joint.nPart2 = 0;
    return joint;
}

// The demo car's tuning with the drive and steering values given.
PhyInfoRecord BaseInfo(float fMax, float fMin, float fRate, float fReturn, float fSteer, float fSteerReturn) {
    PhyInfoRecord info = DemoUnitBaseInfo();
    info.bodies.clear();
    info.links.clear();
    info.seats.clear();
    info.animators.clear();
    info.spheres.clear();
    info.wings.clear();
    info.thrusters.clear();
    info.values[11] = info.values[12] = info.values[13] = 0.0f;
    info.values[kPhyDragIndex] = 0.0f;  // no drag of the base in the air: the kinds have their own
    info.values[16] = fMax;
    info.values[17] = fMin;
    info.values[18] = fRate;
    info.values[19] = fReturn;
    info.values[20] = fSteer;
    info.values[21] = fSteerReturn;
    return info;
}

// A surface on the body at an info node; with a flap, the flap follows the input kind in velocity
// mode, up to 20 degrees either way at fRate degrees per second (mouse: a tenth of a degree per
// count), centring itself at the same rate.
PhyWingRecord Surface(const std::string& body, const std::string& node, float fArea, float fFlapArea,
                      std::int32_t nKind, float fRate) {
    PhyWingRecord wing;
    wing.strBody = body;
    wing.strNode = node;
    wing.fArea = fArea;
    wing.fFlapArea = fFlapArea;
    wing.controller.nKind = nKind;
    wing.controller.nVelocityMode = 1;
    wing.controller.min = {-20.0f, 0, 0};
    wing.controller.max = {20.0f, 0, 0};
    wing.controller.rate = {fRate, 0, 0};
    wing.controller.rate2 = {std::fabs(fRate), 0, 0};
    return wing;
}

PhyThrusterRecord Thruster(const std::string& body, const std::string& node, float fMax, float fRise,
                           float fFall, bool bUnderwaterOnly) {
    PhyThrusterRecord thruster;
    thruster.strBody = body;
    thruster.strNode = node;
    thruster.fMin = 0.0f;
    thruster.fMax = fMax;
    thruster.fRise = fRise;
    thruster.fFall = fFall;
    thruster.nUnderwaterOnly = bUnderwaterOnly ? 1 : 0;
    thruster.nKind = 1;  // W raises it, S cuts it
    return thruster;
}

PhySeatRecord DriverSeat(const std::string& node) {
    PhySeatRecord seat;
    seat.nControlsVehicle = 1;
    seat.firstNode = "None";
    seat.seatNode = node;
    seat.strName = "Driver";
    return seat;
}

bool WritePhy(const PhyPartSetRecord& set, const PhyInfoRecord& info, std::string& bytes) {
    std::vector<std::uint8_t> out;
    AppendPhyPartSet(out, set);
    AppendPhyInfo(out, info);
    bytes.assign(out.begin(), out.end());
    return !bytes.empty();
}

MeshNodeDesc ShadowBox(const std::string& name, Float3 centre, Float3 half) {
    MeshNodeDesc shadow = BoxNode(name, "NULL", centre, half, {});
    shadow.geometry.channels[0].reset();
    (void)MakeDrawGroups(shadow.geometry, false);
    return shadow;
}

BoneRecordDesc Bone(const std::string& name, Float3 at) {
    return TranslatedBone(name, "", at, at);
}

// The node a seat is found by: a small box hanging from the seat's bone (SeatBone) of its name.
MeshNodeDesc SeatBox(const std::string& name, Float3 at, const MaterialRecordDesc& material) {
    return BoxNode(name, name, at, {0.02f, 0.02f, 0.02f}, material);
}

// A rotor hub: its third axis up (the body's first), so turning about it spins the blades flat.
BoneRecordDesc RotorBone(const std::string& name, Float3 at) {
    BoneRecordDesc bone = Bone(name, at);
    const Matrix16 m = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, at[0], at[1], at[2], 1};
    bone.rotation = {0.5f, 0.5f, 0.5f, 0.5f};  // x to y to z to x: a third of a turn about (1, 1, 1)
    bone.bindLocalMatrix = m;
    bone.bindMatrix = m;
    bone.matrix = m;
    return bone;
}

// A mount node of an info model: a helper whose axes (rows, body frame) and place (mesh units)
// the unit binds a wing, thruster or sphere with.
struct InfoNode {
    std::string name;
    Float3 at;
    std::array<Float3, 3> axes;
};

// Axes of a thruster that pushes forward: it pushes along minus its first axis.
constexpr std::array<Float3, 3> kPushForward = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
// Axes of a surface whose normal (third axis) is up, its flap turning about the span (second).
constexpr std::array<Float3, 3> kLevelSurface = {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
// Axes of an upright fin: its normal across the body, its flap turning about up.
constexpr std::array<Float3, 3> kUprightFin = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
// A rudder's axes: an upright fin like kUprightFin whose blade turns about down, so that A turns it
// to swing the stern to the right and the bow to the left.
constexpr std::array<Float3, 3> kRudderFin = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
// A wing's axes with its normal leaning back from up by its incidence of 6 degrees: standing level
// on its wheels or flying level, the wing meets the air at an angle of attack of 6 degrees.
constexpr std::array<Float3, 3> kCruiseWing = {
    {{0.1045285f, 0.9945219f, 0}, {0, 0, 1}, {0.9945219f, -0.1045285f, 0}}};
// The elevator's axes: its normal straight up, so that it carries nothing while the body flies
// level and pushes the nose back towards level whenever the body pitches.
constexpr std::array<Float3, 3> kTailSurface = kLevelSurface;

AseSceneDesc InfoAse(const std::string& texture, const std::vector<InfoNode>& nodes) {
    AseSceneDesc scene;
    scene.materials.push_back({"InfoPaint", texture, "", "", {}});
    for (const InfoNode& info : nodes) {
        AseObjectDesc node;
        node.name = info.name;
        node.helper = true;
        node.hasMesh = false;
        for (int r = 0; r < 3; ++r)
            node.rows[static_cast<std::size_t>(r)] = info.axes[static_cast<std::size_t>(r)];
        node.rows[3] = info.at;
        node.position = info.at;
        scene.objects.push_back(node);
    }
    return scene;
}

constexpr float kPlaneWheelRadius = 0.03f * kDemoPlaneScale;
// The aeroplane's mass over that of its first tuning, by which its springs, surfaces and engine
// were scaled up with it.
constexpr float kPlaneMassFactor = 30.0f;
constexpr float kPlaneBodyHeight = 0.1f * kDemoPlaneScale;

// A point of the aeroplane's meshes from the sizes of its first tuning.
Float3 PlaneP(float fAcross, float fUp, float fForward) {
    return P(fAcross * kDemoPlaneScale, fUp * kDemoPlaneScale, fForward * kDemoPlaneScale);
}

}  // namespace

PhyPartSetRecord DemoPlanePartSet() {
    PhyPartSetRecord set;
    set.meshes.push_back(
        {"AIRPLANE_DemoPlane_Body_Mesh",
         {ForwardCapsule("AIRPLANE_DemoPlane_Fuselage", 0.04f * kDemoPlaneScale, 0.5f * kDemoPlaneScale)},
         std::nullopt});
    PhyPartRecord body =
        Part("AIRPLANE_DemoPlane_Body", "AIRPLANE_DemoPlane_Body.ASE", kDemoPlaneBodyMass, 0);
    body.matrix = BodyRest(kPlaneBodyHeight);
    set.parts.push_back(body);
    const struct {
        const char* szName;
        float x, z;
        bool bSteered;
    } wheels[] = {{"AIRPLANE_DemoPlane_Wheel_Nose", 0.0f, 0.22f * kDemoPlaneScale, true},
                  {"AIRPLANE_DemoPlane_L_Wheel", -0.1f * kDemoPlaneScale, -0.04f * kDemoPlaneScale, false},
                  {"AIRPLANE_DemoPlane_R_Wheel", 0.1f * kDemoPlaneScale, -0.04f * kDemoPlaneScale, false}};
    for (const auto& wheel : wheels) {
        const auto nMesh = static_cast<std::int32_t>(set.meshes.size());
        PhyGeomRecord sphere;
        sphere.strName = std::string(wheel.szName) + "_Sphere";
        sphere.nKind = 1;
        sphere.fRadius = kPlaneWheelRadius;
        set.meshes.push_back({std::string(wheel.szName) + "_Mesh", {sphere}, std::nullopt});
        // Light wheels: the forces act on the body, whose centre of mass is then the unit's.
        PhyPartRecord part =
            Part(wheel.szName, "AIRPLANE_DemoPlane_Wheel.ASE", 0.001f * kPlaneMassFactor, nMesh);
        part.matrix[12] = wheel.x;
        part.matrix[13] = kPlaneWheelRadius;
        part.matrix[14] = wheel.z;
        part.noCollision = {0};
        const auto nPart = static_cast<std::int32_t>(set.parts.size());
        set.parts.push_back(part);
        set.joints.push_back(WheelJoint(nPart, wheel.bSteered));
    }
    return set;
}

PhyInfoRecord DemoPlaneInfo() {
    PhyInfoRecord info = BaseInfo(30.0f, 10.0f, 3.0f, 3.0f, 1.0f, 1.0f);
    // Heavy enough that the wheels roll under the brake's fixed torque instead of skidding (a
    // skidding nose wheel tips a light aeroplane onto its nose): the suspension and contact
    // springs and dampers, the surfaces and the engine all scale with the mass.
    for (const int nValue : {0, 1, 6, 7}) info.values[static_cast<std::size_t>(nValue)] *= kPlaneMassFactor;
    ScaleDemoCamera(info, kDemoPlaneScale);
    info.seats.push_back(DriverSeat("AIRPLANE_DemoPlane_Seat"));
    // The wings and the elevator act at the height of the centre of mass, the wings right over it:
    // the body pitches only by the elevator, which is level with the body and so carries nothing
    // while the body flies level. Hands-off the aeroplane therefore flies with its body level and
    // its wings at their 6 degrees, at the one speed (kDemoPlaneCruiseSpeed) where their lift
    // carries its weight: it leaves the ground there without being pulled off, and more throttle
    // makes it climb, not run faster.
    const std::string body = "AIRPLANE_DemoPlane_Body";
    constexpr float k = kPlaneMassFactor;
    info.wings.push_back(Surface(body, "AIRPLANE_DemoPlane_Wing_L", 0.029f * k, 0.0005f * k, 3, 30.0f));
    info.wings.push_back(Surface(body, "AIRPLANE_DemoPlane_Wing_R", 0.029f * k, 0.0005f * k, 3, -30.0f));
    // The elevator is all flap, a fifth of the wings' area on the tail's long arm: the mouse pulled
    // back raises it and lifts the nose.
    info.wings.push_back(Surface(body, "AIRPLANE_DemoPlane_Elevator", 0.0f, 0.0116f * k, 4, 30.0f));
    info.wings.push_back(Surface(body, "AIRPLANE_DemoPlane_Rudder", 0.0015f * k, 0.0015f * k, 2, 30.0f));
    // A throttle lever: W opens it over one second to full (about a third of the weight, which
    // speeds the aeroplane up at about half the pull of the earth's gravity on its take-off run),
    // S closes it at once, and it stays where it was left.
    info.thrusters.push_back(
        Thruster(body, "AIRPLANE_DemoPlane_Engine", kDemoPlaneFullThrust, kDemoPlaneFullThrust, 0.0f, false));
    return info;
}

bool WriteDemoPlanePhy(std::string& bytes) {
    return WritePhy(DemoPlanePartSet(), DemoPlaneInfo(), bytes);
}

PartMeshDesc MakeDemoPlaneBody() {
    PartMeshDesc mesh;
    mesh.name = "AIRPLANE_DemoPlane_Body";
    // Mesh units: ten times the rigid-body units, the body's origin at its centre.
    const struct {
        const char* szBone;
        Float3 at;
    } legs[] = {{"Bone_Gear_Nose", PlaneP(0, -0.4f, 2.2f)},
                {"Bone_Gear_L", PlaneP(-0.8f, -0.4f, -0.4f)},
                {"Bone_Gear_R", PlaneP(0.8f, -0.4f, -0.4f)}};
    for (const auto& leg : legs) mesh.bones.push_back(Bone(leg.szBone, leg.at));
    mesh.bones.push_back(SeatBone("AIRPLANE_DemoPlane_Seat", PlaneP(0, 0.3f, 0.5f)));
    const MaterialRecordDesc paint = Textured("PlanePaint", "kv_car_demo.dds");
    mesh.nodes.push_back(
        BoxNode("AIRPLANE_DemoPlane_Fuselage", "NULL", PlaneP(0, 0, 0), PlaneP(0.4f, 0.4f, 2.8f), paint));
    mesh.nodes.push_back(
        BoxNode("AIRPLANE_DemoPlane_Wings", "NULL", PlaneP(0, 0.1f, 0.2f), PlaneP(3.5f, 0.05f, 0.6f), paint));
    mesh.nodes.push_back(
        BoxNode("AIRPLANE_DemoPlane_Tail", "NULL", PlaneP(0, 0.5f, -2.5f), PlaneP(0.05f, 0.5f, 0.3f), paint));
    mesh.nodes.push_back(BoxNode("AIRPLANE_DemoPlane_Elevator", "NULL", PlaneP(0, 0.1f, -2.6f),
                                 PlaneP(1.2f, 0.04f, 0.3f), paint));
    for (const auto& leg : legs)
        mesh.nodes.push_back(BoxNode(std::string(leg.szBone) + "_Leg", leg.szBone,
                                     {leg.at[0] - 0.2f * kDemoPlaneScale, leg.at[1], leg.at[2]},
                                     PlaneP(0.04f, 0.2f, 0.04f), paint));
    mesh.nodes.push_back(SeatBox("AIRPLANE_DemoPlane_Seat", PlaneP(0, 0.3f, 0.5f), paint));
    mesh.shadowNodes.push_back(
        ShadowBox("AIRPLANE_DemoPlane_Body_SHADOW", PlaneP(0, 0, 0), PlaneP(3.5f, 0.4f, 2.8f)));
    // The gear folds forward by a quarter turn about the wing's axis over one second, once.
    mesh.animation.playMode = 1;
    mesh.animation.name = "AIRPLANE_DemoPlane_Gear";
    mesh.animation.length = 1.0f;
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    const float fHalf = std::sqrt(0.5f);
    for (std::size_t i = 0; i < std::size(legs); ++i) {
        ControllerRecordDesc gear;
        gear.name = legs[i].szBone;
        gear.length = 1.0f;
        gear.positions = {{legs[i].at, 0.0f}, {legs[i].at, 1.0f}};
        gear.rotations = {{{0, 0, 0, 1}, 0.0f}, {{0, 0, fHalf, fHalf}, 1.0f}};  // about the across axis
        gear.scales = {{{1, 1, 1}, 0.0f}, {{1, 1, 1}, 1.0f}};
        mesh.animation.controllers[i] = gear;
    }
    return mesh;
}

PartMeshDesc MakeDemoPlaneWheel() {
    PartMeshDesc mesh;
    mesh.name = "AIRPLANE_DemoPlane_Wheel";
    // A wheel part stands unturned at rest, so its frame is the world's (x across, y up, z
    // forward), not the body's: the tyre is thin across.
    mesh.nodes.push_back(BoxNode("AIRPLANE_DemoPlane_Tyre", "NULL", {0, 0, 0},
                                 {0.1f * kDemoPlaneScale, 0.3f * kDemoPlaneScale, 0.3f * kDemoPlaneScale},
                                 Textured("PlaneTyre", "kv_car_wheel.dds")));
    mesh.animation.name = "AIRPLANE_DemoPlane_Wheel_Idle";
    return mesh;
}

AseSceneDesc MakeDemoPlaneInfoAse() {
    // Every force acts at the height of the centre of mass, so none of them pitches the body by
    // itself; the wings stand over it, the elevator on the tail.
    return InfoAse("kv_car_demo.dds", {{"AIRPLANE_DemoPlane_Engine", PlaneP(0, 0, 2.9f), kPushForward},
                                       {"AIRPLANE_DemoPlane_Wing_L", PlaneP(-1.8f, 0, 0.0f), kCruiseWing},
                                       {"AIRPLANE_DemoPlane_Wing_R", PlaneP(1.8f, 0, 0.0f), kCruiseWing},
                                       {"AIRPLANE_DemoPlane_Elevator", PlaneP(0, 0, -2.6f), kTailSurface},
                                       {"AIRPLANE_DemoPlane_Rudder", PlaneP(0, 0, -2.5f), kUprightFin}});
}

PhyPartSetRecord DemoHeliPartSet() {
    constexpr float k = kDemoHeliScale;
    constexpr float kFootRadius = 0.015f * k;
    constexpr float kBodyHeight = 0.2f * k;
    PhyPartSetRecord set;
    // The cabin stands on four feet of its own under the skids: the heavy body rests on the
    // ground directly, which an iterative solver cannot do through joints to parts 30000 times
    // lighter.
    PhyMeshRecord cabin{
        "HEL_DemoHeli_Body_Mesh", {ForwardCapsule("HEL_DemoHeli_Cabin", 0.08f * k, 0.3f * k)}, std::nullopt};
    for (const float fAcross : {-0.1f * k, 0.1f * k})
        for (const float fForward : {-0.13f * k, 0.13f * k}) {
            PhyGeomRecord foot;
            foot.strName = "HEL_DemoHeli_Foot";
            foot.nKind = 1;
            foot.fRadius = kFootRadius;
            foot.matrix[12] = kFootRadius - kBodyHeight;  // up: touching the ground at rest
            foot.matrix[13] = fForward;
            foot.matrix[14] = fAcross;
            cabin.geoms.push_back(foot);
        }
    set.meshes.push_back(cabin);
    PhyPartRecord body = Part("HEL_DemoHeli_Body", "HEL_DemoHeli_Body.ASE", kDemoHeliBodyMass, 0);
    body.matrix = BodyRest(kBodyHeight);
    set.parts.push_back(body);
    for (const float x : {-0.1f * k, 0.1f * k}) {
        // Skids, not wheels, on held wheel joints, a little above the feet so that the ground
        // meets the body.
        const char* szName = x < 0.0f ? "HEL_DemoHeli_Skid_L" : "HEL_DemoHeli_Skid_R";
        const auto nMesh = static_cast<std::int32_t>(set.meshes.size());
        PhyGeomRecord skid;
        skid.strName = std::string(szName) + "_Rail";
        skid.nKind = 2;
        skid.fRadius = 0.01f * k;
        skid.fLength = 0.26f * k;  // along the part's z axis, which is the heli's forward axis
        set.meshes.push_back({std::string(szName) + "_Mesh", {skid}, std::nullopt});
        // Light skids: the lift carries the body's weight only. The body is heavy and wide, so
        // the rotor's damping torque (8 per radian per second) stays well inside one step.
        PhyPartRecord part = Part(szName, "HEL_DemoHeli_Skid.ASE", 0.001f, nMesh);
        part.matrix[12] = x;
        part.matrix[13] = 0.02f * k;
        part.noCollision = {0};
        const auto nPart = static_cast<std::int32_t>(set.parts.size());
        set.parts.push_back(part);
        set.joints.push_back(WheelJoint(nPart, false));
    }
    return set;
}

PhyInfoRecord DemoHeliInfo() {
    PhyInfoRecord info = BaseInfo(kDemoHeliMaxCollective, 0.0f, kDemoHeliCollectiveRate,
                                  kDemoHeliCollectiveReturn, 2.0f, 2.0f);
    // The heavy body stands on stiff contacts: the car's springs would let it sink into the
    // ground.
    info.values[6] = 200000.0f;  // contact spring
    info.values[7] = 200.0f;     // contact damper
    // The air's drag, which grows with the square of the speed and the body's mass: it holds the
    // climb on full collective near 150 game units a second and, once the collective is back at
    // the weight's balance of 1, slows the climb to a hover within some seconds.
    info.values[kPhyDragIndex] = kDemoHeliAirDrag;
    ScaleDemoCamera(info, kDemoHeliScale);
    info.seats.push_back(DriverSeat("HEL_DemoHeli_Seat"));
    return info;
}

bool WriteDemoHeliPhy(std::string& bytes) {
    return WritePhy(DemoHeliPartSet(), DemoHeliInfo(), bytes);
}

namespace {

// A point of the helicopter's meshes from the sizes of its first tuning.
Float3 HeliP(float fAcross, float fUp, float fForward) {
    return P(fAcross * kDemoHeliScale, fUp * kDemoHeliScale, fForward * kDemoHeliScale);
}

}  // namespace

PartMeshDesc MakeDemoHeliBody() {
    PartMeshDesc mesh;
    mesh.name = "HEL_DemoHeli_Body";
    mesh.bones.push_back(RotorBone("Bone_Fprofel_rot01", HeliP(0, 1.0f, 0.6f)));
    mesh.bones.push_back(RotorBone("Bone_Bprofel_rot01", HeliP(0, 1.0f, -1.2f)));
    mesh.bones.push_back(SeatBone("HEL_DemoHeli_Seat", HeliP(0, 0.1f, 0.4f)));
    const MaterialRecordDesc paint = Textured("HeliPaint", "kv_car_demo.dds");
    mesh.nodes.push_back(
        BoxNode("HEL_DemoHeli_Cabin", "NULL", HeliP(0, 0, 0), HeliP(0.8f, 0.8f, 2.3f), paint));
    mesh.nodes.push_back(BoxNode("HEL_DemoHeli_Fprofel_rot01", "Bone_Fprofel_rot01", HeliP(0, 1.0f, 0.6f),
                                 HeliP(2.0f, 0.02f, 0.1f), paint));
    mesh.nodes.push_back(BoxNode("HEL_DemoHeli_Bprofel_rot01", "Bone_Bprofel_rot01", HeliP(0, 1.0f, -1.2f),
                                 HeliP(2.0f, 0.02f, 0.1f), paint));
    MaterialRecordDesc blur = Textured("HeliBlur_AB", "kv_car_glass.dds");
    blur.states[0] = 1;  // alpha blending
    mesh.nodes.push_back(BoxNode("HEL_DemoHeli_Fprofel_rot02", "Bone_Fprofel_rot01", HeliP(0, 1.0f, 0.6f),
                                 HeliP(2.0f, 0.01f, 2.0f), blur));
    mesh.nodes.push_back(BoxNode("HEL_DemoHeli_Bprofel_rot02", "Bone_Bprofel_rot01", HeliP(0, 1.0f, -1.2f),
                                 HeliP(2.0f, 0.01f, 2.0f), blur));
    mesh.nodes.push_back(SeatBox("HEL_DemoHeli_Seat", HeliP(0, 0.1f, 0.4f), paint));
    mesh.shadowNodes.push_back(
        ShadowBox("HEL_DemoHeli_Body_SHADOW", HeliP(0, 0, 0), HeliP(0.8f, 0.8f, 2.3f)));
    mesh.shadowNodes.push_back(
        ShadowBox("SHADOW_Fprofel_rot01", HeliP(0, 1.0f, 0.6f), HeliP(2.0f, 0.02f, 0.1f)));
    mesh.shadowNodes.push_back(
        ShadowBox("SHADOW_Bprofel_rot01", HeliP(0, 1.0f, -1.2f), HeliP(2.0f, 0.02f, 0.1f)));
    mesh.animation.name = "HEL_DemoHeli_Idle";
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    return mesh;
}

PartMeshDesc MakeDemoHeliSkid() {
    PartMeshDesc mesh;
    mesh.name = "HEL_DemoHeli_Skid";
    // In the skid part's unturned frame (x across, y up, z forward), as long as its rail.
    constexpr float k = kDemoHeliScale;
    mesh.nodes.push_back(BoxNode("HEL_DemoHeli_Skid", "NULL", {0, 0, 0}, {0.1f * k, 0.1f * k, 1.3f * k},
                                 Textured("HeliSkid", "kv_car_wheel.dds")));
    mesh.animation.name = "HEL_DemoHeli_Skid_Idle";
    return mesh;
}

AseSceneDesc MakeDemoHeliInfoAse() {
    return InfoAse("kv_car_demo.dds", {{"HEL_DemoHeli_Rotor", HeliP(0, 1.0f, 0), kLevelSurface}});
}

namespace {

// A point of the boat's meshes from the sizes of its first tuning.
Float3 BoatP(float fAcross, float fUp, float fForward) {
    return P(fAcross * kDemoBoatScale, fUp * kDemoBoatScale, fForward * kDemoBoatScale);
}

}  // namespace

PhyPartSetRecord DemoBoatPartSet() {
    constexpr float k = kDemoBoatScale;
    PhyPartSetRecord set;
    PhyGeomRecord hull;
    hull.strName = "BOAT_DemoBoat_Hull";
    hull.nKind = 4;
    hull.size = {0.08f * k, 0.5f * k, 0.2f * k};  // up, forward, across in the body frame
    set.meshes.push_back({"BOAT_DemoBoat_Body_Mesh", {hull}, std::nullopt});
    PhyPartRecord body = Part("BOAT_DemoBoat_Body", "BOAT_DemoBoat_Body.ASE", kDemoBoatBodyMass, 0);
    body.matrix = BodyRest(0.04f * k);
    set.parts.push_back(body);
    return set;
}

PhyInfoRecord DemoBoatInfo() {
    PhyInfoRecord info = BaseInfo(30.0f, 10.0f, 3.0f, 3.0f, 2.0f, 2.0f);
    // The base's drag in the water (the hull's origin rides below the water line): with the
    // propeller's full push it holds the boat's top speed near 35 km/h (some 220 game units a
    // second), reached within some ten seconds; the keel and the rudder, running edge-on, add
    // little to it.
    info.values[kPhyDragIndex + 1] = kDemoBoatWaterDrag;
    ScaleDemoCamera(info, kDemoBoatScale);
    info.seats.push_back(DriverSeat("BOAT_DemoBoat_Seat"));
    const std::string body = "BOAT_DemoBoat_Body";
    // Four floaters carry the hull with their centres near the water line, above the hull's
    // origin. Their density holds the hull's weight with them about half under. Their heave drag
    // grows with the whole speed but damps only the vertical motion, and is applied once a step:
    // it is kept low enough that it does not reverse the hull's fall within one step when the boat
    // meets the water from a drop of 200, which at the first size's drag threw the hull about
    // until its body went non-finite, nor when it runs at its top speed (at 8 the damping, growing
    // with that speed, overshot within a step and threw the hull out of the water near 200 units a
    // second), yet high enough that its bob dies away within some seconds.
    for (const char* szNode : {"BOAT_DemoBoat_Floater_FL", "BOAT_DemoBoat_Floater_FR",
                               "BOAT_DemoBoat_Floater_BL", "BOAT_DemoBoat_Floater_BR"}) {
        PhySphereRecord sphere;
        sphere.strBody = body;
        sphere.strNode = szNode;
        sphere.fRadius = kDemoBoatFloaterRadius;
        sphere.fDrag = 5.0f;
        sphere.fDensity = 0.87f;
        info.spheres.push_back(sphere);
    }
    // The propeller pushes only under water, opened over a second and a half by W.
    info.thrusters.push_back(Thruster(body, "BOAT_DemoBoat_Propeller", kDemoBoatFullThrust,
                                      kDemoBoatFullThrust / 1.5f, kDemoBoatFullThrust / 1.5f, true));
    // The rudder is all blade, an upright fin at the stern: A and D turn it, and its lift across
    // the stern swings the bow to the left for A and to the right for D.
    info.wings.push_back(Surface(body, "BOAT_DemoBoat_Rudder", 0.0f, kDemoBoatRudderArea, 2, 30.0f));
    // The keel, an upright fin through the middle of the hull: it holds the hull from slipping
    // sideways, so the hull's path follows its bow through a turn. It acts at the centre of mass, so
    // its drag in a fall does not turn the hull over.
    info.wings.push_back(Surface(body, "BOAT_DemoBoat_Keel", kDemoBoatKeelArea, 0.0f, 0, 0.0f));
    return info;
}

bool WriteDemoBoatPhy(std::string& bytes) {
    return WritePhy(DemoBoatPartSet(), DemoBoatInfo(), bytes);
}

PartMeshDesc MakeDemoBoatBody() {
    PartMeshDesc mesh;
    mesh.name = "BOAT_DemoBoat_Body";
    mesh.bones.push_back(SeatBone("BOAT_DemoBoat_Seat", BoatP(0, 0.3f, -0.5f)));
    const MaterialRecordDesc paint = Textured("BoatPaint", "kv_car_demo.dds");
    mesh.nodes.push_back(
        BoxNode("BOAT_DemoBoat_Hull", "NULL", BoatP(0, 0, 0), BoatP(1.0f, 0.4f, 2.5f), paint));
    mesh.nodes.push_back(
        BoxNode("BOAT_DemoBoat_Rudder", "NULL", BoatP(0, -0.5f, -2.4f), BoatP(0.03f, 0.3f, 0.2f), paint));
    mesh.nodes.push_back(SeatBox("BOAT_DemoBoat_Seat", BoatP(0, 0.3f, -0.5f), paint));
    mesh.shadowNodes.push_back(
        ShadowBox("BOAT_DemoBoat_Body_SHADOW", BoatP(0, 0, 0), BoatP(1.0f, 0.4f, 2.5f)));
    mesh.animation.name = "BOAT_DemoBoat_Idle";
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    return mesh;
}

AseSceneDesc MakeDemoBoatInfoAse() {
    return InfoAse("kv_car_demo.dds",
                   {{"BOAT_DemoBoat_Propeller", BoatP(0, -0.5f, -2.6f), kPushForward},
                    {"BOAT_DemoBoat_Rudder", BoatP(0, -0.5f, -2.4f), kRudderFin},
                    {"BOAT_DemoBoat_Keel", BoatP(0, 0.0f, 0.0f), kUprightFin},
                    {"BOAT_DemoBoat_Floater_FL", BoatP(-0.7f, 0.3f, 1.8f), kLevelSurface},
                    {"BOAT_DemoBoat_Floater_FR", BoatP(0.7f, 0.3f, 1.8f), kLevelSurface},
                    {"BOAT_DemoBoat_Floater_BL", BoatP(-0.7f, 0.3f, -1.8f), kLevelSurface},
                    {"BOAT_DemoBoat_Floater_BR", BoatP(0.7f, 0.3f, -1.8f), kLevelSurface}});
}

}  // namespace formats
