// The damage feedback's seams as recorders (see DamageEffectFakes.h), and the session answers of
// the physics glue it reads. The two session calls the network library defines stand in
// DamageEffectSessionFake.cpp.
#include <string>

#include "physics/services/GlueFrame.h"
#include "render/effects/tests/damage/DamageEffectFakes.h"
#include "render/services/DamageEffectServices.h"

namespace damage_fakes {
World& Get() {
    static World s_world;
    return s_world;
}
void Reset() {
    Get() = World{};
}
}  // namespace damage_fakes

namespace {
void RecordDamageCall(std::string s) {
    damage_fakes::Get().calls.push_back(std::move(s));
}
}  // namespace

// The round-state answers are the network library's own where a program links it (the round intro
// command), so these recorders are weak and step back there.
namespace DamageEffectServices {
bool HasLocalChar() {
    return damage_fakes::Get().bLocalChar;
}
int GetLocalCharMove() {
    return damage_fakes::Get().nMove;
}
int GetLocalCharStance() {
    return damage_fakes::Get().nStance;
}
int GetLocalTeam() {
    return damage_fakes::Get().nTeam;
}
void StopLocalCharLoopSound() {
    RecordDamageCall("StopLoopSound");
}
__attribute__((weak)) void StopLoopingSamples() {
    RecordDamageCall("StopLoopingSamples");
}
__attribute__((weak)) void SetRoundState(int nState) {
    RecordDamageCall("SetRoundState " + std::to_string(nState));
}
__attribute__((weak)) std::int16_t GetRoundStateValue() {
    return damage_fakes::Get().nRoundStateValue;
}
__attribute__((weak)) void SetRoundStateValue(std::int16_t nValue) {
    damage_fakes::Get().nRoundStateValue = nValue;
    RecordDamageCall("SetRoundStateValue " + std::to_string(nValue));
}
__attribute__((weak)) bool IsWatchBlocked() {
    return damage_fakes::Get().bWatchBlocked;
}
__attribute__((weak)) void SetWatchFlag() {
    RecordDamageCall("SetWatchFlag");
}
bool IsEquipGridVisible() {
    return damage_fakes::Get().bEquipGridVisible;
}
void RebuildEquipPreview() {
    RecordDamageCall("RebuildPreview");
}
int GetSpawnRespawnValue() {
    return damage_fakes::Get().nRespawnValue;
}
void ShowRespawnScreens(int x, int y) {
    RecordDamageCall("ShowRespawnScreens " + std::to_string(x) + " " + std::to_string(y));
}
void HideScoreBoard() {
    RecordDamageCall("HideScoreBoard");
}
void HideDebugConsole() {
    RecordDamageCall("HideDebugConsole");
}
CBaseTexture* GetMapNameTexture() {
    return damage_fakes::Get().pMapName;
}
}  // namespace DamageEffectServices

// The client's session answers these for the physics glue too; a program that links the real
// ones or the glue's own stand-ins takes those, so these stand back (weak) instead of clashing.
[[gnu::weak]] int SessionGlue::GetGameMode() {
    return damage_fakes::Get().nGameMode;
}
[[gnu::weak]] int SessionGlue::GetChannelType() {
    return damage_fakes::Get().nChannelType;
}
[[gnu::weak]] bool SessionGlue::IsTrainingRoom() {
    return false;
}
