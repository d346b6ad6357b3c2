#pragma once
// Writes part mesh files ("pkf": version text, part name, bones, drawable nodes, shadow nodes, one
// animation) and prefab files (".prf": version text, nodes, bones, controllers, bounding sphere,
// clock), little-endian; and the generated vehicle parts and flags the content tree, tests, fuzz
// seeds, benchmarks and the demo use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/AnimWriter.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/MeshWriter.h"

namespace formats {

struct PartMeshDesc {
    std::string version = "V.e.r.0.0.0.1.";  // written into 15 bytes with its terminator
    std::string name;                        // written into 128 bytes
    std::vector<BoneRecordDesc> bones;
    std::vector<MeshNodeDesc> nodes;
    std::vector<MeshNodeDesc> shadowNodes;
    MotionRecordDesc animation;
};

struct PrefabDesc {
    std::string version = "V.e.r.0.0.0.1.";
    std::vector<MeshNodeDesc> nodes;
    std::vector<BoneRecordDesc> bones;
    std::vector<ControllerRecordDesc> controllers;  // one per bone, in bone order
    Float4 sphere{};                                // centre (y and z exchanged) and radius
    float time = 0.0f, speed = 1.0f, length = 0.0f;
};

// The whole file. When pRecordEnds is given, the offset after the version text, every count and
// every record is appended to it, so tests can cut the file at each record.
[[nodiscard]] std::vector<std::uint8_t> PartMeshBytes(const PartMeshDesc& mesh,
                                                      std::vector<std::size_t>* pRecordEnds = nullptr);
[[nodiscard]] std::vector<std::uint8_t> PrefabBytes(const PrefabDesc& prefab,
                                                    std::vector<std::size_t>* pRecordEnds = nullptr);

// A box of eight vertices and twelve faces as listed triangles, channel 0 with one UV vertex per
// vertex, one material group and its draw groups (bLists: one list; else strips).
[[nodiscard]] GeometryBlockDesc MakeBoxBlock(Float3 centre, Float3 half, bool bLists = false);

// Helpers of the generated parts: an enabled material with one texture; a box node hanging from
// a parent node; a bone translated by local from its parent and standing at world in the bind
// pose; every vertex of the block rigidly on one bone at world position origin (a translation-only
// bind).
[[nodiscard]] MaterialRecordDesc Textured(const std::string& name, const std::string& texture);
[[nodiscard]] MeshNodeDesc BoxNode(const std::string& name, const std::string& parent, Float3 centre,
                                   Float3 half, const MaterialRecordDesc& material);
[[nodiscard]] BoneRecordDesc TranslatedBone(const std::string& name, const std::string& parent, Float3 local,
                                            Float3 world);
void SkinRigidly(GeometryBlockDesc& block, const std::string& bone, std::int32_t nBone, Float3 origin);
// A seat's bone (no parent) at world in a part whose frame has x up and y forward. The view from
// a seat looks along minus its node's second axis and stands up along its first, so the bone keeps
// x up and turns its second axis backward (half a turn about x).
[[nodiscard]] BoneRecordDesc SeatBone(const std::string& name, Float3 world);
// The wheel mount bones of the demo car body, front left, front right, back left, back right.
inline constexpr const char* kDemoCarWheelBones[4] = {"CAR_Demo_L_Wheel", "CAR_Demo_R_Wheel",
                                                      "CAR_Demo_LB_Wheel", "CAR_Demo_RB_Wheel"};

// A mesh (or an export) k times as large: every vertex, skin offset, bone place and position key
// times k, the turns as they are.
[[nodiscard]] PartMeshDesc ScaledMesh(PartMeshDesc mesh, float k);
[[nodiscard]] AseSceneDesc ScaledScene(AseSceneDesc scene, float k);

// The frame change of a part: a mesh modelled in the unit's frame (as the unit stands in the
// world at rest) is drawn with the part's rest matrix, so it must be stored in the part's own
// frame. InPartFrame re-expresses every vertex, normal, bone and root-bone key of the mesh (or
// every node and vertex of the export) through the inverse of rest (row-major, translation in
// the fourth row, in mesh units). Bone-space skin data stays as it is. A proper rotation keeps
// the faces' winding.
[[nodiscard]] PartMeshDesc InPartFrame(PartMeshDesc mesh, const Matrix16& rest);
[[nodiscard]] AseSceneDesc InPartFrame(AseSceneDesc scene, const Matrix16& rest);
// The demo car body's rest matrix in mesh units (ten times the rigid-body units): its local x
// up, y forward, z to the car's right, its origin 0.8 above the ground.
[[nodiscard]] Matrix16 DemoCarBodyRest();

// "CAR_Demo_Body.pkf", modelled y up, z forward and stored in the body's frame (x up, y forward): bones for
// the four wheel mounts, the gun mount, the gun (recoiling) with its two muzzles, the seat and the steering
// wheel ("Steer"); a textured hull with one level of detail; a glass node in an "AB" material; seat-view
// nodes "Seat[0]_Dash" and "Seat[0,1]_Mirror"; the nodes the car's physics file names ("CAR_Demo_Seat",
// "CAR_Demo_Gun", "CAR_Demo_Gun_Mount", "CAR_Demo_Muzzle_L", "CAR_Demo_Muzzle_R"), each hanging from its
// bone, and the steering wheel "CAR_Demo_SteeringWheel"; an untextured shadow box; and a play-once recoil
// animation whose event times are the gun's scale key times after the first.
[[nodiscard]] PartMeshDesc MakeDemoCarBody();
// The bone of the body's steering wheel (and of the cockpit's), which the car's node animator turns.
inline constexpr const char* kDemoCarSteeringBone = "Steer";
// "CAR_Demo_Turret.pkf", the second seat's turret, in its part's frame (y up, z forward): a dome on
// bone "CAR_Demo_Turret_Ring" and the gunner's seat node "CAR_Demo_Gunner".
[[nodiscard]] PartMeshDesc MakeDemoCarTurret();
// "CAR_Demo_Cannon.pkf", the turret's gun: a barrel on bone "CAR_Demo_Cannon_Barrel" (the recoil
// node) along +z, muzzles "CAR_Demo_Cannon_Muzzle_L" and "_R" at its end, and a play-once recoil
// animation. The gun bones of the car (the cannon's barrel and muzzles, the body's gun and its
// muzzles) lay their first axis along the barrel, the way shots leave and recoils push.
[[nodiscard]] PartMeshDesc MakeDemoCarCannon();
// "CAR_Demo_Wheel.pkf": bone "Wheel" at the origin and a tyre skinned rigidly to it, with a
// lighter hub plate on one side so a turn shows.
[[nodiscard]] PartMeshDesc MakeDemoCarWheel();
// The faces round the demo car's tyre (radius 0.4, 0.3 wide, its axle along x, times the scale).
inline constexpr int kDemoCarTyreSides = 16;
// "1st_CAR_Demo_Body.pkf", stored in the body's frame as the body is: the cockpit: a dashboard for seat 0, a
// steering wheel on bone "Steer", and a roof frame for seats 0 and 1.
[[nodiscard]] PartMeshDesc MakeDemoCarCockpit();
// "CAR_Demo_Body_Info.ase", the car's info model: small named mount nodes (an engine at the rear,
// front and rear floaters, a steering actuator) in the body's frame, as the body mesh, one material, no
// animation. The unit binds its mount records to these names.
[[nodiscard]] AseSceneDesc MakeDemoCarInfoAse();
// The mount node names of the info model, in its object order.
inline constexpr const char* kDemoCarInfoNodes[] = {"CAR_Demo_Engine", "CAR_Demo_Floater_Front",
                                                    "CAR_Demo_Floater_Rear", "CAR_Demo_Steering"};
// "kv_rotor.ase": a keyed hub helper, blades in "Seat[0,1,2,3]_BH_Fprofel_rot01" skinned to the
// hub, a "LOD1_" level after it, a "Node_Nodification" object with three scale keys, and a
// shadow box.
[[nodiscard]] AseSceneDesc MakeDemoRotorAse();
// "Flag_<n>.prf" (n 0 neutral, 1 and 2 the teams), z up: a pole and a cloth skinned on a chain of
// three bones that waves in a 2 s loop, textured "kv_flag_<n>.dds".
[[nodiscard]] PrefabDesc MakeDemoFlag(int nTeam);
// The colour of the flag texture of a team (0xAARRGGBB).
[[nodiscard]] std::uint32_t DemoFlagColour(int nTeam);

}  // namespace formats
