#pragma once
// The unit view's one soldier: the rider of the unit the user picks, and nothing more. The physics
// glue sees soldiers only through its seams (physics/services), which the unit view defines over
// this record (DemoUnitSeams.cpp). Main thread only.
#include "engine/math/Vector3.h"

class CChar {
public:
    CVector3 vPosition;
    int nRideUnit = -1;  // the unit index it rides, -1 on foot
    int nSeat = -1;
    int nStance = 0;  // 3 riding
    int nMoveState = 0;
};
