#pragma once
// One named motion: a controller per bone of the model that plays it (null where a bone has
// none), its length, speed and play mode, and the event times its players report.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "models/anim/NodeController.h"

class CNodeAnimation {
public:
    CNodeAnimation() = default;
    virtual ~CNodeAnimation() = default;
    CNodeAnimation(const CNodeAnimation&) = delete;
    CNodeAnimation& operator=(const CNodeAnimation&) = delete;
    CNodeAnimation(CNodeAnimation&&) = default;
    CNodeAnimation& operator=(CNodeAnimation&&) = default;

    // One stored motion. False for a null file or a short or damaged record; unchanged then.
    [[nodiscard]] bool Read(FILE* pFile);
    // Play mode, name, length, speed, deep copies of the controllers and the values; nothing for
    // null.
    void CopyFrom(const CNodeAnimation* pSource);

    std::int32_t m_nPlayMode = 0;
    char m_szName[128] = {};
    float m_fLength = 0.0f;
    float m_fSpeed = 1.0f;
    std::vector<std::unique_ptr<CNodeController>> m_Controllers;
    std::vector<float> m_Values;  // event times, seconds
};
