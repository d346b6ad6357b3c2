#pragma once
// The local control's values that outlive one soldier: the soldier list resets them when the
// observer stops watching a soldier, and their owners read and change them every frame. Each is
// defined once by its owner (the crosshair pass and the game keys in game/update, the lock-on
// beside the level clear in game/world, the game application's stamina, the zone tests of the
// soldier code). Main thread only.
#include <cstdint>

// The scope zoom is on; the view's field of view in degrees (60 without zoom); the zoom target in
// degrees (20 at start), set by the scope zoom and, while spectating, by the watched soldier's zoom.
extern bool g_bZoomed;
extern float g_fFieldOfView;
extern float g_fZoomFieldOfView;

// The crosshair gap in pixels, and whether the crosshair is drawn (the crosshair pass).
extern float g_fCrosshairSpread;
extern bool g_bShowCrosshair;

// Lock-on of guided weapons (the crosshair pass drives it, the level clear starts it over): the
// meter (seconds of steady aim x 1.5), whether the target is locked, the target (a unit index or
// a slot, -1 none), the target last reported (-1 none) and the mode (0 a unit, 1 a soldier, -1
// none).
extern float g_fLockOnMeter;
extern bool g_bLockedOn;
extern int g_nLockOnTarget;
extern int g_nLockOnReported;
extern int g_nLockOnMode;

// The stamina gauge, 0 to 100 (starts full): refills at 10 per second, sprinting spends 15.
extern float g_fStamina;

// The view mode of a ridden unit that the V key cycles (the game keys): 0 fixed, 1 third person,
// 2 the aircraft view.
extern int g_nVehicleViewMode;

// The zone tests' values (soldier/chars/CharZones.cpp): the capture zone and objective zone the
// local soldier stands in (-1 none), whether it stands in one this frame, the plant or defuse
// progress on the objective zone (counted up by the heads-up display) and the zone's stored
// progress when it was entered, the seconds spent capturing and the seconds the zone needs.
extern int g_nCaptureZone;
extern int g_nObjectiveZone;
extern std::int16_t g_bInCaptureZone;
extern std::uint8_t g_bInObjectiveZone;
extern float g_fObjectiveProgress;
extern float g_fObjectiveProgressSaved;
extern float g_fCaptureTimer;
extern float g_fCaptureTime;

// The view kick of the local player's shots (the firing code adds to it, the soldier camera
// applies it and lets it return): the pitch offset of the view in degrees, the part of the last
// kick that has not returned yet, and the speed of the return in degrees per second.
extern float g_fKickPitch;
extern float g_fKickLeft;
extern float g_fKickRecovery;
