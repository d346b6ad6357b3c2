#pragma once
// The soldier list, as far as the debug console's "/map" command and the offline room use it.
// The soldier code defines it; tests link a recording stand-in. Main thread only.

struct PlayerSpawn;

// What a room member's soldier state record sets on that member's soldier: the four action
// flags, the aim target (elevation, heading and the third value), mode, action state and
// sub-state, the byte value, the position and body yaw targets, pitch, movement value, lean, the
// gauge value and stamina, the two gesture values, and the spare magazines and rounds of the
// weapon in hand (the last four only count for the soldier shown as local).
struct NetCharState {
    unsigned char actionFlags[4] = {};
    float aim[3] = {};
    int mode = 0;
    int actionState = 0;
    int actionSubState = 0;
    int byteValue = 0;
    float position[3] = {};
    float bodyYaw = 0.0f;
    float pitch = 0.0f;
    int movement = 0;
    float lean = 0.0f;
    float gauge = 0.0f;
    float stamina = 0.0f;
    int gesture[2] = {};
    int spareMagazines = 0;
    int rounds = 0;
};

namespace CharData {

// Deletes all soldiers and the two first-person models; the 32 soldier slots are left empty and
// there is no local soldier.
void Clear();
// Creates the soldier of room slot nSlot when it is missing, builds its model for the slot's team
// and places it at the spawn point; the own slot's soldier becomes the local soldier.
void SpawnChar(int nSlot, const PlayerSpawn* pSpawn);

// True while room slot nSlot (0..31) has a soldier.
bool HasChar(int nSlot);
// A remote member's state on the soldier of room slot nSlot: the slot index remembered, the
// smoothing time set when fSmoothTime is positive (0.15, 0.3 or 0.5 s), then the soldier's own
// steps: nothing more while it rides a unit; the first state placed directly, later ones through
// the smoothing setters; mode, states, flags and gestures stored; the watched soldier's gauge,
// stamina and ammunition taken over.
void ApplyNetState(int nSlot, const NetCharState& state, float fSmoothTime);
// FireWeapon for the soldier of room slot nSlot with the fire variant, the event number and the
// remote flag: fires the weapon in hand by its weapon type (a launcher reads the lock-on target of
// the session's last fire record). Nothing for a slot without a soldier.
void FireWeapon(int nSlot, int nFireVariant, int nEventNumber, int nRemote);
}  // namespace CharData
