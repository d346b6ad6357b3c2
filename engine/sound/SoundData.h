#pragma once
// One loaded wave: the description it was loaded by and the whole wave file in memory. Made by
// LoadSoundData, owned by the loaded-sample list and deleted at ShutdownSound.
#include "engine/sound/SoundDesc.h"

#include <cstdint>

class CSoundData : public SoundDesc {
public:
    // Copies desc and loads the wave it names; a wave that cannot be read is logged ("Can't Read
    // Sound %s") and leaves the sound without a wave. Changes the calling thread's folder.
    explicit CSoundData(const SoundDesc& desc);
    ~CSoundData();
    CSoundData(const CSoundData&) = delete;
    CSoundData& operator=(const CSoundData&) = delete;

    // Makes the description's data folder the calling thread's folder and reads szName whole
    // (a packed wave through its extracted copy). True when the wave is in memory.
    [[nodiscard]] bool LoadWave(const char* szName);

    void* m_pWave = nullptr;   // the wave file's bytes (sample-layer memory), null when unread
    std::int32_t m_nSize = 0;  // its length in bytes
    int m_nIndex = -1;         // position in the loaded-sample list, -1 before it is added
};
