// The client session's two answers to the damage feedback as recorders: whether a session exists
// (set by the test) and the round intro's command 402 ("Command 402" in damage_fakes::Get().calls).
// The network library defines both (net/commands); a program that links the real ones takes those,
// so these stand back (weak) instead of clashing.
#include "render/effects/tests/damage/DamageEffectFakes.h"
#include "render/services/DamageEffectServices.h"

namespace DamageEffectServices {
[[gnu::weak]] bool HasClientSession() {
    return damage_fakes::Get().bSession;
}
[[gnu::weak]] void SendRoundIntroDone() {
    damage_fakes::Get().calls.push_back("Command 402");
}
}  // namespace DamageEffectServices
