#pragma once
// Recording stand-ins of what the damage feedback asks of the soldiers, the session and the
// screens, for the render tests: answers set by the test, calls recorded in order.
#include <cstdint>
#include <string>
#include <vector>

class CBaseTexture;

namespace damage_fakes {

struct World {
    bool bLocalChar = false;
    int nMove = 0;
    int nStance = 0;
    int nTeam = 0;
    bool bSession = false;
    std::int16_t nRoundStateValue = 0;
    bool bWatchBlocked = false;
    bool bEquipGridVisible = false;
    int nRespawnValue = 0;
    int nChannelType = 0;
    int nGameMode = 0;
    CBaseTexture* pMapName = nullptr;
    std::vector<std::string> calls;
};

World& Get();
void Reset();

}  // namespace damage_fakes
