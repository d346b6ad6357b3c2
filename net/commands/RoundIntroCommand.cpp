// What the screen damage feedback asks of the client session: whether one exists, the round
// intro's end told to the room as in-game command 402 with the local player's record header, the
// round state and its value, the watch flags, and the game-wide looping sounds stopped.
#include "net/commands/CommandSupport.h"
#include "net/commands/GameCommand.h"
#include "net/session/ClientSession.h"
#include "net/session/RequestSender.h"
#include "net/session/WarningLoops.h"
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

void DamageEffectServices::StopLoopingSamples() {
    StopWarningLoops();
}

void DamageEffectServices::SetRoundState(int nState) {
    if (g_pClientSession != nullptr) g_pClientSession->roundState = nState;
}

std::int16_t DamageEffectServices::GetRoundStateValue() {
    return g_pClientSession != nullptr ? g_pClientSession->roundStateValue : 0;
}

void DamageEffectServices::SetRoundStateValue(std::int16_t nValue) {
    if (g_pClientSession != nullptr) g_pClientSession->roundStateValue = nValue;
}

bool DamageEffectServices::IsWatchBlocked() {
    return g_pClientSession != nullptr && g_pClientSession->watchBlocked != 0;
}

void DamageEffectServices::SetWatchFlag() {
    if (g_pClientSession != nullptr) g_pClientSession->watching = 1;
}
