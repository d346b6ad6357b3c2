#pragma once
// The key tracks of one animated node, sampled at any time: linear for position and scale,
// spherical for rotation. Pure sampling; the owner keeps the time and wraps or clamps it.
#include <cstdio>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "models/mesh/AnimKeys.h"

struct AseNode;

class CNodeController {
public:
    CNodeController() = default;
    virtual ~CNodeController() = default;
    CNodeController(const CNodeController&) = default;
    CNodeController& operator=(const CNodeController&) = default;
    CNodeController(CNodeController&&) = default;
    CNodeController& operator=(CNodeController&&) = default;

    // One stored controller, replacing the three tracks. False for a null file or a short or
    // damaged record (unterminated name, a count that is negative, above 65535 or beyond the
    // file); the controller is unchanged then.
    [[nodiscard]] bool Read(FILE* pFile);
    // Name and length, and the source's keys appended to its own; nothing for null.
    void CopyFrom(const CNodeController* pSource);
    // The node's tracks; with a non-zero flag a track without keys gets one key at time 0 from
    // the node's static transform. Nothing for null.
    void InitFromAse(const AseNode* pNode, int nFlag);

    // A track must hold keys when sampled: callers use the bone's stored pose otherwise.
    CVector3 GetPosition(float fTime) const;
    CVector3 GetScale(float fTime) const;
    CQuaternion GetRotation(float fTime) const;

    // Key searches: -1 for an empty track.
    int FindPrevPositionKey(float fTime) const;
    int FindNextPositionKey(float fTime) const;
    int FindPrevRotationKey(float fTime) const;
    int FindNextRotationKey(float fTime) const;
    int FindPrevScaleKey(float fTime) const;
    int FindNextScaleKey(float fTime) const;

    char m_szName[64] = {};
    float m_fLength = 0.0f;  // the largest key time
    std::vector<PositionKey> m_PositionKeys;
    std::vector<RotationKey> m_RotationKeys;
    std::vector<ScaleKey> m_ScaleKeys;
};

// The previous-key and next-key searches over any keys with a `time`, shared with the morph
// animation.
template <typename Key>
int FindPrevKeyByTime(const std::vector<Key>& keys, float fTime) {
    if (keys.empty()) return -1;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].time > fTime) return i == 0 ? 0 : static_cast<int>(i) - 1;
    return static_cast<int>(keys.size()) - 1;
}

template <typename Key>
int FindNextKeyByTime(const std::vector<Key>& keys, float fTime) {
    if (keys.empty()) return -1;
    const int nLast = static_cast<int>(keys.size()) - 1;
    for (int i = nLast; i >= 0; --i)
        if (keys[static_cast<std::size_t>(i)].time < fTime) return i == nLast ? nLast : i + 1;
    return 0;
}
