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
    PhyInfoRecord info = DemoCarInfo();
    info.bodies.clear();
    info.links.clear();
    info.seats.clear();
    info.values[11] = info.values[12] = info.values[13] = 0.0f;
    info.values[16] = fMax;
    info.values[17] = fMin;
    info.values[18] = fRate;
    info.values[19] = fReturn;
    info.values[20] = fSteer;
    info.values[21] = fSteerReturn;
    return info;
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

MaterialRecordDesc Paint(const std::string& name, const std::string& texture) {
    MaterialRecordDesc material;
    material.enabled = 1;
    material.name = name;
    material.textureName = texture;
    return material;
}

MeshNodeDesc Box(const std::string& name, const std::string& parent, Float3 centre, Float3 half,
                 const MaterialRecordDesc& material) {
    MeshNodeDesc node;
    node.name = name;
    node.parentName = parent;
    node.geometry = MakeBoxBlock(centre, half);
    node.material = material;
    return node;
}

MeshNodeDesc ShadowBox(const std::string& name, Float3 centre, Float3 half) {
    MeshNodeDesc shadow = Box(name, "NULL", centre, half, {});
    shadow.geometry.channels[0].reset();
    (void)MakeDrawGroups(shadow.geometry, false);
    return shadow;
}

BoneRecordDesc Bone(const std::string& name, Float3 at) {
    BoneRecordDesc bone;
    bone.name = name;
    bone.position = at;
    bone.bindLocalMatrix = TranslationMatrix16(at[0], at[1], at[2]);
    bone.bindMatrix = bone.bindLocalMatrix;
    bone.matrix = bone.bindMatrix;
    return bone;
}

// Small marker triangles named for the unit's mount records, in the body mesh's frame.
AseSceneDesc InfoAse(const std::string& texture, const std::vector<std::pair<std::string, AseVec3>>& nodes) {
    AseSceneDesc scene;
    scene.materials.push_back({"InfoPaint", texture, "", "", {}});
    for (const auto& [name, p] : nodes) {
        AseObjectDesc node;
        node.name = name;
        node.materialRef = 0;
        node.rows[3] = p;
        node.position = p;
        node.vertices = {{p[0] - 0.02f, p[1], p[2]}, {p[0] + 0.02f, p[1], p[2]}, {p[0], p[1] + 0.02f, p[2]}};
        node.faces = {{0, 1, 2, 0}};
        node.textureVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        node.textureFaces = {{0, 1, 2}};
        scene.objects.push_back(node);
    }
    return scene;
}

constexpr float kPlaneWheelRadius = 0.03f;
constexpr float kPlaneBodyHeight = 0.1f;

}  // namespace

PhyPartSetRecord DemoPlanePartSet() {
    PhyPartSetRecord set;
    set.meshes.push_back({"AIRPLANE_DemoPlane_Body_Mesh",
                          {ForwardCapsule("AIRPLANE_DemoPlane_Fuselage", 0.04f, 0.5f)},
                          std::nullopt});
    PhyPartRecord body =
        Part("AIRPLANE_DemoPlane_Body", "AIRPLANE_DemoPlane_Body.ASE", kDemoPlaneBodyMass, 0);
    body.matrix = BodyRest(kPlaneBodyHeight);
    set.parts.push_back(body);
    const struct {
        const char* szName;
        float x, z;
        bool bSteered;
    } wheels[] = {{"AIRPLANE_DemoPlane_Wheel_Nose", 0.0f, 0.22f, true},
                  {"AIRPLANE_DemoPlane_L_Wheel", -0.1f, -0.04f, false},
                  {"AIRPLANE_DemoPlane_R_Wheel", 0.1f, -0.04f, false}};
    for (const auto& wheel : wheels) {
        const auto nMesh = static_cast<std::int32_t>(set.meshes.size());
        PhyGeomRecord sphere;
        sphere.strName = std::string(wheel.szName) + "_Sphere";
        sphere.nKind = 1;
        sphere.fRadius = kPlaneWheelRadius;
        set.meshes.push_back({std::string(wheel.szName) + "_Mesh", {sphere}, std::nullopt});
        PhyPartRecord part = Part(wheel.szName, "AIRPLANE_DemoPlane_Wheel.ASE", 0.01f, nMesh);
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
    info.seats.push_back(DriverSeat("AIRPLANE_DemoPlane_Seat"));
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
    } legs[] = {{"Bone_Gear_Nose", {0, -0.4f, 2.2f}},
                {"Bone_Gear_L", {-0.8f, -0.4f, -0.4f}},
                {"Bone_Gear_R", {0.8f, -0.4f, -0.4f}}};
    for (const auto& leg : legs) mesh.bones.push_back(Bone(leg.szBone, leg.at));
    mesh.bones.push_back(Bone("AIRPLANE_DemoPlane_Seat", {0, 0.3f, 0.5f}));
    const MaterialRecordDesc paint = Paint("PlanePaint", "kv_plane_demo.dds");
    mesh.nodes.push_back(Box("AIRPLANE_DemoPlane_Fuselage", "NULL", {0, 0, 0}, {0.4f, 0.4f, 2.8f}, paint));
    mesh.nodes.push_back(
        Box("AIRPLANE_DemoPlane_Wings", "NULL", {0, 0.1f, 0.2f}, {3.5f, 0.05f, 0.6f}, paint));
    mesh.nodes.push_back(
        Box("AIRPLANE_DemoPlane_Tail", "NULL", {0, 0.5f, -2.5f}, {0.05f, 0.5f, 0.3f}, paint));
    mesh.nodes.push_back(
        Box("AIRPLANE_DemoPlane_Elevator", "NULL", {0, 0.1f, -2.6f}, {1.2f, 0.04f, 0.3f}, paint));
    for (const auto& leg : legs)
        mesh.nodes.push_back(Box(std::string(leg.szBone) + "_Leg", leg.szBone,
                                 {leg.at[0], leg.at[1] - 0.2f, leg.at[2]}, {0.04f, 0.2f, 0.04f}, paint));
    mesh.shadowNodes.push_back(ShadowBox("AIRPLANE_DemoPlane_Body_SHADOW", {0, 0, 0}, {3.5f, 0.4f, 2.8f}));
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
        gear.rotations = {{{0, 0, 0, 1}, 0.0f}, {{fHalf, 0, 0, fHalf}, 1.0f}};
        gear.scales = {{{1, 1, 1}, 0.0f}, {{1, 1, 1}, 1.0f}};
        mesh.animation.controllers[i] = gear;
    }
    return mesh;
}

PartMeshDesc MakeDemoPlaneWheel() {
    PartMeshDesc mesh;
    mesh.name = "AIRPLANE_DemoPlane_Wheel";
    mesh.nodes.push_back(Box("AIRPLANE_DemoPlane_Tyre", "NULL", {0, 0, 0}, {0.1f, 0.3f, 0.3f},
                             Paint("PlaneTyre", "kv_car_wheel.dds")));
    mesh.animation.name = "AIRPLANE_DemoPlane_Wheel_Idle";
    return mesh;
}

AseSceneDesc MakeDemoPlaneInfoAse() {
    return InfoAse("kv_plane_demo.dds", {{"AIRPLANE_DemoPlane_Engine", {0, 0, 2.9f}},
                                         {"AIRPLANE_DemoPlane_Wing_L", {-1.8f, 0.1f, 0.2f}},
                                         {"AIRPLANE_DemoPlane_Wing_R", {1.8f, 0.1f, 0.2f}},
                                         {"AIRPLANE_DemoPlane_Elevator", {0, 0.1f, -2.6f}},
                                         {"AIRPLANE_DemoPlane_Rudder", {0, 0.5f, -2.5f}}});
}

PhyPartSetRecord DemoHeliPartSet() {
    constexpr float kSkidRadius = 0.01f;
    PhyPartSetRecord set;
    set.meshes.push_back(
        {"HEL_DemoHeli_Body_Mesh", {ForwardCapsule("HEL_DemoHeli_Cabin", 0.08f, 0.3f)}, std::nullopt});
    PhyPartRecord body = Part("HEL_DemoHeli_Body", "HEL_DemoHeli_Body.ASE", kDemoHeliBodyMass, 0);
    body.matrix = BodyRest(0.11f);
    set.parts.push_back(body);
    for (const float x : {-0.06f, 0.06f}) {
        const char* szName = x < 0.0f ? "HEL_DemoHeli_L_Wheel" : "HEL_DemoHeli_R_Wheel";
        const auto nMesh = static_cast<std::int32_t>(set.meshes.size());
        PhyGeomRecord skid;
        skid.strName = std::string(szName) + "_Skid";
        skid.nKind = 2;
        skid.fRadius = kSkidRadius;
        skid.fLength = 0.3f;  // along the part's z axis, which is the heli's forward axis
        set.meshes.push_back({std::string(szName) + "_Mesh", {skid}, std::nullopt});
        // Light skids: the lift carries the body's weight only. The body is heavy and wide, so
        // the rotor's damping torque (8 per radian per second) stays well inside one step.
        PhyPartRecord part = Part(szName, "HEL_DemoHeli_Skid.ASE", 0.05f, nMesh);
        part.matrix[12] = x;
        part.matrix[13] = kSkidRadius;
        part.noCollision = {0};
        const auto nPart = static_cast<std::int32_t>(set.parts.size());
        set.parts.push_back(part);
        set.joints.push_back(WheelJoint(nPart, false));
    }
    return set;
}

PhyInfoRecord DemoHeliInfo() {
    PhyInfoRecord info = BaseInfo(1.5f, 0.0f, 0.5f, 0.5f, 2.0f, 2.0f);
    info.seats.push_back(DriverSeat("HEL_DemoHeli_Seat"));
    return info;
}

bool WriteDemoHeliPhy(std::string& bytes) {
    return WritePhy(DemoHeliPartSet(), DemoHeliInfo(), bytes);
}

PartMeshDesc MakeDemoHeliBody() {
    PartMeshDesc mesh;
    mesh.name = "HEL_DemoHeli_Body";
    mesh.bones.push_back(Bone("Bone_Fprofel_rot01", {0, 1.0f, 0.6f}));
    mesh.bones.push_back(Bone("Bone_Bprofel_rot01", {0, 1.0f, -1.2f}));
    mesh.bones.push_back(Bone("HEL_DemoHeli_Seat", {0, 0.1f, 0.4f}));
    const MaterialRecordDesc paint = Paint("HeliPaint", "kv_heli_demo.dds");
    mesh.nodes.push_back(Box("HEL_DemoHeli_Cabin", "NULL", {0, 0, 0}, {0.8f, 0.8f, 2.3f}, paint));
    mesh.nodes.push_back(
        Box("HEL_DemoHeli_Fprofel_rot01", "Bone_Fprofel_rot01", {0, 1.0f, 0.6f}, {2.0f, 0.02f, 0.1f}, paint));
    mesh.nodes.push_back(Box("HEL_DemoHeli_Bprofel_rot01", "Bone_Bprofel_rot01", {0, 1.0f, -1.2f},
                             {2.0f, 0.02f, 0.1f}, paint));
    MaterialRecordDesc blur = Paint("HeliBlur_AB", "kv_heli_blur.dds");
    blur.states[0] = 1;  // alpha blending
    mesh.nodes.push_back(
        Box("HEL_DemoHeli_Fprofel_rot02", "Bone_Fprofel_rot01", {0, 1.0f, 0.6f}, {2.0f, 0.01f, 2.0f}, blur));
    mesh.nodes.push_back(
        Box("HEL_DemoHeli_Bprofel_rot02", "Bone_Bprofel_rot01", {0, 1.0f, -1.2f}, {2.0f, 0.01f, 2.0f}, blur));
    mesh.shadowNodes.push_back(ShadowBox("HEL_DemoHeli_Body_SHADOW", {0, 0, 0}, {0.8f, 0.8f, 2.3f}));
    mesh.shadowNodes.push_back(ShadowBox("SHADOW_Fprofel_rot01", {0, 1.0f, 0.6f}, {2.0f, 0.02f, 0.1f}));
    mesh.shadowNodes.push_back(ShadowBox("SHADOW_Bprofel_rot01", {0, 1.0f, -1.2f}, {2.0f, 0.02f, 0.1f}));
    mesh.animation.name = "HEL_DemoHeli_Idle";
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    return mesh;
}

PartMeshDesc MakeDemoHeliSkid() {
    PartMeshDesc mesh;
    mesh.name = "HEL_DemoHeli_Skid";
    mesh.nodes.push_back(Box("HEL_DemoHeli_Skid", "NULL", {0, 0, 0}, {0.1f, 0.1f, 1.5f},
                             Paint("HeliSkid", "kv_car_wheel.dds")));
    mesh.animation.name = "HEL_DemoHeli_Skid_Idle";
    return mesh;
}

AseSceneDesc MakeDemoHeliInfoAse() {
    return InfoAse("kv_heli_demo.dds", {{"HEL_DemoHeli_Rotor", {0, 1.0f, 0}}});
}

PhyPartSetRecord DemoBoatPartSet() {
    PhyPartSetRecord set;
    PhyGeomRecord hull;
    hull.strName = "BOAT_DemoBoat_Hull";
    hull.nKind = 4;
    hull.size = {0.08f, 0.5f, 0.2f};  // up, forward, across in the body frame
    set.meshes.push_back({"BOAT_DemoBoat_Body_Mesh", {hull}, std::nullopt});
    PhyPartRecord body = Part("BOAT_DemoBoat_Body", "BOAT_DemoBoat_Body.ASE", kDemoBoatBodyMass, 0);
    body.matrix = BodyRest(0.04f);
    set.parts.push_back(body);
    return set;
}

PhyInfoRecord DemoBoatInfo() {
    PhyInfoRecord info = BaseInfo(30.0f, 10.0f, 3.0f, 3.0f, 2.0f, 2.0f);
    info.seats.push_back(DriverSeat("BOAT_DemoBoat_Seat"));
    return info;
}

bool WriteDemoBoatPhy(std::string& bytes) {
    return WritePhy(DemoBoatPartSet(), DemoBoatInfo(), bytes);
}

PartMeshDesc MakeDemoBoatBody() {
    PartMeshDesc mesh;
    mesh.name = "BOAT_DemoBoat_Body";
    mesh.bones.push_back(Bone("BOAT_DemoBoat_Seat", {0, 0.3f, -0.5f}));
    const MaterialRecordDesc paint = Paint("BoatPaint", "kv_boat_demo.dds");
    mesh.nodes.push_back(Box("BOAT_DemoBoat_Hull", "NULL", {0, 0, 0}, {1.0f, 0.4f, 2.5f}, paint));
    mesh.nodes.push_back(Box("BOAT_DemoBoat_Rudder", "NULL", {0, -0.5f, -2.4f}, {0.03f, 0.3f, 0.2f}, paint));
    mesh.shadowNodes.push_back(ShadowBox("BOAT_DemoBoat_Body_SHADOW", {0, 0, 0}, {1.0f, 0.4f, 2.5f}));
    mesh.animation.name = "BOAT_DemoBoat_Idle";
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    return mesh;
}

AseSceneDesc MakeDemoBoatInfoAse() {
    return InfoAse("kv_boat_demo.dds", {{"BOAT_DemoBoat_Propeller", {0, -0.5f, -2.6f}},
                                        {"BOAT_DemoBoat_Rudder", {0, -0.5f, -2.4f}},
                                        {"BOAT_DemoBoat_Floater_FL", {-0.8f, -0.2f, 1.8f}},
                                        {"BOAT_DemoBoat_Floater_FR", {0.8f, -0.2f, 1.8f}},
                                        {"BOAT_DemoBoat_Floater_BL", {-0.8f, -0.2f, -1.8f}},
                                        {"BOAT_DemoBoat_Floater_BR", {0.8f, -0.2f, -1.8f}}});
}

}  // namespace formats
