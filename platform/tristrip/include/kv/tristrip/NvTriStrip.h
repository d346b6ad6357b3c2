#pragma once
// Triangle strips for index lists, in the shape of the strip kit the mesh builder calls: one call
// turns a triangle list into primitive groups that cover exactly the same oriented triangles.
#include <cstdint>

enum PrimType : int32_t { PT_LIST = 0, PT_STRIP = 1, PT_FAN = 2 };

// One run of indices drawn as one primitive type. Owns its index array (freed with the group).
struct PrimitiveGroup {
    int32_t type = PT_STRIP;  // a PrimType; a new record is a strip
    uint32_t indexCount = 0;
    uint16_t* indices = nullptr;  // indexCount entries, allocated with new[]

    PrimitiveGroup() = default;
    ~PrimitiveGroup() { delete[] indices; }
    PrimitiveGroup(const PrimitiveGroup&) = delete;
    PrimitiveGroup& operator=(const PrimitiveGroup&) = delete;
};

// Turns nIndexCount list indices (three per triangle) into groups: one strip whose triangles,
// read with alternating winding and without the degenerate stitches, are exactly the list's, or
// one list group holding the input when the strip would not be shorter or would change a winding.
// Degenerate input triangles draw nothing and may be dropped from a strip.
// Returns true and sets *pGroups (an array allocated with new[], free it with DeleteStrips) and
// *pGroupCount; an empty list gives no groups and a null array. Returns false with both outputs
// untouched for null pointers or a count that is not a multiple of 3. bValidate is accepted for
// the kit's signature; the winding check always runs. Any thread.
[[nodiscard]] bool GenerateStrips(const uint16_t* pIndices, uint32_t nIndexCount, PrimitiveGroup** pGroups,
                                  uint16_t* pGroupCount, bool bValidate = false);

// Frees an array returned by GenerateStrips (null is allowed).
void DeleteStrips(PrimitiveGroup* pGroups);
