#include "tools/kvcontent/formats/SoldierBodyWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace formats {
// A namespace of its own: the writers build in one unit, where unnamed helpers of the same name
// would meet.
namespace soldier_body {

// The atlas quarters, as the top-left corner of each in texture coordinates.
enum class Cloth { Uniform, Skin, Dark, Helmet };

std::array<float, 2> QuarterOf(Cloth cloth) {
    switch (cloth) {
        case Cloth::Uniform:
            return {0.0f, 0.0f};
        case Cloth::Skin:
            return {0.5f, 0.0f};
        case Cloth::Dark:
            return {0.0f, 0.5f};
        case Cloth::Helmet:
            return {0.5f, 0.5f};
    }
    return {0.0f, 0.0f};
}

// One part: a box from a to b (skeleton units, mesh axes: x to the soldier's left, y ahead, z up)
// with half extents fAcross (level, across the part) and fDeep (the third axis).
struct BodyPart {
    const char* bone;
    Float3 a, b;
    float fAcross, fDeep;
    Cloth cloth;
};

Float3 Sub(Float3 p, Float3 q) {
    return {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
}
Float3 Cross(Float3 p, Float3 q) {
    return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}
float Dot(Float3 p, Float3 q) {
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
}
Float3 Unit(Float3 p) {
    const float f = std::sqrt(Dot(p, p));
    return f > 0.0f ? Float3{p[0] / f, p[1] / f, p[2] / f} : Float3{1.0f, 0.0f, 0.0f};
}
Float3 Scaled(Float3 p, float f) {
    return {p[0] * f, p[1] * f, p[2] * f};
}

Float3 BoneBindPosition(const CharMeshDesc& mesh, const std::string& bone, int* pnIndex) {
    for (std::size_t i = 0; i < mesh.bones.size(); ++i)
        if (mesh.bones[i].name == bone) {
            *pnIndex = static_cast<int>(i);
            const Matrix16& m = mesh.bones[i].bindMatrix;
            return {m[12], m[13], m[14]};
        }
    *pnIndex = -1;
    return {0.0f, 0.0f, 0.0f};
}

// Appends the part's eight corners and twelve faces, wound counter-clockwise seen from outside in
// the mesh's axes; skinned whole to its bone when bSkinned. Texture coordinates go to uv.
void AppendPart(GeometryBlockDesc& block, std::vector<std::array<float, 3>>& uv, const CharMeshDesc& mesh,
                const BodyPart& part, float fSize, bool bSkinned) {
    const Float3 a = Scaled(part.a, fSize);
    const Float3 b = Scaled(part.b, fSize);
    const Float3 d = Unit(Sub(b, a));
    // Across: level and square to the part (x for an upright one); deep: square to both.
    const Float3 level = Cross(d, {0.0f, 0.0f, 1.0f});
    const Float3 across = Dot(level, level) > 1e-6f ? Unit(level) : Float3{1.0f, 0.0f, 0.0f};
    const Float3 deep = Unit(Cross(across, d));
    const float w = part.fAcross * fSize;
    const float h = part.fDeep * fSize;
    int nBone = -1;
    const Float3 bone = BoneBindPosition(mesh, part.bone, &nBone);
    const auto nBase = static_cast<std::uint16_t>(block.vertices.size());
    const std::array<float, 2> quarter = QuarterOf(part.cloth);
    std::array<Float3, 8> corners{};
    for (int i = 0; i < 8; ++i) {
        const Float3 end = (i & 4) ? b : a;
        const float sa = (i & 1) ? w : -w;
        const float sb = (i & 2) ? h : -h;
        const Float3 p{end[0] + across[0] * sa + deep[0] * sb, end[1] + across[1] * sa + deep[1] * sb,
                       end[2] + across[2] * sa + deep[2] * sb};
        corners[static_cast<std::size_t>(i)] = p;
        MeshVertexDesc v;
        v.position = p;
        v.normal = Unit(
            {across[0] * sa + deep[0] * sb, across[1] * sa + deep[1] * sb, across[2] * sa + deep[2] * sb});
        block.vertices.push_back(v);
        uv.push_back({quarter[0] + ((i & 1) ? 0.44f : 0.06f), quarter[1] + ((i & 4) ? 0.44f : 0.06f), 0.0f});
        if (bSkinned) {
            SkinVertexRecordDesc skin;
            skin.kind = 0;
            skin.influences.push_back({part.bone, 1.0f, nBone, Sub(p, bone), v.normal});
            block.skin.push_back(skin);
        }
    }
    const Float3 centre = Scaled({a[0] + b[0], a[1] + b[1], a[2] + b[2]}, 0.5f);
    static constexpr int kQuads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4},
                                         {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}};
    for (const auto& q : kQuads) {
        for (const auto& tri : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            const Float3& p0 = corners[static_cast<std::size_t>(tri[0])];
            const Float3& p1 = corners[static_cast<std::size_t>(tri[1])];
            const Float3& p2 = corners[static_cast<std::size_t>(tri[2])];
            const Float3 n = Cross(Sub(p1, p0), Sub(p2, p0));
            const Float3 mid =
                Scaled({p0[0] + p1[0] + p2[0], p0[1] + p1[1] + p2[1], p0[2] + p1[2] + p2[2]}, 1.0f / 3.0f);
            const bool bOut = Dot(n, Sub(mid, centre)) > 0.0f;
            MeshFaceDesc face;
            face.a = static_cast<std::uint16_t>(nBase + tri[0]);
            face.b = static_cast<std::uint16_t>(nBase + (bOut ? tri[1] : tri[2]));
            face.c = static_cast<std::uint16_t>(nBase + (bOut ? tri[2] : tri[1]));
            face.materialId = 0;
            block.faces.push_back(face);
            block.faceNormals.push_back(Unit(bOut ? n : Scaled(n, -1.0f)));
        }
    }
}

// A node of the parts, its texture coordinates in channel 0 and its faces in one group.
MeshNodeDesc PartsNode(const std::string& name, const std::string& parent, const CharMeshDesc& mesh,
                       const std::vector<BodyPart>& parts, const MaterialRecordDesc& material, float fSize,
                       bool bSkinned) {
    MeshNodeDesc node;
    node.name = name;
    node.parentName = parent;
    GeometryBlockDesc& block = node.geometry;
    std::vector<std::array<float, 3>> uv;
    for (const BodyPart& part : parts) AppendPart(block, uv, mesh, part, fSize, bSkinned);
    UvChannelRecordDesc channel;
    for (const MeshFaceDesc& face : block.faces) channel.corners.push_back({face.a, face.b, face.c});
    channel.coordinates = uv;
    block.channels[0] = channel;
    block.groupFaceCounts = {static_cast<std::int32_t>(block.faces.size())};
    (void)MakeDrawGroups(block, true);
    node.material = material;
    return node;
}

bool HasNodeNamed(const CharMeshDesc& mesh, const std::string& name) {
    for (const MeshNodeDesc& node : mesh.nodes)
        if (node.name == name) return true;
    return false;
}

// The rifle lies along y in front of the chest, right of the middle, at the height of the hands.
constexpr float kGunX = -0.1f;
constexpr float kGunZ = 1.37f;
constexpr Float3 kMuzzle{kGunX, 0.8f, kGunZ};
constexpr Float3 kEjectionPort{kGunX, 0.2f, kGunZ + 0.05f};

std::vector<BodyPart> TorsoAndArms() {
    return {{"Bip01_Spine1", {0, 0, 1.08f}, {0, 0, 1.34f}, 0.18f, 0.11f, Cloth::Uniform},
            {"Bip01_Spine2", {0, 0, 1.34f}, {0, 0, 1.58f}, 0.21f, 0.12f, Cloth::Uniform},
            // The right arm: the upper arm down the side, the forearm forward to the grip.
            {"Bip01_R_UpperArm", {-0.25f, 0, 1.56f}, {-0.24f, 0.04f, 1.3f}, 0.05f, 0.05f, Cloth::Uniform},
            {"Bip01_R_Forearm",
             {-0.24f, 0.04f, 1.3f},
             {-0.12f, 0.2f, kGunZ - 0.03f},
             0.045f,
             0.045f,
             Cloth::Uniform},
            {"Bip01_R_Hand",
             {kDemoSoldierRightHand[0] - 0.01f, kDemoSoldierRightHand[1] - 0.04f, kDemoSoldierRightHand[2]},
             {kDemoSoldierRightHand[0] + 0.01f, kDemoSoldierRightHand[1] + 0.04f, kDemoSoldierRightHand[2]},
             0.035f,
             0.04f,
             Cloth::Skin},
            // The left arm: across to the fore-end.
            {"Bip01_L_UpperArm", {0.25f, 0, 1.56f}, {0.22f, 0.08f, 1.31f}, 0.05f, 0.05f, Cloth::Uniform},
            {"Bip01_L_Forearm",
             {0.22f, 0.08f, 1.31f},
             {-0.05f, 0.42f, kGunZ - 0.04f},
             0.045f,
             0.045f,
             Cloth::Uniform},
            {"Bip01_L_Forearm",
             {-0.05f, 0.42f, kGunZ - 0.04f},
             {-0.09f, 0.48f, kGunZ - 0.04f},
             0.035f,
             0.04f,
             Cloth::Skin}};
}

std::vector<BodyPart> HeadAndHelmet() {
    return {{"Bip01_Neck", {0, 0, 1.55f}, {0, 0, 1.7f}, 0.05f, 0.05f, Cloth::Skin},
            {"Bip01_Head", {0, 0.01f, 1.68f}, {0, 0.01f, 1.86f}, 0.095f, 0.105f, Cloth::Skin},
            {"Bip01_Head", {0, 0, 1.82f}, {0, 0, kDemoSoldierFigureHeight}, 0.112f, 0.125f, Cloth::Helmet}};
}

std::vector<BodyPart> HipsAndLegs() {
    std::vector<BodyPart> parts = {
        {"Bip01_Pelvis", {0, 0, 0.9f}, {0, 0, 1.12f}, 0.19f, 0.1f, Cloth::Uniform}};
    for (const float x : {0.11f, -0.11f}) {
        const bool bLeft = x > 0.0f;
        const char* thigh = bLeft ? "Bip01_L_Thigh" : "Bip01_R_Thigh";
        const char* calf = bLeft ? "Bip01_L_Calf" : "Bip01_R_Calf";
        parts.push_back({thigh, {x, 0, 0.96f}, {x, 0.02f, 0.52f}, 0.075f, 0.08f, Cloth::Uniform});
        parts.push_back({calf, {x, 0.02f, 0.52f}, {x, 0, 0.09f}, 0.06f, 0.065f, Cloth::Uniform});
        parts.push_back({calf, {x, -0.05f, 0.045f}, {x, 0.16f, 0.045f}, 0.06f, 0.045f, Cloth::Dark});
    }
    return parts;
}

// A magazine under a gun, or the whole weapon in one of the demo shapes.
struct WeaponShape {
    bool bMagazine = false;
    EDemoWeaponShape shape = EDemoWeaponShape::Gun;
};

// The node's shape: a magazine by its name, else the shape the list gives it, else a knife or a
// gun by its name.
WeaponShape ShapeOf(const std::string& node, const DemoWeaponNodeShapes& shapes) {
    WeaponShape out;
    if (node.find("_mag") != std::string::npos || node.find("drum") != std::string::npos) {
        out.bMagazine = true;
        return out;
    }
    for (const auto& [name, shape] : shapes)
        if (name == node) {
            out.shape = shape;
            return out;
        }
    if (node.find("knife") != std::string::npos) out.shape = EDemoWeaponShape::Knife;
    return out;
}

std::vector<BodyPart> WeaponParts(const WeaponShape& shape) {
    const char* hand = "Bip01_R_Hand";
    if (shape.bMagazine)
        return {
            {hand, {kGunX, 0.2f, kGunZ - 0.04f}, {kGunX, 0.24f, kGunZ - 0.17f}, 0.02f, 0.03f, Cloth::Dark}};
    switch (shape.shape) {
        case EDemoWeaponShape::Knife:
            return {{hand,
                     {kGunX, 0.24f, kGunZ - 0.03f},
                     {kGunX, 0.46f, kGunZ - 0.03f},
                     0.006f,
                     0.02f,
                     Cloth::Dark}};
        case EDemoWeaponShape::Grenade:
            return {{hand,
                     {kGunX, 0.2f, kGunZ - 0.03f},
                     {kGunX, 0.3f, kGunZ - 0.03f},
                     0.045f,
                     0.045f,
                     Cloth::Dark}};
        case EDemoWeaponShape::Charge:
            return {{hand,
                     {kGunX, 0.18f, kGunZ - 0.03f},
                     {kGunX, 0.34f, kGunZ - 0.03f},
                     0.08f,
                     0.03f,
                     Cloth::Dark}};
        case EDemoWeaponShape::MedKit:
        case EDemoWeaponShape::Wrench:
        case EDemoWeaponShape::Tool:
            return {{hand,
                     {kGunX, 0.2f, kGunZ - 0.03f},
                     {kGunX, 0.38f, kGunZ - 0.03f},
                     0.03f,
                     0.03f,
                     Cloth::Dark}};
        case EDemoWeaponShape::Launcher:
            // Over the shoulder: a wide tube from behind the head to well ahead of the hands.
            return {{hand,
                     {kGunX, -0.4f, kGunZ + 0.1f},
                     {kGunX, 0.8f, kGunZ + 0.1f},
                     0.065f,
                     0.065f,
                     Cloth::Dark},
                    {hand,
                     {kGunX, 0.1f, kGunZ + 0.04f},
                     {kGunX, 0.14f, kGunZ - 0.1f},
                     0.02f,
                     0.03f,
                     Cloth::Dark}};
        case EDemoWeaponShape::LongGun:
            // A longer barrel and a scope on top.
            return {{hand, {kGunX, -0.14f, kGunZ}, {kGunX, 0.6f, kGunZ}, 0.026f, 0.04f, Cloth::Dark},
                    {hand,
                     {kGunX, 0.6f, kGunZ + 0.005f},
                     {kGunX, 1.05f, kGunZ + 0.005f},
                     0.01f,
                     0.01f,
                     Cloth::Dark},
                    {hand,
                     {kGunX, 0.1f, kGunZ + 0.07f},
                     {kGunX, 0.38f, kGunZ + 0.07f},
                     0.022f,
                     0.022f,
                     Cloth::Dark}};
        case EDemoWeaponShape::Gun:
            break;
    }
    return {{hand, {kGunX, -0.12f, kGunZ}, {kGunX, 0.56f, kGunZ}, 0.028f, 0.045f, Cloth::Dark},
            {hand,
             {kGunX, 0.56f, kGunZ + 0.005f},
             {kGunX, kMuzzle[1], kGunZ + 0.005f},
             0.012f,
             0.012f,
             Cloth::Dark},
            {hand, {kGunX, 0.12f, kGunZ - 0.04f}, {kGunX, 0.16f, kGunZ - 0.15f}, 0.02f, 0.03f, Cloth::Dark}};
}

// A box of half extents h about c, upright (across x, deep y).
BodyPart Box(Cloth cloth, Float3 c, Float3 h) {
    return {"Bip01_R_Hand", {c[0], c[1], c[2] - h[2]}, {c[0], c[1], c[2] + h[2]}, h[0], h[1], cloth};
}

Float3 Plus(Float3 p, Float3 q) {
    return {p[0] + q[0], p[1] + q[1], p[2] + q[2]};
}

// The kit hangs from its grip below the hand, its broad faces ahead and behind; the cross stands
// out a little from all four upright faces. The wrench's handle rises ahead from the hand, its
// head and jaws at the far end, the rubber sleeve where the hand holds it. Cloths name the hand
// tools' atlas quarters: Uniform white, Skin red, Dark steel, Helmet rubber.
std::vector<BodyPart> HandToolParts(EDemoWeaponShape shape, Float3 grip, Float3 wrenchAlong) {
    if (shape == EDemoWeaponShape::MedKit) {
        const Float3 half{0.12f, 0.043f, 0.08f};
        const Float3 c = Plus(grip, {0.0f, 0.02f, -0.03f - half[2]});
        constexpr float kOut = 0.006f, kArm = 0.06f, kBar = 0.022f;
        return {Box(Cloth::Uniform, c, half), Box(Cloth::Skin, c, {kBar, half[1] + kOut, kArm}),
                Box(Cloth::Skin, c, {kArm, half[1] + kOut, kBar}),
                Box(Cloth::Skin, c, {half[0] + kOut, 0.012f, 0.035f}),
                Box(Cloth::Skin, c, {half[0] + kOut, 0.03f, 0.012f}),
                // The grip: two posts and the bar the hand closes round.
                Box(Cloth::Helmet, Plus(grip, {0.045f, 0.02f, -0.02f}), {0.01f, 0.01f, 0.015f}),
                Box(Cloth::Helmet, Plus(grip, {-0.045f, 0.02f, -0.02f}), {0.01f, 0.01f, 0.015f}),
                Box(Cloth::Helmet, Plus(grip, {0.0f, 0.02f, 0.0f}), {0.055f, 0.012f, 0.012f})};
    }
    if (shape == EDemoWeaponShape::Wrench) {
        const Float3 d = Unit(wrenchAlong);
        auto along = [&](float f) { return Plus(grip, Scaled(d, f)); };
        const Float3 side{0.03f, 0.0f, 0.0f};
        const Float3 head = along(0.22f);
        return {
            {"Bip01_R_Hand", along(-0.06f), head, 0.016f, 0.007f, Cloth::Dark},
            {"Bip01_R_Hand", along(-0.07f), along(0.06f), 0.022f, 0.013f, Cloth::Helmet},
            {"Bip01_R_Hand", head, along(0.26f), 0.048f, 0.009f, Cloth::Dark},
            {"Bip01_R_Hand", Plus(along(0.26f), side), Plus(along(0.31f), side), 0.014f, 0.009f, Cloth::Dark},
            {"Bip01_R_Hand", Plus(along(0.26f), Scaled(side, -1.0f)), Plus(along(0.31f), Scaled(side, -1.0f)),
             0.014f, 0.009f, Cloth::Dark}};
    }
    return {};
}

// The first-person atlases' quarters by what they colour: the arms' sleeve, skin and cuff; the
// weapons' black metal, bright steel, dark green polymer and olive drab.
constexpr Cloth kSleeve = Cloth::Uniform;
constexpr Cloth kCuff = Cloth::Helmet;
constexpr Cloth kBlack = Cloth::Uniform;
constexpr Cloth kSteel = Cloth::Skin;
constexpr Cloth kPolymer = Cloth::Dark;
constexpr Cloth kOlive = Cloth::Helmet;

// Where FirstPersonWeaponParts puts the gun's bone, and how far ahead its carbine's muzzle is.
constexpr Float3 kFirstPersonStraightBone{0.0f, 70.0f, -14.0f};
constexpr float kFirstPersonMuzzleY = 104.0f;

Float3 Along(Float3 p, Float3 d, float f) {
    return Plus(p, Scaled(d, f));
}

// The first-person weapon's parts in mesh units as if held straight ahead with the gun's bone at
// (0, 70, -14); DemoFirstPersonGunOffset turns them to the aim the arms hold the weapon at.
std::vector<BodyPart> FirstPersonWeaponParts(const char* bone, EDemoWeaponShape shape) {
    switch (shape) {
        case EDemoWeaponShape::Knife:
            // Held in the right hand at the grip, the flat of the blade up, pointing ahead.
            return {{bone, {1, 60, -15.6f}, {1, 69, -14.8f}, 1.0f, 1.4f, kBlack},
                    {bone, {1, 69, -14.8f}, {1, 70, -14.7f}, 2.6f, 1.8f, kSteel},
                    {bone, {1, 70, -14.7f}, {1, 98, -12.4f}, 2.0f, 0.4f, kSteel},
                    {bone, {1, 98, -12.4f}, {1, 104, -11.9f}, 1.0f, 0.35f, kSteel}};
        case EDemoWeaponShape::Grenade:
            // Upright in the right hand, the fuse and its lever on top, the ring to the left.
            return {{bone, {1, 66, -17.0f}, {1, 66, -9.0f}, 3.2f, 3.2f, kOlive},
                    {bone, {1, 66, -9.0f}, {1, 66, -7.4f}, 1.1f, 1.1f, kSteel},
                    {bone, {4.2f, 65, -8.0f}, {4.2f, 65, -14.0f}, 0.4f, 0.8f, kSteel},
                    {bone, {-0.6f, 66, -7.8f}, {-2.2f, 66, -7.8f}, 0.3f, 1.2f, kSteel}};
        case EDemoWeaponShape::Launcher:
            // A wide tube over the right shoulder, its grip in the right hand and a sight on top.
            // The tube's ends lie inside the caps: an end face in the plane of a cap's would show
            // through it in lines where the depth rounds either way.
            return {{bone, {4, 47, -9.5f}, {4, 109, -9.5f}, 3.4f, 3.4f, kOlive},
                    {bone, {4, 108, -9.5f}, {4, 113, -9.5f}, 3.9f, 3.9f, kBlack},
                    {bone, {4, 46, -9.5f}, {4, 50, -9.5f}, 3.8f, 3.8f, kBlack},
                    {bone, {4, 60, -6.1f}, {4, 60, -3.8f}, 0.6f, 1.2f, kBlack},
                    {bone, {4, 58, -12.9f}, {3, 56, -19.0f}, 1.0f, 1.6f, kBlack}};
        case EDemoWeaponShape::Charge:
            // A flat olive block in the hands, its black timer panel and a steel antenna.
            return {{bone, {0, 60, -18}, {0, 76, -18}, 5.0f, 2.2f, kOlive},
                    {bone, {0, 64, -15.8f}, {0, 72, -15.8f}, 3.0f, 0.3f, kBlack},
                    {bone, {3, 62, -15.8f}, {3, 62, -11.5f}, 0.3f, 0.3f, kSteel}};
        case EDemoWeaponShape::Tool:
            // The defuse kit: a black case with a green grip and steel probes ahead.
            return {{bone, {1, 57, -17}, {1, 68, -17}, 2.6f, 1.8f, kBlack},
                    {bone, {1, 58, -17}, {1, 62, -17}, 2.8f, 2.0f, kPolymer},
                    {bone, {0, 68, -16.5f}, {0, 73, -16.2f}, 0.4f, 0.4f, kSteel},
                    {bone, {2, 68, -16.5f}, {2, 73, -16.2f}, 0.4f, 0.4f, kSteel}};
        case EDemoWeaponShape::LongGun:
            // The carbine's build, longer, with a scope on its top.
            return {{bone, {0, 40, -14.8f}, {0, 52, -14.2f}, 1.6f, 2.8f, kPolymer},
                    {bone, {0, 52, -14}, {0, 80, -14}, 2.0f, 2.6f, kBlack},
                    {bone, {0, 56, -16.4f}, {0, 54, -22}, 1.1f, 1.7f, kPolymer},
                    {bone, {0, 76, -14.3f}, {0, 94, -14.3f}, 2.2f, 2.2f, kPolymer},
                    {bone, {0, 94, -13.6f}, {0, 118, -13.6f}, 0.6f, 0.6f, kSteel},
                    {bone, {0, 63, -11.6f}, {0, 69, -11.6f}, 0.7f, 0.6f, kBlack},
                    {bone, {0, 55, -9.4f}, {0, 77, -9.4f}, 1.4f, 1.4f, kBlack},
                    {bone, {0, 77, -9.4f}, {0, 79, -9.4f}, 1.8f, 1.8f, kBlack},
                    {bone, {0, 79, -9.4f}, {0, 79.3f, -9.4f}, 1.5f, 1.5f, kSteel}};
        case EDemoWeaponShape::MedKit:
        case EDemoWeaponShape::Wrench:
        case EDemoWeaponShape::Gun:
            break;
    }
    // The carbine: stock, receiver with its rail, pistol grip, fore-end, barrel and front sight.
    return {{bone, {0, 44, -14.6f}, {0, 52, -14.2f}, 1.5f, 2.4f, kPolymer},
            {bone, {0, 52, -14}, {0, 78, -14}, 2.0f, 2.6f, kBlack},
            {bone, {0, 56, -16.4f}, {0, 54, -22}, 1.1f, 1.7f, kPolymer},
            {bone, {0, 74, -14.4f}, {0, 90, -14.4f}, 2.4f, 2.4f, kPolymer},
            {bone, {0, 90, -13.6f}, {0, kFirstPersonMuzzleY, -13.6f}, 0.7f, 0.7f, kSteel},
            {bone, {0, 56, -11.4f}, {0, 66, -11.4f}, 0.8f, 0.9f, kBlack},
            {bone, {0, 100, -12.9f}, {0, 100, -10.8f}, 0.35f, 0.3f, kBlack}};
}

std::vector<BodyPart> FirstPersonMagazineParts(const char* bone, EDemoWeaponShape shape) {
    if (shape == EDemoWeaponShape::Gun || shape == EDemoWeaponShape::LongGun)
        return {{bone, {0, 66, -16.5f}, {0, 68.5f, -25}, 1.2f, 2.2f, kBlack}};
    return {};
}

// A speck inside the weapon's first part, where no one sees it.
std::vector<BodyPart> FirstPersonInnerParts(const char* bone, EDemoWeaponShape shape) {
    const std::vector<BodyPart> body = FirstPersonWeaponParts(bone, shape);
    if (body.empty()) return {};
    const Float3 mid = Scaled(Plus(body[0].a, body[0].b), 0.5f);
    return {{bone, Plus(mid, {0, -0.2f, 0}), Plus(mid, {0, 0.2f, 0}), 0.2f, 0.2f, kBlack}};
}

MaterialRecordDesc FirstPersonMaterial(const char* szName, const std::string& texture) {
    MaterialRecordDesc material;
    material.enabled = 1;
    material.name = szName;
    material.textureName = texture;
    return material;
}

// The colour c scaled by f (each channel clamped), opaque.
std::uint32_t Lit(std::uint32_t c, float f) {
    std::uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
        const float v = static_cast<float>((c >> (8 * k)) & 0xFFu) * f;
        out |= static_cast<std::uint32_t>(std::min(255.0f, std::max(0.0f, v))) << (8 * k);
    }
    return out;
}

// How bright a rounded part is across its width (x within its quarter of nHalf texels): darker at
// both edges, brightest in the middle, as a limb or barrel lit from above looks.
float AcrossShade(std::uint32_t x, std::uint32_t nHalf) {
    const float t = (static_cast<float>(x % nHalf) + 0.5f) / static_cast<float>(nHalf);
    return 0.62f + 0.34f * std::sin(3.14159265f * t);
}

}  // namespace soldier_body

bool IsDemoHandTool(EDemoWeaponShape shape) {
    return shape == EDemoWeaponShape::MedKit || shape == EDemoWeaponShape::Wrench;
}

MeshNodeDesc DemoHandToolNode(const CharMeshDesc& mesh, const std::string& name, const std::string& parent,
                              EDemoWeaponShape shape, Float3 grip, float fSize, Float3 wrenchAlong) {
    MaterialRecordDesc material;
    material.enabled = 1;
    material.name = "HandTool";
    material.textureName = kDemoHandToolTexture;
    return soldier_body::PartsNode(name, parent, mesh, soldier_body::HandToolParts(shape, grip, wrenchAlong),
                                   material, fSize, false);
}

Float3 DemoFirstPersonGunOffset(Float3 straight) {
    using namespace soldier_body;
    const Float3 ahead = Unit(kDemoFirstPersonAim);
    const Float3 right = Unit(Cross(ahead, {0.0f, 0.0f, 1.0f}));
    const Float3 up = Cross(right, ahead);
    // A little larger than true, so that the weapon reads at a glance beside the forearms.
    constexpr float kLarger = 1.2f;
    return Scaled(Plus(Plus(Scaled(right, straight[0]), Scaled(ahead, straight[1])), Scaled(up, straight[2])),
                  kLarger);
}

Float3 DemoFirstPersonMuzzle() {
    using namespace soldier_body;
    return DemoFirstPersonGunOffset(Sub({0.0f, kFirstPersonMuzzleY, -13.6f}, kFirstPersonStraightBone));
}

MeshNodeDesc DemoFirstPersonArmNode(const CharMeshDesc& mesh, const std::string& name, const std::string& arm,
                                    const std::string& hand, const std::string& texture) {
    using namespace soldier_body;
    int nArm = -1, nHand = -1;
    const Float3 elbow = BoneBindPosition(mesh, arm, &nArm);
    const Float3 wrist = BoneBindPosition(mesh, hand, &nHand);
    const Float3 d = Unit(Sub(wrist, elbow));
    // The sleeve narrows from the elbow to the wrist as a forearm does, the cuff a little wider
    // than its end, the hand narrower still.
    const std::vector<BodyPart> parts = {
        {arm.c_str(), Along(elbow, d, -2.0f), Along(elbow, d, 14.0f), 4.2f, 3.9f, kSleeve},
        {arm.c_str(), Along(elbow, d, 13.0f), Along(wrist, d, -2.5f), 3.5f, 3.3f, kSleeve},
        {hand.c_str(), Along(wrist, d, -2.5f), Along(wrist, d, 0.5f), 3.8f, 3.6f, kCuff},
        {hand.c_str(), Along(wrist, d, 0.5f), Along(wrist, d, 6.0f), 2.7f, 2.0f, Cloth::Skin},
        {hand.c_str(), Along(wrist, d, 5.0f), Along(wrist, d, 8.5f), 2.5f, 2.6f, Cloth::Skin}};
    return PartsNode(name, "NULL", mesh, parts, FirstPersonMaterial("Arms", texture), 1.0f, true);
}

MeshNodeDesc DemoFirstPersonFingerNode(const CharMeshDesc& mesh, const std::string& name,
                                       const std::string& hand, bool bThumb, const std::string& texture) {
    using namespace soldier_body;
    int nHand = -1;
    const Float3 wrist = BoneBindPosition(mesh, hand, &nHand);
    const std::vector<BodyPart> parts =
        bThumb ? std::vector<BodyPart>{{hand.c_str(), Plus(wrist, {-1.0f, 3.0f, 2.2f}),
                                        Plus(wrist, {-2.6f, 7.5f, 3.0f}), 0.9f, 0.9f, Cloth::Skin}}
               : std::vector<BodyPart>{{hand.c_str(), Plus(wrist, {-2.0f, 5.5f, -1.5f}),
                                        Plus(wrist, {-4.5f, 7.0f, -2.0f}), 0.8f, 0.8f, Cloth::Skin}};
    return PartsNode(name, "NULL", mesh, parts, FirstPersonMaterial("Arms", texture), 1.0f, true);
}

EDemoGunPart DemoGunPartOf(const std::string& node) {
    if (node.find("_mag") != std::string::npos || node.find("_100") != std::string::npos ||
        node.find("drum") != std::string::npos)
        return EDemoGunPart::Magazine;
    return EDemoGunPart::Inner;
}

MeshNodeDesc DemoFirstPersonWeaponNode(const CharMeshDesc& mesh, const std::string& name,
                                       const std::string& bone, EDemoWeaponShape shape, EDemoGunPart part) {
    using namespace soldier_body;
    std::vector<BodyPart> parts;
    if (part == EDemoGunPart::Body) parts = FirstPersonWeaponParts(bone.c_str(), shape);
    if (part == EDemoGunPart::Magazine) parts = FirstPersonMagazineParts(bone.c_str(), shape);
    if (parts.empty()) parts = FirstPersonInnerParts(bone.c_str(), shape);
    // Turned to the aim the arms hold it at, about the gun's bone.
    int nBone = -1;
    const Float3 at = BoneBindPosition(mesh, bone, &nBone);
    for (BodyPart& p : parts) {
        p.a = Plus(at, DemoFirstPersonGunOffset(Sub(p.a, kFirstPersonStraightBone)));
        p.b = Plus(at, DemoFirstPersonGunOffset(Sub(p.b, kFirstPersonStraightBone)));
    }
    return PartsNode(name, bone, mesh, parts, FirstPersonMaterial("Weapon", kDemoGunTexture), 1.0f, false);
}

std::uint32_t DemoGunTexel(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t nHalf = kDemoArmsTextureSide / 2;
    const bool bRight = x >= nHalf;
    const bool bLower = y >= nHalf;
    std::uint32_t c = 0xFF34363Au;           // black metal
    if (!bLower && bRight) c = 0xFF9CA4AEu;  // bright steel
    if (bLower && !bRight) c = 0xFF3C4A36u;  // dark green polymer
    if (bLower && bRight) c = 0xFF5C6834u;   // olive drab
    return soldier_body::Lit(c, soldier_body::AcrossShade(x, nHalf));
}

std::uint32_t DemoArmsTexel(std::uint32_t dwTeamColour, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t nHalf = kDemoArmsTextureSide / 2;
    const bool bRight = x >= nHalf;
    const bool bLower = y >= nHalf;
    std::uint32_t c = dwTeamColour;                                    // the sleeve
    if (!bLower && bRight) c = 0xFFC48C68u;                            // skin
    if (bLower && !bRight) c = 0xFF2E2E2Au;                            // a glove
    if (bLower && bRight) c = soldier_body::Lit(dwTeamColour, 0.55f);  // the cuff, darker
    float f = soldier_body::AcrossShade(x, nHalf);
    // The cloth's twill: two threads of every four a little darker, each row one step along.
    if ((!bRight || bLower) && ((x + y) & 3u) >= 2u) f *= 0.9f;
    return soldier_body::Lit(c, f);
}

std::uint32_t DemoHandToolTexel(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t nHalf = kDemoHandToolTextureSide / 2;
    const bool bRight = x >= nHalf;
    const bool bLower = y >= nHalf;
    // Within the quarter: u and v from 0 to 1 across it, d the distance in texels from its nearest
    // edge.
    const std::uint32_t qx = x % nHalf, qy = y % nHalf;
    const float u = (static_cast<float>(qx) + 0.5f) / static_cast<float>(nHalf);
    const float v = (static_cast<float>(qy) + 0.5f) / static_cast<float>(nHalf);
    const auto near = [](float a, float b, float f) { return a - b < f && b - a < f; };
    if (!bLower && !bRight) {
        // The case's face as the broad faces show it (they take 0.12 to 0.88 of the quarter): white
        // plastic, a little shaded towards its edges, a moulded rim round it, the lid's seam across
        // its upper part with two latches, and the red cross in the middle of the face.
        std::uint32_t c = 0xFFF2F2EEu;
        float f = 1.0f - 0.08f * (std::fabs(u - 0.5f) + std::fabs(v - 0.5f));
        const bool bRim = (u > 0.14f && u < 0.19f) || (u > 0.81f && u < 0.86f) || (v > 0.14f && v < 0.19f) ||
                          (v > 0.81f && v < 0.86f);
        const bool bInside = u > 0.14f && u < 0.86f && v > 0.14f && v < 0.86f;
        if (bRim && bInside) f *= 0.86f;
        if (bInside && v > 0.3f && v < 0.33f) f *= 0.8f;  // the lid's seam
        if (v > 0.26f && v < 0.37f && (near(u, 0.3f, 0.04f) || near(u, 0.7f, 0.04f)))
            c = 0xFF707478u;  // a latch
        if ((near(u, 0.5f, 0.09f) && near(v, 0.58f, 0.2f)) || (near(u, 0.5f, 0.2f) && near(v, 0.58f, 0.09f)))
            c = 0xFFD01818u;  // the cross
        return soldier_body::Lit(c, f);
    }
    if (!bLower && bRight)  // the cross's red, its raised bars lit across
        return soldier_body::Lit(0xFFD01818u, 0.85f + 0.15f * std::sin(3.14159265f * u));
    if (bLower && !bRight) {
        // Steel, lit across as a round bar and brushed along its length.
        const float fBrush = ((qx * 7u + qy / 3u) % 5u == 0u) ? 0.94f : 1.0f;
        return soldier_body::Lit(0xFF606A78u, (0.8f + 0.35f * std::sin(3.14159265f * u)) * fBrush);
    }
    // The rubber grip, ribbed across its length.
    return soldier_body::Lit(0xFF303030u, (qy % 4u) == 0u ? 0.7f : 0.95f + 0.15f * std::sin(3.14159265f * u));
}

void AddDemoSoldierBody(CharMeshDesc& mesh, const std::string& strSet, const std::string& texture,
                        float fSize) {
    MaterialRecordDesc material;
    material.enabled = 1;
    material.name = "Soldier";
    material.textureName = texture;
    const struct {
        const char* suffix;
        std::vector<soldier_body::BodyPart> parts;
    } nodes[] = {{"_b", soldier_body::TorsoAndArms()},
                 {"_h", soldier_body::HeadAndHelmet()},
                 {"_l", soldier_body::HipsAndLegs()}};
    for (const auto& node : nodes) {
        const std::string name = strSet + node.suffix;
        if (soldier_body::HasNodeNamed(mesh, name)) continue;
        mesh.nodes.push_back(soldier_body::PartsNode(name, "NULL", mesh, node.parts, material, fSize, true));
    }
}

void ShapeDemoSoldierWeapons(CharMeshDesc& mesh, float fSize, const DemoWeaponNodeShapes& shapes) {
    int nHand = -1;
    const Float3 hand = soldier_body::BoneBindPosition(mesh, "Bip01_R_Hand", &nHand);
    if (nHand < 0) return;
    for (MeshNodeDesc& node : mesh.nodes) {
        if (node.parentName != "Bip01_R_Hand") continue;
        const soldier_body::WeaponShape shape = soldier_body::ShapeOf(node.name, shapes);
        if (!shape.bMagazine && IsDemoHandTool(shape.shape)) {
            node =
                DemoHandToolNode(mesh, node.name, node.parentName, shape.shape, kDemoSoldierRightHand, fSize);
            continue;
        }
        node = soldier_body::PartsNode(node.name, node.parentName, mesh,
                                       soldier_body::WeaponParts(soldier_body::ShapeOf(node.name, shapes)),
                                       node.material, fSize, false);
    }
    // The hand's links: a flash straight ahead of the bone (no height) goes to the muzzle, the
    // shell ejection (above the bone) to the port.
    for (LinkRecordDesc& link : mesh.links) {
        if (link.parentName != "Bip01_R_Hand") continue;
        const bool bFlash = link.localMatrix[14] == 0.0f;
        const Float3 at = soldier_body::Sub(
            soldier_body::Scaled(bFlash ? soldier_body::kMuzzle : soldier_body::kEjectionPort, fSize), hand);
        link.localMatrix = TranslationMatrix16(at[0], at[1], at[2]);
    }
}

std::uint32_t DemoSoldierTexel(std::uint32_t dwTeamColour, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t nHalf = kDemoSoldierTextureSide / 2;
    const bool bRight = x >= nHalf;
    const bool bLower = y >= nHalf;
    std::uint32_t c = dwTeamColour;
    if (!bLower && bRight) c = 0xFFD9A77Eu;  // skin
    if (bLower && !bRight) c = 0xFF2E2E2Au;  // boots and weapons
    if (bLower && bRight)
        c = ((dwTeamColour >> 1) & 0x7F7F7Fu) + 0x202818u;  // the helmet, the team colour dulled
    // Lit across as a rounded limb is; the uniform's cloth woven in a fine twill that reads as
    // cloth up close and as one colour from afar.
    float f = 0.8f + 0.2f * soldier_body::AcrossShade(x, nHalf) / 0.96f;
    if (!bRight && !bLower && ((x + y) & 3u) >= 2u) f *= 0.95f;
    return soldier_body::Lit(c, f);
}

}  // namespace formats
