// The unit state record is not sent yet. Delete this file when the unit synchronisation lands.
#include "net/services/RoomServices.h"

void Physic::SendUnitState(int) {}
