#pragma once
// Whether the round on the client's screen has opened, for the in-process frame cases that place
// the own soldier and the camera: the intro (the map's banner and the view it turns and tilts) has
// begun and ended, no fade or bands run, and the own soldier is out of his spawn protection. On a
// slow machine the fade can be over and the protection run out a frame or more before the bands
// bring the intro in, so the caller keeps bIntroSeen across the frames it asks in.
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"

namespace client_test {

inline bool RoundOpeningOver(bool& bIntroSeen) {
    if (g_DamageEffect.GetState(DAMAGEEFFECT_INTRO) != 0) bIntroSeen = true;
    const int nFade = g_DamageEffect.GetState(DAMAGEEFFECT_FADE);
    const int nBands = g_DamageEffect.GetState(DAMAGEEFFECT_BANDS);
    return bIntroSeen && g_DamageEffect.GetState(DAMAGEEFFECT_INTRO) == 0 && nFade != 1 && nFade != 4 &&
           nBands != 1 && nBands != 4 && g_pLocalChar != nullptr && g_pLocalChar->m_fSpawnProtect <= 0.0f;
}

}  // namespace client_test
