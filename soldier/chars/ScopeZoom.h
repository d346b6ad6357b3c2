#pragma once
// The scope zoom of the local soldier, as far as leaving a room and the round reset use it. The
// soldier code defines these; until it lands the client links the absent definitions
// (game/absent). Main thread only.

// The scope zoom is on.
extern bool g_bZoomed;
// The view's field of view in degrees; 60 without zoom.
extern float g_fFieldOfView;
