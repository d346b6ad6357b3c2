// CRequestSender::SendGameCommand lives with the command record it writes.
#include "net/commands/GameCommand.h"
#include "net/session/ClientSession.h"
#include "net/session/RequestSender.h"

#include <cassert>
#include <cstring>

bool CRequestSender::SendGameCommand(const GameCommand* pCommand) {
    if (session == nullptr || pCommand == nullptr) return false;
    KV_ASSERT_THREAD(session->thread);
    // A record the server cannot place, or whose text would arrive cut, is refused.
    if (pCommand->iRoom == -1 || pCommand->iSlot == -1 || pCommand->iType == 0 || pCommand->iCommand == 0)
        return false;
    if (strnlen(pCommand->szText, sizeof pCommand->szText) >= sizeof pCommand->szText) return false;
    assert(!building && "request builders must not be nested");
    building = true;
    CLineRecord& out = *session->lobby.m_lineRecords[1];
    bool bOk = out.m_packet.Begin(out.m_szText, kGameCommandOpcode) == 0 &&
               WriteGameCommand(out.m_packet, out.m_szText, *pCommand) == 0 &&
               out.m_packet.End(out.m_szText) == 0;
    if (bOk) bOk = session->SendText(out.m_szText, static_cast<int>(std::strlen(out.m_szText)));
    building = false;
    return bOk;
}
