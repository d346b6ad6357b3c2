#pragma once
// Writes the binary records of bones, links, controllers, motions, morph target sets, node morphs
// and morph animations, little-endian, in the layouts the mesh files carry them. Tests and fuzz
// seeds use them now; the character-mesh and part-mesh writers append them to their files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats {

using Matrix16 = std::array<float, 16>;  // row-major, translation in the fourth row
using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;

Matrix16 IdentityMatrix16();

struct BoneRecordDesc {
    std::int32_t channel = 0;
    std::string name;
    std::string parentName;
    Matrix16 matrix = IdentityMatrix16();
    Matrix16 bindMatrix = IdentityMatrix16();
    Matrix16 bindLocalMatrix = IdentityMatrix16();
    Float3 position{};
    Float4 rotation{0, 0, 0, 1};
    Float3 scale{1, 1, 1};
};

struct LinkRecordDesc {
    std::string name;
    std::string parentName;
    Matrix16 matrix = IdentityMatrix16();
    Matrix16 localMatrix = IdentityMatrix16();
    Float3 position{};
    Float4 rotation{0, 0, 0, 1};
    Float3 scale{1, 1, 1};
};

struct VectorKeyDesc {
    Float3 value{};
    float time = 0.0f;
};

struct RotationKeyRecordDesc {
    Float4 value{0, 0, 0, 1};
    float time = 0.0f;
};

struct ControllerRecordDesc {
    std::string name;
    float length = 0.0f;
    std::vector<VectorKeyDesc> positions;
    std::vector<RotationKeyRecordDesc> rotations;
    std::vector<VectorKeyDesc> scales;
};

struct MotionRecordDesc {
    std::int32_t playMode = 0;
    std::string name;
    float length = 0.0f;
    float speed = 1.0f;
    std::vector<std::optional<ControllerRecordDesc>> controllers;  // nullopt: absence flag 1
    std::vector<float> values;
};

struct MorphDeltaDesc {
    std::int32_t vertex = 0;
    Float3 position{};
    Float3 normal{};
};

using MorphTargetSetDesc = std::vector<std::optional<std::vector<MorphDeltaDesc>>>;  // nullopt: flag 0

struct NodeMorphRecordDesc {
    MorphTargetSetDesc base;
    std::string name;
    std::vector<std::optional<MorphTargetSetDesc>> levels;
};

struct MorphKeyDesc {
    float time = 0.0f;
    std::vector<float> weights;
};

struct MorphAnimationRecordDesc {
    std::int32_t playMode = 0;
    std::string name;
    float length = 0.0f;
    std::vector<MorphKeyDesc> keys;
};

// Each appends one record to out. Names longer than their field minus its terminator are cut.
void AppendBoneRecord(std::vector<std::uint8_t>& out, const BoneRecordDesc& bone);
void AppendLinkRecord(std::vector<std::uint8_t>& out, const LinkRecordDesc& link);
void AppendControllerRecord(std::vector<std::uint8_t>& out, const ControllerRecordDesc& controller);
void AppendMotionRecord(std::vector<std::uint8_t>& out, const MotionRecordDesc& motion);
void AppendMorphTargetSet(std::vector<std::uint8_t>& out, const MorphTargetSetDesc& set);
void AppendNodeMorphRecord(std::vector<std::uint8_t>& out, const NodeMorphRecordDesc& morph);
void AppendMorphAnimationRecord(std::vector<std::uint8_t>& out, const MorphAnimationRecordDesc& animation);

// Little-endian field appenders, for tests that build damaged records by hand.
void AppendI32(std::vector<std::uint8_t>& out, std::int32_t nValue);
void AppendF32(std::vector<std::uint8_t>& out, float fValue);
void AppendFixedName(std::vector<std::uint8_t>& out, const std::string& name, std::size_t nSize);

}  // namespace formats
