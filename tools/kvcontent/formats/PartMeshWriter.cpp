#include "tools/kvcontent/formats/PartMeshWriter.h"

#include <algorithm>
#include <cmath>

#include "tools/kvcontent/formats/CharMeshWriter.h"

namespace formats {

namespace {

void Mark(std::vector<std::size_t>* pEnds, const std::vector<std::uint8_t>& out) {
    if (pEnds != nullptr) pEnds->push_back(out.size());
}

}  // namespace

MaterialRecordDesc Textured(const std::string& name, const std::string& texture) {
    MaterialRecordDesc material;
    material.enabled = 1;
    material.name = name;
    material.textureName = texture;
    return material;
}

MeshNodeDesc BoxNode(const std::string& name, const std::string& parent, Float3 centre, Float3 half,
                     const MaterialRecordDesc& material) {
    MeshNodeDesc node;
    node.name = name;
    node.parentName = parent;
    node.geometry = MakeBoxBlock(centre, half);
    node.material = material;
    return node;
}

BoneRecordDesc TranslatedBone(const std::string& name, const std::string& parent, Float3 local,
                              Float3 world) {
    BoneRecordDesc bone;
    bone.name = name;
    bone.parentName = parent;
    bone.position = local;
    bone.bindLocalMatrix = TranslationMatrix16(local[0], local[1], local[2]);
    bone.bindMatrix = TranslationMatrix16(world[0], world[1], world[2]);
    bone.matrix = bone.bindMatrix;
    return bone;
}

void SkinRigidly(GeometryBlockDesc& block, const std::string& bone, std::int32_t nBone, Float3 origin) {
    block.skin.clear();
    for (const MeshVertexDesc& v : block.vertices) {
        SkinVertexRecordDesc skin;
        skin.kind = 0;
        skin.influences.push_back(
            {bone,
             1.0f,
             nBone,
             {v.position[0] - origin[0], v.position[1] - origin[1], v.position[2] - origin[2]},
             v.normal});
        block.skin.push_back(skin);
    }
}

namespace {

void AppendBlockBoxTo(GeometryBlockDesc& block, Float3 centre, Float3 half) {
    const GeometryBlockDesc box = MakeBoxBlock(centre, half, true);
    const auto nBase = static_cast<std::uint16_t>(block.vertices.size());
    block.vertices.insert(block.vertices.end(), box.vertices.begin(), box.vertices.end());
    for (MeshFaceDesc face : box.faces) {
        face.a = static_cast<std::uint16_t>(face.a + nBase);
        face.b = static_cast<std::uint16_t>(face.b + nBase);
        face.c = static_cast<std::uint16_t>(face.c + nBase);
        block.faces.push_back(face);
        block.faceNormals.push_back({0, 0, 1});
    }
}

// Channel 0 (one UV vertex per vertex), one material group and strips over the faces.
void FinishBlock(GeometryBlockDesc& block, bool bLists) {
    UvChannelRecordDesc channel;
    for (const MeshFaceDesc& face : block.faces) channel.corners.push_back({face.a, face.b, face.c});
    for (const MeshVertexDesc& v : block.vertices)
        channel.coordinates.push_back({(v.position[0] + v.position[2]) * 0.5f, v.position[1] * 0.5f, 0});
    block.channels[0] = channel;
    block.groupFaceCounts = {static_cast<std::int32_t>(block.faces.size())};
    (void)MakeDrawGroups(block, bLists);
}

}  // namespace

GeometryBlockDesc MakeBoxBlock(Float3 centre, Float3 half, bool bLists) {
    GeometryBlockDesc block;
    for (int k = 0; k < 8; ++k) {
        MeshVertexDesc v;
        v.position = {centre[0] + ((k & 1) ? half[0] : -half[0]), centre[1] + ((k & 2) ? half[1] : -half[1]),
                      centre[2] + ((k & 4) ? half[2] : -half[2])};
        v.normal = {(k & 1) ? 0.577f : -0.577f, (k & 2) ? 0.577f : -0.577f, (k & 4) ? 0.577f : -0.577f};
        block.vertices.push_back(v);
    }
    static const std::uint16_t kFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                                {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                                {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& f : kFaces) {
        block.faces.push_back({f[0], f[1], f[2], 0, 0, -1, 0});
        block.faceNormals.push_back({0, 0, 1});
    }
    FinishBlock(block, bLists);
    return block;
}

std::vector<std::uint8_t> PartMeshBytes(const PartMeshDesc& mesh, std::vector<std::size_t>* pRecordEnds) {
    std::vector<std::uint8_t> out;
    AppendFixedName(out, mesh.version, 15);
    Mark(pRecordEnds, out);
    AppendFixedName(out, mesh.name, 128);
    Mark(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(mesh.bones.size()));
    Mark(pRecordEnds, out);
    for (const BoneRecordDesc& bone : mesh.bones) AppendBoneRecord(out, bone), Mark(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(mesh.nodes.size()));
    Mark(pRecordEnds, out);
    for (const MeshNodeDesc& node : mesh.nodes) AppendMeshNode(out, node), Mark(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(mesh.shadowNodes.size()));
    Mark(pRecordEnds, out);
    for (const MeshNodeDesc& node : mesh.shadowNodes) AppendMeshNode(out, node), Mark(pRecordEnds, out);
    AppendMotionRecord(out, mesh.animation);
    Mark(pRecordEnds, out);
    return out;
}

std::vector<std::uint8_t> PrefabBytes(const PrefabDesc& prefab, std::vector<std::size_t>* pRecordEnds) {
    std::vector<std::uint8_t> out;
    AppendFixedName(out, prefab.version, 15);
    Mark(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(prefab.nodes.size()));
    Mark(pRecordEnds, out);
    for (const MeshNodeDesc& node : prefab.nodes) AppendMeshNode(out, node), Mark(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(prefab.bones.size()));
    Mark(pRecordEnds, out);
    for (const BoneRecordDesc& bone : prefab.bones) AppendBoneRecord(out, bone), Mark(pRecordEnds, out);
    for (const ControllerRecordDesc& controller : prefab.controllers)
        AppendControllerRecord(out, controller), Mark(pRecordEnds, out);
    for (float f : prefab.sphere) AppendF32(out, f);
    Mark(pRecordEnds, out);
    AppendF32(out, prefab.time);
    AppendF32(out, prefab.speed);
    AppendF32(out, prefab.length);
    Mark(pRecordEnds, out);
    return out;
}

PartMeshDesc MakeDemoCarBody() {
    PartMeshDesc mesh;
    mesh.name = "CAR_Demo_Body";
    const Float3 wheels[4] = {
        {-0.9f, 0.4f, 1.3f}, {0.9f, 0.4f, 1.3f}, {-0.9f, 0.4f, -1.3f}, {0.9f, 0.4f, -1.3f}};
    for (int i = 0; i < 4; ++i)
        mesh.bones.push_back(TranslatedBone(kDemoCarWheelBones[i], "", wheels[i], wheels[i]));
    mesh.bones.push_back(TranslatedBone("CAR_Demo_Gun_Mount", "", {0, 1.3f, 0.2f}, {0, 1.3f, 0.2f}));
    mesh.bones.push_back(
        TranslatedBone("CAR_Demo_Gun", "CAR_Demo_Gun_Mount", {0, 0.15f, 0}, {0, 1.45f, 0.2f}));
    mesh.bones.push_back(
        TranslatedBone("CAR_Demo_Muzzle_L", "CAR_Demo_Gun", {-0.1f, 0, 0.8f}, {-0.1f, 1.45f, 1.0f}));
    mesh.bones.push_back(
        TranslatedBone("CAR_Demo_Muzzle_R", "CAR_Demo_Gun", {0.1f, 0, 0.8f}, {0.1f, 1.45f, 1.0f}));
    mesh.bones.push_back(TranslatedBone("CAR_Demo_Seat", "", {0, 0.9f, -0.2f}, {0, 0.9f, -0.2f}));
    // The steering wheel's bone, turned by the car's node animator.
    mesh.bones.push_back(TranslatedBone(kDemoCarSteeringBone, "", {0, 1.1f, 0.5f}, {0, 1.1f, 0.5f}));

    const MaterialRecordDesc paint = Textured("CarPaint", "kv_car_demo.dds");
    MeshNodeDesc hull = BoxNode("CAR_Demo_Hull", "NULL", {0, 0.8f, 0}, {0.85f, 0.35f, 2.0f}, paint);
    hull.lods.push_back(MakeBoxBlock({0, 0.8f, 0}, {0.85f, 0.35f, 2.0f}, true));
    mesh.nodes.push_back(hull);
    MaterialRecordDesc glass = Textured("CarGlass_AB", "kv_car_glass.dds");
    glass.states[0] = 1;  // alpha blending
    mesh.nodes.push_back(BoxNode("CAR_Demo_Glass", "NULL", {0, 1.2f, -0.2f}, {0.7f, 0.15f, 0.6f}, glass));
    mesh.nodes.push_back(BoxNode("Seat[0]_Dash", "NULL", {0, 1.0f, 0.6f}, {0.6f, 0.05f, 0.1f}, paint));
    mesh.nodes.push_back(BoxNode("Seat[0,1]_Mirror", "NULL", {0, 1.4f, 0.4f}, {0.1f, 0.05f, 0.02f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Seat", "CAR_Demo_Seat", {0, 0.9f, -0.2f}, {0.3f, 0.1f, 0.3f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Gun", "CAR_Demo_Gun", {0, 1.45f, 0.6f}, {0.05f, 0.05f, 0.4f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Gun_Mount", "CAR_Demo_Gun_Mount", {0, 1.3f, 0.2f}, {0.15f, 0.1f, 0.15f}, paint));
    mesh.nodes.push_back(BoxNode("CAR_Demo_Muzzle_L", "CAR_Demo_Muzzle_L", {-0.1f, 1.45f, 1.0f},
                                 {0.02f, 0.02f, 0.02f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Muzzle_R", "CAR_Demo_Muzzle_R", {0.1f, 1.45f, 1.0f}, {0.02f, 0.02f, 0.02f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_SteeringWheel", kDemoCarSteeringBone, {0, 1.1f, 0.5f}, {0.2f, 0.2f, 0.02f}, paint));
    MeshNodeDesc shadow = BoxNode("CAR_Demo_Body_SHADOW", "NULL", {0, 0.7f, 0}, {0.9f, 0.4f, 2.0f}, {});
    shadow.geometry.channels[0].reset();
    (void)MakeDrawGroups(shadow.geometry, false);
    mesh.shadowNodes.push_back(shadow);

    // The gun recoils once; its scale track carries the event times (the keys after the first).
    mesh.animation.playMode = 1;
    mesh.animation.name = "CAR_Demo_Recoil";
    mesh.animation.length = 0.5f;
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    ControllerRecordDesc gun;
    gun.name = "CAR_Demo_Gun";
    gun.length = 0.5f;
    gun.positions = {{{0, 0.15f, 0}, 0.0f}, {{0, 0.15f, -0.2f}, 0.1f}, {{0, 0.15f, 0}, 0.5f}};
    gun.scales = {{{1, 1, 1}, 0.0f}, {{1, 1, 1}, 0.1f}, {{1, 1, 1}, 0.5f}};
    for (std::size_t k = 1; k < gun.scales.size(); ++k) mesh.animation.values.push_back(gun.scales[k].time);
    mesh.animation.controllers[5] = gun;
    return mesh;
}

PartMeshDesc MakeDemoCarWheel() {
    PartMeshDesc mesh;
    mesh.name = "CAR_Demo_Wheel";
    mesh.bones.push_back(TranslatedBone("Wheel", "", {0, 0, 0}, {0, 0, 0}));
    MeshNodeDesc tyre;
    tyre.name = "CAR_Demo_Wheel_Tyre";
    tyre.geometry = MakeBoxBlock({0, 0, 0}, {0.15f, 0.4f, 0.4f});
    // The hub plate sits off the axle, so a turn of the wheel moves it.
    AppendBlockBoxTo(tyre.geometry, {0.17f, 0.2f, 0.0f}, {0.02f, 0.12f, 0.12f});
    FinishBlock(tyre.geometry, false);
    SkinRigidly(tyre.geometry, "Wheel", 0, {0, 0, 0});
    tyre.material = Textured("Tyre", "kv_car_wheel.dds");
    mesh.nodes.push_back(tyre);
    mesh.animation.name = "CAR_Demo_Wheel_Idle";
    mesh.animation.controllers.assign(1, std::nullopt);
    return mesh;
}

PartMeshDesc MakeDemoCarTurret() {
    PartMeshDesc mesh;
    mesh.name = "CAR_Demo_Turret";
    mesh.bones.push_back(TranslatedBone("CAR_Demo_Turret_Ring", "", {0, 0, 0}, {0, 0, 0}));
    mesh.bones.push_back(TranslatedBone("CAR_Demo_Gunner", "", {0, 0.1f, -0.15f}, {0, 0.1f, -0.15f}));
    const MaterialRecordDesc paint = Textured("TurretPaint", "kv_car_demo.dds");
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Turret_Dome", "CAR_Demo_Turret_Ring", {0, 0, 0}, {0.2f, 0.1f, 0.2f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Gunner", "CAR_Demo_Gunner", {0, 0.1f, -0.15f}, {0.1f, 0.02f, 0.1f}, paint));
    mesh.animation.name = "CAR_Demo_Turret_Idle";
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    return mesh;
}

PartMeshDesc MakeDemoCarCannon() {
    PartMeshDesc mesh;
    mesh.name = "CAR_Demo_Cannon";
    mesh.bones.push_back(TranslatedBone("CAR_Demo_Cannon_Barrel", "", {0, 0, 0}, {0, 0, 0}));
    mesh.bones.push_back(TranslatedBone("CAR_Demo_Cannon_Muzzle_L", "CAR_Demo_Cannon_Barrel",
                                        {-0.04f, 0, 0.5f}, {-0.04f, 0, 0.5f}));
    mesh.bones.push_back(TranslatedBone("CAR_Demo_Cannon_Muzzle_R", "CAR_Demo_Cannon_Barrel",
                                        {0.04f, 0, 0.5f}, {0.04f, 0, 0.5f}));
    const MaterialRecordDesc paint = Textured("CannonPaint", "kv_car_demo.dds");
    mesh.nodes.push_back(BoxNode("CAR_Demo_Cannon_Barrel", "CAR_Demo_Cannon_Barrel", {0, 0, 0.25f},
                                 {0.06f, 0.03f, 0.25f}, paint));
    mesh.nodes.push_back(BoxNode("CAR_Demo_Cannon_Muzzle_L", "CAR_Demo_Cannon_Muzzle_L", {-0.04f, 0, 0.5f},
                                 {0.01f, 0.01f, 0.01f}, paint));
    mesh.nodes.push_back(BoxNode("CAR_Demo_Cannon_Muzzle_R", "CAR_Demo_Cannon_Muzzle_R", {0.04f, 0, 0.5f},
                                 {0.01f, 0.01f, 0.01f}, paint));
    // The barrel kicks back once per shot.
    mesh.animation.playMode = 1;
    mesh.animation.name = "CAR_Demo_Cannon_Recoil";
    mesh.animation.length = 0.4f;
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    ControllerRecordDesc barrel;
    barrel.name = "CAR_Demo_Cannon_Barrel";
    barrel.length = 0.4f;
    barrel.positions = {{{0, 0, 0}, 0.0f}, {{0, 0, -0.1f}, 0.08f}, {{0, 0, 0}, 0.4f}};
    barrel.scales = {{{1, 1, 1}, 0.0f}, {{1, 1, 1}, 0.08f}, {{1, 1, 1}, 0.4f}};
    mesh.animation.controllers[0] = barrel;
    return mesh;
}

PartMeshDesc MakeDemoCarCockpit() {
    PartMeshDesc mesh;
    mesh.name = "1st_CAR_Demo_Body";
    mesh.bones.push_back(TranslatedBone("Steer", "", {0, 1.1f, 0.5f}, {0, 1.1f, 0.5f}));
    const MaterialRecordDesc paint = Textured("Cockpit", "kv_car_demo.dds");
    mesh.nodes.push_back(BoxNode("Seat[0]_Dash", "NULL", {0, 1.0f, 0.7f}, {0.7f, 0.1f, 0.15f}, paint));
    mesh.nodes.push_back(
        BoxNode("Seat[0]_SteeringWheel", "Steer", {0, 1.1f, 0.5f}, {0.2f, 0.2f, 0.02f}, paint));
    mesh.nodes.push_back(
        BoxNode("Seat[0,1]_RoofFrame", "NULL", {0, 1.5f, 0.3f}, {0.8f, 0.03f, 0.03f}, paint));
    mesh.animation.name = "1st_CAR_Demo_Idle";
    mesh.animation.controllers.assign(1, std::nullopt);
    return mesh;
}

AseSceneDesc MakeDemoCarInfoAse() {
    AseSceneDesc scene;
    scene.materials.push_back({"InfoPaint", "kv_car_demo.dds", "", "", {}});
    const AseVec3 places[] = {{0, 0.8f, -1.6f}, {0, 0.5f, 1.5f}, {0, 0.5f, -1.5f}, {0, 1.1f, 0.5f}};
    for (std::size_t i = 0; i < std::size(kDemoCarInfoNodes); ++i) {
        AseObjectDesc node;
        node.name = kDemoCarInfoNodes[i];
        node.materialRef = 0;
        const AseVec3& p = places[i];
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

AseSceneDesc MakeDemoRotorAse() {
    AseSceneDesc scene;
    scene.firstFrame = 0.0f;
    scene.lastFrame = 30.0f;  // one second at 30 frames
    scene.frameSpeed = 30.0f;
    scene.ticksPerFrame = 160.0f;
    scene.materials.push_back({"RotorPaint", "kv_car_demo.dds", "", "", {}});
    AseObjectDesc hub;
    hub.name = "Rotor_Hub";
    hub.helper = true;
    hub.hasMesh = false;
    hub.rows[3] = {0, 2.0f, 0};
    hub.position = {0, 2.0f, 0};
    hub.rotationTcbKeys = {{0, {0, 0, 1}, 0.0f}, {2400, {0, 0, 1}, 3.14159f}, {4800, {0, 0, 1}, 3.14159f}};
    scene.objects.push_back(hub);
    auto blades = [&](const std::string& name, float fHalfLength) {
        AseObjectDesc object;
        object.name = name;
        object.parent = "Rotor_Hub";
        object.materialRef = 0;
        object.vertices = {{-fHalfLength, 1.95f, -0.1f}, {fHalfLength, 1.95f, -0.1f},
                           {fHalfLength, 1.95f, 0.1f},   {-fHalfLength, 1.95f, 0.1f},
                           {-0.1f, 1.95f, -fHalfLength}, {0.1f, 1.95f, -fHalfLength},
                           {0.1f, 1.95f, fHalfLength},   {-0.1f, 1.95f, fHalfLength}};
        object.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}, {4, 5, 6, 0}, {4, 6, 7, 0}};
        object.textureVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        object.textureFaces = {{0, 1, 2}, {0, 2, 3}, {0, 1, 2}, {0, 2, 3}};
        for (std::size_t v = 0; v < object.vertices.size(); ++v) {
            AsePhysiqueDesc physique;
            physique.rigidBone = "Rotor_Hub";
            object.physique.push_back(physique);
        }
        return object;
    };
    scene.objects.push_back(blades("Seat[0,1,2,3]_BH_Fprofel_rot01", 3.0f));
    scene.objects.push_back(blades("LOD1_Seat[0,1,2,3]_BH_Fprofel_rot01", 2.5f));
    AseObjectDesc events;
    events.name = "Node_Nodification";
    events.vertices = {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}};
    events.faces = {{0, 1, 2, 0}};
    events.scaleKeys = {{0, {1, 1, 1}}, {1600, {1, 1, 1}}, {3200, {1, 1, 1}}};
    scene.objects.push_back(events);
    AseObjectDesc shadow;
    shadow.name = "Rotor_SHADOW";
    shadow.vertices = {{-3, 1.9f, -0.1f}, {3, 1.9f, -0.1f}, {3, 1.9f, 0.1f}, {-3, 1.9f, 0.1f}};
    shadow.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    scene.objects.push_back(shadow);
    return scene;
}

std::uint32_t DemoFlagColour(int nTeam) {
    switch (nTeam) {
        case 1:
            return 0xFFC03030u;
        case 2:
            return 0xFF3050C0u;
        default:
            return 0xFFE0E0E0u;
    }
}

PrefabDesc MakeDemoFlag(int nTeam) {
    PrefabDesc flag;
    const std::string texture = "kv_flag_" + std::to_string(nTeam) + ".dds";
    const char* kBones[3] = {"Flag_B0", "Flag_B1", "Flag_B2"};
    const Float3 world[3] = {{0, 0, 2.6f}, {0.5f, 0, 2.6f}, {1.0f, 0, 2.6f}};
    for (int b = 0; b < 3; ++b) {
        const Float3 local = b == 0 ? world[0] : Float3{0.5f, 0, 0};
        flag.bones.push_back(TranslatedBone(kBones[b], b == 0 ? "" : kBones[b - 1], local, world[b]));
        ControllerRecordDesc wave;
        wave.name = kBones[b];
        wave.length = 2.0f;
        const float fAmplitude = 0.25f + 0.2f * static_cast<float>(b);
        wave.rotations = {{AxisRotation({0, 0, 1}, 0.0f), 0.0f},
                          {AxisRotation({0, 0, 1}, fAmplitude), 0.5f},
                          {AxisRotation({0, 0, 1}, 0.0f), 1.0f},
                          {AxisRotation({0, 0, 1}, -fAmplitude), 1.5f},
                          {AxisRotation({0, 0, 1}, 0.0f), 2.0f}};
        flag.controllers.push_back(wave);
    }
    const MaterialRecordDesc material = Textured("Flag", texture);
    MeshNodeDesc pole = BoxNode("Flag_Pole", "NULL", {0, 0, 1.5f}, {0.04f, 0.04f, 1.5f}, material);
    flag.nodes.push_back(pole);
    // The cloth: four columns of two vertices from the pole outwards, each column on the bone
    // nearest to it, faces on both sides.
    MeshNodeDesc cloth;
    cloth.name = "Flag_Cloth";
    cloth.parentName = "NULL";
    cloth.material = material;
    GeometryBlockDesc& block = cloth.geometry;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r) {
            MeshVertexDesc v;
            v.position = {0.5f * static_cast<float>(c), 0, r == 0 ? 2.2f : 3.0f};
            v.normal = {0, -1, 0};
            block.vertices.push_back(v);
            const int b = std::min(c, 2);
            SkinVertexRecordDesc skin;
            skin.kind = 0;
            skin.influences.push_back(
                {kBones[b],
                 1.0f,
                 b,
                 {v.position[0] - world[b][0], v.position[1] - world[b][1], v.position[2] - world[b][2]},
                 v.normal});
            block.skin.push_back(skin);
        }
    for (std::uint16_t c = 0; c < 3; ++c) {
        const auto a = static_cast<std::uint16_t>(2 * c);
        const std::uint16_t quad[2][3] = {
            {a, static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 3)},
            {a, static_cast<std::uint16_t>(a + 3), static_cast<std::uint16_t>(a + 1)}};
        for (const auto& f : quad) {
            block.faces.push_back({f[0], f[1], f[2], 0, 0, -1, 0});
            block.faces.push_back({f[0], f[2], f[1], 0, 0, -1, 0});
            block.faceNormals.push_back({0, -1, 0});
            block.faceNormals.push_back({0, 1, 0});
        }
    }
    FinishBlock(block, false);
    flag.nodes.push_back(cloth);
    double sum[3] = {0, 0, 0};
    int nVertices = 0;
    for (const MeshNodeDesc& node : flag.nodes)
        for (const MeshVertexDesc& v : node.geometry.vertices) {
            for (int k = 0; k < 3; ++k) sum[k] += v.position[static_cast<std::size_t>(k)];
            ++nVertices;
        }
    const Float3 mean{static_cast<float>(sum[0] / nVertices), static_cast<float>(sum[1] / nVertices),
                      static_cast<float>(sum[2] / nVertices)};
    float fMaxSq = 0.0f;
    for (const MeshNodeDesc& node : flag.nodes)
        for (const MeshVertexDesc& v : node.geometry.vertices) {
            const float dx = v.position[0] - mean[0], dy = v.position[1] - mean[1],
                        dz = v.position[2] - mean[2];
            fMaxSq = std::max(fMaxSq, dx * dx + dy * dy + dz * dz);
        }
    flag.sphere = {mean[0], mean[2], mean[1], std::sqrt(fMaxSq)};
    flag.length = 2.0f;
    flag.speed = 1.0f;
    return flag;
}

}  // namespace formats
