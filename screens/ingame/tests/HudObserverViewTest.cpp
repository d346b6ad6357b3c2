// The observer's soldier view: the range each key walks for players and observers, and the walk
// over slot tables with gaps, through "none" and back to the first viewable slot.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "screens/ingame/HudObserverView.h"

namespace {

using HudView::CViewRange;

// A slot table: the slots whose soldier can be viewed, and the slot viewed now.
struct CSlotTable {
    std::set<int> viewable;
    int nViewed = -1;
};

bool View(void* p, int nSlot) {
    auto& table = *static_cast<CSlotTable*>(p);
    if (table.viewable.count(nSlot) == 0) return false;
    table.nViewed = nSlot;
    return true;
}

// Presses the key n times, each as the display does: the next viewable slot, or none.
std::vector<int> Presses(const CViewRange& range, CSlotTable& table, int n) {
    std::vector<int> viewed;
    for (int i = 0; i < n; ++i) {
        const int nSlot = HudView::ViewNext(range, table.nViewed, &View, &table);
        if (nSlot < 0) table.nViewed = -1;
        viewed.push_back(table.nViewed);
    }
    return viewed;
}

TEST(HudObserverView, EachKeyWalksItsRangeOfSlots) {
    struct Case {
        const char* szWhat;
        int nOwnSlot, nTeam, nLimit;
        bool bLeft;
        bool bHasRange;
        CViewRange range;
    };
    const Case cases[] = {
        {"team 0 player: the first half", 3, 0, 16, false, true, {0, 8, 0}},
        {"team 1 player: the second half", 10, 1, 16, false, true, {8, 16, 1}},
        {"a player's button walks the same half", 10, 1, 16, true, true, {8, 16, 1}},
        {"a player of no team: nothing", 5, 2, 16, false, false, {}},
        {"observer, Space: every player", 33, 2, 16, false, true, {0, 16, 0}},
        {"observer, left button: the second half", 33, 2, 16, true, true, {8, 16, 1}},
        {"an odd limit", 33, 2, 7, true, true, {3, 7, 1}},
        {"a limit past the slot table stops at 32", 33, 2, 500, false, true, {0, 32, 0}},
        {"no own slot", -1, 0, 16, false, false, {}},
        {"no players", 33, 2, 0, false, false, {}},
    };
    for (const Case& c : cases) {
        CViewRange range{-7, -7, 9};
        EXPECT_EQ(HudView::ChooseRange(c.nOwnSlot, c.nTeam, c.nLimit, c.bLeft, &range), c.bHasRange) << c.szWhat;
        if (!c.bHasRange) continue;
        EXPECT_EQ(range.nFirst, c.range.nFirst) << c.szWhat;
        EXPECT_EQ(range.nEnd, c.range.nEnd) << c.szWhat;
        EXPECT_EQ(range.nViewMode, c.range.nViewMode) << c.szWhat;
    }
}

TEST(HudObserverView, PressesWalkTheViewableSlotsThenNoneThenStartAgain) {
    struct Case {
        const char* szWhat;
        CViewRange range;
        std::set<int> viewable;
        int nViewed;
        std::vector<int> presses;
    };
    const Case cases[] = {
        {"gaps in the first half", {0, 8, 0}, {1, 4, 6, 9}, -1, {1, 4, 6, -1, 1}},
        {"the second half skips the first", {8, 16, 1}, {2, 9, 15}, -1, {9, 15, -1, 9}},
        {"viewing outside the range starts at its beginning", {0, 8, 0}, {2, 5, 12}, 12, {2, 5, -1, 2}},
        {"the last viewable slot goes to none", {0, 16, 0}, {3, 14}, 14, {-1, 3, 14}},
        {"nothing viewable", {0, 16, 0}, {}, -1, {-1, -1}},
    };
    for (const Case& c : cases) {
        CSlotTable table{c.viewable, c.nViewed};
        EXPECT_EQ(Presses(c.range, table, static_cast<int>(c.presses.size())), c.presses) << c.szWhat;
    }
}

}  // namespace
