// The soldier list as the application object's update passes and game keys reach it. Main thread.
#include "game/app/AppOwners.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"

CChar* Absent::GetOwnChar() {
    return CharData::GetLocalChar();
}

CChar* Absent::GetCharInSlot(int nSlot) {
    return CharData::GetChar(nSlot);
}

bool Absent::SetLocalChar(int nSlot) {
    return CharData::SetLocalChar(nSlot) == 1;
}
