/*
 * Fills or copies a pre-transformed screen vertex; both methods return the vertex itself so that
 * calls can be chained.
 */
#include "render/effects/ScreenVertex.h"

ScreenVertex& ScreenVertex::Set(float fX, float fY, float fZ, float fRhw, std::uint32_t dwColor, float fU,
                                float fV) {
    x = fX;
    y = fY;
    z = fZ;
    rhw = fRhw;
    color = dwColor;
    u = fU;
    v = fV;
    return *this;
}

ScreenVertex& ScreenVertex::Copy(const ScreenVertex& source) {
    *this = source;
    return *this;
}
