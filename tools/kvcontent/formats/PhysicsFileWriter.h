#pragma once
// Writes ".phy" files: the part set (meshes with their geoms, parts, joints), then the info block
// (tuning values, bodies, seats, links and, from version 3, four mount-list counts). Every value
// little-endian; name fields zero-padded to their size. A name as long as its field or longer is
// written as exactly the field's bytes with no zero byte (damaged files for tests).
#include <array>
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
    std::array<std::int32_t, 4> mountCounts{};  // floater, actuator, seat mount, engine
    std::optional<std::int32_t> nBodyCountField, nSeatCountField, nLinkCountField;
};

// The number at byte 5 of an 8-byte version text (0 without digits).
int PhyVersionOf(const std::string& strVersionText);

void AppendPhyPartSet(std::vector<std::uint8_t>& out, const PhyPartSetRecord& set);
void AppendPhyInfo(std::vector<std::uint8_t>& out, const PhyInfoRecord& info);

// The demo car: a capsule body and four sphere wheels, each hanging from the body on a kind-4
// joint, drawn with "CAR_Demo_Body.ASE" and "CAR_Demo_Wheel.ASE" (found as part meshes); one
// weapon body, one driving seat, one link, a version 4 block with empty mount lists.
PhyPartSetRecord DemoCarPartSet();
PhyInfoRecord DemoCarInfo();
// A wheel joint's second word: 0 means the wheel steers (the front pair; the rear pair gets 1).
inline constexpr std::uint32_t kDemoSteeredWheelWord = 0;
// The part masses (before the info block's mass factor, which is 1 at its mass scale of 68).
inline constexpr float kDemoCarBodyMass = 0.05f;
inline constexpr float kDemoCarWheelMass = 0.01f;
// "Data\CAR_Demo.phy": the part set and info block above.
bool WriteDemoCarPhy(std::string& bytes);

}  // namespace formats
