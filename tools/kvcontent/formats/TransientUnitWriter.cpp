#include "tools/kvcontent/formats/TransientUnitWriter.h"

#include <cmath>
#include <cstring>

#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"
#include "tools/kvcontent/formats/GroundUnitsWriter.h"

namespace formats {

namespace {

std::uint32_t FloatWord(float f) {
    std::uint32_t n = 0;
    std::memcpy(&n, &f, sizeof n);
    return n;
}

PhyMatrix Translation(float x, float y, float z) {
    PhyMatrix m = kPhyIdentity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

PhyGeomRecord Sphere(const std::string& name, float fRadius) {
    PhyGeomRecord geom;
    geom.strName = name;
    geom.nKind = 1;
    geom.fRadius = fRadius;
    return geom;
}

PhyGeomRecord Capsule(const std::string& name, float fRadius, float fLength) {
    PhyGeomRecord geom;
    geom.strName = name;
    geom.nKind = 2;
    geom.fRadius = fRadius;
    geom.fLength = fLength;
    return geom;
}

// Appends a mesh of one geom and a part on it; returns the part's index.
std::int32_t AddPart(PhyPartSetRecord& set, const std::string& name, const std::string& meshFile,
                     const PhyGeomRecord& geom, float fMass, const PhyMatrix& matrix) {
    const auto nMesh = static_cast<std::int32_t>(set.meshes.size());
    set.meshes.push_back({name + "_Mesh", {geom}, std::nullopt});
    PhyPartRecord part;
    part.strName = name;
    part.strName2 = meshFile;
    part.nValue = static_cast<std::int32_t>(FloatWord(fMass));
    part.nMesh = nMesh;
    part.matrix = matrix;
    set.parts.push_back(part);
    return static_cast<std::int32_t>(set.parts.size() - 1);
}

// A one-node box mesh on a single bone at the origin, with an empty idle animation.
PartMeshDesc BoxMesh(const std::string& name, Float3 half, const std::string& texture) {
    PartMeshDesc mesh;
    mesh.name = name;
    BoneRecordDesc bone;
    bone.name = name + "_Root";
    bone.bindMatrix = IdentityMatrix16();
    bone.matrix = bone.bindMatrix;
    bone.bindLocalMatrix = bone.bindMatrix;
    mesh.bones.push_back(bone);
    MeshNodeDesc node;
    node.name = name + "_Box";
    node.geometry = MakeBoxBlock({0.0f, 0.0f, 0.0f}, half);
    node.material.enabled = 1;
    node.material.name = name;
    node.material.textureName = texture;
    mesh.nodes.push_back(node);
    mesh.animation.name = name + "_Idle";
    mesh.animation.controllers.assign(1, std::nullopt);
    return mesh;
}

// Part meshes are drawn at ten times the rigid-body size.
constexpr float kMeshScale = 10.0f;
constexpr float kPieceRadius = 0.12f;

}  // namespace

namespace {

// A wreck of a vehicle's first small sizes grown with the vehicle by k: its hull and the places and
// sizes of its wheels and turret (the loose pieces keep their size).
DemoWreck GrownWreck(DemoWreck wreck, float k) {
    wreck.fHullRadius *= k;
    wreck.fHullLength *= k;
    wreck.fHullHeight *= k;
    for (WreckRolePart& part : wreck.roleParts) {
        for (float& f : part.position) f *= k;
        part.fRadius *= k;
    }
    return wreck;
}

}  // namespace

std::vector<DemoWreck> DemoWrecks() {
    std::vector<DemoWreck> wrecks;
    // The demo car's wheels where the car has them (x 0.1, z 0.13, one radius up), its hull as
    // its body's capsule, all times the car's scale.
    constexpr float k = kDemoCarScale;
    wrecks.push_back({"Demo",
                      0.035f * k,
                      0.33f * k,
                      0.08f * k,
                      {{"_L_Wheel", {-0.1f * k, 0.04f * k, 0.13f * k}, 0.04f * k},
                       {"_R_Wheel", {0.1f * k, 0.04f * k, 0.13f * k}, 0.04f * k},
                       {"_LB_Wheel", {-0.1f * k, 0.04f * k, -0.13f * k}, 0.04f * k},
                       {"_RB_Wheel", {0.1f * k, 0.04f * k, -0.13f * k}, 0.04f * k}},
                      3});
    // The bike, tank, aeroplane and helicopter wrecks grown with their vehicles from their first
    // small sizes; the boat keeps its size, as the boat does.
    wrecks.push_back(GrownWreck(
        {"DemoBike",
         0.025f,
         0.2f,
         0.09f,
         {{"_F_Wheel", {0.0f, 0.04f, 0.16f}, 0.04f}, {"_B_Wheel", {0.0f, 0.04f, -0.16f}, 0.04f}},
         2},
        kDemoBikeScale));
    wrecks.push_back(GrownWreck({"DemoTank",
                                 0.05f,
                                 0.4f,
                                 0.1f,
                                 {{"_L_Wheel", {-0.12f, 0.04f, 0.15f}, 0.04f},
                                  {"_R_Wheel", {0.12f, 0.04f, 0.15f}, 0.04f},
                                  {"_LB_Wheel", {-0.12f, 0.04f, -0.15f}, 0.04f},
                                  {"_RB_Wheel", {0.12f, 0.04f, -0.15f}, 0.04f},
                                  {"_Turret", {0.0f, 0.21f, 0.0f}, 0.05f}},
                                 3},
                                kDemoTankScale));
    wrecks.push_back(GrownWreck({"DemoPlane",
                                 0.04f,
                                 0.5f,
                                 0.1f,
                                 {{"_L_Wheel", {-0.1f, 0.03f, 0.1f}, 0.03f},
                                  {"_R_Wheel", {0.1f, 0.03f, 0.1f}, 0.03f},
                                  {"_B_Wheel", {0.0f, 0.03f, -0.3f}, 0.03f}},
                                 3},
                                kDemoPlaneScale));
    wrecks.push_back(
        GrownWreck({"DemoHeli", 0.05f, 0.3f, 0.12f, {{"_Turret", {0.0f, 0.03f, 0.2f}, 0.03f}}, 3}, kDemoHeliScale));
    wrecks.push_back({"DemoBoat", 0.05f, 0.4f, 0.08f, {{"_Turret", {0.0f, 0.18f, 0.1f}, 0.04f}}, 2});
    return wrecks;
}

std::string WreckFileName(const DemoWreck& wreck) {
    return "Explosion_" + wreck.strName + ".phy";
}

std::string WreckHullMeshName(const DemoWreck& wreck) {
    return "Explosion_" + wreck.strName + "_Body";
}

PhyPartSetRecord WreckPartSet(const DemoWreck& wreck) {
    PhyPartSetRecord set;
    const std::string prefix = "Explosion_" + wreck.strName;
    // The hull's local x points up and its y forward, as the vehicles' bodies do; the capsule
    // lies along its y (world z).
    PhyGeomRecord hull = Capsule(prefix + "_Hull", wreck.fHullRadius, wreck.fHullLength);
    hull.matrix = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    PhyMatrix hullPose = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, wreck.fHullHeight, 0, 1};
    (void)AddPart(set, prefix + "_Body", WreckHullMeshName(wreck) + ".ASE", hull, 0.05f, hullPose);
    for (const WreckRolePart& part : wreck.roleParts) {
        const bool bWheel = part.strSuffix.find("_Wheel") != std::string::npos;
        (void)AddPart(set, prefix + part.strSuffix, bWheel ? "kv_wreck_wheel.ASE" : "kv_wreck_turret.ASE",
                      Sphere(prefix + part.strSuffix + "_Sphere", part.fRadius), 0.01f,
                      Translation(part.position[0], part.position[1], part.position[2]));
    }
    // Loose pieces side by side just above the hull's rear end, clear of turrets, round and large
    // enough that the ground's broad phase catches them even when they fall fast.
    const float fPieceY = wreck.fHullHeight + wreck.fHullRadius + kPieceRadius + 0.01f;
    const float fPieceZ = -0.5f * wreck.fHullLength;
    for (int i = 0; i < wreck.nLoosePieces; ++i) {
        const std::string name = prefix + "_Piece" + std::to_string(i + 1);
        const float x = (2.0f * kPieceRadius + 0.01f) * static_cast<float>(i - 1);
        (void)AddPart(set, name, "kv_wreck_piece.ASE", Sphere(name + "_Sphere", kPieceRadius), 0.005f,
                      Translation(x, fPieceY, fPieceZ));
    }
    return set;
}

PhyInfoRecord TransientUnitInfo() {
    PhyInfoRecord info = DemoUnitBaseInfo();
    info.bodies.clear();
    info.seats.clear();
    info.links.clear();
    info.values[11] = info.values[12] = info.values[13] = 0.0f;  // no centre-of-mass offset
    return info;
}

bool WriteWreckPhy(const DemoWreck& wreck, std::string& bytes) {
    std::vector<std::uint8_t> out;
    AppendPhyPartSet(out, WreckPartSet(wreck));
    AppendPhyInfo(out, TransientUnitInfo());
    bytes.assign(out.begin(), out.end());
    return true;
}

PartMeshDesc MakeWreckHullMesh(const DemoWreck& wreck) {
    const float r = wreck.fHullRadius * kMeshScale;
    return BoxMesh(WreckHullMeshName(wreck),
                   {r, r, (0.5f * wreck.fHullLength + wreck.fHullRadius) * kMeshScale}, "kv_car_demo.dds");
}

std::vector<std::pair<std::string, PartMeshDesc>> MakeSharedWreckMeshes() {
    return {{"kv_wreck_wheel", BoxMesh("kv_wreck_wheel", {0.15f, 0.4f, 0.4f}, "kv_car_wheel.dds")},
            {"kv_wreck_turret", BoxMesh("kv_wreck_turret", {0.4f, 0.3f, 0.4f}, "kv_car_demo.dds")},
            {"kv_wreck_piece",
             BoxMesh("kv_wreck_piece",
                     {kPieceRadius * kMeshScale, 0.5f * kPieceRadius * kMeshScale, kPieceRadius * kMeshScale},
                     "kv_car_demo.dds")}};
}

PhyPartSetRecord FragmentPartSet() {
    PhyPartSetRecord set;
    (void)AddPart(set, "Fragment_Stone_Piece", "kv_stone.ASE",
                  Sphere("Fragment_Stone_Sphere", kFragmentRadius), 0.01f, kPhyIdentity);
    return set;
}

bool WriteFragmentPhy(std::string& bytes) {
    std::vector<std::uint8_t> out;
    AppendPhyPartSet(out, FragmentPartSet());
    AppendPhyInfo(out, TransientUnitInfo());
    bytes.assign(out.begin(), out.end());
    return true;
}

PartMeshDesc MakeStoneMesh() {
    const float h = kFragmentRadius * kMeshScale * 0.8f;
    return BoxMesh("kv_stone", {h, h, h}, "kv_car_wheel.dds");
}

namespace {

// A limb of the ragdoll: the bone it is named after, its geom, mass and where it lies (the rest
// pose stands upright, arms out to the sides, y up). A capsule runs along its body's z from
// vFrom to vTo.
struct Limb {
    const char* szBone;
    float fRadius;
    float fMass;
    PhyVec3 vFrom, vTo;  // equal for the sphere
};

// The limbs' body frames: z along the limb.
PhyMatrix LimbPose(const Limb& limb) {
    const float d[3] = {limb.vTo[0] - limb.vFrom[0], limb.vTo[1] - limb.vFrom[1],
                        limb.vTo[2] - limb.vFrom[2]};
    const float c[3] = {0.5f * (limb.vFrom[0] + limb.vTo[0]), 0.5f * (limb.vFrom[1] + limb.vTo[1]),
                        0.5f * (limb.vFrom[2] + limb.vTo[2])};
    PhyMatrix m = kPhyIdentity;
    if (d[1] != 0.0f) {
        // Upright: x stays x, y is world -z, z is world y.
        m = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    } else if (d[0] != 0.0f) {
        // Across: x is world y, y is world z, z is world x.
        m = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    }
    m[12] = c[0];
    m[13] = c[1];
    m[14] = c[2];
    return m;
}

// A world point or direction in a limb's body frame (its rows are the body's axes).
PhyVec3 ToLimb(const PhyMatrix& m, PhyVec3 v, bool bPoint) {
    if (bPoint)
        for (int i = 0; i < 3; ++i) v[static_cast<std::size_t>(i)] -= m[static_cast<std::size_t>(12 + i)];
    PhyVec3 out{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            out[static_cast<std::size_t>(r)] +=
                m[static_cast<std::size_t>(r * 4 + k)] * v[static_cast<std::size_t>(k)];
    return out;
}

float Distance(const PhyVec3& a, const PhyVec3& b) {
    float f = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)];
        f += d * d;
    }
    return std::sqrt(f);
}

// The skeleton's bone position in rigid-body axes and units: mesh z up becomes y up.
PhyVec3 BoneAt(const char* szBone) {
    const std::vector<SkeletonBoneSpec> bones = DemoSoldierSkeleton(kRagDollSize);
    const std::vector<Float3> world = SkeletonWorldPositions(bones);
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (std::strcmp(bones[i].name, szBone) == 0) return {world[i][0], world[i][2], -world[i][1]};
    return {0.0f, 0.0f, 0.0f};
}

std::vector<Limb> RagDollLimbs() {
    // Laid out on the skeleton at its own size, then every length times kRagDollSize and every
    // mass times its cube.
    constexpr float s = kRagDollSize;
    auto at = [](const char* szBone, float dx, float dy) {
        PhyVec3 p = BoneAt(szBone);
        p[0] += dx * s;
        p[1] += dy * s;
        return p;
    };
    // Each limb ends a small gap short of its neighbours, so only joined limbs touch. The masses
    // (0.31 in all at the skeleton's size) let the limb spheres hold the body up in water: fully
    // under, they carry about 7 against a weight of 4.7, and both grow with the cube of the size.
    std::vector<Limb> limbs = {
        {"Bip01_Pelvis", 0.1f, 0.05f, at("Bip01_Pelvis", -0.08f, 0.0f), at("Bip01_Pelvis", 0.08f, 0.0f)},
        {"Bip01_Spine2", 0.13f, 0.075f, at("Bip01_Spine1", 0.0f, 0.1f), at("Bip01_Neck", 0.0f, -0.16f)},
        {"Bip01_Head", 0.11f, 0.025f, at("Bip01_Head", 0.0f, 0.06f), at("Bip01_Head", 0.0f, 0.06f)},
        {"Bip01_L_Thigh", 0.07f, 0.035f, at("Bip01_L_Thigh", 0.0f, -0.1f), at("Bip01_L_Calf", 0.0f, 0.05f)},
        {"Bip01_L_Calf", 0.06f, 0.02f, at("Bip01_L_Calf", 0.0f, -0.07f), at("Bip01_L_Calf", 0.0f, -0.39f)},
        {"Bip01_R_Thigh", 0.07f, 0.035f, at("Bip01_R_Thigh", 0.0f, -0.1f), at("Bip01_R_Calf", 0.0f, 0.05f)},
        {"Bip01_R_Calf", 0.06f, 0.02f, at("Bip01_R_Calf", 0.0f, -0.07f), at("Bip01_R_Calf", 0.0f, -0.39f)},
        {"Bip01_L_UpperArm", 0.05f, 0.015f, at("Bip01_L_UpperArm", 0.1f, 0.0f),
         at("Bip01_L_Forearm", -0.04f, 0.0f)},
        {"Bip01_L_Forearm", 0.045f, 0.01f, at("Bip01_L_Forearm", 0.06f, 0.0f),
         at("Bip01_L_Forearm", 0.24f, 0.0f)},
        {"Bip01_R_UpperArm", 0.05f, 0.015f, at("Bip01_R_UpperArm", -0.1f, 0.0f),
         at("Bip01_R_Forearm", 0.04f, 0.0f)},
        {"Bip01_R_Forearm", 0.045f, 0.01f, at("Bip01_R_Forearm", -0.06f, 0.0f),
         at("Bip01_R_Forearm", -0.24f, 0.0f)}};
    for (Limb& limb : limbs) {
        limb.fRadius *= s;
        limb.fMass *= s * s * s;
    }
    return limbs;
}

int LimbIndex(const std::vector<Limb>& limbs, const char* szBone) {
    for (std::size_t i = 0; i < limbs.size(); ++i)
        if (std::strcmp(limbs[i].szBone, szBone) == 0) return static_cast<int>(i);
    return -1;
}

constexpr std::uint32_t kHinge = 3;
constexpr std::uint32_t kBallOrUniversal = 5;
constexpr std::uint32_t kUniversalWord = 2;
constexpr std::uint32_t kMotorLimitWord = 1;  // the motor's first axis is limited too

}  // namespace

std::vector<std::string> RagDollLimbNames() {
    std::vector<std::string> names;
    for (const Limb& limb : RagDollLimbs()) names.emplace_back(limb.szBone);
    return names;
}

PhyPartSetRecord RagDollPartSet() {
    PhyPartSetRecord set;
    const std::vector<Limb> limbs = RagDollLimbs();
    std::vector<PhyMatrix> poses;
    for (const Limb& limb : limbs) {
        const PhyMatrix pose = LimbPose(limb);
        const float fLength = Distance(limb.vFrom, limb.vTo);
        const PhyGeomRecord geom = fLength > 0.0f
                                       ? Capsule(std::string(limb.szBone) + "_Capsule", limb.fRadius, fLength)
                                       : Sphere(std::string(limb.szBone) + "_Sphere", limb.fRadius);
        (void)AddPart(set, limb.szBone, "", geom, limb.fMass, pose);
        poses.push_back(pose);
    }
    struct JointSpec {
        const char* szChild;
        const char* szParent;
        std::uint32_t nKind, nWord2;
        const char* szAnchorBone;
        PhyVec3 axes[3];
        float fLow, fHigh;  // hinge stops (words 3 and 4)
        float l, h, m;      // words 5 to 7: the second, third and first axis limits
    };
    const JointSpec joints[] = {
        // Spine and neck: ball joints whose angular motor holds bend, twist and tilt.
        {"Bip01_Spine2",
         "Bip01_Pelvis",
         kBallOrUniversal,
         kMotorLimitWord,
         "Bip01_Spine1",
         {PhyVec3{1, 0, 0}, PhyVec3{0, 0, 1}, PhyVec3{0, 1, 0}},
         0,
         0,
         0.3f,
         0.5f,
         0.6f},
        {"Bip01_Head",
         "Bip01_Spine2",
         kBallOrUniversal,
         kMotorLimitWord,
         "Bip01_Neck",
         {PhyVec3{1, 0, 0}, PhyVec3{0, 0, 1}, PhyVec3{0, 1, 0}},
         0,
         0,
         0.4f,
         0.5f,
         0.7f},
        // Hips and shoulders: universal joints swinging about the body's side and front axes.
        {"Bip01_L_Thigh",
         "Bip01_Pelvis",
         kBallOrUniversal,
         kUniversalWord,
         "Bip01_L_Thigh",
         {PhyVec3{0, 1, 0}, PhyVec3{0, 0, 1}, PhyVec3{1, 0, 0}},
         0,
         0,
         0.6f,
         1.2f,
         0},
        {"Bip01_R_Thigh",
         "Bip01_Pelvis",
         kBallOrUniversal,
         kUniversalWord,
         "Bip01_R_Thigh",
         {PhyVec3{0, 1, 0}, PhyVec3{0, 0, 1}, PhyVec3{1, 0, 0}},
         0,
         0,
         0.6f,
         1.2f,
         0},
        {"Bip01_L_UpperArm",
         "Bip01_Spine2",
         kBallOrUniversal,
         kUniversalWord,
         "Bip01_L_UpperArm",
         {PhyVec3{1, 0, 0}, PhyVec3{0, 1, 0}, PhyVec3{0, 0, 1}},
         0,
         0,
         1.2f,
         1.2f,
         0},
        {"Bip01_R_UpperArm",
         "Bip01_Spine2",
         kBallOrUniversal,
         kUniversalWord,
         "Bip01_R_UpperArm",
         {PhyVec3{1, 0, 0}, PhyVec3{0, 1, 0}, PhyVec3{0, 0, 1}},
         0,
         0,
         1.2f,
         1.2f,
         0},
        // Elbows bend forward about the vertical, knees backward about the side axis.
        {"Bip01_L_Forearm",
         "Bip01_L_UpperArm",
         kHinge,
         1,
         "Bip01_L_Forearm",
         {PhyVec3{0, 1, 0}, PhyVec3{0, 0, 1}, PhyVec3{1, 0, 0}},
         -2.4f,
         0.0f,
         0,
         0,
         0},
        {"Bip01_R_Forearm",
         "Bip01_R_UpperArm",
         kHinge,
         1,
         "Bip01_R_Forearm",
         {PhyVec3{0, 1, 0}, PhyVec3{0, 0, 1}, PhyVec3{1, 0, 0}},
         0.0f,
         2.4f,
         0,
         0,
         0},
        {"Bip01_L_Calf",
         "Bip01_L_Thigh",
         kHinge,
         1,
         "Bip01_L_Calf",
         {PhyVec3{1, 0, 0}, PhyVec3{0, 0, 1}, PhyVec3{0, 1, 0}},
         -2.4f,
         0.0f,
         0,
         0,
         0},
        {"Bip01_R_Calf",
         "Bip01_R_Thigh",
         kHinge,
         1,
         "Bip01_R_Calf",
         {PhyVec3{1, 0, 0}, PhyVec3{0, 0, 1}, PhyVec3{0, 1, 0}},
         -2.4f,
         0.0f,
         0,
         0,
         0},
    };
    for (const JointSpec& def : joints) {
        const int nChild = LimbIndex(limbs, def.szChild);
        const int nParent = LimbIndex(limbs, def.szParent);
        const PhyMatrix& pose = poses[static_cast<std::size_t>(nChild)];
        PhyJointRecord joint;
        joint.words[0] = def.nKind;
        joint.words[1] = 1;
        joint.words[2] = def.nWord2;
        joint.words[3] = FloatWord(def.fLow);
        joint.words[4] = FloatWord(def.fHigh);
        joint.words[5] = FloatWord(def.l);
        joint.words[6] = FloatWord(def.h);
        joint.words[7] = FloatWord(def.m);
        // Anchor and axes in the child limb's rest frame.
        joint.point1 = ToLimb(pose, BoneAt(def.szAnchorBone), true);
        for (int a = 0; a < 3; ++a)
            joint.axes[static_cast<std::size_t>(a)] = ToLimb(pose, def.axes[a], false);
        joint.nPart1 = nChild;
        joint.nPart2 = nParent;
        set.joints.push_back(joint);
        // Joined limbs overlap at the joint; neither collides with the other.
        set.parts[static_cast<std::size_t>(nChild)].noCollision.push_back(nParent);
        set.parts[static_cast<std::size_t>(nParent)].noCollision.push_back(nChild);
    }
    return set;
}

PhyInfoRecord RagDollInfo() {
    PhyInfoRecord info = TransientUnitInfo();
    info.values[0] = kRagDollSoftness;
    info.values[1] = kRagDollStopErp;
    return info;
}

bool WriteRagDollPhy(std::string& bytes) {
    std::vector<std::uint8_t> out;
    AppendPhyPartSet(out, RagDollPartSet());
    AppendPhyInfo(out, RagDollInfo());
    bytes.assign(out.begin(), out.end());
    return true;
}

}  // namespace formats
