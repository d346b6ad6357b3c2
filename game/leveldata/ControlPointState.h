#pragma once
// The per-round state of one control point, kept by value beside the control points: what its
// marker on the screen remembers from frame to frame.
#include <cstdint>
#include <vector>

struct ControlPointState {
    float screen[4] = {};         // the marker's last screen position in front: x, y, depth, w
    float fade = 0.0f;            // 0 to 1: how far the marker has faded in
    float highlightTimer = 0.0f;  // seconds the marker still pulses (a flash sets 5)
    std::int32_t index = 0;       // the entry's own position; the marker's label is index + 1
};

// One entry per control point of the last loaded level. ClearGameData leaves it alone: the next
// level's control-point reader resizes it and resets every entry, so between two levels it keeps
// the previous level's values.
extern std::vector<ControlPointState> g_ControlPointStates;
