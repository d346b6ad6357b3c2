#include "game/world/tests/fakes/LevelLoadOwnersFake.h"

#include "game/world/LevelLoadOwners.h"
#include "game/world/UnitGlueLinks.h"
#include "render/effects/EffectPools.h"
#include "render/water/Water.h"

#include <mutex>

namespace {

std::mutex s_lock;
constexpr int kPoolSizes[] = {40, 40, 30, 15, 60, 60};

// What the unit pools hold in these tests: instances with the family's members and nothing else.
class CPooledStandIn {
public:
    void LoadTexture(CRenderer*, CTextureManager*) {}
    void Update(float) {}
    void Render(CRenderer*) {}
    std::int16_t m_bActive = 0;
};

// The effect manager's pools the level loader hands out, in the order of the tests' pool numbers.
CEffectPoolBase* const kUnitPools[] = {&g_FlameLickEffects,        &g_DustWindEffects,   &g_ShipSplashWaterEffects,
                                       &g_ShipShallowWaterEffects, &g_TraceEffects2,     &g_AfterBurnerEffects};
std::vector<std::string> s_calls;

void Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_calls.push_back(call);
}

}  // namespace

std::vector<std::string> level_fake::Calls() {
    std::lock_guard<std::mutex> lock(s_lock);
    return s_calls;
}

void level_fake::Reset() {
    std::lock_guard<std::mutex> lock(s_lock);
    s_calls.clear();
    delete g_pWaterSurface;
    g_pWaterSurface = nullptr;
    for (int n = 0; n < 6; ++n) kUnitPools[n]->Fill(&EffectOpsOf<CPooledStandIn>(), kPoolSizes[n], nullptr, nullptr);
}

void level_fake::SetWaterHeight(bool bHasWater, float fHeight) {
    // A surface without a terrain: no buffers, only its height, which the loader reads.
    std::lock_guard<std::mutex> lock(s_lock);
    delete g_pWaterSurface;
    g_pWaterSurface = bHasWater ? new CWaterSurface(nullptr, fHeight, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                                    CVector3(1.0f, 1.0f, 1.0f), CVector3())
                                : nullptr;
}

void Owners::AllocCharacterHandles() {
    Record("CharData::AllocHandle");
}

void* level_fake::PooledEffect(int nPool, int nIndex) {
    if (nPool < 0 || nPool >= 6) return nullptr;
    return kUnitPools[nPool]->GetInstance(nIndex);
}
void WorldLinks::ResetUnitGlue(int nUnitCount, bool bLevelHasWater) {
    Record("ResetUnitGlue " + std::to_string(nUnitCount) + (bLevelHasWater ? " water" : " dry"));
}
