#pragma once
// Values of a battle that the heads-up display reads each frame and that the game keys, the sound
// manager, the death handlers and the radar itself write: the display switch, the observer camera,
// the reveal flag, the selected control point, the network lag and the local soldier's moment of
// death. The display defines them; higher code sets them. Main thread.
//
// The timed warning the display pulses over is not here: it is the network handlers' timed sample
// (engine/services/NetworkSoundHandles.h), which the game-event handler starts and the sound
// manager counts down, with the warned item's name in HudWarning.h.
#include <kv/base/Win32Types.h>

#include <cstdint>

// 0 hides the whole display (1 at start).
extern std::uint8_t g_bHudDisplaySwitch;
// The free observer camera is on: the own panels, indicators and bar stay hidden.
extern std::int16_t g_bObserverCamera;
// The radar and the map show every soldier and every ridden unit, enemies included.
extern std::uint8_t g_bRevealAll;
// The chosen control point (-1 none); the radar clears it when the point's owner changes.
extern std::int16_t g_nSelectedPoint;
// The session's lag value; half of it above 2000 shows the lag warning.
extern int g_nNetworkLag;
// The millisecond clock when the local soldier died (the respawn countdown counts from it).
extern DWORD g_dwDeathTick;
