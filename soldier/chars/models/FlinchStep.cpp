/*
 * Advances a copy of the flinch by one frame; the caller must store the result.
 */
#include "soldier/chars/models/FlinchStep.h"

#include <cmath>

FlinchTimeline StepFlinch(FlinchTimeline flinch, float fAmount, float fPeak, float dt) {
    if (flinch.state == 0) {
        flinch.weight += dt * std::fabs(fAmount * 3.5f);
        // Overshoot is dropped: 0.9 plus 0.35 with peak 1 gives 1.
        if (flinch.weight > fPeak) {
            flinch.weight = fPeak;
            flinch.state = 1;
        }
    } else if (flinch.state == 1) {
        flinch.weight -= std::fabs(fAmount * 0.55f) * dt;
        if (flinch.weight < 0.0f) {
            flinch.weight = 0.0f;
            flinch.state = -1;
        }
    }
    return flinch;
}
