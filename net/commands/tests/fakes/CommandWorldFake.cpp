#include "net/commands/tests/fakes/CommandWorldFake.h"

#include "game/leveldata/LevelData.h"
#include "game/tables/ItemData.h"
#include "net/services/CommandServices.h"
#include "net/services/UnitServices.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "render/effects/CommandEffects.h"
#include "soldier/chars/Char.h"

#include <cstddef>
#include <cstdio>

namespace command_fakes {
namespace {

// Unit indices below 1000, and the ragdolls 1000 + slot.
constexpr int kRagdollBase = 1000;
// 1032 in all: indices 0 to 999 for units and 1000 to 1031 for the ragdolls of slots 0 to 31.
constexpr int kUnitTokens = kRagdollBase + 32;

// g_ObjectSpawns holds plain pointers to these objects. Each has its own allocation, so the
// pointers stay valid when this vector grows.
std::vector<std::unique_ptr<ObjectSpawn>> s_spawns;  // test code: owned for g_ObjectSpawns

// Every recorder here appends to the one list, which keeps the order of calls across effects,
// screens, game and physics.
void Record(const std::string& text) {
    session_fakes::Calls().push_back(text);
}

// Six significant digits without trailing zeros, so 90.0f reads "90" and 0.25f reads "0.25".
// Expected texts in the tests depend on this form.
std::string F(float f) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%g", static_cast<double>(f));
    return sz;
}

// Gives nullptr for an index without a unit, which lets the functions below ignore bad indices.
// The pointer lasts only until the units vector grows or is replaced.
Unit* U(int nUnit) {
    auto& units = Get().units;
    return nUnit >= 0 && nUnit < static_cast<int>(units.size()) ? &units[static_cast<size_t>(nUnit)]
                                                                : nullptr;
}

// The bound 11 is the length of Unit::seats and has to change with it. Seat 10 is the last one
// found; 11 and -1 give nullptr.
Seat* S(int nUnit, int nSeat) {
    Unit* pUnit = U(nUnit);
    return pUnit != nullptr && nSeat >= 0 && nSeat < 11 ? &pUnit->seats[nSeat] : nullptr;
}

}  // namespace

State& Get() {
    static State state;
    return state;
}

// The plain pointers in g_ObjectSpawns go before the spawns they point to, so the table never
// holds a dangling one.
void Reset() {
    Get() = State{};
    g_ObjectSpawns.clear();
    s_spawns.clear();
    g_PlayerSpawns.clear();
    g_BombSites.clear();
}

// The slot indexes an array of 32 without a check, so it must lie in 0 to 31. A second call for a
// slot destroys its earlier soldier, and references to that one become invalid.
CChar& AddChar(int nSlot, const CVector3& vPosition) {
    auto pChar = std::make_unique<CChar>();
    pChar->m_nSlot = nSlot;
    pChar->m_vPos = vPosition;
    pChar->m_vChest = vPosition.Add({0.0f, 50.0f, 0.0f});
    // The reference is taken before the move, which leaves pChar null; the soldier itself stays at
    // the same address.
    CChar& c = *pChar;
    Get().chars[nSlot] = std::move(pChar);
    return c;
}

// Adds to the units already there. Unit and spawn of one index belong together only while both
// lists have equal length, as after Reset. Growth may move the units, so fetch references to them
// afterwards.
void AddUnits(int nCount) {
    for (int i = 0; i < nCount; ++i) {
        Unit unit;
        unit.name = "CAR_Demo";
        for (int s = 0; s < 11; ++s) unit.seats[s].kind = s == 0 ? 0 : 1;
        Get().units.push_back(unit);
        s_spawns.push_back(std::make_unique<ObjectSpawn>());
        g_ObjectSpawns.push_back(s_spawns.back().get());
    }
}

std::vector<std::string> Calls(const std::string& prefix) {
    return session_fakes::CallsStartingWith(prefix);
}

}  // namespace command_fakes

using namespace command_fakes;

void CChar::GetAnimation(int nWeaponSlot, int nChannel) {
    Record("GetAnim " + std::to_string(m_nSlot) + " " + std::to_string(nWeaponSlot) + " " +
           std::to_string(nChannel));
}
bool CChar::StartRagdoll() {
    Record("StartRagdoll " + std::to_string(m_nSlot));
    return true;
}

// A slot within range gives nullptr as well until AddChar has filled it.
CChar* CharData::GetChar(int nSlot) {
    return nSlot >= 0 && nSlot < 32 ? Get().chars[nSlot].get() : nullptr;
}
CChar* CharData::GetLocalChar() {
    return GetChar(Get().localChar);
}
// localIndex, localChar and localPlayer are independent settings. Setting one does not move the
// others, so a test sets each one its handler asks for.
int CharData::GetLocalCharIndex() {
    return Get().localIndex;
}
bool CharData::IsHandleAllocated() {
    return Get().allocated;
}
int CharData::GetRagdollLimit() {
    return Get().ragdollLimit;
}
void CharData::ShakeCameraByExplosion(const CVector3&) {
    Record("ExplosionShake");
}
// localPlayer is -1 when there is none; without the test for a negative slot, IsLocalChar(-1)
// would then be true.
bool IsLocalChar(int nSlot) {
    return nSlot >= 0 && nSlot == Get().localPlayer;
}

// Both vectors are dropped, so a test can see that blood was started but not where.
void Effects::StartBlood(const CVector3&, const CVector3&) {
    Record("Blood");
}
void Effects::AddDecal(const CVector3&, const CVector3&, int nDecal, float) {
    Record("Decal " + std::to_string(nDecal));
}
void Effects::SprayBloodDecals(const CVector3&, const CVector3&, float, int nCount, int nExtra,
                               int nSizeClass) {
    Record("SprayBlood " + std::to_string(nCount) + " " + std::to_string(nExtra) + " " +
           std::to_string(nSizeClass));
}
void Effects::StartBigExplosion(const CVector3&, float fScale) {
    Record("BigExplosion " + F(fScale));
}
void Effects::StartSmallExplosion(const CVector3&) {
    Record("SmallExplosion");
}
bool Effects::StartFireBall(const CVector3& vPosition, const CVector3& vDirection, float fStrength) {
    Record("FireBall " + F(vPosition.x) + " " + F(vPosition.y) + " " + F(vPosition.z) + " " +
           F(vDirection.x) + " " + F(vDirection.y) + " " + F(vDirection.z) + " " + F(fStrength));
    return true;
}
void Effects::StopUnitEffects(int nUnit) {
    Record("StopUnitEffects " + std::to_string(nUnit));
}

// The message comes last, so blanks in it cannot be mistaken for separators of the colour values.
// It must not be null, since it is appended to a string.
void CommandScreens::AddHudMessage(const char* szText, int r, int g, int b) {
    Record("Hud " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + szText);
}
void CommandScreens::AddGameEvent(int nKind, const CVector3&) {
    Record("Event " + std::to_string(nKind));
}
void CommandScreens::SetPickupText(const char* szText) {
    Record(std::string("PickupText ") + szText);
}
void CommandScreens::SwitchHudIndicator(int nIndicator, bool bOn) {
    Record("Indicator " + std::to_string(nIndicator) + (bOn ? " on" : " off"));
}
// Bars separate the fields because names may hold blanks: a head shot by A on B with weapon 12
// reads "Kill A|12|B|1|0|0".
void CommandScreens::AddKill(const char* szAttacker, int nWeaponIndex, const char* szVictim, bool bHead,
                             bool bExplosive, bool bFriendly) {
    Record(std::string("Kill ") + szAttacker + "|" + std::to_string(nWeaponIndex) + "|" + szVictim + "|" +
           (bHead ? "1" : "0") + "|" + (bExplosive ? "1" : "0") + "|" + (bFriendly ? "1" : "0"));
}
// Weak, with the hold and time line below: a program with the real room lobby (screens/lobby)
// takes its answers.
__attribute__((weak)) void CommandScreens::SetLobbyLayout(int nTeam) {
    Record("Layout " + std::to_string(nTeam));
}
__attribute__((weak)) void CommandScreens::SetLobbyHold(int n) {
    Record("Hold " + std::to_string(n));
}
__attribute__((weak)) void CommandScreens::AddLobbyTimeLine(const char* szText) {
    Record(std::string("TimeLine ") + szText);
}
// The room settings panel answers these itself in programs that link it; the recorders stand back.
[[gnu::weak]] void CommandScreens::SetPanelMap(int n) {
    Record("PanelMap " + std::to_string(n));
}
[[gnu::weak]] void CommandScreens::SetPanelMode(int n) {
    Record("PanelMode " + std::to_string(n));
}
[[gnu::weak]] void CommandScreens::SetPanelRuleA(int n) {
    Record("PanelRuleA " + std::to_string(n));
}
[[gnu::weak]] void CommandScreens::SetPanelTime(int n) {
    Record("PanelTime " + std::to_string(n));
}
[[gnu::weak]] void CommandScreens::SetPanelKill(int n) {
    Record("PanelKill " + std::to_string(n));
}
void CommandScreens::ClearSpawnMapValue() {
    Record("ClearSpawnMapValue");
}
void CommandScreens::ShowEquipForRound(bool bOneFlag) {
    Record(std::string("ShowEquipForRound ") + (bOneFlag ? "1" : "0"));
}
void CommandScreens::ShowQuickSelect(bool bShow) {
    Record(std::string("QuickSelect ") + (bShow ? "1" : "0"));
}

void CommandGame::ClearDisplayFlag() {
    Record("ClearDisplayFlag");
}
// The set holds a loop once however often it is started, so one stop ends it, while each start
// still leaves its text.
void CommandGame::StartWarningLoop(int n) {
    Get().loops.insert(n);
    Record("StartLoop " + std::to_string(n));
}
// Stopping a loop that is not playing changes nothing in the set but is recorded all the same.
void CommandGame::StopWarningLoop(int n) {
    Get().loops.erase(n);
    Record("StopLoop " + std::to_string(n));
}
bool CommandGame::IsWarningLoopPlaying(int n) {
    return Get().loops.count(n) != 0;
}
void CommandGame::PlaySound3D(int n, const CVector3&) {
    Record("Sound3D " + std::to_string(n));
}
void CommandGame::PlaySound2D(int n) {
    Record("Sound2D " + std::to_string(n));
}
void CommandGame::PlayTableSound2D(int n) {
    Record("TableSound " + std::to_string(n));
}
void CommandGame::SetMusicState(int n) {
    Record("Music " + std::to_string(n));
}
void CommandGame::AddCameraShake(int nKind, float fStrength, float fRate, float fLifetime, float fDecay) {
    Record("Shake " + std::to_string(nKind) + " " + F(fStrength) + " " + F(fRate) + " " + F(fLifetime) + " " +
           F(fDecay));
}
void CommandGame::RefillAmmo() {
    Record("RefillAmmo");
}
float CommandGame::GetFogFar() {
    return Get().fogFar;
}
// Recorded although it is only a query, so that a test can tell whether a handler got as far as
// asking.
bool CommandGame::IsInViewFrustum(const CVector3&) {
    Record("FrustumTest");
    return Get().inFrustum;
}
void CommandGame::SetViewYaw(float fYaw) {
    Record("ViewYaw " + F(fYaw));
}
void CommandGame::ResetVehicleControl() {
    Record("ResetVehicleControl");
}
bool CommandGame::IsEquipAtStart() {
    return Get().equipAtStart;
}
// The flag really drops, so a later IsEquipAtStart answers false until a test raises it again.
void CommandGame::ClearEquipAtStart() {
    Get().equipAtStart = false;
    Record("ClearEquipAtStart");
}
void CommandGame::ResetBombPlanting() {
    Record("ResetBombPlanting");
}
int CommandGame::GetObjectiveNumber() {
    return Get().objective;
}
void CommandGame::SetObjectiveOwner(int n) {
    Record("ObjectiveOwner " + std::to_string(n));
}
void CommandGame::FlashControlPoint(int n) {
    Record("Flash " + std::to_string(n));
}

int Physic::GetUnitCount() {
    return static_cast<int>(Get().units.size());
}
int Physic::GetUnitKind(int nUnit) {
    const Unit* p = U(nUnit);
    return p != nullptr ? p->kind : -1;
}
// The pointer leads into the unit's own string and becomes invalid when the units are replaced or
// moved.
const char* Physic::GetUnitName(int nUnit) {
    const Unit* p = U(nUnit);
    return p != nullptr ? p->name.c_str() : nullptr;
}
// When there is no such unit the box is left untouched, so callers must look at the result before
// they use it.
bool Physic::GetUnitBounds(int nUnit, CBoundBox* pBox) {
    const Unit* p = U(nUnit);
    if (p == nullptr) return false;
    *pBox = p->box;
    return true;
}
// Body and unit share one box here, so a test cannot tell from the values which of the two a
// handler asked for.
bool Physic::GetBodyBounds(int nUnit, CBoundBox* pBox) {
    return GetUnitBounds(nUnit, pBox);
}
bool Physic::GetForward(int nUnit, CVector3* pForward) {
    const Unit* p = U(nUnit);
    if (p == nullptr) return false;
    *pForward = p->forward;
    return true;
}
// An unknown unit answers 0, the same as a unit whose fraction has fallen to 0.
float Physic::GetHealthFraction(int nUnit) {
    const Unit* p = U(nUnit);
    return p != nullptr ? p->fraction : 0.0f;
}
void Physic::SetHealthFraction(int nUnit, float f) {
    if (Unit* p = U(nUnit)) p->fraction = f;
}
// The fraction is not derived from these values: after 5 of 20 it keeps its old value until
// SetHealthFraction stores 0.25.
void Physic::SetHealth(int nUnit, int nHealth, int nMaximum) {
    if (Unit* p = U(nUnit)) {
        p->health = nHealth;
        p->maximum = nMaximum;
    }
}
void Physic::SetMaxHealth(int nUnit, int nMaximum) {
    if (Unit* p = U(nUnit)) p->maximum = nMaximum;
}
int Physic::GetLocalPlayerUnitIndex() {
    return Get().localPlayerUnit;
}
void Physic::ApplyHitForce(int nUnit, const CVector3&) {
    Record("HitForce " + std::to_string(nUnit));
}
// Without vehicle data a dash takes the place of the code, as in "ApplyVehicleData 1 -".
void Physic::ApplyVehicleData(int nUnit, const ItemData* pVehicle) {
    Record("ApplyVehicleData " + std::to_string(nUnit) + " " + (pVehicle != nullptr ? pVehicle->Code : "-"));
}
void Physic::Respawn(int nUnit) {
    Record("Respawn " + std::to_string(nUnit));
}
// Only the text is left; the unit keeps its kind, health and riders, and later queries answer as
// before.
void Physic::Destroy(int nUnit, bool bQuiet) {
    Record("Destroy " + std::to_string(nUnit) + " " + (bQuiet ? "1" : "0"));
}
// Stores the rider as given, be it a slot, the complement of one or kSeatEmpty. A seat outside the
// table is passed over without a trace.
void Physic::SetSeatRider(int nUnit, int nSeat, int nRider, int nLineNumber) {
    if (Seat* p = S(nUnit, nSeat)) {
        p->rider = nRider;
        p->line = nLineNumber;
    }
}
// A missing seat reads as an empty one, so the answer does not prove that the seat exists.
int Physic::GetSeatRider(int nUnit, int nSeat) {
    const Seat* p = S(nUnit, nSeat);
    return p != nullptr ? p->rider : kSeatEmpty;
}
// Does not raise hasTurret, so GetSeatTurret keeps refusing the seat until a test sets that flag.
// Seat::turret has 4 elements, which kTurretValues must not exceed.
void Physic::SetSeatTurret(int nUnit, int nSeat, const int (&values)[kTurretValues]) {
    if (Seat* p = S(nUnit, nSeat))
        for (int i = 0; i < kTurretValues; ++i) p->turret[i] = values[i];
}
bool Physic::GetSeatTurret(int nUnit, int nSeat, int (&values)[kTurretValues]) {
    const Seat* p = S(nUnit, nSeat);
    if (p == nullptr || !p->hasTurret) return false;
    for (int i = 0; i < kTurretValues; ++i) values[i] = p->turret[i];
    return true;
}
// -1 covers both a seat outside the table and a seat whose kind is still at its default, without a
// ride record.
int Physic::GetRideSeatKind(int nUnit, int nSeat) {
    const Seat* p = S(nUnit, nSeat);
    return p != nullptr ? p->kind : -1;
}
// The count is whatever the test put there; SetSeatRider does not change it.
int Physic::GetRiderCount(int nUnit) {
    const Unit* p = U(nUnit);
    return p != nullptr ? p->riders : 0;
}
int Physic::GetControllerSlot(int nUnit) {
    const Unit* p = U(nUnit);
    return p != nullptr ? p->controller : -1;
}
bool Physic::IsDrivenHere(int nUnit) {
    const Unit* p = U(nUnit);
    return p != nullptr && p->drivenHere;
}
// The text is written even for an index without a unit, while the field changes only on a known
// one.
void Physic::EnableBodies(int nUnit, bool bOn) {
    if (Unit* p = U(nUnit)) p->bodiesOn = bOn;
    Record("EnableBodies " + std::to_string(nUnit) + " " + (bOn ? "1" : "0"));
}
void Physic::SetLocalSeat(int nUnit, int nSeat) {
    if (Unit* p = U(nUnit)) p->localSeat = nSeat;
}
void Physic::SetLocallyRidden(int nUnit, bool bRidden) {
    if (Unit* p = U(nUnit)) p->locallyRidden = bRidden;
}
void Physic::SetViewMode(int nUnit, int nMode, int nSeat) {
    Record("ViewMode " + std::to_string(nUnit) + " " + std::to_string(nMode) + " " + std::to_string(nSeat));
}
void Physic::AlightSoldier(int nUnit, int nSlot) {
    Record("AlightSoldier " + std::to_string(nUnit) + " " + std::to_string(nSlot));
}
// Only ever sets the flag. A test that needs it false again has to clear it in the unit.
void Physic::MarkStatePending(int nUnit) {
    if (Unit* p = U(nUnit)) p->statePending = true;
}
void Physic::StartEngineSound(int nSpawn, int) {
    Record("EngineStart " + std::to_string(nSpawn));
}
void Physic::StopEngineSound(int nSpawn) {
    Record("EngineStop " + std::to_string(nSpawn));
}
CPhysicUnit* Physic::GetUnit(int nUnit) {
    // Opaque tokens, one per unit and ragdoll index the fake hands out: the handlers only store and
    // compare them, nothing dereferences them. A unit given a real body answers with that instead.
    alignas(std::max_align_t) static unsigned char s_tokens[kUnitTokens][alignof(std::max_align_t)];
    // The limit is the number of tokens, not of units: with three units, index 3 still gets a
    // pointer, and so does ragdoll 1005.
    if (nUnit < 0 || nUnit >= kUnitTokens) return nullptr;
    if (const Unit* p = U(nUnit); p != nullptr && p->body != nullptr) return p->body;
    return reinterpret_cast<CPhysicUnit*>(s_tokens[nUnit]);
}
// Takes one ragdoll from the pool and answers its unit index, 1005 for slot 5. An empty pool gives
// -1 and leaves no text. The slot is not remembered, so a second call for it uses up another
// ragdoll.
int Physic::ActivateRagDoll(int nSlot) {
    State& s = Get();
    if (s.freeRagdolls <= 0) return -1;
    --s.freeRagdolls;
    ++s.activeRagdolls;
    Record("Ragdoll " + std::to_string(nSlot));
    return kRagdollBase + nSlot;
}
// ActivateRagDoll raises this count and nothing here lowers it short of Reset.
int Physic::CountActiveRagDolls() {
    return Get().activeRagdolls;
}
void Physic::AddForceToAllParts(int nRagdoll, const CVector3&) {
    Record("RagdollForce " + std::to_string(nRagdoll));
}
