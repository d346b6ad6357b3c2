// The music state the capture commands set and the room's leave and game end reset.
#include "game/world/MusicState.h"

#include "net/services/CommandServices.h"
#include "net/services/RoomServices.h"

namespace {
constexpr float kMusicChangeSeconds = 3.0f;
}  // namespace

int g_nMusicState = -1;
float g_fMusicTimer = 0.0f;

void CommandGame::SetMusicState(int nState) {
    if (nState != g_nMusicState) g_fMusicTimer = kMusicChangeSeconds;
    g_nMusicState = nState;
}

void RoomServices::ResetMusicState() {
    CommandGame::SetMusicState(-1);
}
