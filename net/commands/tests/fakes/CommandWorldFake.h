#pragma once
// A recording world for the command handlers: 32 real soldiers (the motions they are asked to
// play show in their m_nLowerMotion and m_nUpperMotion), units with 11 seats, a ragdoll pool, and
// every call of the effects, screens and game as a short text in session_fakes::Calls(): "GetAnim
// <slot> <weapon slot> <channel>", "StartRagdoll <slot>", "ExplosionShake", "Blood", "Decal <n>",
// "SprayBlood <count> <extra> <size>", "BigExplosion <scale>", "SmallExplosion", "FireBall <x> <y>
// <z> <dx> <dy> <dz> <strength>", "StopUnitEffects <unit>", "Hud <r> <g> <b> <text>", "Event <kind>",
// "PickupText <text>", "Indicator <n> <on|off>", "ClearDisplayFlag", "Kill
// <attacker>|<weapon>|<victim>|<head>|<explosive>|<friendly>", "Layout <team>", "Hold <n>", "TimeLine
// <text>", "PanelMap|PanelMode|PanelRuleA|PanelTime|PanelKill <n>", "ClearSpawnMapValue", "ShowEquipForRound
// <flag>", "QuickSelect <0|1>", "HideGameReady", "Box <text>|<caption>", "StartLoop <n>", "StopLoop <n>",
// "Sound3D <n>", "Sound2D <n>", "TableSound <n>", "Music <n>", "Shake <kind> <strength> <rate> <time>
// <decay>", "RefillAmmo", "ViewYaw <deg>", "ResetVehicleControl", "ClearEquipAtStart", "ResetBombPlanting",
// "ObjectiveOwner <n>", "Flash <n>", "HitForce <unit>", "ApplyVehicleData <unit> <code>", "Respawn <unit>",
// "Destroy <unit> <quiet>", "EnableBodies <unit> <0|1>", "ViewMode <unit> <mode> <seat>", "AlightSoldier
// <unit> <slot>", "EngineStart <spawn>", "EngineStop <spawn>", "Ragdoll <slot>", "RagdollForce <unit>".
#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CChar;
class CPhysicUnit;

namespace command_fakes {

struct Seat {
    int rider = -100;
    int line = 0;
    int turret[4] = {};
    bool hasTurret = false;
    int kind = -1;  // -1: the unit has no ride record for the seat
};

struct Unit {
    int kind = 1;
    std::string name;
    CBoundBox box{{-10.0f, 0.0f, -10.0f}, {10.0f, 20.0f, 10.0f}};
    CVector3 forward{0.0f, 0.0f, -1.0f};
    int health = 0;
    int maximum = 0;
    float fraction = 1.0f;
    Seat seats[11];
    int riders = 0;
    int controller = -1;
    bool drivenHere = false;
    bool bodiesOn = true;
    int localSeat = -1;
    bool locallyRidden = false;
    bool statePending = false;  // its resting state is owed
    // A real unit Physic::GetUnit answers for this index in place of the opaque token, for callers
    // that read the unit itself (the display's radar); not owned.
    CPhysicUnit* body = nullptr;
};

struct State {
    std::unique_ptr<CChar> chars[32];
    int localChar = -1;    // the slot whose soldier GetLocalChar gives
    int localIndex = -1;   // GetLocalCharIndex
    int localPlayer = -1;  // the slot IsLocalChar is true for
    bool allocated = true;
    int ragdollLimit = 4;
    int freeRagdolls = 32;
    int activeRagdolls = 0;
    std::vector<Unit> units;
    int localPlayerUnit = -1;
    std::set<int> loops;  // playing warning loops
    float fogFar = 8000.0f;
    bool inFrustum = true;
    bool equipAtStart = false;
    int objective = 0;
};

State& Get();
// Forgets the state (soldiers, units, loops) and the level: not loaded, no physics world, no
// spawns, sites or points.
void Reset();
// Makes the soldier of the slot at the position, alive and standing.
CChar& AddChar(int nSlot, const CVector3& vPosition);
// Makes n units of kind 1 named "CAR_Demo" with seat records 0..10 of kind 0 for seat 0 and 1 for
// the others, and as many object spawns.
void AddUnits(int nCount);
// The recorded calls beginning with the prefix.
std::vector<std::string> Calls(const std::string& prefix);

}  // namespace command_fakes
