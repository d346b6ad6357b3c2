#pragma once
// The control device of game mode 4: where it stands, the point its beam starts from (world
// space) and two state values the soldier code and the beam marker keep. Set by the level loader
// from the placed "SkynetCtrl" object.
#include <cstdint>

struct ControlDevice {
    float position[3] = {};
    float rayPoint[3] = {};
    std::int32_t state[2] = {};
};

// Written on the loading thread, read on the main thread once g_bLevelLoaded is set.
extern ControlDevice g_ControlDevice;
