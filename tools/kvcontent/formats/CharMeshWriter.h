#pragma once
// Writes character mesh files (".chf": version text, bones, nodes, motions, channel count, links,
// morph slots, morph animations) and hit-volume files (".cvf"), little-endian; and the generated
// characters the content tree, tests, fuzz seeds, benchmarks and the demo use.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/AnimWriter.h"
#include "tools/kvcontent/formats/MeshWriter.h"

namespace formats {

struct CharMeshDesc {
    std::string version = "V.e.r.0.0.0.1.";  // written into 15 bytes with its terminator
    std::vector<BoneRecordDesc> bones;
    std::vector<MeshNodeDesc> nodes;
    std::vector<MotionRecordDesc> motions;
    std::int32_t channelCount = 0;  // channels minus one
    std::vector<LinkRecordDesc> links;
    std::vector<std::optional<NodeMorphRecordDesc>> morphSlots;  // nullopt: flag 0
    std::vector<MorphAnimationRecordDesc> morphAnimations;
};

struct HitVolumeDesc {
    std::string bone;
    Matrix16 matrix = IdentityMatrix16();
    Float3 extents{};
};

// The whole file. When pRecordEnds is given, the offset after the version text, every count and
// every record is appended to it, so tests can cut the file at each record.
[[nodiscard]] std::vector<std::uint8_t> CharMeshBytes(const CharMeshDesc& mesh,
                                                      std::vector<std::size_t>* pRecordEnds = nullptr);
[[nodiscard]] std::vector<std::uint8_t> HitVolumeBytes(const std::vector<HitVolumeDesc>& entries);

Matrix16 TranslationMatrix16(float x, float y, float z);
// A rotation of fRadians about a unit axis, as a stored quaternion (x, y, z, w).
Float4 AxisRotation(Float3 axis, float fRadians);

// One bone of a generated skeleton: its name, its parent's ("" for the root), its animation
// channel and its offset from the parent (mesh axes, z up).
struct SkeletonBoneSpec {
    const char* name;
    const char* parent;
    int channel;
    Float3 offset;
};
// The demo soldier's size: the figure is laid out 1.93 units tall (soles to helmet) and the game
// draws the soldier at twice the mesh's size, so the soldier the game loads is built at this
// multiple to stand 40 game units tall, the height the stances, eye (32) and hit boxes are made
// for.
inline constexpr float kDemoSoldierSize = 10.36f;
// The demo soldier's skeleton in bone order, its offsets times fSize. The soldier mesh is built on
// it and the ragdoll names its limbs after it, so the two always agree.
[[nodiscard]] std::vector<SkeletonBoneSpec> DemoSoldierSkeleton(float fSize = 1.0f);
// The bones' positions in the mesh, in the list's order (a parent listed before its children).
[[nodiscard]] std::vector<Float3> SkeletonWorldPositions(const std::vector<SkeletonBoneSpec>& bones);

// The third-person soldier: pelvis, spine, neck and head bones with legs and arms, lower body on
// channel 0 and upper body on channel 1; a skinned body with blended joints and a rigid weapon on
// the right hand; "idle" and "run" (looping, footstep events; "run" animates fewer bones in
// another order) and "fire" (once); the muzzle and shell links; one empty and one present morph
// slot with a morph animation. Textured with szTexture; every length times fSize.
[[nodiscard]] CharMeshDesc MakeThirdPersonChar(const std::string& texture = "kv_soldier_b.dds",
                                               float fSize = 1.0f);
// The first-person arms with a weapon on "Bone_m134_gun", laid out for the first-person placement
// (x right, y ahead of the eye, z up, drawn at 0.15 of the mesh's size): the forearms come up
// from below the frame's lower corners towards the gun held low in the middle, ahead of the
// camera's near plane.
[[nodiscard]] CharMeshDesc MakeFirstPersonChar(const std::string& texture = "kv_arms_Y.dds");
// The soldier as the game loads it ("Animation/3rd_motion.chf"): MakeThirdPersonChar at
// kDemoSoldierSize with the 13
// hit motions (keys on a few bones each), the five rider motions of the rider table (motions 16
// to 20: "ride_centre", "ride_forward", "ride_back", "ride_left", "ride_right"), the three body
// nodes of each of the five branch sets, for the demo item table's weapons (numbers 0..16) their
// nodes (small boxes on the right hand) and muzzle-flash and shell-ejection links, and two-key
// motions up to motion 349 for every number the soldier's motion tables name ("fire_23",
// "reload_256", "move_270", "dodge_266", the rest "motion_N"): events in the fire and reload
// motions (the upper body's) and in the move and dodge motions (the lower body's).
[[nodiscard]] CharMeshDesc MakeThirdPersonSoldier(const std::string& texture = "kv_soldier_b.dds");
// The arms as the game loads them ("Animation/1st_motion01.chf"): MakeFirstPersonChar with the
// neck, spine and pelvis bones, the hand nodes, the demo weapons' nodes and links, and the
// numbered motions up to 349 as on the soldier (with the fire and reload events; the legs' events
// come from the soldier's body). The arms' bones are on the upper-body channel (1), the body's on
// the lower one (0); each weapon family's fire motion lasts one shot (0.1 s, the knife's blow
// 0.5 s), its reload two seconds and its change 0.6 s, each with its events.
[[nodiscard]] CharMeshDesc MakeFirstPersonSoldier(const std::string& texture = "kv_arms_Y.dds");
// Boxes for the soldier's head and spine, and one entry for a bone the soldier lacks; every length
// times fSize (kDemoSoldierSize for the soldier the game loads).
[[nodiscard]] std::vector<HitVolumeDesc> MakeThirdPersonHitVolumes(float fSize = 1.0f);

// A two-bone chain along x ("Upper" at the origin, "Lower" at x = 1 on channel 0) skinned by a
// strip of quads, the far half on "Lower" and the joint row blended; one motion "bend" whose
// "Lower" bone turns fAngle radians about z over one second. For pixel and skinning tests.
[[nodiscard]] CharMeshDesc MakeTwoBoneArm(float fAngle);

}  // namespace formats
