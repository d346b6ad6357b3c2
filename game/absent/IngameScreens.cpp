// The in-game screens' answers to the shop screens, while the heads-up display and the windows the
// rule looks at (the equipment grid, the score board, the round result) do not exist: there is no
// display to hide or show. Delete this file when screens/ingame defines the rule.
#include "screens/shop/services/BattleHud.h"

void BattleHud::ApplyHudRule() {}
