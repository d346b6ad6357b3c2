#pragma once
// Which battle windows show together: the heads-up display gives way to the round result, the
// equipment grid and the score board, and comes back once a level is loaded and none of them is
// shown. The inventory screen runs the rule every frame through the shop screens' seam; the round
// result runs it with its own hides. Main thread only.

namespace ingame {

// While the round result, the equipment grid or the score board is shown, a shown display loses
// the chat line's focus and is hidden. Otherwise, while a level is loaded and the display is
// hidden, it takes the room's chat kind (team chat in a session's room of kind 1) and is shown.
void ApplyBattleHudRule();
// What the shown round result hides besides the display: the score board, the equipment grid
// (its preview freed first) and the spawn map.
void HideBattleWindowsUnderResult();

}  // namespace ingame
