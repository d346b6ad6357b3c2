/*
 * Whole-struct assignment also copies fields added later, without changes here.
 */
#include "game/world/PlacedExplosive.h"

void PlacedExplosive::CopyFrom(const PlacedExplosive& source) {
    *this = source;
}
