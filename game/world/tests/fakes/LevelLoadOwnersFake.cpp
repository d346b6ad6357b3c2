#include "game/world/tests/fakes/LevelLoadOwnersFake.h"

#include "game/world/LevelLoadOwners.h"

#include <mutex>

namespace {

std::mutex s_lock;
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
