#pragma once
// CVehicleSound: the start, engine and stop sounds of one vehicle, tied to its physics unit. The
// physics loader makes one per unit with CreateVehicleSound, which hands it to the sound
// manager's vehicle-sound list (SoundState::vehicleSounds) with its deleter, so the sound code
// deletes it in StopAll without knowing the class. The emitters belong to the manager's emitter
// list; the record only points at them. Main thread, or the loading thread before the
// loading-done flag.
#include "engine/math/Vector3.h"

class CPhysicUnit;
class CSoundEmitter;

class CVehicleSound {
public:
    static constexpr int kEngineEmitters = 3;

    // The Vehicle-list (2) entries a unit kind plays: the start sound, engine emitters 1 to 3 (-1
    // none) and the stop sound. Every number is -1 for kinds without sounds.
    struct KindSounds {
        int nStart = -1;
        int nEngine[kEngineEmitters] = {-1, -1, -1};
        int nStop = -1;
    };
    [[nodiscard]] static KindSounds GetKindSounds(int nKind);

    // The extra emitter: effect 124, placed later by the unit effects. Null when the entry is
    // missing or there is no sound manager.
    void CreateExtraEmitter();
    // Keeps the unit, plays the kind's start sound once at the centre of its box and creates the
    // kind's engine emitters there. Emitters an earlier Start made and Stop did not release are
    // released first, so a second Start never leaves emitters behind. Nothing for null.
    void Start(CPhysicUnit* pUnit);
    // Plays the kind's stop sound once at the centre of the unit's box and releases the engine
    // emitters; the extra emitter stays. Nothing before Start.
    void Stop();

    CSoundEmitter* m_pEngine[kEngineEmitters] = {};
    CSoundEmitter* m_pExtra = nullptr;
    CPhysicUnit* m_pUnit = nullptr;
};

// A new record appended to the sound manager's vehicle-sound list, which owns it from then on
// (deleted by CSoundManager::StopAll); null without a sound manager. The extra emitter is made at
// once when bExtraEmitter is set.
CVehicleSound* CreateVehicleSound(bool bExtraEmitter);
