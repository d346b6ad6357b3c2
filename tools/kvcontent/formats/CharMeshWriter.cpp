#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/DemoWeaponShapes.h"
#include "tools/kvcontent/formats/SoldierBodyWriter.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace formats {

namespace {

void AppendI16(std::vector<std::uint8_t>& out, std::int16_t nValue) {
    const auto u = static_cast<std::uint16_t>(nValue);
    out.push_back(static_cast<std::uint8_t>(u));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

void Mark(std::vector<std::size_t>* pEnds, const std::vector<std::uint8_t>& out) {
    if (pEnds != nullptr) pEnds->push_back(out.size());
}

using BoneSpec = SkeletonBoneSpec;

// Bones with translation-only bind poses, after the mesh's own; returns the world positions of
// all its bones.
std::vector<Float3> AddBones(CharMeshDesc& mesh, const std::vector<BoneSpec>& specs) {
    std::vector<Float3> world;
    for (const BoneRecordDesc& bone : mesh.bones)
        world.push_back({bone.bindMatrix[12], bone.bindMatrix[13], bone.bindMatrix[14]});
    for (const BoneSpec& entry : specs) {
        Float3 base{};
        for (std::size_t i = 0; i < mesh.bones.size(); ++i)
            if (mesh.bones[i].name == entry.parent) base = world[i];
        const Float3 at{base[0] + entry.offset[0], base[1] + entry.offset[1], base[2] + entry.offset[2]};
        BoneRecordDesc bone;
        bone.channel = entry.channel;
        bone.name = entry.name;
        bone.parentName = entry.parent;
        bone.bindMatrix = TranslationMatrix16(at[0], at[1], at[2]);
        bone.matrix = bone.bindMatrix;
        bone.bindLocalMatrix = TranslationMatrix16(entry.offset[0], entry.offset[1], entry.offset[2]);
        bone.position = entry.offset;
        mesh.bones.push_back(bone);
        world.push_back(at);
    }
    return world;
}

int BoneIndex(const CharMeshDesc& mesh, const std::string& name) {
    for (std::size_t i = 0; i < mesh.bones.size(); ++i)
        if (mesh.bones[i].name == name) return static_cast<int>(i);
    return -1;
}

// A box of eight vertices and twelve faces per limb, from a bone towards its end, with the far
// ring blended half and half with the child bone when one is named.
void AddLimb(GeometryBlockDesc& block, const CharMeshDesc& mesh, const std::vector<Float3>& world,
             const std::string& bone, const std::string& child, Float3 end, float fHalf) {
    const int b = BoneIndex(mesh, bone);
    const int c = child.empty() ? -1 : BoneIndex(mesh, child);
    const Float3 from = world[static_cast<std::size_t>(b)];
    const auto nBase = static_cast<std::uint16_t>(block.vertices.size());
    // The limb's long axis picks the two axes its rings spread along.
    const Float3 d{end[0] - from[0], end[1] - from[1], end[2] - from[2]};
    const bool bAlongY = std::fabs(d[1]) > std::fabs(d[0]) && std::fabs(d[1]) > std::fabs(d[2]);
    const bool bAlongZ = std::fabs(d[2]) >= std::fabs(d[0]);
    // The model draws the mesh with y and z swapped, a mirror, under its materials' cull mode 2: a
    // face shows when it is wound counter-clockwise seen from outside in the mesh's own axes. The
    // rings' corner order keeps that winding for a limb pointing up z; pointing the other way
    // along z, or along x or y (whose corner order is the mirror of z's), turns it inside out
    // unless the faces are wound back.
    const float fAlong = bAlongY ? d[1] : (bAlongZ ? d[2] : d[0]);
    const bool bWindBack = bAlongY || !bAlongZ ? fAlong > 0.0f : fAlong < 0.0f;
    for (int ring = 0; ring < 2; ++ring) {
        const Float3 centre = ring == 0 ? from : end;
        for (int k = 0; k < 4; ++k) {
            const float a = (k & 1) ? fHalf : -fHalf;
            const float e = (k & 2) ? fHalf : -fHalf;
            MeshVertexDesc v;
            if (bAlongY) {
                v.position = {centre[0] + a, centre[1], centre[2] + e};
                v.normal = {a, 0, e};
            } else {
                v.position = bAlongZ ? Float3{centre[0] + a, centre[1] + e, centre[2]}
                                     : Float3{centre[0], centre[1] + e, centre[2] + a};
                v.normal = bAlongZ ? Float3{a, e, 0} : Float3{0, e, a};
            }
            block.vertices.push_back(v);
            auto local = [&](int nBone) {
                const Float3& o = world[static_cast<std::size_t>(nBone)];
                return Float3{v.position[0] - o[0], v.position[1] - o[1], v.position[2] - o[2]};
            };
            SkinVertexRecordDesc skin;
            if (ring == 1 && c >= 0) {
                skin.kind = 1;
                skin.influences.push_back({bone, 0.5f, b, local(b), v.normal});
                skin.influences.push_back({child, 0.5f, c, local(c), v.normal});
            } else {
                skin.kind = 0;
                skin.influences.push_back({bone, 1.0f, b, local(b), v.normal});
            }
            block.skin.push_back(skin);
        }
    }
    static const std::uint16_t kFaces[12][3] = {{0, 1, 5}, {0, 5, 4}, {1, 3, 7}, {1, 7, 5},
                                                {3, 2, 6}, {3, 6, 7}, {2, 0, 4}, {2, 4, 6},
                                                {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    for (const auto& f : kFaces) {
        MeshFaceDesc face;
        face.a = static_cast<std::uint16_t>(nBase + f[0]);
        face.b = static_cast<std::uint16_t>(nBase + f[bWindBack ? 2 : 1]);
        face.c = static_cast<std::uint16_t>(nBase + f[bWindBack ? 1 : 2]);
        face.materialId = 0;
        block.faces.push_back(face);
        block.faceNormals.push_back({0, 0, 1});
    }
}

// Channel 0 with one UV vertex per vertex, one material group, and the draw groups.
void FinishBlock(GeometryBlockDesc& block) {
    UvChannelRecordDesc channel;
    for (const MeshFaceDesc& face : block.faces) channel.corners.push_back({face.a, face.b, face.c});
    for (std::size_t i = 0; i < block.vertices.size(); ++i)
        channel.coordinates.push_back(
            {block.vertices[i].position[0] * 0.5f, block.vertices[i].position[2] * 0.5f, 0});
    block.channels[0] = channel;
    block.groupFaceCounts = {static_cast<std::int32_t>(block.faces.size())};
    (void)MakeDrawGroups(block, true);
}

MaterialRecordDesc TexturedMaterial(const std::string& name, const std::string& texture) {
    MaterialRecordDesc material;
    material.enabled = 1;
    material.name = name;
    material.textureName = texture;
    return material;
}

// A rigid box node hanging from a bone, in the mesh's bind-pose space.
MeshNodeDesc RigidBox(const std::string& name, const std::string& parent, Float3 centre, Float3 half,
                      const MaterialRecordDesc& material) {
    MeshNodeDesc node;
    node.name = name;
    node.parentName = parent;
    GeometryBlockDesc& block = node.geometry;
    for (int k = 0; k < 8; ++k) {
        MeshVertexDesc v;
        v.position = {centre[0] + ((k & 1) ? half[0] : -half[0]), centre[1] + ((k & 2) ? half[1] : -half[1]),
                      centre[2] + ((k & 4) ? half[2] : -half[2])};
        v.normal = {(k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f};
        block.vertices.push_back(v);
    }
    static const std::uint16_t kFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                                {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                                {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& f : kFaces) {
        block.faces.push_back({f[0], f[1], f[2], 0, 0, -1, 0});
        block.faceNormals.push_back({0, 0, 1});
    }
    FinishBlock(block);
    node.material = material;
    return node;
}

ControllerRecordDesc Swing(const std::string& bone, Float3 axis, float fAngle, float fLength) {
    ControllerRecordDesc controller;
    controller.name = bone;
    controller.length = fLength;
    controller.rotations = {{AxisRotation(axis, 0.0f), 0.0f},
                            {AxisRotation(axis, fAngle), fLength * 0.5f},
                            {AxisRotation(axis, 0.0f), fLength}};
    return controller;
}

// The demo item table's weapons (numbers 0..25 and the hand tools 50..53) as the soldier models name their
// parts: nodes on the first-person and third-person model, and the muzzle-flash and shell-ejection links (the
// first-person model names its own for weapons 3 and 16).
struct DemoWeaponParts {
    int number;
    std::vector<const char*> firstPersonNodes;
    std::vector<const char*> thirdPersonNodes;
    const char* flash;
    const char* out;
    const char* firstPersonFlash;
    const char* firstPersonOut;
};

const std::vector<const char*> kHealingKitFirstPerson = {"injec_body", "injec_mag", "injec_potion",
                                                         "injec_pull_reload", "injec_trigger"};

const std::vector<DemoWeaponParts>& DemoWeapons() {
    static const std::vector<DemoWeaponParts> weapons = {
        {0, {"knife_1st"}, {"knife"}, "NODE_Box01", nullptr, nullptr, nullptr},
        {2,
         {"Colt_body", "Colt_mag", "Colt_reload", "Colt_trigger", "Colt_trigger02"},
         {"gun"},
         "NODE_gun_flame",
         "NODE_gun_out",
         nullptr,
         nullptr},
        {3,
         {"der_body", "der_mag", "der_reload", "der_trigger"},
         {"dersert_gun"},
         "NODE_dergun_flame",
         "NODE_dergun_out",
         "NODE_gun_flame",
         "NODE_gun_out"},
        {4,
         {"MP5ka_body", "MP5ka_mag", "MP5ka_reload", "MP5ka_trigger"},
         {"mp5ka_3rd"},
         "NODE_MP5Ka_flame",
         "NODE_MP5Ka_out",
         nullptr,
         nullptr},
        {5,
         {"revolver_body", "revolver_reload01"},
         {"magnum"},
         "NODE_MAGNUM_flame",
         "NODE_MP5Ka_out",
         nullptr,
         nullptr},
        {6,
         {"glock_body", "glock_mag", "glock_reloader", "glock_tigger"},
         {"glock"},
         "NODE_glock_flame",
         "NODE_glock_out",
         nullptr,
         nullptr},
        {7,
         {"AK_ac", "AK_body", "AK_mag", "AK_reload", "AK_trigger"},
         {"AK"},
         "NODE_ak_flame",
         "NODE_ak_out",
         nullptr,
         nullptr},
        {8,
         {"k2_acc", "k2_body", "k2_mag", "k2_reload"},
         {"K2"},
         "NODE_K2_flame",
         "NODE_K2_out",
         nullptr,
         nullptr},
        {9,
         {"M4_Body", "M4_mag", "M4_reload_pull", "M4_trigger"},
         {"M4_3rd"},
         "NODE_M4_flame",
         "NODE_M4_out",
         nullptr,
         nullptr},
        {10,
         {"famas_body", "famas_mag", "famas_reload", "famas_trigger"},
         {"FAMAS"},
         "NODE_FAMAS_flame",
         "NODE_FAMAS_out",
         nullptr,
         nullptr},
        {13,
         {"J89T_body", "J89T_mag", "J89T_reload"},
         {"J89T"},
         "NODE_J89T_flame",
         "NODE_J89T_out",
         nullptr,
         nullptr},
        {14,
         {"G36_mag", "G36_reload", "G36_reload_in", "G36C"},
         {"G36_mag", "G36C"},
         "NODE_g36c_flame",
         "NODE_g36_out",
         nullptr,
         nullptr},
        {15,
         {"G36_100", "G36_reload", "G36_reload_in", "G36C"},
         {"G36C", "G36drum"},
         "NODE_g36c_flame",
         "NODE_g36_out",
         nullptr,
         nullptr},
        {16,
         {"G36", "G36_mag", "G36_reload", "G36_reload_in"},
         {"G36_mag", "HKG36"},
         "NODE_g36_flame",
         "NODE_g36_out",
         "NODE_hkg36_flame",
         nullptr},
        {17,
         {"G36", "G36_100", "G36_reload", "G36_reload_in"},
         {"G36drum", "HKG36"},
         "NODE_g36_flame",
         "NODE_g36_out",
         "NODE_hkg36_flame",
         nullptr},
        {18,
         {"HKmp5_body", "HKmp5_mag", "HKmp5_reload", "HKmp5_trigger"},
         {"HKmp5_3rd"},
         "NODE_HKmp5_flame",
         "NODE_HKmp5_out",
         nullptr,
         nullptr},
        {19,
         {"P90_body", "P90_mag", "P90_reload", "P90_trigger"},
         {"P90_3rd"},
         "NODE_P90_flame",
         "NODE_P90_out",
         nullptr,
         nullptr},
        {20,
         {"UZI_acc", "UZI_body", "UZI_mag", "UZI_reload"},
         {"UZI_3rd"},
         "NODE_UZI_flame",
         "NODE_UZI_out",
         nullptr,
         nullptr},
        {21,
         {"MAC10_body", "MAC10_hand01", "MAC10_hand02", "MAC10_hand03", "MAC10_mag", "MAC10_reload"},
         {"Mac10m"},
         "NODE_MAC10_flame",
         "NODE_MAC10_out",
         nullptr,
         nullptr},
        {22,
         {"k1", "k1_acc_B01", "k1_acc_B02", "k1_acc_F", "k1_mag", "k1_reload"},
         {"K1"},
         "NODE_k1_flame",
         "NODE_k1_out",
         nullptr,
         nullptr},
        {23,
         {"Psg_body", "Psg_mag", "Psg_reload"},
         {"psg-1"},
         "NODE_psg-1_flame",
         "NODE_psg-1_out",
         nullptr,
         nullptr},
        {24, {"m82", "m82_mag", "m82_reload"}, {"m82"}, "NODE_m82_flame", "NODE_m82_out", nullptr, nullptr},
        {25, {"aug_body", "aug_reload"}, {"aug_3rd"}, "NODE_aug_flame", "NODE_aug_out", nullptr, nullptr},
        // The healing kits and the repair tool: held in the hand, found by the box link.
        {50, kHealingKitFirstPerson, {"inject_3rd"}, "NODE_Box01", nullptr, nullptr, nullptr},
        {51, kHealingKitFirstPerson, {"inject_3rd"}, "NODE_Box01", nullptr, nullptr, nullptr},
        {52, kHealingKitFirstPerson, {"inject_3rd"}, "NODE_Box01", nullptr, nullptr, nullptr},
        {53, {"spanner01"}, {"spanner_3rd"}, "NODE_Box01", nullptr, nullptr, nullptr},
    };
    return weapons;
}

bool HasNode(const CharMeshDesc& mesh, const std::string& name) {
    for (const MeshNodeDesc& node : mesh.nodes)
        if (node.name == name) return true;
    return false;
}

bool HasLink(const CharMeshDesc& mesh, const std::string& name) {
    for (const LinkRecordDesc& link : mesh.links)
        if (link.name == name) return true;
    return false;
}

// A link under the bone, once per name.
void AddLinkOnce(CharMeshDesc& mesh, const char* name, const std::string& bone, Float3 offset) {
    if (name == nullptr || HasLink(mesh, name)) return;
    LinkRecordDesc link;
    link.name = name;
    link.parentName = bone;
    link.localMatrix = TranslationMatrix16(offset[0], offset[1], offset[2]);
    mesh.links.push_back(link);
}

// A small box node on the bone at the point, once per name; the k-th added box sits a little
// further along (fStep), so that the parts of a weapon do not overlap exactly.
void AddBoxOnce(CharMeshDesc& mesh, const std::string& name, const std::string& bone, Float3 at, float fHalf,
                const MaterialRecordDesc& material, float fStep = 0.02f) {
    if (HasNode(mesh, name)) return;
    const auto k = static_cast<float>(mesh.nodes.size() % 8);
    mesh.nodes.push_back(
        RigidBox(name, bone, {at[0], at[1] + fStep * k, at[2]}, {fHalf, fHalf, fHalf}, material));
}

// The first-person part a weapon is seen by: the one named its body, else the one plain name
// (no "_"), else a weapon's only part.
bool IsFirstPersonBody(const DemoWeaponParts& weapon, const std::string& node) {
    if (weapon.firstPersonNodes.size() == 1) return true;
    const bool bNamedBody = node.find("body") != std::string::npos || node.find("Body") != std::string::npos;
    bool bAnyNamedBody = false;
    for (const char* other : weapon.firstPersonNodes) {
        const std::string name = other;
        bAnyNamedBody =
            bAnyNamedBody || name.find("body") != std::string::npos || name.find("Body") != std::string::npos;
    }
    return bAnyNamedBody ? bNamedBody : node.find('_') == std::string::npos;
}

// The third-person weapon nodes with the shape of the demo item whose number names them; a node
// that weapons of different shapes share keeps the plain gun's.
DemoWeaponNodeShapes ThirdPersonWeaponShapes() {
    DemoWeaponNodeShapes shapes;
    for (const DemoWeaponParts& weapon : DemoWeapons()) {
        const EDemoWeaponShape shape = DemoWeaponShapeOfNumber(weapon.number);
        for (const char* node : weapon.thirdPersonNodes) {
            bool bSeen = false;
            for (auto& [name, seen] : shapes)
                if (name == node) {
                    bSeen = true;
                    if (seen != shape) seen = EDemoWeaponShape::Gun;
                }
            if (!bSeen) shapes.emplace_back(node, shape);
        }
    }
    return shapes;
}

// Each demo weapon's nodes on the bone and its links, for one of the two models; lengths times
// fSize. Both weapons point along y. In first person, where the weapon fills the lower middle of
// the view, each weapon's body is built in the demo item's shape and its own colours (see
// DemoFirstPersonWeaponNode), its magazine under it and its other parts inside it; in third person
// they are small boxes that ShapeDemoSoldierWeapons shapes.
void AddDemoWeapons(CharMeshDesc& mesh, bool bFirstPerson, const std::string& bone, Float3 at,
                    const MaterialRecordDesc& material, float fSize, Float3 kitGrip = {},
                    Float3 wrenchGrip = {}, float fToolSize = 1.0f) {
    const float fStep = (bFirstPerson ? 0.005f : 0.02f) * fSize;
    // The first-person muzzle is the end of the carbine's barrel, its shells leave above the grip.
    const Float3 flashAt = bFirstPerson ? DemoFirstPersonMuzzle() : Float3{0, 0.5f * fSize, 0};
    const Float3 outAt =
        bFirstPerson ? DemoFirstPersonGunOffset({1.5f, -2.0f, 2.0f}) : Float3{0, 0.2f * fSize, 0.05f * fSize};
    for (const DemoWeaponParts& weapon : DemoWeapons()) {
        const EDemoWeaponShape shape = DemoWeaponShapeOfNumber(weapon.number);
        for (const char* node : bFirstPerson ? weapon.firstPersonNodes : weapon.thirdPersonNodes) {
            // In first person a hand tool is held whole in the right hand; its other parts sit
            // inside it.
            if (bFirstPerson && IsDemoHandTool(shape) && !HasNode(mesh, node)) {
                const Float3 toolGrip = shape == EDemoWeaponShape::MedKit ? kitGrip : wrenchGrip;
                if (IsFirstPersonBody(weapon, node)) {
                    mesh.nodes.push_back(
                        DemoHandToolNode(mesh, node, bone, shape, toolGrip, fToolSize, kDemoWrenchAhead));
                } else {
                    const Float3 inside{toolGrip[0] * fToolSize, (toolGrip[1] + 0.02f) * fToolSize,
                                        (toolGrip[2] - 0.11f) * fToolSize};
                    AddBoxOnce(mesh, node, bone, inside, 0.01f * fToolSize, material, 0.0f);
                }
                continue;
            }
            // In first person each part is drawn in the weapon's own colours, not the arms'.
            if (bFirstPerson) {
                if (!HasNode(mesh, node))
                    mesh.nodes.push_back(DemoFirstPersonWeaponNode(
                        mesh, node, bone, shape,
                        IsFirstPersonBody(weapon, node) ? EDemoGunPart::Body : DemoGunPartOf(node)));
                continue;
            }
            AddBoxOnce(mesh, node, bone, at, 0.02f * fSize, material, fStep);
        }
        const char* flash =
            bFirstPerson && weapon.firstPersonFlash != nullptr ? weapon.firstPersonFlash : weapon.flash;
        const char* out =
            bFirstPerson && weapon.firstPersonOut != nullptr ? weapon.firstPersonOut : weapon.out;
        AddLinkOnce(mesh, flash, bone, flashAt);
        AddLinkOnce(mesh, out, bone, outAt);
    }
}

// The motion numbers (motion + 1) the soldier code's motion tables name, beyond the motions the
// characters have of their own; what the numbering means is the content's: the character files
// define it and the soldier code's tables follow it.
constexpr int kSoldierMotionCount = 350;
struct NumberedMotionRoles {
    std::vector<int> fire;    // upper-body events: the shot
    std::vector<int> reload;  // upper-body events: the magazine out and in
    std::vector<int> move;    // lower-body events: the footsteps
    std::vector<int> dodge;   // lower-body events: the roll's push-off and landing
};

const NumberedMotionRoles& ThirdPersonMotionRoles() {
    static const NumberedMotionRoles roles = {
        {23, 24, 25, 34, 35, 36, 48, 49, 50, 52, 53, 54, 59, 106, 111, 120, 121, 127},
        {131, 132, 256, 258},
        {96, 100, 102, 105, 138, 269, 270, 292, 293, 295, 296, 317, 318},
        {135, 136, 262, 266, 267, 268}};
    return roles;
}

const NumberedMotionRoles& FirstPersonMotionRoles() {
    // The arms report only the upper body's events: the legs' come from the soldier's body.
    static const NumberedMotionRoles roles = {{7, 104, 105, 106, 153, 218, 297}, {8, 154, 219, 298}, {}, {}};
    return roles;
}

bool HasNumber(const std::vector<int>& numbers, int nNumber) {
    for (int n : numbers)
        if (n == nNumber) return true;
    return false;
}

// Fills the mesh's motions up to kSoldierMotionCount with two-key motions of one bone: named after
// their role and number ("fire_23", "motion_140"), the shots and reloads bending the arm bone, the
// moves and dodges the leg bone, each with its events.
void AddNumberedMotions(CharMeshDesc& mesh, const NumberedMotionRoles& roles, const char* szArmBone,
                        const char* szLegBone) {
    for (int nIndex = static_cast<int>(mesh.motions.size()); nIndex < kSoldierMotionCount; ++nIndex) {
        const int nNumber = nIndex + 1;
        MotionRecordDesc motion;
        motion.length = 0.5f;
        const char* szRole = "motion";
        const char* szBone = szArmBone;
        float fAngle = 0.05f;
        if (HasNumber(roles.fire, nNumber)) {
            szRole = "fire";
            motion.playMode = 1;
            motion.values = {0.05f};
            fAngle = -0.3f;
        } else if (HasNumber(roles.reload, nNumber)) {
            szRole = "reload";
            motion.playMode = 1;
            motion.values = {0.15f, 0.35f};
            fAngle = 0.5f;
        } else if (HasNumber(roles.move, nNumber)) {
            szRole = "move";
            motion.values = {0.1f, 0.35f};
            szBone = szLegBone;
            fAngle = 0.6f;
        } else if (HasNumber(roles.dodge, nNumber)) {
            szRole = "dodge";
            motion.playMode = 1;
            motion.values = {0.1f, 0.4f};
            szBone = szLegBone;
            fAngle = 0.9f;
        }
        motion.name = std::string(szRole) + "_" + std::to_string(nNumber);
        ControllerRecordDesc bone;
        bone.name = szBone;
        bone.length = motion.length;
        bone.rotations = {{AxisRotation({1, 0, 0}, 0.0f), 0.0f},
                          {AxisRotation({1, 0, 0}, fAngle), motion.length}};
        motion.controllers.push_back(bone);
        mesh.motions.push_back(motion);
    }
}

}  // namespace

Matrix16 TranslationMatrix16(float x, float y, float z) {
    Matrix16 m = IdentityMatrix16();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Float4 AxisRotation(Float3 axis, float fRadians) {
    const float s = std::sin(fRadians * 0.5f);
    return {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(fRadians * 0.5f)};
}

std::vector<std::uint8_t> CharMeshBytes(const CharMeshDesc& mesh, std::vector<std::size_t>* pRecordEnds) {
    std::vector<std::uint8_t> out;
    AppendFixedName(out, mesh.version, 15);
    Mark(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(mesh.bones.size()));
    Mark(pRecordEnds, out);
    for (const BoneRecordDesc& bone : mesh.bones) AppendBoneRecord(out, bone), Mark(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(mesh.nodes.size()));
    Mark(pRecordEnds, out);
    for (const MeshNodeDesc& node : mesh.nodes) AppendMeshNode(out, node), Mark(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(mesh.motions.size()));
    Mark(pRecordEnds, out);
    for (const MotionRecordDesc& motion : mesh.motions)
        AppendMotionRecord(out, motion), Mark(pRecordEnds, out);
    AppendI32(out, mesh.channelCount);
    Mark(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(mesh.links.size()));
    Mark(pRecordEnds, out);
    for (const LinkRecordDesc& link : mesh.links) AppendLinkRecord(out, link), Mark(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(mesh.morphSlots.size()));
    Mark(pRecordEnds, out);
    for (const auto& slot : mesh.morphSlots) {
        AppendI16(out, slot ? 1 : 0);
        if (slot) AppendNodeMorphRecord(out, *slot);
        Mark(pRecordEnds, out);
    }
    AppendI32(out, static_cast<std::int32_t>(mesh.morphAnimations.size()));
    Mark(pRecordEnds, out);
    for (const MorphAnimationRecordDesc& animation : mesh.morphAnimations)
        AppendMorphAnimationRecord(out, animation), Mark(pRecordEnds, out);
    return out;
}

std::vector<std::uint8_t> HitVolumeBytes(const std::vector<HitVolumeDesc>& entries) {
    std::vector<std::uint8_t> out;
    AppendI32(out, static_cast<std::int32_t>(entries.size()));
    for (const HitVolumeDesc& entry : entries) {
        AppendFixedName(out, entry.bone, 128);
        for (float f : entry.matrix) AppendF32(out, f);
        for (float f : entry.extents) AppendF32(out, f);
    }
    return out;
}

std::vector<SkeletonBoneSpec> DemoSoldierSkeleton(float fSize) {
    std::vector<SkeletonBoneSpec> bones = {{"Bip01_Pelvis", "", 0, {0, 0, 1.0f}},
                                           {"Bip01_Spine1", "Bip01_Pelvis", 1, {0, 0, 0.15f}},
                                           {"Bip01_Spine2", "Bip01_Spine1", 1, {0, 0, 0.2f}},
                                           {"Bip01_Neck", "Bip01_Spine2", 1, {0, 0, 0.25f}},
                                           {"Bip01_Head", "Bip01_Neck", 1, {0, 0, 0.1f}},
                                           {"Bip01_L_Thigh", "Bip01_Pelvis", 0, {0.12f, 0, -0.05f}},
                                           {"Bip01_L_Calf", "Bip01_L_Thigh", 0, {0, 0, -0.45f}},
                                           {"Bip01_R_Thigh", "Bip01_Pelvis", 0, {-0.12f, 0, -0.05f}},
                                           {"Bip01_R_Calf", "Bip01_R_Thigh", 0, {0, 0, -0.45f}},
                                           {"Bip01_L_UpperArm", "Bip01_Spine2", 1, {0.2f, 0, 0.2f}},
                                           {"Bip01_L_Forearm", "Bip01_L_UpperArm", 1, {0.28f, 0, 0}},
                                           {"Bip01_R_UpperArm", "Bip01_Spine2", 1, {-0.2f, 0, 0.2f}},
                                           {"Bip01_R_Forearm", "Bip01_R_UpperArm", 1, {-0.28f, 0, 0}},
                                           {"Bip01_R_Hand", "Bip01_R_Forearm", 1, {-0.25f, 0, 0}}};
    for (SkeletonBoneSpec& bone : bones)
        for (float& f : bone.offset) f *= fSize;
    return bones;
}

std::vector<Float3> SkeletonWorldPositions(const std::vector<SkeletonBoneSpec>& bones) {
    std::vector<Float3> world;
    for (const SkeletonBoneSpec& bone : bones) {
        Float3 base{};
        for (std::size_t i = 0; i < world.size(); ++i)
            if (std::strcmp(bones[i].name, bone.parent) == 0) base = world[i];
        world.push_back({base[0] + bone.offset[0], base[1] + bone.offset[1], base[2] + bone.offset[2]});
    }
    return world;
}

CharMeshDesc MakeThirdPersonChar(const std::string& texture, float fSize) {
    CharMeshDesc mesh;
    mesh.channelCount = 1;
    const std::vector<Float3> world = AddBones(mesh, DemoSoldierSkeleton(fSize));
    auto at = [&](const char* name) { return world[static_cast<std::size_t>(BoneIndex(mesh, name))]; };
    auto plus = [fSize](Float3 p, Float3 d) {
        return Float3{p[0] + d[0] * fSize, p[1] + d[1] * fSize, p[2] + d[2] * fSize};
    };
    const float s = fSize;
    MeshNodeDesc body;
    body.name = "Body";
    body.parentName = "NULL";
    GeometryBlockDesc& block = body.geometry;
    AddLimb(block, mesh, world, "Bip01_Pelvis", "Bip01_Spine1", at("Bip01_Spine1"), 0.14f * s);
    AddLimb(block, mesh, world, "Bip01_Spine1", "Bip01_Spine2", at("Bip01_Spine2"), 0.15f * s);
    AddLimb(block, mesh, world, "Bip01_Spine2", "Bip01_Neck", at("Bip01_Neck"), 0.16f * s);
    AddLimb(block, mesh, world, "Bip01_Neck", "", at("Bip01_Head"), 0.05f * s);
    AddLimb(block, mesh, world, "Bip01_Head", "", plus(at("Bip01_Head"), {0, 0, 0.22f}), 0.1f * s);
    AddLimb(block, mesh, world, "Bip01_L_Thigh", "Bip01_L_Calf", at("Bip01_L_Calf"), 0.07f * s);
    AddLimb(block, mesh, world, "Bip01_L_Calf", "", plus(at("Bip01_L_Calf"), {0, 0, -0.45f}), 0.06f * s);
    AddLimb(block, mesh, world, "Bip01_R_Thigh", "Bip01_R_Calf", at("Bip01_R_Calf"), 0.07f * s);
    AddLimb(block, mesh, world, "Bip01_R_Calf", "", plus(at("Bip01_R_Calf"), {0, 0, -0.45f}), 0.06f * s);
    AddLimb(block, mesh, world, "Bip01_L_UpperArm", "Bip01_L_Forearm", at("Bip01_L_Forearm"), 0.05f * s);
    AddLimb(block, mesh, world, "Bip01_L_Forearm", "", plus(at("Bip01_L_Forearm"), {0.26f, 0, 0}),
            0.045f * s);
    AddLimb(block, mesh, world, "Bip01_R_UpperArm", "Bip01_R_Forearm", at("Bip01_R_Forearm"), 0.05f * s);
    AddLimb(block, mesh, world, "Bip01_R_Forearm", "Bip01_R_Hand", at("Bip01_R_Hand"), 0.045f * s);
    AddLimb(block, mesh, world, "Bip01_R_Hand", "", plus(at("Bip01_R_Hand"), {-0.08f, 0, 0}), 0.04f * s);
    FinishBlock(block);
    body.material = TexturedMaterial("Soldier", texture);
    mesh.nodes.push_back(body);
    const Float3 hand = at("Bip01_R_Hand");
    mesh.nodes.push_back(RigidBox("Weapon", "Bip01_R_Hand", plus(hand, {-0.05f, 0.25f, 0}),
                                  {0.03f * s, 0.3f * s, 0.05f * s}, TexturedMaterial("Weapon", texture)));

    const float kPi = 3.14159265f;
    MotionRecordDesc idle;
    idle.name = "idle";
    idle.length = 2.0f;
    for (const BoneRecordDesc& bone : mesh.bones)
        idle.controllers.push_back(
            Swing(bone.name, {1, 0, 0}, bone.name == "Bip01_Spine1" ? 0.05f : 0.0f, 2.0f));
    idle.values = {};
    MotionRecordDesc run;
    run.name = "run";
    run.length = 0.8f;
    run.values = {0.2f, 0.6f};  // the footsteps
    // Out of bone order and without the head: the loader puts them in bone order by name.
    for (const char* bone : {"Bip01_R_Thigh", "Bip01_L_Thigh", "Bip01_R_Calf", "Bip01_L_Calf", "Bip01_Spine1",
                             "Bip01_L_UpperArm", "Bip01_R_UpperArm", "Bip01_Pelvis"}) {
        const std::string name = bone;
        const float fSide = name.find("_L_") != std::string::npos ? 1.0f : -1.0f;
        float fAngle = 0.0f;
        if (name.find("Thigh") != std::string::npos) fAngle = 0.7f * fSide;
        if (name.find("Calf") != std::string::npos) fAngle = -0.6f;
        if (name.find("UpperArm") != std::string::npos) fAngle = -0.5f * fSide;
        if (name == "Bip01_Spine1") fAngle = 0.15f;
        ControllerRecordDesc controller = Swing(name, {1, 0, 0}, fAngle, 0.8f);
        // Legs swing forth and back: the half-way key goes the other way from the start and end.
        controller.rotations = {{AxisRotation({1, 0, 0}, fAngle), 0.0f},
                                {AxisRotation({1, 0, 0}, -fAngle), 0.4f},
                                {AxisRotation({1, 0, 0}, fAngle), 0.8f}};
        if (name == "Bip01_Pelvis") {
            controller.rotations.clear();
            controller.positions = {{{0, 0, 1.0f * s}, 0.0f},
                                    {{0, 0, 1.04f * s}, 0.2f},
                                    {{0, 0, 1.0f * s}, 0.4f},
                                    {{0, 0, 1.04f * s}, 0.6f},
                                    {{0, 0, 1.0f * s}, 0.8f}};
        }
        run.controllers.push_back(controller);
    }
    MotionRecordDesc fire;
    fire.name = "fire";
    fire.playMode = 1;
    fire.length = 0.3f;
    fire.values = {0.05f};
    fire.controllers.push_back(Swing("Bip01_R_UpperArm", {0, 1, 0}, -0.3f, 0.3f));
    fire.controllers.push_back(Swing("Bip01_R_Forearm", {0, 1, 0}, 0.2f, 0.3f));
    mesh.motions = {idle, run, fire};
    (void)kPi;

    LinkRecordDesc flame;
    flame.name = "NODE_gun_flame";
    flame.parentName = "Bip01_R_Hand";
    flame.localMatrix = TranslationMatrix16(-0.05f * s, 0.55f * s, 0);
    LinkRecordDesc shell = flame;
    shell.name = "NODE_gun_out";
    shell.localMatrix = TranslationMatrix16(0.0f, 0.2f * s, 0.05f * s);
    mesh.links = {flame, shell};

    NodeMorphRecordDesc morph;
    morph.name = "Body";
    morph.base = {std::vector<MorphDeltaDesc>{{32, {0, 0, 0.02f * s}, {}}, {33, {0, 0, 0.02f * s}, {}}}};
    mesh.morphSlots = {std::nullopt, morph};
    MorphAnimationRecordDesc blink;
    blink.name = "breathe";
    blink.length = 1.0f;
    blink.keys = {{0.0f, {0.0f}}, {0.5f, {1.0f}}, {1.0f, {0.0f}}};
    mesh.morphAnimations = {blink};
    return mesh;
}

CharMeshDesc MakeFirstPersonChar(const std::string& texture) {
    CharMeshDesc mesh;
    mesh.channelCount = 0;
    // Mesh units (z up, as the model turns it to the world's y up): the placement draws them at 0.15
    // of a game unit from a point just below the eye, x to the right and y ahead. The gun is held low
    // on the right, pointing ahead, the right hand at its grip 8 units ahead and the left hand under
    // its fore-end 12 units ahead, all of them clear of the middle just below the crosshair, where
    // the display writes its warnings. The right elbow sits below the frame's lower right corner,
    // 6 units ahead (the near plane is at 5); the left one below the frame's foot a little left of
    // the middle, 7.5 units ahead, so that the left forearm (about 6 units, a forearm's length on
    // the 40-unit soldier) rises from the foot of the view to the fore-end and leaves the lower left
    // of the view to the world.
    const std::vector<Float3> world =
        AddBones(mesh, {{"Bone_root", "", 0, {0, 0, 0}},
                        {"Bone_L_arm", "Bone_root", 0, {-4.0f, 50.0f, -38.0f}},
                        {"Bone_L_hand", "Bone_L_arm", 0, {20.0f, 32.0f, 16.0f}},
                        {"Bone_R_arm", "Bone_root", 0, {38.0f, 38.0f, -36.0f}},
                        {"Bone_R_hand", "Bone_R_arm", 0, {-18.7f, 18.0f, 13.6f}},
                        {"Bone_m134_gun", "Bone_root", 0, {18.0f, 70.0f, -17.0f}}});
    auto at = [&](const char* name) { return world[static_cast<std::size_t>(BoneIndex(mesh, name))]; };
    MeshNodeDesc arms;
    arms.name = "Arms";
    arms.parentName = "NULL";
    AddLimb(arms.geometry, mesh, world, "Bone_L_arm", "Bone_L_hand", at("Bone_L_hand"), 4.0f);
    AddLimb(arms.geometry, mesh, world, "Bone_R_arm", "Bone_R_hand", at("Bone_R_hand"), 4.0f);
    FinishBlock(arms.geometry);
    arms.material = TexturedMaterial("Arms", texture);
    mesh.nodes.push_back(arms);
    const Float3 gun = at("Bone_m134_gun");
    mesh.nodes.push_back(
        RigidBox("Gun", "Bone_m134_gun", gun, {2.5f, 20.0f, 3.0f}, TexturedMaterial("Gun", texture)));
    MotionRecordDesc idle;
    idle.name = "idle";
    idle.length = 1.0f;
    for (const BoneRecordDesc& bone : mesh.bones)
        idle.controllers.push_back(Swing(bone.name, {0, 0, 1}, 0.02f, 1.0f));
    MotionRecordDesc fire;
    fire.name = "fire";
    fire.playMode = 1;
    fire.length = 0.2f;
    fire.controllers.push_back(Swing("Bone_m134_gun", {1, 0, 0}, 0.1f, 0.2f));
    mesh.motions = {idle, fire};
    LinkRecordDesc flame;
    flame.name = "NODE_gun_flame";
    flame.parentName = "Bone_m134_gun";
    flame.localMatrix = TranslationMatrix16(0, 21.0f, 0);
    mesh.links = {flame};
    return mesh;
}

CharMeshDesc MakeThirdPersonSoldier(const std::string& texture) {
    constexpr float s = kDemoSoldierSize;
    CharMeshDesc mesh = MakeThirdPersonChar(texture, s);
    const std::vector<Float3> world = SkeletonWorldPositions(DemoSoldierSkeleton(s));
    auto at = [&](const char* name) { return world[static_cast<std::size_t>(BoneIndex(mesh, name))]; };
    const MaterialRecordDesc material = TexturedMaterial("Soldier", texture);
    // The hit motions: the struck bone (and the upper spine with it) bends away and back.
    const struct {
        const char* motion;
        const char* bone;
    } hits[] = {{"mt_hit_01_head", "Bip01_Head"},
                {"mt_hit_01_spine1", "Bip01_Spine1"},
                {"mt_hit_01_spine2", "Bip01_Spine2"},
                {"mt_hit_01_L_shoulder", "Bip01_L_UpperArm"},
                {"mt_hit_01_R_shoulder", "Bip01_R_UpperArm"},
                {"mt_hit_01_L_Uarm", "Bip01_L_UpperArm"},
                {"mt_hit_01_R_Uarm", "Bip01_R_UpperArm"},
                {"mt_hit_01_L_Farm", "Bip01_L_Forearm"},
                {"mt_hit_01_R_Farm", "Bip01_R_Forearm"},
                {"mt_hit_01_L_thigh", "Bip01_L_Thigh"},
                {"mt_hit_01_R_thigh", "Bip01_R_Thigh"},
                {"mt_hit_01_L_calf", "Bip01_L_Calf"},
                {"mt_hit_01_R_calf", "Bip01_R_Calf"}};
    for (const auto& hit : hits) {
        MotionRecordDesc motion;
        motion.name = hit.motion;
        motion.playMode = 1;
        motion.length = 0.4f;
        ControllerRecordDesc bone;
        bone.name = hit.bone;
        bone.length = 0.4f;
        bone.rotations = {{AxisRotation({1, 0, 0}, 0.0f), 0.0f}, {AxisRotation({1, 0, 0}, 0.6f), 0.4f}};
        motion.controllers.push_back(bone);
        if (std::strcmp(hit.bone, "Bip01_Spine2") != 0) {
            ControllerRecordDesc spine;
            spine.name = "Bip01_Spine2";
            spine.length = 0.4f;
            spine.rotations = {{AxisRotation({0, 1, 0}, 0.0f), 0.0f}, {AxisRotation({0, 1, 0}, 0.25f), 0.4f}};
            motion.controllers.push_back(spine);
        }
        mesh.motions.push_back(motion);
    }
    // The rider motions that the rider table's entries 1 to 145 name (motions 16 to 20, numbers
    // 17 to 21): centre, then forward, back, left and right; two keys each, the spine leaning.
    const struct {
        const char* name;
        Float3 axis;
        float fAngle;
    } riders[] = {{"ride_centre", {1, 0, 0}, 0.0f},
                  {"ride_forward", {1, 0, 0}, 0.3f},
                  {"ride_back", {1, 0, 0}, -0.3f},
                  {"ride_left", {0, 1, 0}, -0.3f},
                  {"ride_right", {0, 1, 0}, 0.3f}};
    for (const auto& rider : riders) {
        MotionRecordDesc motion;
        motion.name = rider.name;
        motion.length = 1.0f;
        for (const char* bone : {"Bip01_L_Thigh", "Bip01_R_Thigh"}) {
            ControllerRecordDesc leg;
            leg.name = bone;
            leg.length = 1.0f;
            leg.rotations = {{AxisRotation({1, 0, 0}, 1.4f), 0.0f}, {AxisRotation({1, 0, 0}, 1.4f), 1.0f}};
            motion.controllers.push_back(leg);
        }
        ControllerRecordDesc spine;
        spine.name = "Bip01_Spine1";
        spine.length = 1.0f;
        spine.rotations = {{AxisRotation(rider.axis, rider.fAngle), 0.0f},
                           {AxisRotation(rider.axis, rider.fAngle), 1.0f}};
        motion.controllers.push_back(spine);
        mesh.motions.push_back(motion);
    }
    // The body nodes of the five branch sets: torso and arms, head, and legs.
    for (const char* set : {"char05", "char04", "char02", "char03", "char01"})
        AddDemoSoldierBody(mesh, set, texture, s);
    AddDemoWeapons(mesh, false, "Bip01_R_Hand", at("Bip01_R_Hand"), material, s);
    ShapeDemoSoldierWeapons(mesh, s, ThirdPersonWeaponShapes());
    AddNumberedMotions(mesh, ThirdPersonMotionRoles(), "Bip01_R_Forearm", "Bip01_L_Thigh");
    return mesh;
}

namespace {

// The arms' bones ("Bone_...") on the upper-body channel and the body's ("Bip01_...") on the
// lower one: the soldier takes the shot, the end of a reload and the end of a weapon change from
// the arms' upper-body channel.
void SplitFirstPersonChannels(CharMeshDesc& mesh) {
    mesh.channelCount = 1;
    for (BoneRecordDesc& bone : mesh.bones) bone.channel = bone.name.rfind("Bone_", 0) == 0 ? 1 : 0;
}

// A motion of one bone turning about an axis through the keys (time, angle), played once.
MotionRecordDesc OnceMotion(const std::string& name, const std::string& bone, Float3 axis, float fLength,
                            const std::vector<std::pair<float, float>>& keys,
                            const std::vector<float>& events) {
    MotionRecordDesc motion;
    motion.name = name;
    motion.playMode = 1;
    motion.length = fLength;
    motion.values = events;
    ControllerRecordDesc controller;
    controller.name = bone;
    controller.length = fLength;
    for (const auto& [fTime, fAngle] : keys)
        controller.rotations.push_back({AxisRotation(axis, fAngle), fTime});
    motion.controllers.push_back(controller);
    return motion;
}

// The weapon families' fire, reload and change motions of the arms, by their numbers (motion + 1):
// each family's still motion and its fire (+5), reload (+6) and change (+7) motions, but for the
// knife's family, whose three blows are 104 to 106 and its change 107 (it does not reload). A gun
// fires one shot each 0.1 s while the trigger is held (the fire motion starts over at its end), the
// knife strikes every half second; a reload takes two seconds, the magazine coming out and going
// in at its events and filling at its end; a change lowers the arms out of view, swaps the weapon
// at its event and brings them up again. Arm lengths are those of MakeFirstPersonChar.
void TimeFirstPersonWeaponMotions(CharMeshDesc& mesh) {
    constexpr float kShotInterval = 0.1f;
    constexpr float kStrikeLength = 0.5f;
    constexpr float kReloadLength = 2.0f;
    constexpr float kChangeLength = 0.6f;
    struct Family {
        std::vector<int> fire;
        int nReload;  // 0: none
        int nChange;
        bool bKnife;
    };
    const Family families[] = {{{104, 105, 106}, 0, 107, true},
                               {{153}, 154, 155, false},
                               {{7}, 8, 9, false},
                               {{297}, 298, 299, false},
                               {{218}, 219, 220, false}};
    auto put = [&mesh](int nNumber, MotionRecordDesc motion) {
        if (nNumber < 1 || static_cast<std::size_t>(nNumber) > mesh.motions.size()) return;
        mesh.motions[static_cast<std::size_t>(nNumber - 1)] = std::move(motion);
    };
    for (const Family& family : families) {
        for (int nFire : family.fire) {
            if (family.bKnife) {
                // The blade thrusts ahead and to the left and comes back; the blow lands at its height.
                put(nFire,
                    OnceMotion("strike_" + std::to_string(nFire), "Bone_root", {0, 0, 1}, kStrikeLength,
                               {{0.0f, 0.0f}, {0.2f, 0.45f}, {kStrikeLength, 0.0f}}, {0.205f}));
            } else {
                // The muzzle kicks up and settles; the shot leaves at the start.
                put(nFire,
                    OnceMotion("fire_" + std::to_string(nFire), "Bone_m134_gun", {1, 0, 0}, kShotInterval,
                               {{0.0f, 0.0f}, {0.03f, 0.12f}, {kShotInterval, 0.0f}}, {0.015f}));
            }
        }
        // The weapon tips down for the magazine and comes back up.
        if (family.nReload > 0)
            put(family.nReload,
                OnceMotion("reload_" + std::to_string(family.nReload), "Bone_root", {1, 0, 0}, kReloadLength,
                           {{0.0f, 0.0f}, {0.4f, 0.45f}, {1.6f, 0.45f}, {kReloadLength, 0.0f}},
                           {0.505f, 1.205f, 1.705f}));
        // The arms drop out of view, the weapon is swapped below, and they come up again.
        put(family.nChange,
            OnceMotion("change_" + std::to_string(family.nChange), "Bone_root", {1, 0, 0}, kChangeLength,
                       {{0.0f, 0.0f}, {0.3f, 1.0f}, {kChangeLength, 0.0f}}, {0.305f}));
    }
}

}  // namespace

CharMeshDesc MakeFirstPersonSoldier(const std::string& texture) {
    CharMeshDesc mesh = MakeFirstPersonChar(texture);
    // The bones both soldier models turn, under the root, after the arms' own.
    const std::vector<SkeletonBoneSpec> spine = {{"Bip01_Pelvis", "Bone_root", 0, {0, 0, -0.6f}},
                                                 {"Bip01_Spine1", "Bip01_Pelvis", 0, {0, 0, 0.15f}},
                                                 {"Bip01_Spine2", "Bip01_Spine1", 0, {0, 0, 0.2f}},
                                                 {"Bip01_Neck", "Bip01_Spine2", 0, {0, 0, 0.25f}}};
    std::vector<SkeletonBoneSpec> missing;
    for (const SkeletonBoneSpec& bone : spine)
        if (BoneIndex(mesh, bone.name) < 0) missing.push_back(bone);
    const std::vector<Float3> world = AddBones(mesh, missing);
    auto at = [&](const char* name) { return world[static_cast<std::size_t>(BoneIndex(mesh, name))]; };
    const MaterialRecordDesc material = TexturedMaterial("Arms", texture);
    // Sized as the arms are (see MakeFirstPersonChar): hands of about a game unit. The game shows
    // only the hand nodes and the held weapon's, so the two hand nodes carry the forearms.
    constexpr float kArmsSize = 100.0f;
    mesh.nodes.push_back(DemoFirstPersonFingerNode(mesh, "hand_01", "Bone_R_hand", true, texture));
    mesh.nodes.push_back(DemoFirstPersonArmNode(mesh, "hand_l", "Bone_L_arm", "Bone_L_hand", texture));
    mesh.nodes.push_back(DemoFirstPersonArmNode(mesh, "hand_r", "Bone_R_arm", "Bone_R_hand", texture));
    mesh.nodes.push_back(DemoFirstPersonFingerNode(mesh, "finger", "Bone_R_hand", false, texture));
    // The hand tools at their true size (a skeleton unit of the 40-unit soldier in mesh units at the
    // placement's 0.15), in the lower right of the view: the kit lifted by its grip right of the
    // right hand, so that its case and cross are seen whole; the wrench's rubber grip in the right
    // fist (about 3 units along the forearm from the wrist), its jaws rising ahead of it.
    constexpr float kToolSize = 2.0f * kDemoSoldierSize / 0.15f;
    const Float3 hand = at("Bone_R_hand");
    const auto grip = [&](float dx, float dy, float dz) {
        return Float3{(hand[0] + dx) / kToolSize, (hand[1] + dy) / kToolSize, (hand[2] + dz) / kToolSize};
    };
    AddDemoWeapons(mesh, true, "Bone_m134_gun", at("Bone_m134_gun"), material, kArmsSize,
                   grip(16.0f, 6.0f, 14.0f), grip(-2.5f, 3.0f, 2.0f), kToolSize);
    AddNumberedMotions(mesh, FirstPersonMotionRoles(), "Bone_R_arm", "Bip01_Pelvis");
    TimeFirstPersonWeaponMotions(mesh);
    SplitFirstPersonChannels(mesh);
    return mesh;
}

std::vector<HitVolumeDesc> MakeThirdPersonHitVolumes(float fSize) {
    const float s = fSize;
    HitVolumeDesc head{"Bip01_Head", TranslationMatrix16(0, 0, 0.11f * s), {0.11f * s, 0.11f * s, 0.13f * s}};
    HitVolumeDesc tail{"Bip01_Tail", TranslationMatrix16(0, 0, 0), {s, s, s}};
    HitVolumeDesc spine{
        "Bip01_Spine1", TranslationMatrix16(0, 0, 0.1f * s), {0.17f * s, 0.12f * s, 0.12f * s}};
    return {head, tail, spine};
}

CharMeshDesc MakeTwoBoneArm(float fAngle) {
    CharMeshDesc mesh;
    const std::vector<Float3> world =
        AddBones(mesh, {{"Upper", "", 0, {0, 0, 0}}, {"Lower", "Upper", 0, {1.0f, 0, 0}}});
    MeshNodeDesc arm;
    arm.name = "Arm";
    arm.parentName = "NULL";
    AddLimb(arm.geometry, mesh, world, "Upper", "Lower", world[1], 0.15f);
    AddLimb(arm.geometry, mesh, world, "Lower", "", {2.0f, 0, 0}, 0.15f);
    FinishBlock(arm.geometry);
    arm.material.enabled = 0;
    mesh.nodes.push_back(arm);
    MotionRecordDesc bend;
    bend.name = "bend";
    bend.length = 1.0f;
    ControllerRecordDesc lower;
    lower.name = "Lower";
    lower.length = 1.0f;
    lower.rotations = {{AxisRotation({0, 0, 1}, 0.0f), 0.0f}, {AxisRotation({0, 0, 1}, fAngle), 1.0f}};
    bend.controllers = {std::nullopt, lower};
    mesh.motions = {bend};
    return mesh;
}

}  // namespace formats
