#pragma once
// A recording CRequestSender::SendGameCommand for the panels' tests: every in-game command handed
// to it is kept with the sender it went to, and it answers what the test set (true after Reset).
// Main thread only.
#include <vector>

#include "net/commands/GameCommand.h"

class CRequestSender;

namespace panels_fakes {

struct CSentCommand {
    const CRequestSender* pSender;
    GameCommand command;
};

std::vector<CSentCommand>& SentCommands();
// What SendGameCommand answers.
void SetSendResult(bool bResult);
void ResetSentCommands();

}  // namespace panels_fakes
