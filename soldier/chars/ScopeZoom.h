#pragma once
// The scope zoom of the local soldier, as far as leaving a room, the round reset and a watched
// soldier's zoom event use it. The soldier code defines the first two; until it lands the client
// links the absent definitions (game/absent). Main thread only.

// The scope zoom is on.
extern bool g_bZoomed;
// The view's field of view in degrees; 60 without zoom.
extern float g_fFieldOfView;
// The zoom target in degrees (20 at start): set by the scope zoom, and while spectating by the
// watched soldier's zoom. The game application defines it.
extern float g_fZoomFieldOfView;
