/*
 * Appends the static tail to a caller's byte buffer and turns world-axes triangles into the
 * indexed vertices and faces that stored meshes use. The tail is written strictly in file order,
 * each list preceded by its size. On the geometry side, the output of BoxTriangles can go straight
 * into StoreWorldTriangles, which does the axis swap and the change of winding.
 */
#include "tools/kvcontent/formats/StaticTailWriter.h"

#include <cmath>

namespace formats {

void AppendStaticTail(std::vector<std::uint8_t>& out, const StaticTailDesc& tail,
                      std::vector<std::size_t>* pFieldEnds) {
    // Offsets are positions in the whole of out, so bytes the caller wrote before the tail are
    // counted too.
    auto mark = [&] {
        if (pFieldEnds != nullptr) pFieldEnds->push_back(out.size());
    };
    AppendI32(out, tail.kind);
    mark();
    AppendFixedName(out, tail.name, 128);
    mark();
    AppendI32(out, static_cast<std::int32_t>(tail.hulls.size()));
    mark();
    for (const BrushRecord& hull : tail.hulls) {
        AppendBrushRecord(out, hull);
        mark();
    }
    for (float f : tail.boxMin) AppendF32(out, f);
    for (float f : tail.boxMax) AppendF32(out, f);
    // One mark after six floats: the box counts as a single field.
    mark();
    AppendI32(out, static_cast<std::int32_t>(tail.helpers.size()));
    mark();
    for (const BoneRecordDesc& helper : tail.helpers) {
        AppendBoneRecord(out, helper);
        mark();
    }
    AppendI32(out, static_cast<std::int32_t>(tail.adjacency.size()));
    mark();
    for (const std::array<std::int32_t, 3>& entry : tail.adjacency) {
        for (std::int32_t n : entry) AppendI32(out, n);
        mark();
    }
}

StoredTriangles StoreWorldTriangles(const std::vector<WorldTriangle>& triangles) {
    StoredTriangles stored;
    // Finds a vertex by exact position or adds one. A shared corner keeps the normal of the first
    // face that used it. Indices are 16 bits wide, so the input may hold at most 65536 distinct
    // positions.
    auto vertexOf = [&](const Vec3& p, const Vec3& normal) -> std::uint16_t {
        const std::array<float, 3> position{p[0], p[2], p[1]};
        for (std::size_t i = 0; i < stored.vertices.size(); ++i)
            if (stored.vertices[i].position == position) return static_cast<std::uint16_t>(i);
        MeshVertexDesc v;
        v.position = position;
        v.normal = {normal[0], normal[2], normal[1]};
        stored.vertices.push_back(v);
        return static_cast<std::uint16_t>(stored.vertices.size() - 1);
    };
    for (const WorldTriangle& t : triangles) {
        const Vec3 e1{t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
        const Vec3 e2{t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
        Vec3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float fLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area keeps a zero normal instead of dividing by zero, and its face is
        // still stored.
        if (fLength > 0.0f)
            for (float& c : n) c /= fLength;
        // The loader's planes take corners a, b, c as (a - b) x (c - b), against the
        // counter-clockwise normal, so b and c change places; the same order is the one cull mode 2
        // shows from outside.
        MeshFaceDesc face;
        face.a = vertexOf(t[0], n);
        face.b = vertexOf(t[2], n);
        face.c = vertexOf(t[1], n);
        stored.faces.push_back(face);
    }
    return stored;
}

std::vector<WorldTriangle> BoxTriangles(const Vec3& lo, const Vec3& hi) {
    // Bits 0, 1 and 2 of the corner number pick hi over lo in x, y and z: corner 5 is (hi x, lo y,
    // hi z). The sides face outward only while lo is below hi on each axis.
    auto corner = [&](int i) -> Vec3 {
        return {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]};
    };
    // Each side as four corners counter-clockwise seen from outside.
    const int sides[6][4] = {
        {0, 4, 6, 2},  // -x
        {1, 3, 7, 5},  // +x
        {0, 1, 5, 4},  // -y
        {2, 6, 7, 3},  // +y
        {0, 2, 3, 1},  // -z
        {4, 5, 7, 6},  // +z
    };
    std::vector<WorldTriangle> out;
    // Splitting from the first corner keeps the winding: +x gives 1, 3, 7 and 1, 7, 5.
    for (const auto& s : sides) {
        out.push_back({corner(s[0]), corner(s[1]), corner(s[2])});
        out.push_back({corner(s[0]), corner(s[2]), corner(s[3])});
    }
    return out;
}

}  // namespace formats
