// The screen damage feedback of render/effects is not built yet: no effect starts, so there is
// nothing to stop, reset or draw. Delete this file when the damage feedback lands.
#include "render/effects/DamageEffect.h"

CDamageEffect g_DamageEffect;

void CDamageEffect::Trigger(int, int) {}
void CDamageEffect::Stop(int) {}
void CDamageEffect::ShowHitDirection(float, float, float) {}
void CDamageEffect::ClearValues(int) {}
int CDamageEffect::Render(CRenderer*, float) {
    return 1;
}
