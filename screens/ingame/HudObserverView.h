#pragma once
// The choice of the next soldier to view from the heads-up display (Space and the left button
// while observing): which slots the key walks, and the walk itself over a question "can this slot
// be viewed", which switches the view when it answers yes. Apart from the window so that the
// tests give it slot tables directly. Main thread only.

namespace HudView {

// A range of room slots [nFirst, nEnd) and the observer view mode it sets (0 or 1).
struct CViewRange {
    int nFirst = 0;
    int nEnd = 0;
    short nViewMode = 0;
};

// The range for the own slot index, the own team and the room's player limit: a player (index
// below 32) walks the own team's half (team 0 the first half, team 1 the second; any other team
// has none), an observer all players with Space and the second half with the left button. The
// view mode is 1 for the second half and 0 otherwise. False when there is no range (limit below 1,
// no own slot, or a player of another team).
bool ChooseRange(int nOwnSlot, int nOwnTeam, int nPlayerLimit, bool bLeftButton, CViewRange* pRange);

// Tries the slots after nCurrent to the end of the range when nCurrent lies inside it, else the
// whole range from its start, until pfnView(pContext, slot) answers true (that call switches the
// view). Returns the slot viewed, or -1 when none was (the caller then views no soldier, so the
// next press starts at the range's beginning).
using ViewFn = bool (*)(void* pContext, int nSlot);
int ViewNext(const CViewRange& range, int nCurrent, ViewFn pfnView, void* pContext);

}  // namespace HudView
