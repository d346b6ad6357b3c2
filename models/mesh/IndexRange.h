#pragma once
// Range checks over the 16-bit index arrays of a geometry block, done for whole arrays at a time:
// the readers refuse a block when any index leaves the array it points into, and these arrays
// run to hundreds of thousands of entries on a terrain node.
#include <cstddef>
#include <cstdint>

#include "models/mesh/MeshRecords.h"

// True when each of the nCount indices at pIndices is below nLimit (always for nCount 0; never
// for a non-empty array when nLimit is 0 or less).
[[nodiscard]] bool IndicesBelow(const std::uint16_t* pIndices, std::size_t nCount, std::int32_t nLimit);
// True when the three corners (a, b, c) of each of the nCount faces are below nLimit, on the same
// terms as IndicesBelow.
[[nodiscard]] bool FaceCornersBelow(const MeshFace* pFaces, std::size_t nCount, std::int32_t nLimit);
