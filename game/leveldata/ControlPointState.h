#pragma once
// The per-round state of one control point, kept by value beside the control points.
#include <cstdint>
#include <vector>

struct ControlPointState {
    std::int32_t values[4] = {};  // kept by the control-point code
    std::int32_t previous = 0;    // the value before the highlight timer
    std::int32_t highlightTimer = 0;
    std::int32_t index = 0;  // the entry's own position
};

// One entry per control point of the last loaded level. ClearGameData leaves it alone: the next
// level's control-point reader resizes it and resets every entry, so between two levels it keeps
// the previous level's values.
extern std::vector<ControlPointState> g_ControlPointStates;
