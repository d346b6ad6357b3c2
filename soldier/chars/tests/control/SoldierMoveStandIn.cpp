/*
 * Defines MoveLocalChar for the tests: it appends the given wish velocity, or a default one for
 * null, and returns 1.
 */
#include "soldier/chars/tests/control/SoldierMoveStandIn.h"

#include "soldier/chars/SoldierList.h"

std::vector<CVector3>& soldier_move_test::Wishes() {
    static std::vector<CVector3> wishes;  // main thread only, like the movement
    return wishes;
}

std::int16_t MoveLocalChar(CChar*, const CVector3* pWish) {
    soldier_move_test::Wishes().push_back(pWish != nullptr ? *pWish : CVector3());
    return 1;
}
