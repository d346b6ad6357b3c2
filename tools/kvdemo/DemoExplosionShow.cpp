/*
 * Starts one of six explosion scenes by name, at a given point or, for the flame, on the crate.
 * Place must come first, as it supplies the crate's top and the ground that tilts two of the
 * explosions. The effects belong to global pools and Start borrows an idle one; only the flame's
 * pointer is kept, so that StopFlame can find it again.
 */
#include "tools/kvdemo/DemoExplosionShow.h"

#include "models/terrain/Terrain.h"
#include "render/effects/BigExplosionEffect.h"
#include "render/effects/EffectPools.h"
#include "render/effects/ExplosionEffect.h"
#include "render/effects/FireBallEffect.h"
#include "render/effects/FlameLickEffect.h"
#include "render/effects/FlashExplosionEffect.h"
#include "render/effects/SmallExplosionEffect.h"

namespace {

constexpr float kNormalReach = 4.0f;     // the heights to each side the ground normal comes from
constexpr float kCrateFireScale = 0.4f;  // a car's fire at full damage

}  // namespace

std::vector<std::string> CDemoExplosionShow::Names() {
    return {"explosion", "small", "grenade", "fireball", "big", "flame"};
}

// Keeps the ground's pointer without owning it, so the ground must outlive its use here; null
// makes every normal point straight up.
void CDemoExplosionShow::Place(const CVector3& vCrateTop, const CTerrain* pGround) {
    m_vCrateTop = vCrateTop;
    m_pGround = pGround;
}

// Compares the heights 4 units to either side along x and z. On ground rising one for one towards
// +x, (-4 - 4) / 8 = -1, which gives (-0.71, 0.71, 0), leaning away from the rise. If one height
// is missing the normal is straight up.
CVector3 CDemoExplosionShow::GroundNormal(const CVector3& p) const {
    float h[4] = {};
    const float dx[4] = {-kNormalReach, kNormalReach, 0.0f, 0.0f};
    const float dz[4] = {0.0f, 0.0f, -kNormalReach, kNormalReach};
    for (int n = 0; n < 4; ++n)
        if (m_pGround == nullptr || !m_pGround->GetHeight(&h[n], p.x + dx[n], p.z + dz[n]))
            return {0.0f, 1.0f, 0.0f};
    const float fSpan = 2.0f * kNormalReach;
    return CVector3((h[0] - h[1]) / fSpan, 1.0f, (h[2] - h[3]) / fSpan).Normalize();
}

bool CDemoExplosionShow::Start(const std::string& strName, const CVector3& p) {
    if (strName == "explosion") {
        CExplosionEffect* pEffect = FindIdleEffect(g_ExplosionEffects);
        if (pEffect == nullptr) return false;
        // Pool instances are used again, so the scale is set at each start.
        pEffect->m_fScale = 1.0f;
        pEffect->Start(p, GroundNormal(p));
    } else if (strName == "small") {
        CSmallExplosionEffect* pEffect = FindIdleEffect(g_SmallExplosionEffects);
        if (pEffect == nullptr) return false;
        pEffect->m_fScale = 1.0f;
        pEffect->Start(p, GroundNormal(p));
    } else if (strName == "grenade") {
        CFlashExplosionEffect* pEffect = FindIdleEffect(g_FlashExplosionEffects);
        if (pEffect == nullptr) return false;
        pEffect->Start(p.x, p.y, p.z);
    } else if (strName == "fireball") {
        CFireBallEffect* pEffect = FindIdleEffect(g_FireBallEffects);
        if (pEffect == nullptr) return false;
        // Begins 20 above the point, directed upwards.
        pEffect->Start(p.x, p.y + 20.0f, p.z, 0.0f, 1.0f, 0.0f, 1.0f);
    } else if (strName == "big") {
        CBigExplosionEffect* pEffect = FindIdleEffect(g_BigExplosionEffects);
        if (pEffect == nullptr) return false;
        pEffect->m_fStrength = 1.0f;
        pEffect->Start(p.x, p.y, p.z);
    } else if (strName == "flame") {
        // The crate holds the first instance of the pool, as unit 0 of a level holds its own.
        if (m_pFlame == nullptr) m_pFlame = g_FlameLickEffects.Get(0);
        if (m_pFlame == nullptr) return false;
        // A flame still active is not started afresh, only set emitting again.
        if (m_pFlame->m_bActive == 0) m_pFlame->Start(m_vCrateTop.x, m_vCrateTop.y, m_vCrateTop.z);
        m_pFlame->m_bEmitting = 1;
        m_pFlame->SetScale(kCrateFireScale);
    } else {
        return false;
    }
    return true;
}

// False when no flame emits, so the caller logs real stops only.
bool CDemoExplosionShow::StopFlame() {
    if (m_pFlame == nullptr || m_pFlame->m_bEmitting == 0) return false;
    m_pFlame->Stop();
    return true;
}
