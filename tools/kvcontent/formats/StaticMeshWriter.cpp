#include "tools/kvcontent/formats/StaticMeshWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace formats {
namespace {

Vec3 Sub(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec3 FaceNormal(const WorldTriangle& t) {
    const Vec3 e1 = Sub(t[1], t[0]);
    const Vec3 e2 = Sub(t[2], t[0]);
    Vec3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float fLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (fLength > 0.0f)
        for (float& c : n) c /= fLength;
    return n;
}

// Turns the triangle so that its normal points away from vInside.
TexturedTriangle Outward(TexturedTriangle t, const Vec3& vInside) {
    const Vec3 n = FaceNormal(t.corners);
    const Vec3 d = Sub(t.corners[0], vInside);
    if (n[0] * d[0] + n[1] * d[1] + n[2] * d[2] < 0.0f) {
        std::swap(t.corners[1], t.corners[2]);
        std::swap(t.uv[1], t.uv[2]);
    }
    return t;
}

void MarkFieldEnd(std::vector<std::size_t>* pFieldEnds, const std::vector<std::uint8_t>& out) {
    if (pFieldEnds != nullptr) pFieldEnds->push_back(out.size());
}

void AppendVersion(std::vector<std::uint8_t>& out, const StaticVersion& version) {
    out.insert(out.end(), version.begin(), version.end());
}

std::string Bytes(const std::vector<std::uint8_t>& out) {
    return {out.begin(), out.end()};
}

void WidenBox(StaticTailDesc& tail, const std::vector<MeshNodeDesc>& nodes, bool& bFirst) {
    for (const MeshNodeDesc& node : nodes)
        for (const MeshVertexDesc& v : node.geometry.vertices) {
            const Vec3 p{v.position[0], v.position[2], v.position[1]};
            for (int a = 0; a < 3; ++a) {
                tail.boxMin[a] = bFirst ? p[a] : std::min(tail.boxMin[a], p[a]);
                tail.boxMax[a] = bFirst ? p[a] : std::max(tail.boxMax[a], p[a]);
            }
            bFirst = false;
        }
}

BoneRecordDesc HelperAt(const std::string& name, const Vec3& p) {
    BoneRecordDesc bone;
    bone.name = name;
    bone.parentName = "NULL";
    // Helpers are stored in the exporter's axes, up third.
    bone.position = {p[0], p[2], p[1]};
    for (Matrix16* m : {&bone.matrix, &bone.bindMatrix}) {
        (*m)[12] = p[0];
        (*m)[13] = p[2];
        (*m)[14] = p[1];
    }
    return bone;
}

// A textured box mesh with one material, its box hull and its box in the tail.
SmfDesc BoxSmf(const std::string& name, const std::string& texture, const Vec3& lo, const Vec3& hi) {
    SmfDesc smf;
    smf.lods.push_back(MakeTexturedNode(name, TexturedBox(lo, hi), TextureMaterial(name, texture)));
    smf.tail.kind = 0;
    smf.tail.name = name;
    smf.tail.hulls = {MakeBoxBrush(lo, hi, lo, hi)};
    smf.tail.boxMin = lo;
    smf.tail.boxMax = hi;
    return smf;
}

// Two upright quads crossed on the y axis from y0 to y1, half width w, as four triangles.
std::vector<TexturedTriangle> CrossedQuads(float w, float y0, float y1) {
    std::vector<TexturedTriangle> out;
    const Vec3 quads[2][4] = {{{-w, y0, 0}, {w, y0, 0}, {w, y1, 0}, {-w, y1, 0}},
                              {{0, y0, -w}, {0, y0, w}, {0, y1, w}, {0, y1, -w}}};
    const std::array<float, 2> uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const auto& q : quads)
        for (const std::array<int, 3> tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
            TexturedTriangle t;
            for (int j = 0; j < 3; ++j) {
                t.corners[j] = q[tri[j]];
                t.uv[j] = uv[tri[j]];
            }
            out.push_back(t);
        }
    return out;
}

}  // namespace

StaticVersion StaticMeshVersion() {
    StaticVersion version{};
    std::memcpy(version.data(), "V.e.r.0.0.1.1.", 14);
    return version;
}

std::string WriteSmf(const SmfDesc& smf, std::vector<std::size_t>* pFieldEnds) {
    std::vector<std::uint8_t> out;
    AppendVersion(out, smf.version);
    MarkFieldEnd(pFieldEnds, out);
    AppendI32(out, smf.fileValue);
    MarkFieldEnd(pFieldEnds, out);
    AppendI32(out, static_cast<std::int32_t>(smf.lods.size()));
    MarkFieldEnd(pFieldEnds, out);
    for (const MeshNodeDesc& node : smf.lods) {
        AppendMeshNode(out, node);
        MarkFieldEnd(pFieldEnds, out);
    }
    AppendStaticTail(out, smf.tail, pFieldEnds);
    return Bytes(out);
}

std::string WriteTmf(const TmfDesc& tmf, std::vector<std::size_t>* pFieldEnds) {
    std::vector<std::uint8_t> out;
    AppendVersion(out, tmf.version);
    MarkFieldEnd(pFieldEnds, out);
    AppendFixedName(out, tmf.name, 128);
    MarkFieldEnd(pFieldEnds, out);
    for (float f : tmf.boxMin) AppendF32(out, f);
    for (float f : tmf.boxMax) AppendF32(out, f);
    MarkFieldEnd(pFieldEnds, out);
    for (const std::vector<MeshNodeDesc>* pList : {&tmf.solid, &tmf.passThrough}) {
        AppendI32(out, static_cast<std::int32_t>(pList->size()));
        MarkFieldEnd(pFieldEnds, out);
        for (const MeshNodeDesc& node : *pList) {
            AppendMeshNode(out, node);
            MarkFieldEnd(pFieldEnds, out);
        }
    }
    AppendStaticTail(out, tmf.tail, pFieldEnds);
    return Bytes(out);
}

MeshNodeDesc MakeTexturedNode(const std::string& name, const std::vector<TexturedTriangle>& triangles,
                              const MaterialRecordDesc& material) {
    MeshNodeDesc node;
    node.name = name;
    GeometryBlockDesc& block = node.geometry;
    UvChannelRecordDesc channel;
    for (const TexturedTriangle& t : triangles) {
        const Vec3 n = FaceNormal(t.corners);
        const auto nBase = static_cast<std::uint16_t>(block.vertices.size());
        // Stored corners run a, c, b of the world triangle (see StoreWorldTriangles).
        for (int j : {0, 2, 1}) {
            MeshVertexDesc v;
            v.position = {t.corners[j][0], t.corners[j][2], t.corners[j][1]};
            v.normal = {n[0], n[2], n[1]};
            block.vertices.push_back(v);
            channel.coordinates.push_back({t.uv[j][0], t.uv[j][1], 0.0f});
        }
        MeshFaceDesc face;
        face.a = nBase;
        face.b = static_cast<std::uint16_t>(nBase + 1);
        face.c = static_cast<std::uint16_t>(nBase + 2);
        face.materialId = t.materialId;
        face.flag = t.flag;
        block.faces.push_back(face);
        block.faceNormals.push_back({n[0], n[2], n[1]});
        channel.corners.push_back({face.a, face.b, face.c});
        if (block.groupFaceCounts.empty() || block.faces.size() < 2 ||
            block.faces[block.faces.size() - 2].materialId != t.materialId)
            block.groupFaceCounts.push_back(0);
        ++block.groupFaceCounts.back();
    }
    block.channels[0] = channel;
    if (!MakeDrawGroups(block, true)) return {};
    node.material = material;
    return node;
}

std::vector<std::array<std::int32_t, 3>> TriangleAdjacency(const std::vector<WorldTriangle>& triangles) {
    const StoredTriangles stored = StoreWorldTriangles(triangles);
    const std::size_t n = stored.faces.size();
    std::vector<std::array<std::int32_t, 3>> table(n, {-1, -1, -1});
    for (std::size_t i = 0; i < n; ++i) {
        const MeshFaceDesc& f = stored.faces[i];
        const std::uint16_t edges[3][2] = {{f.a, f.b}, {f.b, f.c}, {f.c, f.a}};
        for (int e = 0; e < 3; ++e)
            for (std::size_t k = 0; k < n; ++k) {
                if (k == i) continue;
                const MeshFaceDesc& o = stored.faces[k];
                auto holds = [&o](std::uint16_t v) { return o.a == v || o.b == v || o.c == v; };
                if (holds(edges[e][0]) && holds(edges[e][1])) {
                    table[i][static_cast<std::size_t>(e)] = static_cast<std::int32_t>(k);
                    break;
                }
            }
    }
    return table;
}

std::vector<TexturedTriangle> TexturedBox(const Vec3& lo, const Vec3& hi) {
    std::vector<TexturedTriangle> out;
    for (const WorldTriangle& w : BoxTriangles(lo, hi)) {
        TexturedTriangle t;
        t.corners = w;
        // Each side spans the texture once along its two axes.
        const Vec3 n = FaceNormal(w);
        int nAxis = 0;
        for (int a = 1; a < 3; ++a)
            if (std::fabs(n[a]) > std::fabs(n[nAxis])) nAxis = a;
        const int nU = nAxis == 0 ? 2 : 0;
        const int nV = nAxis == 1 ? 2 : 1;
        for (int j = 0; j < 3; ++j) {
            t.uv[j][0] = (w[j][nU] - lo[nU]) / (hi[nU] - lo[nU]);
            t.uv[j][1] = 1.0f - (w[j][nV] - lo[nV]) / (hi[nV] - lo[nV]);
        }
        out.push_back(t);
    }
    return out;
}

MaterialRecordDesc TextureMaterial(const std::string& name, const std::string& texture,
                                   const std::array<std::int32_t, 9>& states) {
    MaterialRecordDesc material;
    material.enabled = 1;
    material.name = name;
    material.textureName = texture;
    material.states = states;
    return material;
}

SmfDesc MakeDemoCrateSmf() {
    const Vec3 lo{-8, 0, -8}, hi{8, 16, 8};
    std::vector<TexturedTriangle> sides = TexturedBox(lo, hi);
    // The +z side (BoxTriangles' sixth side) is the shiny one, last so the groups stay in order.
    std::vector<TexturedTriangle> ordered;
    for (std::size_t i = 0; i < sides.size(); ++i)
        if (i / 2 != 5) ordered.push_back(sides[i]);
    for (std::size_t i = 10; i < 12; ++i) {
        sides[i].materialId = 1;
        ordered.push_back(sides[i]);
    }
    MaterialRecordDesc multi;
    multi.enabled = 0;
    multi.name = "crate";
    multi.subs = {TextureMaterial("crate", "kv_crate.dds"),
                  TextureMaterial("crate_lid (/R)", "kv_crate.dds")};
    SmfDesc smf;
    smf.lods.push_back(MakeTexturedNode("crate", ordered, multi));
    // The far level: the same box, one material.
    smf.lods.push_back(
        MakeTexturedNode("LOD1_crate", TexturedBox(lo, hi), TextureMaterial("crate", "kv_crate.dds")));
    smf.tail.kind = 0;
    smf.tail.name = "kv_crate";
    smf.tail.hulls = {MakeBoxBrush(lo, hi, lo, hi)};
    smf.tail.boxMin = lo;
    smf.tail.boxMax = hi;
    smf.tail.helpers = {HelperAt("Dummy_top", {0, 16, 0})};
    std::vector<WorldTriangle> faces;
    for (const TexturedTriangle& t : ordered) faces.push_back(t.corners);
    smf.tail.adjacency = TriangleAdjacency(faces);
    return smf;
}

SmfDesc MakeDemoPaneSmf() {
    std::vector<TexturedTriangle> quad;
    const Vec3 c[4] = {{-6, 0, 0}, {6, 0, 0}, {6, 10, 0}, {-6, 10, 0}};
    const std::array<float, 2> uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const std::array<int, 3> tri : {std::array<int, 3>{0, 2, 1}, std::array<int, 3>{0, 3, 2}}) {
        TexturedTriangle t;
        for (int j = 0; j < 3; ++j) {
            t.corners[j] = c[tri[j]];
            t.uv[j] = uv[tri[j]];
        }
        quad.push_back(t);
    }
    SmfDesc smf;
    // Blended, no z write, no culling: the glass shows from both sides.
    smf.lods.push_back(MakeTexturedNode(
        "pane", quad, TextureMaterial("pane (AB)", "kv_pane.tga", {1, 0, 5, 0, 6, 5, 1, 0, 1})));
    smf.tail.kind = 0;
    smf.tail.name = "kv_pane";
    smf.tail.boxMin = {-6, 0, 0};
    smf.tail.boxMax = {6, 10, 0};
    return smf;
}

TmfDesc MakeDemoPineTmf() {
    TmfDesc tmf;
    tmf.name = "kv_pine";
    // The trunk: a triangular prism of radius 1.5 and height 12.
    const float r = 1.5f, h = 12.0f;
    Vec3 base[3];
    for (int i = 0; i < 3; ++i) {
        const float a = 2.0943951f * static_cast<float>(i);
        base[i] = {r * std::cos(a), 0.0f, r * std::sin(a)};
    }
    const Vec3 centre{0, h / 2, 0};
    std::vector<TexturedTriangle> trunk;
    for (int i = 0; i < 3; ++i) {
        const Vec3& p = base[i];
        const Vec3& q = base[(i + 1) % 3];
        const Vec3 pTop{p[0], h, p[2]}, qTop{q[0], h, q[2]};
        const float u0 = static_cast<float>(i) / 3, u1 = static_cast<float>(i + 1) / 3;
        trunk.push_back(Outward({{{p, q, qTop}}, {{{u0, 1}, {u1, 1}, {u1, 0}}}}, centre));
        trunk.push_back(Outward({{{p, qTop, pTop}}, {{{u0, 1}, {u1, 0}, {u0, 0}}}}, centre));
    }
    TexturedTriangle top{
        {{{base[0][0], h, base[0][2]}, {base[1][0], h, base[1][2]}, {base[2][0], h, base[2][2]}}},
        {{{0.5f, 0}, {1, 1}, {0, 1}}}};
    top.flag = 'f';  // the cap under the crown: segment tests pass it
    trunk.push_back(Outward(top, centre));
    trunk.push_back(Outward({{{base[0], base[1], base[2]}}, {{{0.5f, 0}, {1, 1}, {0, 1}}}}, centre));
    tmf.solid.push_back(MakeTexturedNode("trunk", trunk, TextureMaterial("bark", "kv_pine_bark.tga")));
    // The crowns: alpha-tested, no culling, never written to the z buffer differently from solid.
    const std::array<std::int32_t, 9> leaves{0, 1, 5, 0x40, 6, 5, 1, 1, 1};
    tmf.passThrough.push_back(MakeTexturedNode("crown_low", CrossedQuads(7, 6, 16),
                                               TextureMaterial("leaf (AT)", "kv_pine_leaf.tga", leaves)));
    tmf.passThrough.push_back(MakeTexturedNode("crown_top", CrossedQuads(4, 14, 22),
                                               TextureMaterial("leaf (AT)", "kv_pine_leaf.tga", leaves)));
    tmf.tail.kind = 1;
    tmf.tail.name = "kv_pine";
    tmf.tail.hulls = {MakeBoxBrush({-1, 0, -1}, {1, h, 1}, {-1, 0, -1}, {1, h, 1})};
    bool bFirst = true;
    WidenBox(tmf.tail, tmf.solid, bFirst);
    WidenBox(tmf.tail, tmf.passThrough, bFirst);
    tmf.boxMin = tmf.tail.boxMin;
    tmf.boxMax = tmf.tail.boxMax;
    return tmf;
}

// A helper whose matrix is a frame of the mesh's own axes (y up), as the level's ladder search
// multiplies it with the object's world matrix: the rows X, Y, Z and the origin p.
BoneRecordDesc FrameHelper(const std::string& name, const Vec3& x, const Vec3& y, const Vec3& z,
                           const Vec3& p) {
    BoneRecordDesc bone;
    bone.name = name;
    bone.parentName = "NULL";
    bone.position = {p[0], p[1], p[2]};
    const Vec3* rows[4] = {&x, &y, &z, &p};
    for (Matrix16* m : {&bone.matrix, &bone.bindMatrix})
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                (*m)[static_cast<std::size_t>(4 * r + k)] = (*rows[r])[static_cast<std::size_t>(k)];
    return bone;
}

SmfDesc MakeDemoLadderSmf() {
    const Vec3 lo{-kDemoLadderHalfWidth, 0, -kDemoLadderHalfDepth},
        hi{kDemoLadderHalfWidth, kDemoLadderHeight, kDemoLadderHalfDepth};
    SmfDesc smf = BoxSmf("kv_ladder", "kv_ladder.dds", lo, hi);
    // The two climbing volumes, not solid for movement (the ladder search wants exactly two), on
    // either side of the solid rails a climber is held against. They reach 4 above the rails, so
    // a climber is still held when his feet pass the top frame and he steps off.
    const float w = kDemoLadderHalfWidth, h = kDemoLadderHeight, d = kDemoLadderHalfDepth;
    const float v = h + 4.0f;
    BrushRecord front = MakeBoxBrush({-w, 0, -1.5f}, {w, v, -d}, {-w, 0, -1.5f}, {w, v, -d});
    front.nKind = 1;
    BrushRecord back = MakeBoxBrush({-w, 0, d}, {w, v, 1.5f}, {-w, 0, d}, {w, v, 1.5f});
    back.nKind = 2;
    smf.tail.hulls = {MakeBoxBrush(lo, hi, lo, hi), front, back};
    // The top frame: X across, Y from the climbing side (-z) into the ladder, Z up, its origin
    // at the top, far enough in front for a soldier to hang there. The exit point stands on top
    // of whatever the ladder leans on, behind it.
    smf.tail.helpers = {
        FrameHelper("Bone_lad_Up", {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, h, -kDemoLadderHangDistance}),
        FrameHelper("Bone_lad_01", {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, h, kDemoLadderExitDistance})};
    return smf;
}

SmfDesc MakeDemoBombSmf() {
    return BoxSmf("kv_bomb", "kv_bomb.dds", {-6, 0, -6}, {6, 3, 6});
}

SmfDesc MakeDemoSupplyBoxSmf(const std::string& name) {
    return BoxSmf(name, "kv_crate.dds", {-8, 0, -8}, {8, 12, 8});
}

SmfDesc MakeDemoFlagPoleSmf() {
    return BoxSmf("flag_pole", "kv_flag_pole.dds", {-0.3f, 0, -0.3f}, {0.3f, 24, 0.3f});
}

SmfDesc MakeDemoCablePoleSmf() {
    return BoxSmf("kv_pole", "kv_pole.dds", {-1.2f, 0, -1.2f}, {1.2f, kDemoCablePoleHeight, 1.2f});
}

SmfDesc MakeDemoWallSmf() {
    return BoxSmf("kv_wall", "kv_crate.dds", {-2, 0, -24}, {2, 40, 24});
}

SmfDesc MakeDemoStepSmf() {
    return BoxSmf("kv_step10", "kv_crate.dds", {-16, 0, -16}, {16, 10, 16});
}

SmfDesc MakeDemoRampSmf(const std::string& name, float fDegrees) {
    // Rises along +x from the ground at x = 0 to fHeight at x = fLength, 32 wide, then drops
    // straight down at the back.
    const float fLength = 32.0f;
    const double a = static_cast<double>(fDegrees) * 3.14159265358979323846 / 180.0;
    const float fHeight = static_cast<float>(fLength * std::tan(a));
    const float w = 16.0f;
    const Vec3 b0{0, 0, -w}, b1{0, 0, w}, b2{fLength, 0, -w}, b3{fLength, 0, w};
    const Vec3 t2{fLength, fHeight, -w}, t3{fLength, fHeight, w};
    const Vec3 centre{fLength * 2 / 3, fHeight / 3, 0};
    const std::array<std::array<float, 2>, 3> uv{{{0, 0}, {1, 0}, {0, 1}}};
    std::vector<TexturedTriangle> tris;
    for (const WorldTriangle& c : std::vector<WorldTriangle>{{{b0, b1, t3}},
                                                             {{b0, t3, t2}},  // slope
                                                             {{b0, b2, b3}},
                                                             {{b0, b3, b1}},  // floor
                                                             {{b2, t2, t3}},
                                                             {{b2, t3, b3}},  // back
                                                             {{b0, t2, b2}},
                                                             {{b1, b3, t3}}})  // sides
        tris.push_back(Outward({c, uv}, centre));
    SmfDesc smf;
    smf.lods.push_back(MakeTexturedNode(name, tris, TextureMaterial(name, "kv_crate.dds")));
    smf.tail.kind = 0;
    smf.tail.name = name;
    BrushRecord hull;
    hull.min = {0, 0, -w};
    hull.max = {fLength, fHeight, w};
    hull.planes = {
        MakeBrushPlane({0, -1, 0}, {0, 0, 0}), MakeBrushPlane({1, 0, 0}, {fLength, 0, 0}),
        MakeBrushPlane({static_cast<float>(-std::sin(a)), static_cast<float>(std::cos(a)), 0}, {0, 0, 0}),
        MakeBrushPlane({0, 0, -1}, {0, 0, -w}), MakeBrushPlane({0, 0, 1}, {0, 0, w})};
    smf.tail.hulls = {hull};
    smf.tail.boxMin = hull.min;
    smf.tail.boxMax = hull.max;
    return smf;
}

namespace {

// The cloud band: a ring of kSkyBandSides sides of this radius round the eye between these
// heights, its rows the texture's first kSkyBandRows, the clouds repeating kSkyBandRepeats times
// round it.
constexpr int kSkyBandSides = 32;
constexpr float kSkyBandRadius = 900.0f;
constexpr float kSkyBandFoot = 150.0f;
constexpr float kSkyBandTop = 400.0f;
constexpr int kSkyBandRows = 16;
constexpr float kSkyBandRepeats = 4.0f;
constexpr float kHalfPi = 1.5707963f;

// v of the middle of texture row nRow.
float SkyRowV(int nRow) {
    return (static_cast<float>(nRow) + 0.5f) / static_cast<float>(kDemoSkyTextureSide);
}

// The band's height above the horizon (0 to 1, as DemoSkyColour takes it) at its row nRow, the
// top row at the band's top and the last at its foot.
float SkyBandRowHeight(float fRow) {
    const float f = fRow / static_cast<float>(kSkyBandRows - 1);
    const float y = kSkyBandTop + (kSkyBandFoot - kSkyBandTop) * f;
    return std::atan2(y, kSkyBandRadius) / kHalfPi;
}

}  // namespace

std::uint32_t DemoSkyColour(float fHeight) {
    // From a light blue at the horizon (the map's fog pales it further) to deep blue straight up.
    const float t = 1.0f - std::clamp(fHeight, 0.0f, 1.0f);
    const auto mix = [t](int a, int b) {
        return static_cast<std::uint32_t>(
            std::lround(static_cast<float>(a) + static_cast<float>(b - a) * t * t));
    };
    return 0xFF000000u | mix(0x28, 0x74) << 16 | mix(0x58, 0xA6) << 8 | mix(0xB8, 0xE2);
}

std::uint32_t DemoSkyTexel(int x, int y) {
    const float v = SkyRowV(y);
    if (y >= kSkyBandRows) {
        // The gradient: v from kDemoSkyZenithV (straight up) to 1 (the horizon); the rows between
        // the band and the zenith row are the zenith's.
        return DemoSkyColour(1.0f - std::max(0.0f, (v - kDemoSkyZenithV) / (1.0f - kDemoSkyZenithV)));
    }
    // The band: soft white clouds whose density fades out at its top and foot, repeating along u,
    // over the sky's own colour at the row's height; alpha the clouds' density.
    const float fBand = static_cast<float>(y) / static_cast<float>(kSkyBandRows - 1);
    const float fTurn = 6.2831853f * static_cast<float>(x) / static_cast<float>(kDemoSkyTextureSide);
    const float fDensity = 0.5f + 0.3f * std::sin(fTurn * 2.0f + 0.7f) +
                           0.2f * std::sin(fTurn * 5.0f + 2.1f) +
                           0.15f * std::sin(fTurn * 3.0f + fBand * 6.0f);
    const float fCloud = std::clamp((fDensity - 0.6f) * std::sin(3.1415927f * fBand) * 2.5f, 0.0f, 1.0f);
    const std::uint32_t sky = DemoSkyColour(SkyBandRowHeight(static_cast<float>(y)));
    const auto mix = [fCloud, sky](int nShift, int white) {
        const auto a = static_cast<float>((sky >> nShift) & 0xFFu);
        return static_cast<std::uint32_t>(std::lround(a + (static_cast<float>(white) - a) * fCloud))
               << nShift;
    };
    const auto alpha = static_cast<std::uint32_t>(fCloud * 160.0f);
    return alpha << 24 | mix(16, 0xF4) | mix(8, 0xF6) | mix(0, 0xFA);
}

float DemoSkyV(const Vec3& direction) {
    const float fLength =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    // How high above the horizon, 0 at it (and below it) to 1 straight up.
    const float fHeight =
        fLength <= 0.0f ? 0.0f : std::clamp(std::asin(direction[1] / fLength) / kHalfPi, 0.0f, 1.0f);
    const float v = kDemoSkyZenithV + (1.0f - kDemoSkyZenithV) * (1.0f - fHeight);
    const auto nFirst =
        static_cast<int>(std::ceil(kDemoSkyZenithV * static_cast<float>(kDemoSkyTextureSide) - 0.5f));
    return std::clamp(v, SkyRowV(nFirst), SkyRowV(kDemoSkyTextureSide - 1));
}

AseSceneDesc MakeDemoSkyAse() {
    AseSceneDesc scene;
    // One object over a two-part material: the box in the sky part, the band in the blended one.
    AseMaterialDesc sky;
    sky.name = "sky";
    AseMaterialDesc gradient;
    gradient.name = "sky";
    gradient.diffuseBitmap = "kv_sky.dds";
    AseMaterialDesc clouds;
    clouds.name = "clouds (AB)";
    clouds.diffuseBitmap = "kv_sky.dds";
    sky.subs = {gradient, clouds};
    scene.materials = {sky};
    AseObjectDesc object;
    object.name = "sky";
    object.materialRef = 0;
    // World triangles written in the export's axes (up third), in the stored corner order a, c, b.
    auto add = [&object](const TexturedTriangle& t) {
        const int nBase = static_cast<int>(object.vertices.size());
        for (int j = 0; j < 3; ++j) {
            object.vertices.push_back({t.corners[j][0], t.corners[j][2], t.corners[j][1]});
            object.textureVertices.push_back({t.uv[j][0], 1.0f - t.uv[j][1], 0.0f});
        }
        object.faces.push_back({nBase, nBase + 2, nBase + 1, t.materialId});
        object.textureFaces.push_back({nBase, nBase + 2, nBase + 1});
    };
    // The box's six sides, each in kDemoSkyCells x kDemoSkyCells squares facing the inside, every
    // corner's v from how high it stands above the horizon seen from the middle: the sky's colour
    // depends on the height of the view alone, with no seam along the box's edges and no corner
    // seen looking up.
    const float s = 1000.0f;
    const auto corner = [s](int nAxis, float fSign, int i, int j) {
        Vec3 p{};
        p[static_cast<std::size_t>(nAxis)] = fSign * s;
        p[static_cast<std::size_t>((nAxis + 1) % 3)] = -s + 2.0f * s * static_cast<float>(i) / kDemoSkyCells;
        p[static_cast<std::size_t>((nAxis + 2) % 3)] = -s + 2.0f * s * static_cast<float>(j) / kDemoSkyCells;
        return p;
    };
    for (int nAxis = 0; nAxis < 3; ++nAxis)
        for (const float fSign : {-1.0f, 1.0f})
            for (int i = 0; i < kDemoSkyCells; ++i)
                for (int j = 0; j < kDemoSkyCells; ++j) {
                    const Vec3 a = corner(nAxis, fSign, i, j), b = corner(nAxis, fSign, i + 1, j),
                               c = corner(nAxis, fSign, i + 1, j + 1), d = corner(nAxis, fSign, i, j + 1);
                    Vec3 beyond{};  // a point outside the side, which the triangles turn away from
                    beyond[static_cast<std::size_t>(nAxis)] = fSign * 3.0f * s;
                    for (const WorldTriangle& w : {WorldTriangle{a, b, c}, WorldTriangle{a, c, d}}) {
                        TexturedTriangle t;
                        t.corners = w;
                        for (std::size_t k = 0; k < 3; ++k) t.uv[k] = {0.5f, DemoSkyV(w[k])};
                        add(Outward(t, beyond));
                    }
                }
    // The cloud band: a ring round the eye facing the inside, its top at the middle of the
    // texture's first row and its foot at the middle of the band's last, so that the filtering
    // reads neither the gradient's rows nor the last row wrapped round.
    const float vTop = SkyRowV(0), vFoot = SkyRowV(kSkyBandRows - 1);
    for (int i = 0; i < kSkyBandSides; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / kSkyBandSides;
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSkyBandSides;
        const float u0 = kSkyBandRepeats * static_cast<float>(i) / kSkyBandSides;
        const float u1 = kSkyBandRepeats * static_cast<float>(i + 1) / kSkyBandSides;
        const float x0 = kSkyBandRadius * std::cos(a0), z0 = kSkyBandRadius * std::sin(a0);
        const float x1 = kSkyBandRadius * std::cos(a1), z1 = kSkyBandRadius * std::sin(a1);
        const Vec3 a{x0, kSkyBandFoot, z0}, b{x1, kSkyBandFoot, z1}, c{x1, kSkyBandTop, z1},
            d{x0, kSkyBandTop, z0};
        const Vec3 beyond{(x0 + x1) * 4, (kSkyBandFoot + kSkyBandTop) / 2, (z0 + z1) * 4};
        TexturedTriangle t1{{{a, b, c}}, {{{u0, vFoot}, {u1, vFoot}, {u1, vTop}}}, 1};
        TexturedTriangle t2{{{a, c, d}}, {{{u0, vFoot}, {u1, vTop}, {u0, vTop}}}, 1};
        add(Outward(t1, beyond));
        add(Outward(t2, beyond));
    }
    scene.objects.push_back(object);
    return scene;
}

}  // namespace formats
