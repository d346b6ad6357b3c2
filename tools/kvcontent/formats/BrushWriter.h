#pragma once
// Writes the brush records that static-mesh files carry: int32 kind, float min x, y, z, float max
// x, y, z, int32 plane count, then per plane int32 axis type, float distance, float normal x, y, z
// and float point x, y, z, all little-endian. Tests and fuzz seeds use it, and the static-mesh
// writer appends its hulls with it.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace formats {

using Vec3 = std::array<float, 3>;

struct BrushPlaneRecord {
    int nAxisType = -1;
    float fDistance = 0.0f;
    Vec3 normal{};
    Vec3 point{};
};

struct BrushRecord {
    int nKind = -1;  // -1 a solid hull, 1 and 2 the volume hulls
    Vec3 min{};
    Vec3 max{};
    std::vector<BrushPlaneRecord> planes;
};

// The plane with outward normal through point: distance = normal . point, axis type 3, 4 or 5
// for the normal's largest component (x wins ties over y, y over z).
BrushPlaneRecord MakeBrushPlane(const Vec3& normal, const Vec3& point);

// A box of six axial planes; the record's own box is fileMin..fileMax (readers that build faces
// replace it).
BrushRecord MakeBoxBrush(const Vec3& min, const Vec3& max, const Vec3& fileMin, const Vec3& fileMax);
// A wedge: the box 0..size on x and y, 0..depth on z, cut by the slope x + y = size. The slope
// meets the floor and the back at 135 degrees between normals, the other edges at 90.
BrushRecord MakeWedgeBrush(float fSize, float fDepth);
// An upright prism with nSides side planes at fRadius around the z axis and caps at z = -/+ fHalfHeight;
// each cap clips to an nSides-gon.
BrushRecord MakePrismBrush(int nSides, float fRadius, float fHalfHeight);

// Appends the record's bytes. nPlaneCountField, when given, is written in place of the real plane
// count (damaged records for tests and fuzz seeds).
void AppendBrushRecord(std::vector<std::uint8_t>& out, const BrushRecord& brush,
                       std::optional<std::int32_t> nPlaneCountField = std::nullopt);

// Byte offsets inside a record, for tests that patch fields.
constexpr std::size_t kBrushHeaderBytes = 32;
constexpr std::size_t kBrushPlaneBytes = 32;
constexpr std::size_t kBrushPlaneCountOffset = 28;

}  // namespace formats
