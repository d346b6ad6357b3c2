/*
 * Builds convex hulls as lists of outward-facing planes and serializes them to bytes. The shape
 * makers pass each plane through MakeBrushPlane, which keeps distance and axis type consistent
 * with the normal and point, and leave the kind at its default of -1. AppendBrushRecord then
 * writes a record field by field through the Put helpers, so the layout depends on neither struct
 * padding nor the host's byte order.
 */
#include "tools/kvcontent/formats/BrushWriter.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace formats {

namespace {

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
}

void PutInt(std::vector<std::uint8_t>& out, std::int32_t n) {
    PutWord(out, std::bit_cast<std::uint32_t>(n));
}
void PutFloat(std::vector<std::uint8_t>& out, float f) {
    PutWord(out, std::bit_cast<std::uint32_t>(f));
}
void PutVec(std::vector<std::uint8_t>& out, const Vec3& v) {
    for (float f : v) PutFloat(out, f);
}

}  // namespace

BrushPlaneRecord MakeBrushPlane(const Vec3& normal, const Vec3& point) {
    BrushPlaneRecord p;
    p.normal = normal;
    p.point = point;
    p.fDistance = normal[0] * point[0] + normal[1] * point[1] + normal[2] * point[2];
    const float ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
    // The slope of a wedge has equal x and y components and so gets type 3.
    p.nAxisType = ax >= ay && ax >= az ? 3 : ay >= az ? 4 : 5;
    return p;
}

BrushRecord MakeBoxBrush(const Vec3& min, const Vec3& max, const Vec3& fileMin, const Vec3& fileMax) {
    BrushRecord b;
    b.min = fileMin;
    b.max = fileMax;
    for (int axis = 0; axis < 3; ++axis) {
        Vec3 n{};
        n[axis] = -1.0f;
        // Only one component of the normal is set, so a corner of the box serves as the point for
        // three faces. A min x of -2 gives distance 2.
        b.planes.push_back(MakeBrushPlane(n, min));
        n[axis] = 1.0f;
        b.planes.push_back(MakeBrushPlane(n, max));
    }
    return b;
}

BrushRecord MakeWedgeBrush(float fSize, float fDepth) {
    BrushRecord b;
    b.max = {fSize, fSize, fDepth};
    const float r = 1.0f / std::sqrt(2.0f);
    b.planes.push_back(MakeBrushPlane({0, -1, 0}, {0, 0, 0}));      // floor
    b.planes.push_back(MakeBrushPlane({-1, 0, 0}, {0, 0, 0}));      // back
    // The distance is r times fSize, about 1.414 for a size of 2.
    b.planes.push_back(MakeBrushPlane({r, r, 0}, {fSize, 0, 0}));   // slope
    b.planes.push_back(MakeBrushPlane({0, 0, -1}, {0, 0, 0}));      // near side
    b.planes.push_back(MakeBrushPlane({0, 0, 1}, {0, 0, fDepth}));  // far side
    return b;
}

BrushRecord MakePrismBrush(int nSides, float fRadius, float fHalfHeight) {
    BrushRecord b;
    b.min = {-fRadius, -fRadius, -fHalfHeight};
    b.max = {fRadius, fRadius, fHalfHeight};
    b.planes.push_back(MakeBrushPlane({0, 0, -1}, {0, 0, -fHalfHeight}));
    b.planes.push_back(MakeBrushPlane({0, 0, 1}, {0, 0, fHalfHeight}));
    for (int k = 0; k < nSides; ++k) {
        const double a = 2.0 * std::numbers::pi * k / nSides;
        const Vec3 n = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f};
        // The normal has unit length, so the plane's distance comes out as fRadius: that is the
        // reach to the middle of a side, and the corners lie further out.
        b.planes.push_back(MakeBrushPlane(n, {n[0] * fRadius, n[1] * fRadius, 0.0f}));
    }
    return b;
}

void AppendBrushRecord(std::vector<std::uint8_t>& out, const BrushRecord& brush,
                       std::optional<std::int32_t> nPlaneCountField) {
    PutInt(out, brush.nKind);
    PutVec(out, brush.min);
    PutVec(out, brush.max);
    // An override changes this field alone; the loop below still writes every real plane.
    PutInt(out, nPlaneCountField.value_or(static_cast<std::int32_t>(brush.planes.size())));
    for (const BrushPlaneRecord& p : brush.planes) {
        // Each plane takes 4 + 4 + 12 + 12 bytes, which kBrushPlaneBytes must match.
        PutInt(out, p.nAxisType);
        PutFloat(out, p.fDistance);
        PutVec(out, p.normal);
        PutVec(out, p.point);
    }
}

}  // namespace formats
