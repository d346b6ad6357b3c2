#pragma once
// Writes ".phy" files: the part set (meshes with their geoms, parts, joints), then the info block
// (tuning values, bodies, seats, links and, from version 3, the four mount lists: buoyancy spheres,
// wings, node animators and thrusters, each an int32 count and its records). Every value
// little-endian; name fields zero-padded to their size. A name as long as its field or longer is
// written as exactly the field's bytes with no zero byte (damaged files for tests).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats {

using PhyVec3 = std::array<float, 3>;
using PhyMatrix = std::array<float, 16>;
inline constexpr PhyMatrix kPhyIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct PhyGeomRecord {
    std::string strName;
    std::int32_t nKind = 1;  // 1 sphere, 2 capped cylinder
    float fRadius = 0.0f;
    float fLength = 0.0f;
    PhyVec3 size{};
    PhyMatrix matrix = kPhyIdentity;
};

struct PhyMeshRecord {
    std::string strName;
    std::vector<PhyGeomRecord> geoms;
    std::optional<std::int32_t> nGeomCountField;  // written in place of geoms.size()
};

struct PhyPartRecord {
    std::string strName;
    std::int32_t nValue = 0;
    PhyVec3 a{}, b{}, c{};
    PhyMatrix matrix = kPhyIdentity;
    std::string strName2;
    std::int32_t nValue2 = 0;
    std::int32_t nMesh = -1;
    std::vector<std::int32_t> noCollision;
    std::optional<std::int32_t> nNoCollisionCountField;
};

struct PhyJointRecord {
    std::array<std::uint32_t, 8> words{};
    PhyVec3 point1{}, point2{};
    std::array<PhyVec3, 5> axes{};
    std::int32_t nPart1 = -1;
    std::int32_t nPart2 = -1;
};

struct PhyPartSetRecord {
    std::vector<PhyMeshRecord> meshes;
    std::vector<PhyPartRecord> parts;
    std::vector<PhyJointRecord> joints;
    // Written in place of the real counts when set.
    std::optional<std::int32_t> nMeshCountField, nPartCountField, nJointCountField;
};

struct PhyWeaponRecord {
    std::vector<std::string> muzzles;
    std::optional<std::int32_t> nMuzzleCountField;
    std::int32_t nHasRecoil = 0;
    std::string strRecoilNode;
    float fRecoilForce = 0.0f;
    std::uint32_t nFireInterval = 0;
};

struct PhyAxisRecord {
    std::vector<std::int32_t> joints;
    std::optional<std::int32_t> nJointCountField;
    float fTurnRate = 0.0f;
};

struct PhyBodyRecord {
    std::array<PhyWeaponRecord, 2> weapons;
    std::array<PhyAxisRecord, 2> axes;
    std::string strName;
};

struct PhySeatRecord {
    std::int32_t nControlsVehicle = 0;
    // Absent: a present flag of 0 and no name.
    std::optional<std::string> firstNode, seatNode, weaponBody;
    std::string strName;
};

struct PhyLinkRecord {
    std::string strLinkName;
    std::int32_t nLinkFlag = 0;
    std::string strPartA, strNodeA, strPartB, strNodeB;
};

// The controller block of a wing or node animator (68 bytes): five vectors, the input kind and the
// four flag bytes in file order.
struct PhyControllerBlock {
    PhyVec3 min{}, max{}, rate{}, rate2{}, maxVelocity{};
    std::int32_t nKind = 0;
    std::uint8_t nVelocityMode = 0, nUseRate2 = 0, nFree = 0, nFourth = 0;
};

// A buoyancy sphere: 524 bytes.
struct PhySphereRecord {
    std::string strBody, strNode;
    float fRadius = 0.0f, fDrag = 0.06f, fDensity = 1.0f;
};

// A wing: 592 bytes.
struct PhyWingRecord {
    PhyControllerBlock controller;
    std::string strBody, strNode;
    float fArea = 0.0f, fFlapArea = 0.0f, fSpare = 0.0f;
};

// A node animator: 1092 bytes.
struct PhyNodeAnimatorRecord {
    PhyControllerBlock controller;
    std::string strSeat, strPart, strNode, strFourth;
};

// A thruster: 533 bytes.
struct PhyThrusterRecord {
    std::string strBody, strNode;
    float fMin = 0.0f, fMax = 0.0f, fRise = 0.0f, fFall = 0.0f;
    std::uint8_t nUnderwaterOnly = 0;
    std::int32_t nKind = 0;
};

inline constexpr std::size_t kPhySphereBytes = 524;
inline constexpr std::size_t kPhyWingBytes = 592;
inline constexpr std::size_t kPhyNodeAnimatorBytes = 1092;
inline constexpr std::size_t kPhyThrusterBytes = 533;

void AppendPhyControllerBlock(std::vector<std::uint8_t>& out, const PhyControllerBlock& block);
void AppendPhySphere(std::vector<std::uint8_t>& out, const PhySphereRecord& sphere);
void AppendPhyWing(std::vector<std::uint8_t>& out, const PhyWingRecord& wing);
void AppendPhyNodeAnimator(std::vector<std::uint8_t>& out, const PhyNodeAnimatorRecord& animator);
void AppendPhyThruster(std::vector<std::uint8_t>& out, const PhyThrusterRecord& thruster);

// The 38 tuning floats in the order of a version 4 block, from SuspensionSpring to KindScalar5.
inline constexpr int kPhyValueCount = 38;
// Index of the first of the two drag values (written from version 4) and of ExtraScalar3 (the
// six values written from version 2).
inline constexpr int kPhyDragIndex = 14;
inline constexpr int kPhyExtra2Index = 27;

struct PhyInfoRecord {
    std::string strVersionText = "PHYV0004";  // 8 bytes; the layout follows its number at byte 5
    std::array<float, kPhyValueCount> values{};
    std::vector<PhyBodyRecord> bodies;
    std::vector<PhySeatRecord> seats;
    std::vector<PhyLinkRecord> links;
    // The mount lists, written from version 3.
    std::vector<PhySphereRecord> spheres;
    std::vector<PhyWingRecord> wings;
    std::vector<PhyNodeAnimatorRecord> animators;
    std::vector<PhyThrusterRecord> thrusters;
    // Written in place of the real counts (floater, actuator, seat mount, engine) when set.
    std::array<std::optional<std::int32_t>, 4> mountCountFields{};
    std::optional<std::int32_t> nBodyCountField, nSeatCountField, nLinkCountField;
};

// The number at byte 5 of an 8-byte version text (0 without digits).
int PhyVersionOf(const std::string& strVersionText);

void AppendPhyPartSet(std::vector<std::uint8_t>& out, const PhyPartSetRecord& set);
void AppendPhyInfo(std::vector<std::uint8_t>& out, const PhyInfoRecord& info);

// The demo car: a capsule body and four sphere wheels, each hanging from the body on a kind-4
// joint, drawn with "CAR_Demo_Body.ASE" and "CAR_Demo_Wheel.ASE" (found as part meshes), then a
// "CAR_Demo_Turret" on a yaw hinge on the body and a "CAR_Demo_Cannon" on a pitch hinge with stops
// on the turret; a version 4 block with the driver's seat and its body weapon, the gunner's seat
// whose weapon body turns the turret and cannon, one link, and one node animator (the steering
// wheel, "Steer" of the body's models, with A and D).
PhyPartSetRecord DemoCarPartSet();
PhyInfoRecord DemoCarInfo();
// The tuning, bodies, seats, link and steering animator the demo units were first made with, at
// the size of a car 8 game units long; the other demo units start from it and set their own.
PhyInfoRecord DemoUnitBaseInfo();
// The chase and orbit views of a unit k times the first small units' size: their distances and
// heights grow with it, and the speed at which the orbit view backs off with the root of it.
void ScaleDemoCamera(PhyInfoRecord& info, float k);
// Every length of the demo car (rigid-body units, and its part meshes ten times them) is its first
// small sizes times this: a hull 7 long (140 game units, two and a half soldiers) on wheels of
// radius 0.7.
inline constexpr float kDemoCarScale = 17.5f;
// The demo car body's rest matrix (rigid-body units): its local x points up, its local y forward
// (+z) and so its z to the car's right (+x); its origin 1.4 above the ground.
inline constexpr PhyMatrix kDemoCarBodyRest = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0.08f * kDemoCarScale,
                                               0, 1};
// A wheel joint's second word: 0 means the wheel steers (the front pair; the rear pair gets 1).
inline constexpr std::uint32_t kDemoSteeredWheelWord = 0;
// The part masses (before the info block's mass factor, which is 1 at its mass scale of 68).
inline constexpr float kDemoCarBodyMass = 8.0f;
inline constexpr float kDemoCarWheelMass = 0.5f;
inline constexpr float kDemoCarTurretMass = 0.2f;
inline constexpr float kDemoCarCannonMass = 0.1f;
// Where the turret stands along the car (rigid-body units; its height is 0.13 and the cannon's
// 0.14 of the first small car, times its scale).
inline constexpr float kDemoCarTurretZ = -0.05f * kDemoCarScale;
// The cannon's pitch stops (radians).
inline constexpr float kDemoCannonLowStop = -0.3f;
inline constexpr float kDemoCannonHighStop = 0.6f;
// The steering wheel turns at this many degrees a second up to this many either way.
inline constexpr float kDemoSteeringRate = 180.0f;
inline constexpr float kDemoSteeringLimit = 90.0f;
// One mount record of each kind, appended to info, bound to the nodes of the demo car's info
// model: a buoyancy sphere at "CAR_Demo_Floater_Front", a wing with a flap driven by W and S at
// "CAR_Demo_Steering", a node animator of the driver's seat free-running on the body's steering
// wheel, and a thruster driven by W and S at "CAR_Demo_Engine".
void AddDemoMountRecords(PhyInfoRecord& info);
// "Data\CAR_Demo.phy": the part set and info block above.
bool WriteDemoCarPhy(std::string& bytes);

}  // namespace formats
