#pragma once
// A place where a bomb can be planted: one per placed object whose mesh name contains "bomb".
#include <cstdint>
#include <vector>

class CSoundEmitter;

struct BombSite {
    std::int32_t state = 0;
    std::uint8_t flag = 0;
    float x = 0.0f;  // the bomb object's position
    float y = 0.0f;
    float z = 0.0f;
    std::int32_t value = 100;
    float time = 10.0f;
    // The 3D emitter of "Common\Effect\KV_beep.wav". The sound manager owns every emitter and
    // frees them all when the sound stops at a level clear, so the site only forgets it.
    CSoundEmitter* pBeep = nullptr;
};

// The level's bomb sites, owned here; filled on the loading thread, freed by ClearGameData.
extern std::vector<BombSite*> g_BombSites;

inline constexpr int kBombTimeSeconds = 360;
// The bomb countdown in seconds; back to kBombTimeSeconds at every level clear and round reset.
// Main thread.
extern int g_nBombTime;
