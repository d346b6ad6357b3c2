#pragma once
// One explosive that a soldier threw or laid (a land mine, an explosive pack or C4), or the bomb
// planted at a bomb site, as the server announced it. Plain data copied field by field.
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

#include <cstdint>

struct PlacedExplosive {
    int32_t kind = 3;    // 3 laid by a soldier, 0 the bomb planted at a bomb site
    int16_t landed = 0;  // 0 while it falls
    CVector3 velocity;   // units per second
    CVector3 position;
    float contactRadius = 30.0f;  // the sphere that vehicles trigger
    float planes[6][4] = {};      // carried by the placement message and copied along
    CMatrix4 matrices[2];
    float fuse = 180.0f;       // seconds; runs down once landed, on the owner's client
    int16_t weaponIndex = -1;  // in the weapon list of the item table
    int32_t owner = -1;        // room slot of the player who laid it; -1 once its final event went
    int32_t serial = 0;        // the server's number of this explosive
    CMatrix4 world;            // translation in the last row

    // Copies every field of the source.
    void CopyFrom(const PlacedExplosive& source);
};
