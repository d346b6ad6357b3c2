// The hit flinch's start; the body model's pose correction runs it. Main thread.
#include <cmath>

#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"

void CChar::SetHitReaction(std::int16_t nSet, float fAmount, float fPeak) {
    // A set outside the model's flinch sets (a peer's value) leaves the flinch off.
    if (nSet < 0 || nSet >= CCharModel::kFlinchSets || !std::isfinite(fAmount) || !std::isfinite(fPeak))
        return;
    m_nFlinchSet = nSet;
    m_fFlinchAmount = fAmount;
    m_fFlinchPeak = std::fmin(fPeak, 1.0f);
    m_fFlinchWeight = 0.0f;
    m_nFlinchState = 0;
}
