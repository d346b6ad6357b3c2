#pragma once
// What the shop screens ask of the in-game screens, which stand above them: the battle screen's
// rule for the heads-up display, which the inventory's Render runs every frame. screens/ingame
// defines it; the shop screens' tests link a recording fake. Main thread only.

namespace BattleHud {

// While the round result, the equipment grid or the score board is shown and the heads-up display
// is shown, the display loses the chat line's focus and is hidden. Otherwise, while a level is
// loaded and the display is hidden, it takes the chat kind of the room (1 when a session exists
// and the room's kind is 1, else 0) and is shown.
void ApplyHudRule();

}  // namespace BattleHud
