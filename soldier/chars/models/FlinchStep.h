#pragma once
// The hit flinch's weight over time: state 0 rises by |amount x 3.5| per second up to the peak,
// state 1 falls by |amount x 0.55| per second to 0, then the state is -1 (off).
#include <cstdint>

struct FlinchTimeline {
    std::int16_t state = -1;  // -1 off, 0 rising, 1 falling
    float weight = 0.0f;
};

// One frame of dt seconds; an off flinch stays off.
[[nodiscard]] FlinchTimeline StepFlinch(FlinchTimeline flinch, float fAmount, float fPeak, float dt);
