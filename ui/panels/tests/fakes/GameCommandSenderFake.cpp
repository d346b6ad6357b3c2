/*
 * Replaces the sending of game commands with a list that tests read, and with an answer they
 * choose.
 */
#include "ui/panels/tests/fakes/GameCommandSenderFake.h"

#include "net/session/RequestSender.h"

namespace {
std::vector<panels_fakes::CSentCommand> s_sentCommands;
bool s_bSendResult = true;
}  // namespace

std::vector<panels_fakes::CSentCommand>& panels_fakes::SentCommands() {
    return s_sentCommands;
}

void panels_fakes::SetSendResult(bool bResult) {
    s_bSendResult = bResult;
}

void panels_fakes::ResetSentCommands() {
    s_sentCommands.clear();
    s_bSendResult = true;
}

bool CRequestSender::SendGameCommand(const GameCommand* pCommand) {
    // The command is copied and kept even when the set answer is false; null is not recorded and
    // answers false.
    if (pCommand != nullptr) s_sentCommands.push_back({this, *pCommand});
    return pCommand != nullptr && s_bSendResult;
}
