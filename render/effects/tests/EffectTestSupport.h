#pragma once
// What the effect tests share: the renderer the manager draws with (GetGameRenderer answers it),
// a view looking down +z from the origin with its frustum in g_Frustum, and a particle helper.
#include <chrono>
#include <vector>

#include "engine/math/Frustum.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/SpriteVertex.h"
#include "render/effects/Particle.h"

namespace effects_test {

// The renderer GetGameRenderer answers; null restores none.
void SetGameRenderer(CRenderer* pRenderer);

// A 90-degree perspective (square view, near 1) reaching fFar.
inline CMatrix4 SquarePerspective(float fFar) {
    CMatrix4 proj;
    const float fNear = 1.0f;
    proj.m[2][2] = fFar / (fFar - fNear);
    proj.m[2][3] = 1.0f;
    proj.m[3][2] = -fNear * fFar / (fFar - fNear);
    proj.m[3][3] = 0.0f;
    return proj;
}
// The view and SquarePerspective(fFar) set as the renderer's matrices and built into g_Frustum.
// Call ClearView afterwards.
inline void LookThrough(CRenderer& renderer, const CMatrix4& view, float fFar) {
    renderer.m_matView = view;
    renderer.m_matProj = SquarePerspective(fFar);
    g_Frustum.Build(view, renderer.m_matProj);
}
// Looking along +z from the origin (far 1000): right +x, up +y.
inline void LookDownZ(CRenderer& renderer) {
    LookThrough(renderer, CMatrix4(), 1000.0f);
}
inline void ClearView() {
    g_Frustum = CFrustum{};
}

// A live particle at the position with the half-size and life.
inline CParticle LiveParticle(const CVector3& vPos, float fSize, float fLife) {
    CParticle p;
    p.m_vPos = p.m_vPrevPos = vPos;
    p.m_fSize = fSize;
    p.m_fLife = p.m_fLifeSpan = fLife;
    p.m_fGravity = 0.0f;
    return p;
}

// The bare particle work the effect benchmarks set the effects against, one frame of it: every
// particle advanced by dt (a dead one given its life span again, so the count stays) and written as
// its camera-facing square into vertices (four a particle, sized by the caller). The seconds taken.
inline double TimePlainParticles(const CRenderer& renderer, std::vector<CParticle>& particles,
                                 std::vector<SpriteVertex>& vertices, float dt) {
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t k = 0; k < particles.size(); ++k) {
        CParticle& particle = particles[k];
        if (particle.Update(dt) == 0) particle.m_fLife = particle.m_fLifeSpan;
        (void)particle.BuildBillboard(&renderer, &vertices[4 * k]);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace effects_test
