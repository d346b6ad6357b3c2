// The game keys of game/app are not built yet: keys do nothing in the game. Delete this file when
// the game application's keys land.
#include "game/app/GameKeys.h"

void OnKeyDown(WPARAM, LPARAM) {}
void OnKeyUp(WPARAM) {}
