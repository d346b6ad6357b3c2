#pragma once
// The containers the sound code shares between the main thread and the loading thread, and the
// one lock that guards them: the sample-handle table of the manager, the loaded-sample list, the
// five sound lists, the emitter list and the vehicle-sound list. The sound manager holds the one
// state (CSoundManager::m_State); the free functions reach it through g_pSoundManager. The lock is
// recursive because a manager update runs the emitters, which start samples. Never send a log
// line while holding it.
#include "engine/sound/SoundData.h"
#include "engine/sound/SoundEmitter.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class CVehicleSound;

inline constexpr int kSoundListCount = 5;  // 0 Effect, 1 Weapons, 2 Vehicle, 3 Ambient, 4 extra

using VehicleSoundPtr = std::unique_ptr<CVehicleSound, void (*)(CVehicleSound*)>;

struct SoundState {
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<CSoundData>> loaded;                  // in load order
    std::array<std::vector<CSoundData*>, kSoundListCount> lists;       // entries into loaded, may be null
    std::vector<std::unique_ptr<CSoundEmitter>> emitters;              // made by CreateEmitter
    std::vector<VehicleSoundPtr> vehicleSounds;                        // deleted by StopAll
};
