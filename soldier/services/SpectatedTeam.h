#pragma once
// The spectated team: 0 and 1 the two halves of the room's slots, 2 and 3 the free views of F3
// and F4. The game keys define it and switch it; the heads-up display's soldier view writes it
// too. Main thread only.
#include <cstdint>

extern std::int16_t g_nSpectatedTeam;
