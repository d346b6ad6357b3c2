/*
 * Serialises animation descriptions into a growing byte vector, field by field, so the result owes
 * nothing to struct padding or the host's byte order. The record functions rest on the integer,
 * float and fixed-name appenders, and larger records nest smaller ones: a motion holds
 * controllers, a node morph holds target sets. They append at the end of the vector and keep no
 * state, so the order of the calls is the layout.
 */
#include "tools/kvcontent/formats/AnimWriter.h"

#include <cstring>

namespace formats {

Matrix16 IdentityMatrix16() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The low byte goes first. Going through unsigned keeps the shifts well defined for negative
// values: -2 becomes FE FF FF FF.
void AppendI32(std::vector<std::uint8_t>& out, std::int32_t nValue) {
    const auto u = static_cast<std::uint32_t>(nValue);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Stores the bit pattern, not a converted number: 1.0f is 0x3F800000 and leaves as 00 00 80 3F.
void AppendF32(std::vector<std::uint8_t>& out, float fValue) {
    std::uint32_t u = 0;
    std::memcpy(&u, &fValue, sizeof u);
    AppendI32(out, static_cast<std::int32_t>(u));
}

// Appends exactly nSize bytes, padding with zeros and keeping the last byte zero. With nSize 64, a
// name of 70 characters keeps its first 63.
void AppendFixedName(std::vector<std::uint8_t>& out, const std::string& name, std::size_t nSize) {
    for (std::size_t i = 0; i < nSize; ++i)
        out.push_back(i + 1 < nSize && i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

namespace {

void AppendU16(std::vector<std::uint8_t>& out, std::uint16_t nValue) {
    out.push_back(static_cast<std::uint8_t>(nValue));
    out.push_back(static_cast<std::uint8_t>(nValue >> 8));
}

// Writes no count, as the array's type fixes the length.
template <std::size_t N>
void AppendFloats(std::vector<std::uint8_t>& out, const std::array<float, N>& values) {
    for (float f : values) AppendF32(out, f);
}

}  // namespace

// The size is fixed at 492 bytes: 4 for the channel, 256 for the names, 192 for three matrices and
// 40 for position, rotation and scale.
void AppendBoneRecord(std::vector<std::uint8_t>& out, const BoneRecordDesc& bone) {
    AppendI32(out, bone.channel);
    AppendFixedName(out, bone.name, 128);
    AppendFixedName(out, bone.parentName, 128);
    AppendFloats(out, bone.matrix);
    AppendFloats(out, bone.bindMatrix);
    AppendFloats(out, bone.bindLocalMatrix);
    AppendFloats(out, bone.position);
    AppendFloats(out, bone.rotation);
    AppendFloats(out, bone.scale);
}

void AppendLinkRecord(std::vector<std::uint8_t>& out, const LinkRecordDesc& link) {
    AppendFixedName(out, link.name, 128);
    AppendFixedName(out, link.parentName, 128);
    AppendFloats(out, link.matrix);
    AppendFloats(out, link.localMatrix);
    AppendFloats(out, link.position);
    AppendFloats(out, link.rotation);
    AppendFloats(out, link.scale);
}

// Each track is a count followed by its keys, value before time, so an empty track still takes
// four bytes. Position and scale keys take 16 bytes, rotation keys 20.
void AppendControllerRecord(std::vector<std::uint8_t>& out, const ControllerRecordDesc& controller) {
    AppendFixedName(out, controller.name, 64);
    AppendF32(out, controller.length);
    AppendI32(out, static_cast<std::int32_t>(controller.positions.size()));
    for (const auto& key : controller.positions) {
        AppendFloats(out, key.value);
        AppendF32(out, key.time);
    }
    AppendI32(out, static_cast<std::int32_t>(controller.rotations.size()));
    for (const auto& key : controller.rotations) {
        AppendFloats(out, key.value);
        AppendF32(out, key.time);
    }
    AppendI32(out, static_cast<std::int32_t>(controller.scales.size()));
    for (const auto& key : controller.scales) {
        AppendFloats(out, key.value);
        AppendF32(out, key.time);
    }
}

void AppendMotionRecord(std::vector<std::uint8_t>& out, const MotionRecordDesc& motion) {
    AppendI32(out, motion.playMode);
    AppendFixedName(out, motion.name, 128);
    AppendF32(out, motion.length);
    AppendF32(out, motion.speed);
    AppendI32(out, static_cast<std::int32_t>(motion.controllers.size()));
    for (const auto& controller : motion.controllers) {
        // One byte that is 1 for an absent controller, the reverse of the two-byte morph flags
        // below, where 1 means present.
        out.push_back(controller ? 0 : 1);
        if (controller) AppendControllerRecord(out, *controller);
    }
    AppendI32(out, static_cast<std::int32_t>(motion.values.size()));
    for (float f : motion.values) AppendF32(out, f);
}

void AppendMorphTargetSet(std::vector<std::uint8_t>& out, const MorphTargetSetDesc& set) {
    // Absent targets are counted too, so the later ones keep their index.
    AppendI32(out, static_cast<std::int32_t>(set.size()));
    for (const auto& target : set) {
        AppendU16(out, target ? 1 : 0);
        // A target that is present but empty differs from an absent one: it writes flag 1 and then
        // a count of 0.
        if (!target) continue;
        AppendI32(out, static_cast<std::int32_t>(target->size()));
        for (const MorphDeltaDesc& delta : *target) {
            AppendI32(out, delta.vertex);
            AppendFloats(out, delta.position);
            AppendFloats(out, delta.normal);
        }
    }
}

void AppendNodeMorphRecord(std::vector<std::uint8_t>& out, const NodeMorphRecordDesc& morph) {
    AppendMorphTargetSet(out, morph.base);
    AppendFixedName(out, morph.name, 64);
    AppendI32(out, static_cast<std::int32_t>(morph.levels.size()));
    for (const auto& level : morph.levels) {
        AppendU16(out, level ? 1 : 0);
        if (level) AppendMorphTargetSet(out, *level);
    }
}

void AppendMorphAnimationRecord(std::vector<std::uint8_t>& out, const MorphAnimationRecordDesc& animation) {
    AppendI32(out, animation.playMode);
    AppendFixedName(out, animation.name, 64);
    AppendF32(out, animation.length);
    AppendI32(out, static_cast<std::int32_t>(animation.keys.size()));
    for (const MorphKeyDesc& key : animation.keys) {
        AppendF32(out, key.time);
        // The count is repeated for each key, so keys may carry different numbers of weights.
        AppendI32(out, static_cast<std::int32_t>(key.weights.size()));
        for (float w : key.weights) AppendF32(out, w);
    }
}

}  // namespace formats
