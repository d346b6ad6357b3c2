// What the client defines above the display and its tests stand in for: the game keys' spectated
// team, which the soldier view writes, and recording answers of the soldier list's view switch and
// the weapon-slot switch (the soldiers themselves are the command handlers' recording world's).
#include "screens/ingame/tests/HudTestSupport.h"

#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/WeaponSlots.h"
#include "soldier/services/SpectatedTeam.h"

std::int16_t g_nSpectatedTeam = 0;

hud_test::CSoldierCalls& hud_test::SoldierCalls() {
    static CSoldierCalls s_calls;  // main thread only
    return s_calls;
}

std::int16_t CharData::SetLocalChar(int nSlot) {
    hud_test::CSoldierCalls& calls = hud_test::SoldierCalls();
    calls.views.push_back(nSlot);
    if (nSlot >= 0 && calls.viewable.count(nSlot) == 0) return -1;
    calls.nViewed = nSlot;
    command_fakes::Get().localIndex = nSlot;  // the soldier list's viewed slot follows
    return 1;
}

int SelectWeaponSlot(CChar*, int nSlot) {
    hud_test::SoldierCalls().selected.push_back(nSlot);
    return 1;
}
