// The capture commands' flash of a control point on the map: the light pass's highlight timer.
#include "game/update/LightPasses.h"
#include "net/services/CommandServices.h"

void CommandGame::FlashControlPoint(int nPoint) {
    ::FlashControlPoint(nPoint);
}
