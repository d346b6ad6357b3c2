// The screen damage feedback as a recorder: "DamageEffect.Trigger <kind> <strong>",
// "DamageEffect.Stop <kind>", "DamageEffect.HitDirection <x> <y> <z>" and
// "DamageEffect.ClearValues <count>" in session_fakes::Calls().
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "render/effects/DamageEffect.h"

#include <cstdio>
#include <string>

CDamageEffect g_DamageEffect;

void CDamageEffect::Trigger(int nKind, int nStrong) {
    session_fakes::Calls().push_back("DamageEffect.Trigger " + std::to_string(nKind) + " " +
                                     std::to_string(nStrong));
}
void CDamageEffect::Stop(int nKind) {
    session_fakes::Calls().push_back("DamageEffect.Stop " + std::to_string(nKind));
}
void CDamageEffect::ShowHitDirection(float x, float y, float z) {
    char sz[96];
    std::snprintf(sz, sizeof sz, "DamageEffect.HitDirection %g %g %g", static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(z));
    session_fakes::Calls().push_back(sz);
}
void CDamageEffect::ClearValues(int nCount) {
    session_fakes::Calls().push_back("DamageEffect.ClearValues " + std::to_string(nCount));
}
