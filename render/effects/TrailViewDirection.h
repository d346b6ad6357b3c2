#pragma once
// The camera's view direction as the trail and smoke effects turn their ribbons and order their
// particles by it: the third column of the renderer's view matrix (the forward axis in world space),
// made unit length. A matrix without a forward axis gives (0, 0, 0), so the ribbons built from it
// have zero width instead of not-a-number corners.
#include "engine/math/Vector3.h"
#include "engine/renderer/Renderer.h"

[[nodiscard]] inline CVector3 GetTrailViewDirection(const CRenderer& renderer) {
    const float(*m)[4] = renderer.m_matView.m;
    return CVector3(m[0][2], m[1][2], m[2][2]).Normalize();
}
