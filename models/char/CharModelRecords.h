#pragma once
// The per-instance records of an animated model: its node instances with their levels of detail,
// its motion entries and channels, the pose of each bone and the morph state. The part models
// share NodeInstance, MotionEntry and MotionChannel.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class CMeshGeometry;
class CMeshNode;
class CMorphAnimation;
class CMorphTargetSet;
class CNodeAnimation;
class CNodeMorph;

struct NodeLodEntry {
    CMeshGeometry* geometry = nullptr;    // may be null: the level is absent
    CMorphTargetSet* morphSet = nullptr;  // the morph's set for this level, or none
};

struct NodeInstance {
    CMeshGeometry* geometry = nullptr;  // the node's own geometry (level 0)
    CNodeMorph* morph = nullptr;
    std::int32_t visible = 0;  // only visible nodes are skinned, written and drawn
    CMeshNode* node = nullptr;
    std::vector<std::unique_ptr<NodeLodEntry>> levels;  // entry i is level i + 1
    // The geometry and morph target set in use: level 0 or one of the level entries.
    CMeshGeometry* currentGeometry = nullptr;
    CMorphTargetSet* currentMorphSet = nullptr;
};

struct MotionEntry {
    std::int32_t playMode = 0;  // 0 loops, 1 plays once and holds its last frame
    float speed = 1.0f;
    CNodeAnimation* animation = nullptr;  // not owned
};

// A channel drives exactly the bones whose channel equals its number.
struct MotionChannel {
    std::int32_t number = 0;
    float time = 0.0f;  // seconds into the current motion
    float nextTime = 0.0f;
    MotionEntry* current = nullptr;
    MotionEntry* next = nullptr;  // the motion being faded in, or none
    float blendElapsed = 0.0f;
    float blendDuration = 0.0f;
};

// The last evaluated local pose of a bone, and the pose a cross-fade starts from.
struct BonePose {
    CVector3 position;
    CVector3 savedPosition;
    CVector3 scale;
    CVector3 savedScale;
    CQuaternion rotation;
    CQuaternion savedRotation;
};

struct MorphState {
    float time = 0.0f;
    float nextTime = 0.0f;
    CMorphAnimation* current = nullptr;
    CMorphAnimation* next = nullptr;
    float blendElapsed = 0.0f;
    float blendDuration = 0.0f;
};
