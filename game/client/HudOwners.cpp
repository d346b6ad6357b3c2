// The game's calls into the heads-up display: the dead-zone warning and the game keys' refusals as
// message lines, the warning picture, and the display's lists and round values cleared between
// maps. Apart from the client's objects, with the screen set's rows, since the loop tests stand in
// for the screens.
#include "game/app/AppOwners.h"
#include "game/loading/AbsentOwners.h"
#include "screens/ingame/HudWnd.h"
#include "soldier/services/LocalControlValues.h"

namespace {
constexpr short kWarningPicture = 0;  // the first picture of the announcement atlas
}  // namespace

void Absent::AddHudMessage(const char* szText, int nRed, int nGreen, int nBlue) {
    (void)g_HudWnd.AddMessageLine(szText, nRed, nGreen, nBlue);
}

void Absent::FlashHudWarning() {
    g_HudWnd.SetAnnouncement(kWarningPicture);
}

void Absent::ClearHudLists() {
    g_HudWnd.ClearLists();
}

// The display's round values, and the guided weapons' lock-on, which a lock held on the last
// level's units would otherwise carry into the next level's first shot.
void Absent::ResetRoundValues() {
    g_nLockOnTarget = -1;
    g_fLockOnMeter = 0.0f;
    g_bLockedOn = false;
    g_nLockOnReported = -1;
    g_HudWnd.ResetRoundValues();
}
