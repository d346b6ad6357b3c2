// What the level loader, the room handlers and the update passes ask of the soldier list. Main
// thread, except AllocCharacterHandles on the level loading thread while the frame waits for the
// level.
#include "game/app/AppOwners.h"
#include "game/services/GameRenderer.h"
#include "game/world/LevelLoadOwners.h"
#include "net/services/RoomServices.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"

void Absent::AllocCharacterHandles() {
    CharData::AllocHandle(GetGameRenderer());
}

int RoomServices::GetLocalRiddenUnit() {
    return CharGlue::GetRideUnit(CharData::GetLocalChar());
}

CChar* Absent::GetOwnChar() {
    return CharData::GetLocalChar();
}

CChar* Absent::GetCharInSlot(int nSlot) {
    return CharData::GetChar(nSlot);
}

int Absent::GetSlotTeam(int nSlot) {
    return SessionGlue::GetSlotTeam(nSlot);
}

bool Absent::SetLocalChar(int nSlot) {
    return CharData::SetLocalChar(nSlot) == 1;
}
