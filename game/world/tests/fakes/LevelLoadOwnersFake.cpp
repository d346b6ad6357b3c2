#include "game/world/tests/fakes/LevelLoadOwnersFake.h"

#include "game/world/LevelLoadOwners.h"
#include "game/world/UnitGlueLinks.h"

#include <mutex>

namespace {

std::mutex s_lock;
constexpr int kPoolSizes[] = {40, 40, 30, 15, 60, 60};
char s_effects[6][60];
std::vector<std::string> s_calls;
bool s_bHasWater = false;
float s_fWaterHeight = 0.0f;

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
    s_bHasWater = false;
    s_fWaterHeight = 0.0f;
}

void level_fake::SetWaterHeight(bool bHasWater, float fHeight) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_bHasWater = bHasWater;
    s_fWaterHeight = fHeight;
}

void Absent::InitWater() {
    Record("InitWater");
}
void Absent::InitRain() {
    Record("InitRain");
}
void Absent::LoadFlare() {
    Record("LoadFlare");
}
bool Absent::GetWaterHeight(float* pHeight) {
    std::lock_guard<std::mutex> lock(s_lock);
    if (!s_bHasWater) return false;
    *pHeight = s_fWaterHeight;
    return true;
}
void Absent::AllocCharacterHandles() {
    Record("CharData::AllocHandle");
}
SpriteVertex* Absent::NewSpriteVertices(int nCount) {
    Record("NewSpriteVertices " + std::to_string(nCount));
    return nullptr;
}

void* level_fake::PooledEffect(int nPool, int nIndex) {
    if (nPool < 0 || nPool >= 6 || nIndex < 0 || nIndex >= kPoolSizes[nPool]) return nullptr;
    return &s_effects[nPool][nIndex];
}
void* Absent::GetPooledEffect(EffectPool pool, int nIndex) {
    return level_fake::PooledEffect(static_cast<int>(pool), nIndex);
}
void WorldLinks::ResetUnitGlue(int nUnitCount, bool bLevelHasWater) {
    Record("ResetUnitGlue " + std::to_string(nUnitCount) + (bLevelHasWater ? " water" : " dry"));
}
