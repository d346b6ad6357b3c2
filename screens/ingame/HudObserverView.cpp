/*
 * Turns the own slot, team and pressed button into a slot range, then offers its slots to a
 * callback until one accepts.
 */
#include "screens/ingame/HudObserverView.h"

namespace {
constexpr int kPlayerSlots = 32;
}  // namespace

bool HudView::ChooseRange(int nOwnSlot, int nOwnTeam, int nPlayerLimit, bool bLeftButton, CViewRange* pRange) {
    if (nOwnSlot < 0 || nPlayerLimit < 1) return false;
    // At most 32 slots count. A limit of 15 gives halves 0 to 6 and 7 to 14.
    const int nLimit = nPlayerLimit < kPlayerSlots ? nPlayerLimit : kPlayerSlots;
    const int nHalf = nLimit / 2;
    CViewRange range;
    if (nOwnSlot < kPlayerSlots) {
        if (nOwnTeam == 0) {
            range = {0, nHalf, 0};
        } else if (nOwnTeam == 1) {
            range = {nHalf, nLimit, 1};
        } else {
            return false;
        }
    } else if (bLeftButton) {
        range = {nHalf, nLimit, 1};
    } else {
        range = {0, nLimit, 0};
    }
    *pRange = range;
    return true;
}

int HudView::ViewNext(const CViewRange& range, int nCurrent, ViewFn pfnView, void* pContext) {
    // When the current slot is the last of the range, the loop asks nothing and the result is -1.
    const bool bInside = nCurrent >= range.nFirst && nCurrent < range.nEnd;
    for (int nSlot = bInside ? nCurrent + 1 : range.nFirst; nSlot < range.nEnd; ++nSlot)
        if (pfnView(pContext, nSlot)) return nSlot;
    return -1;
}
