// The in-game commands of the soldier actions, sent as the physics glue sends its own (the
// session's request sender, with the local player's header). Apart from the other soldier seams:
// sending pulls in the command sender, which the tests of the game keys do without. Main thread
// only.
#include "physics/services/GlueGame.h"
#include "soldier/services/SoldierSession.h"

void SoldierSession::SendGameCommand(int nCommand, int nReserve0, int nReserve1) {
    GameCommandRecord record;
    record.nCommand = nCommand;
    record.iReserve0 = nReserve0;
    record.iReserve1 = nReserve1;
    CommandGlue::SendGameCommand(record);
}
