// What the screen damage feedback asks of the client session: whether one exists, and the round
// intro's end told to the room as in-game command 402 with the local player's record header.
#include "net/commands/CommandSupport.h"
#include "net/commands/GameCommand.h"
#include "net/session/ClientSession.h"
#include "net/session/RequestSender.h"
#include "render/services/DamageEffectServices.h"

namespace {
constexpr int kRoundIntroDoneCommand = 402;
}  // namespace

bool DamageEffectServices::HasClientSession() {
    return g_pClientSession != nullptr;
}

void DamageEffectServices::SendRoundIntroDone() {
    CClientSession* s = g_pClientSession;
    if (s == nullptr) return;
    const GameCommand c = CommandSupport::OwnCommand(*s, kRoundIntroDoneCommand);
    (void)s->requests.SendGameCommand(&c);
}
