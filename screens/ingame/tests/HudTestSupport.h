#pragma once
// The recording answers of the soldier calls the display makes in its tests.
#include <set>
#include <vector>

namespace hud_test {

struct CSoldierCalls {
    std::set<int> viewable;     // the slots CharData::SetLocalChar views
    std::vector<int> views;     // every CharData::SetLocalChar, in order
    std::vector<int> selected;  // every SelectWeaponSlot's slot, in order
    int nViewed = -1;           // the last slot viewed (-1: none)
};

// The calls so far; a case sets viewable and clears the rest.
CSoldierCalls& SoldierCalls();

}  // namespace hud_test
