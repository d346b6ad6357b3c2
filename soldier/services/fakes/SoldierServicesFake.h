#pragma once
// Recording fakes of the soldier list's seams for the soldier tests: a session with 32 room slot
// records the test fills, the session seams of the physics glue the list uses, and the world calls
// recorded in order. Main thread only.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "soldier/services/FiringServices.h"
#include "soldier/services/DamageReportServices.h"
#include "soldier/services/SoldierSession.h"

namespace soldier_fake {

struct State {
    bool bSession = false;
    bool bObserver = false;
    int nOwnSlot = -1;
    float fSpawnProtect = 3.0f;
    SoldierSession::RoomSlotView slots[32];  // all empty at start
    // "RefillAmmunition", "RemovePlacedExplosives <slot>", "ClearViewReturn",
    // "ClearFirstPersonCamera", "SendGameCommand <command> <reserve0> <reserve1>" (in a session)
    // and "ShowWeaponBar <slot>", in call order.
    std::vector<std::string> calls;
    // The game events sent, in order.
    std::vector<SoldierSession::GameEventRecord> events;
    // Equipment slots 0..7 of the own side (-1 empty), and the ammunition inventory (absent until
    // bAmmunition is set): rounds and spare magazines per weapon number 0..64.
    int equipment[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool bAmmunition = false;
    int rounds[65] = {};
    int spares[65] = {};
    // "SetViewTransition <n>" and "RequestFirstPersonCamera" go to calls as well.
    bool bTextInputFocused = false;
    // The state records sent (in a session), each with the aim direction given beside it.
    struct SentMove {
        SoldierSession::CharStateRecord record;
        float aim[3] = {};
    };
    std::vector<SentMove> moves;
    // The movement's seams: the own hit points (in a session), the end-game
    // flag, the application's ladder index and the room's game mode. "AddCameraShake <kind>
    // <strength> <rate>" and "SendDamage <amount> <kind>" go to calls.
    int nHitPoints = 1000;
    bool bGameEnded = false;
    int nCurLadder = -1;
    int nGameMode = 0;
    // Every camera shake with all its values, beside its line in calls.
    struct Shake {
        int kind = 0;
        float strength = 0.0f, rate = 0.0f, lifetime = 0.0f, decay = 0.0f, phase = 0.0f;
    };
    std::vector<Shake> shakes;
    // The firing code's records sent (in a session), the item codes of the own equipment slots
    // (empty: none), the own fired flag and the lock-on target of the last fire record received.
    std::vector<SoldierSession::WeaponFireRecord> fireRecords;
    std::vector<SoldierSession::ChargeRecord> charges;
    std::string equipCodes[8];
    int nOwnShotFired = 0;
    int nReceivedLockOn = -1;
    // The damage commands sent (in a session), in order, and the protection class of each room
    // slot's game state.
    std::vector<SoldierSession::DamageCommandRecord> damageCommands;
    int protectionClass[32] = {};
};

// The first three fields of a recorded game event: the sender's slot, the event code, its argument.
struct EventView {
    std::int32_t nSlot = 0, nCode = 0, nArgument = 0;
};
inline EventView ViewOfEvent(const SoldierSession::GameEventRecord& record) {
    EventView v;
    std::memcpy(&v.nSlot, record.bytes, 4);
    std::memcpy(&v.nCode, record.bytes + 4, 4);
    std::memcpy(&v.nArgument, record.bytes + 8, 4);
    return v;
}

// The fakes' state; Reset empties it and restores the start values of the local control values
// that the soldier code does not define.
State& Get();
void Reset();

}  // namespace soldier_fake
