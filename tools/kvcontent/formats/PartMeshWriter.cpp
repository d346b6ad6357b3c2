/*
 * Builds the demo car's parts, a rotor scene and a flag as in-memory descriptions, and serialises
 * part meshes and prefabs to bytes. Box and tyre helpers make geometry, and FinishBlock then adds
 * texture coordinates and draw groups, so it has to run once a block's faces are complete. Car
 * pieces are modelled y up, z forward, in small units; ScaledMesh enlarges them, and InPartFrame
 * then moves the body, cockpit and info nodes into the body's rest frame, in that order. Matrices
 * hold their axes in rows and the translation in elements 12 to 14, and points multiply them from
 * the left.
 */
#include "tools/kvcontent/formats/PartMeshWriter.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace formats {

namespace {

// Records the running size of out as the end of the record just written. A null pEnds turns it
// off, so the writers can call it unconditionally. Offsets count from the start of out and are
// appended to whatever the list already holds.
void MarkPartEnd(std::vector<std::size_t>* pEnds, const std::vector<std::uint8_t>& out) {
    if (pEnds != nullptr) pEnds->push_back(out.size());
}

}  // namespace

// The render states stay at the record's defaults, so a caller that wants blending sets it on the
// returned copy, as the car's glass does.
MaterialRecordDesc Textured(const std::string& name, const std::string& texture) {
    MaterialRecordDesc material;
    material.enabled = 1;
    material.name = name;
    material.textureName = texture;
    return material;
}

MeshNodeDesc BoxNode(const std::string& name, const std::string& parent, Float3 centre, Float3 half,
                     const MaterialRecordDesc& material) {
    MeshNodeDesc node;
    node.name = name;
    node.parentName = parent;
    node.geometry = MakeBoxBlock(centre, half);
    node.material = material;
    return node;
}

// Local goes into the position and the local bind matrix, world into the bind and current
// matrices. Nothing checks that the two agree, so the caller must pass a world equal to the
// parent's world plus local. The flag's second bone, for instance, has local (0.5, 0, 0) and world
// (0.5, 0, 2.6) under a parent at (0, 0, 2.6).
BoneRecordDesc TranslatedBone(const std::string& name, const std::string& parent, Float3 local,
                              Float3 world) {
    BoneRecordDesc bone;
    bone.name = name;
    bone.parentName = parent;
    bone.position = local;
    bone.bindLocalMatrix = TranslationMatrix16(local[0], local[1], local[2]);
    bone.bindMatrix = TranslationMatrix16(world[0], world[1], world[2]);
    bone.matrix = bone.bindMatrix;
    return bone;
}

// A root bone, so local and world are the same matrix. The matrix is a half turn about x, which
// keeps x and negates y and z.
BoneRecordDesc SeatBone(const std::string& name, Float3 world) {
    BoneRecordDesc bone = TranslatedBone(name, "", world, world);
    const Matrix16 turn = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, world[0], world[1], world[2], 1};
    bone.bindLocalMatrix = turn;
    bone.bindMatrix = turn;
    bone.matrix = turn;
    // The same half turn as a quaternion in x, y, z, w order. It has to match the matrix above:
    // QuaternionBlock gives 1, -1, -1 on the diagonal for it.
    bone.rotation = {1.0f, 0.0f, 0.0f, 0.0f};
    return bone;
}

// Binds the whole block to one bone with weight 1. Call it once the vertices are complete, since
// it writes one skin record per vertex present and replaces earlier ones. nBone must be the index
// of the bone called by that name. Offsets are a plain subtraction of origin and normals are
// copied, which holds for a bone without a turn of its own.
void SkinRigidly(GeometryBlockDesc& block, const std::string& bone, std::int32_t nBone, Float3 origin) {
    block.skin.clear();
    for (const MeshVertexDesc& v : block.vertices) {
        SkinVertexRecordDesc skin;
        skin.kind = 0;
        skin.influences.push_back(
            {bone,
             1.0f,
             nBone,
             {v.position[0] - origin[0], v.position[1] - origin[1], v.position[2] - origin[2]},
             v.normal});
        block.skin.push_back(skin);
    }
}

namespace {

// Adds a box's vertices and faces to an existing block. The box's own channel and draw groups are
// not taken over, because their indices would be wrong here, so FinishBlock must run on the
// combined block afterwards.
void AppendBlockBoxTo(GeometryBlockDesc& block, Float3 centre, Float3 half, bool bBothWays = false) {
    const GeometryBlockDesc box = MakeBoxBlock(centre, half, true);
    // Taken before the insert, so it is the index the box's corner 0 will get. With 50 vertices
    // present, box face (0, 3, 2) becomes (50, 53, 52). Indices are 16 bits wide, so the joined
    // block must stay within that range.
    const auto nBase = static_cast<std::uint16_t>(block.vertices.size());
    block.vertices.insert(block.vertices.end(), box.vertices.begin(), box.vertices.end());
    for (MeshFaceDesc face : box.faces) {
        face.a = static_cast<std::uint16_t>(face.a + nBase);
        face.b = static_cast<std::uint16_t>(face.b + nBase);
        face.c = static_cast<std::uint16_t>(face.c + nBase);
        block.faces.push_back(face);
        block.faceNormals.push_back({0, 0, 1});
        if (!bBothWays) continue;
        // Exchanging two corners reverses the winding, which gives the same triangle seen from its
        // other side. faceNormals gets an entry for this copy too, to stay parallel to faces.
        std::swap(face.b, face.c);
        block.faces.push_back(face);
        block.faceNormals.push_back({0, 0, 1});
    }
}

// A wheel: a round tyre of nSides faces about the x axis through the origin, fHalfWidth to either
// side, with its two side discs. Every face is there wound both ways: a wheel is drawn through
// the matrix its unit gives it, which may turn it as a mirror does, and it shows from outside
// either way (its inner faces stay hidden behind the outer ones).
GeometryBlockDesc MakeTyreBlock(float fHalfWidth, float fRadius, int nSides) {
    // Makes 4 * nSides + 2 vertices and 8 * nSides faces. For nSides = 12 that is 50 vertices and
    // 96 faces: each side has two tread triangles and two disc triangles, each stored in both
    // windings. The result has no channel or draw groups until FinishBlock runs.
    GeometryBlockDesc block;
    // Returns the index of the new vertex, so the tables below hold indices and not copies.
    const auto vertex = [&block](Float3 p, Float3 n) {
        MeshVertexDesc v;
        v.position = p;
        v.normal = n;
        block.vertices.push_back(v);
        return static_cast<std::uint16_t>(block.vertices.size() - 1);
    };
    // Takes the corners in either order and sorts out the winding itself, so the calls below need
    // not care which way round they list them.
    const auto face = [&block](std::uint16_t a, std::uint16_t b, std::uint16_t c, Float3 outwards) {
        const Float3& p = block.vertices[a].position;
        const Float3& q = block.vertices[b].position;
        const Float3& r = block.vertices[c].position;
        const Float3 u{q[0] - p[0], q[1] - p[1], q[2] - p[2]}, w{r[0] - p[0], r[1] - p[1], r[2] - p[2]};
        const Float3 n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        // The cross product of the two edges points against the outward direction when a, b, c run
        // clockwise seen from outside. The copy that is clockwise from outside is stored first,
        // its reverse second.
        const bool bClockwise = n[0] * outwards[0] + n[1] * outwards[1] + n[2] * outwards[2] < 0.0f;
        block.faces.push_back({a, bClockwise ? b : c, bClockwise ? c : b, 0, 0, -1, 0});
        block.faces.push_back({a, bClockwise ? c : b, bClockwise ? b : c, 0, 0, -1, 0});
        block.faceNormals.push_back({0, 0, 1});
        block.faceNormals.push_back({0, 0, 1});
    };
    // Tread and disc corners lie at the same places but are separate vertices, since the tread
    // needs radial normals and the discs need normals along x. Step i takes indices 4i and 4i + 1
    // for the tread, 4i + 2 and 4i + 3 for the rims.
    std::vector<std::array<std::uint16_t, 2>> tread;  // each step's two tread corners (-x, +x)
    std::vector<std::array<std::uint16_t, 2>> rim;    // and the side discs' rims
    for (int i = 0; i < nSides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(nSides);
        const float y = fRadius * std::cos(a), z = fRadius * std::sin(a);
        const Float3 radial{0.0f, std::cos(a), std::sin(a)};
        tread.push_back({vertex({-fHalfWidth, y, z}, radial), vertex({fHalfWidth, y, z}, radial)});
        rim.push_back({vertex({-fHalfWidth, y, z}, {-1, 0, 0}), vertex({fHalfWidth, y, z}, {1, 0, 0})});
    }
    // The disc centres, -x first, so that index k picks the same side here as in the rim pairs.
    const std::uint16_t hubs[2] = {vertex({-fHalfWidth, 0, 0}, {-1, 0, 0}), vertex({fHalfWidth, 0, 0}, {1, 0, 0})};
    for (int i = 0; i < nSides; ++i) {
        const auto& t0 = tread[static_cast<std::size_t>(i)];
        // The modulo joins the last step back to the first, which closes the ring without a
        // duplicate column of vertices.
        const auto& t1 = tread[static_cast<std::size_t>((i + 1) % nSides)];
        // The half step gives the direction of the middle of this side. With 12 sides, side 0
        // faces 15 degrees round from the first corner.
        const float a = 6.2831853f * (static_cast<float>(i) + 0.5f) / static_cast<float>(nSides);
        const Float3 out{0.0f, std::cos(a), std::sin(a)};
        face(t0[0], t1[0], t1[1], out);
        face(t0[0], t1[1], t0[1], out);
        for (int k = 0; k < 2; ++k)
            face(hubs[k], rim[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)],
                 rim[static_cast<std::size_t>((i + 1) % nSides)][static_cast<std::size_t>(k)],
                 {k == 0 ? -1.0f : 1.0f, 0, 0});
    }
    return block;
}

// Channel 0 (one UV vertex per vertex), one material group and strips over the faces.
void FinishBlock(GeometryBlockDesc& block, bool bLists) {
    // Texture corners reuse the vertex indices, so channel 0 has exactly as many coordinates as
    // the block has vertices. An earlier channel 0 is replaced.
    UvChannelRecordDesc channel;
    for (const MeshFaceDesc& face : block.faces) channel.corners.push_back({face.a, face.b, face.c});
    // A flat projection of the position: u is half of x + z, v half of y. A corner at (0.85, 1.15,
    // 2.0) gets (1.425, 0.575). The values come from the modelled size, and ScaledMesh leaves them
    // alone, so the texture stretches with the mesh.
    for (const MeshVertexDesc& v : block.vertices)
        channel.coordinates.push_back({(v.position[0] + v.position[2]) * 0.5f, v.position[1] * 0.5f, 0});
    block.channels[0] = channel;
    // One group over the whole face list. It has to be set before MakeDrawGroups, which makes one
    // batch per material group and also fills the channel's vertex map.
    block.groupFaceCounts = {static_cast<std::int32_t>(block.faces.size())};
    (void)MakeDrawGroups(block, bLists);
}

}  // namespace

GeometryBlockDesc MakeBoxBlock(Float3 centre, Float3 half, bool bLists) {
    GeometryBlockDesc block;
    // The low three bits of k choose the sign of x, y and z in turn: corner 5 is binary 101, so it
    // sits at +x, -y, +z. The face table below depends on this numbering.
    for (int k = 0; k < 8; ++k) {
        MeshVertexDesc v;
        v.position = {centre[0] + ((k & 1) ? half[0] : -half[0]), centre[1] + ((k & 2) ? half[1] : -half[1]),
                      centre[2] + ((k & 4) ? half[2] : -half[2])};
        // Corners are shared by three sides, so the normal points diagonally outwards; 0.577 is 1
        // / sqrt(3), which makes its length about 1.
        v.normal = {(k & 1) ? 0.577f : -0.577f, (k & 2) ? 0.577f : -0.577f, (k & 4) ? 0.577f : -0.577f};
        block.vertices.push_back(v);
    }
    // Each face wound clockwise seen from outside (in the mesh's right-handed axes), as the part
    // models' drawing shows a face: wound the other way the box is drawn inside out, its near
    // faces culled and the far ones seen from within.
    static const std::uint16_t kFaces[12][3] = {{0, 3, 2}, {0, 1, 3}, {4, 7, 5}, {4, 6, 7},
                                                {0, 5, 1}, {0, 4, 5}, {2, 7, 6}, {2, 3, 7},
                                                {0, 6, 4}, {0, 2, 6}, {1, 7, 3}, {1, 5, 7}};
    // The table lists two triangles per side in the order -z, +z, -y, +y, -x, +x. As a check of
    // the winding, (0, 3, 2) has a cross product along +z while that side faces -z.
    for (const auto& f : kFaces) {
        block.faces.push_back({f[0], f[1], f[2], 0, 0, -1, 0});
        block.faceNormals.push_back({0, 0, 1});
    }
    FinishBlock(block, bLists);
    return block;
}

// Each list is preceded by its count, and the order is bones, nodes, shadow nodes, animation.
// pRecordEnds receives one offset per field or whole record, six plus one for every bone, node and
// shadow node; the wheel with one bone and one node gives eight. The offsets inside a node are not
// reported, since AppendMeshNode is called without a list.
std::vector<std::uint8_t> PartMeshBytes(const PartMeshDesc& mesh, std::vector<std::size_t>* pRecordEnds) {
    std::vector<std::uint8_t> out;
    AppendFixedName(out, mesh.version, 15);
    MarkPartEnd(pRecordEnds, out);
    AppendFixedName(out, mesh.name, 128);
    MarkPartEnd(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(mesh.bones.size()));
    MarkPartEnd(pRecordEnds, out);
    // The comma keeps both calls in the loop body, so an end is recorded after each bone and not
    // once after the loop.
    for (const BoneRecordDesc& bone : mesh.bones) AppendBoneRecord(out, bone), MarkPartEnd(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(mesh.nodes.size()));
    MarkPartEnd(pRecordEnds, out);
    for (const MeshNodeDesc& node : mesh.nodes) AppendMeshNode(out, node), MarkPartEnd(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(mesh.shadowNodes.size()));
    MarkPartEnd(pRecordEnds, out);
    for (const MeshNodeDesc& node : mesh.shadowNodes) AppendMeshNode(out, node), MarkPartEnd(pRecordEnds, out);
    AppendMotionRecord(out, mesh.animation);
    MarkPartEnd(pRecordEnds, out);
    return out;
}

// Nodes come before bones here, the reverse of a part mesh. pRecordEnds gets five offsets plus one
// for every node, bone and controller, which makes 13 for the demo flag with its two nodes, three
// bones and three controllers.
std::vector<std::uint8_t> PrefabBytes(const PrefabDesc& prefab, std::vector<std::size_t>* pRecordEnds) {
    std::vector<std::uint8_t> out;
    AppendFixedName(out, prefab.version, 15);
    MarkPartEnd(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(prefab.nodes.size()));
    MarkPartEnd(pRecordEnds, out);
    for (const MeshNodeDesc& node : prefab.nodes) AppendMeshNode(out, node), MarkPartEnd(pRecordEnds, out);
    AppendI32(out, static_cast<std::int32_t>(prefab.bones.size()));
    MarkPartEnd(pRecordEnds, out);
    for (const BoneRecordDesc& bone : prefab.bones) AppendBoneRecord(out, bone), MarkPartEnd(pRecordEnds, out);
    // No count is written for the controllers, so the bytes give a reader nothing but the bone
    // count to go by. Supply one controller per bone in bone order, as MakeDemoFlag does.
    for (const ControllerRecordDesc& controller : prefab.controllers)
        AppendControllerRecord(out, controller), MarkPartEnd(pRecordEnds, out);
    for (float f : prefab.sphere) AppendF32(out, f);
    MarkPartEnd(pRecordEnds, out);
    // These three floats share a single end mark and so count as one record in pRecordEnds.
    AppendF32(out, prefab.time);
    AppendF32(out, prefab.speed);
    AppendF32(out, prefab.length);
    MarkPartEnd(pRecordEnds, out);
    return out;
}

namespace {

// The part meshes are ten times the rigid-body units.
constexpr float kMeshUnitsPerRigidUnit = 10.0f;

// With points multiplied from the left, the product applies a first and then b. Swapping the
// arguments would turn about the wrong origin.
Matrix16 Multiply16(const Matrix16& a, const Matrix16& b) {
    Matrix16 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float f = 0.0f;
            for (int k = 0; k < 4; ++k)
                f += a[static_cast<std::size_t>(r * 4 + k)] * b[static_cast<std::size_t>(k * 4 + c)];
            out[static_cast<std::size_t>(r * 4 + c)] = f;
        }
    return out;
}

// The inverse of a rigid rest matrix: the transposed turn, and the translation taken back through it.
Matrix16 InverseRigid(const Matrix16& m) {
    // Valid for a turn plus a translation only, because the transpose is the inverse only without
    // scale or shear. ScaledMesh keeps to this by leaving the turns of its matrices alone.
    Matrix16 out = IdentityMatrix16();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[static_cast<std::size_t>(r * 4 + c)] = m[static_cast<std::size_t>(c * 4 + r)];
    // Uses the already transposed turn in out, so this loop must come after the one above. For a
    // pure translation (0, 2, 0) the result is (0, -2, 0).
    for (int c = 0; c < 3; ++c) {
        float f = 0.0f;
        for (int k = 0; k < 3; ++k)
            f -= m[static_cast<std::size_t>(12 + k)] * out[static_cast<std::size_t>(k * 4 + c)];
        out[static_cast<std::size_t>(12 + c)] = f;
    }
    return out;
}

// Row vector times matrix, with the translation added: for use on positions.
Float3 Point(const Matrix16& m, const Float3& p) {
    Float3 out{};
    for (int c = 0; c < 3; ++c)
        out[static_cast<std::size_t>(c)] =
            p[0] * m[static_cast<std::size_t>(c)] + p[1] * m[static_cast<std::size_t>(4 + c)] +
            p[2] * m[static_cast<std::size_t>(8 + c)] + m[static_cast<std::size_t>(12 + c)];
    return out;
}

// As Point, but without the translation, which would spoil a normal or an axis.
Float3 Direction(const Matrix16& m, const Float3& v) {
    Float3 out{};
    for (int c = 0; c < 3; ++c)
        out[static_cast<std::size_t>(c)] = v[0] * m[static_cast<std::size_t>(c)] +
                                           v[1] * m[static_cast<std::size_t>(4 + c)] +
                                           v[2] * m[static_cast<std::size_t>(8 + c)];
    return out;
}

// The 3 x 3 block the loader makes of a stored quaternion (x, y, z, w), and back.
Matrix16 QuaternionBlock(const Float4& q) {
    // The signs put the textbook column-vector matrix into row order, so a row vector turns the
    // opposite way from the usual reading. BlockQuaternion uses the matching signs; change both
    // together or stored turns come back reversed.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Matrix16 m = IdentityMatrix16();
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y - w * z);
    m[2] = 2 * (x * z + w * y);
    m[4] = 2 * (x * y + w * z);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z - w * x);
    m[8] = 2 * (x * z - w * y);
    m[9] = 2 * (y * z + w * x);
    m[10] = 1 - 2 * (x * x + y * y);
    return m;
}

// Expects a pure turn. Each branch divides by s, four times the component it takes the root for,
// so the branches pick a component that is not near zero. A quaternion and its negative mean the
// same turn, so the sign of the result can differ from the one a matrix was made from.
Float4 BlockQuaternion(const Matrix16& m) {
    const float m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[4], m11 = m[5], m12 = m[6], m20 = m[8],
                m21 = m[9], m22 = m[10];
    const float fTrace = m00 + m11 + m22;
    // For kAlongBarrel the trace is 1, so s is 2.828 and the result is (0, 0.7071, 0, 0.7071).
    if (fTrace > 0.0f) {
        const float s = std::sqrt(fTrace + 1.0f) * 2.0f;
        return {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    }
    if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        return {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        return {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    // Also reached when the diagonal entries are equal and the trace is zero. The seat turn in
    // ModelledSeatBone is such a case: s is 2 and the result is (-0.5, -0.5, 0.5, -0.5).
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    return {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
}

// Skin influences stay as they are: they are relative to a bone, and InPartFrame moves the bones'
// bind matrices by the same matrix, so the offsets still hold.
void BlockInto(GeometryBlockDesc& block, const Matrix16& m) {
    for (MeshVertexDesc& v : block.vertices) {
        v.position = Point(m, v.position);
        v.normal = Direction(m, v.normal);
    }
    for (auto& n : block.faceNormals) n = Direction(m, n);
}

void NodeInto(MeshNodeDesc& node, const Matrix16& m) {
    BlockInto(node.geometry, m);
    for (auto& lod : node.lods)
        if (lod) BlockInto(*lod, m);
}

// The turn that lays a bone's first axis along the barrels (+z as modelled), its second up: a shot
// leaves along its muzzle's first axis and a recoil pushes back along its node's.
constexpr Matrix16 kAlongBarrel = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};

// A bone of a gun, standing at world (as modelled) in the bind pose with its first axis along the
// barrel. A bone that hangs from another gun bone keeps its parent's turn: its offset from the
// parent is given as modelled and taken into the parent's turned axes.
BoneRecordDesc BarrelBone(const std::string& name, const std::string& parent, Float3 local, Float3 world,
                          bool bParentTurned) {
    BoneRecordDesc bone;
    bone.name = name;
    bone.parentName = parent;
    // The bind matrix is in model space, so it carries the full turn even for a child whose parent
    // is already turned.
    bone.bindMatrix = kAlongBarrel;
    for (int c = 0; c < 3; ++c)
        bone.bindMatrix[static_cast<std::size_t>(12 + c)] = world[static_cast<std::size_t>(c)];
    bone.matrix = bone.bindMatrix;
    if (bParentTurned) {
        // The offset through the inverse turn (its transpose).
        const Float3 turned = {local[2], local[1], -local[0]};
        // A muzzle at local (-0.1, 0, 0.8) becomes (0.8, 0, 0.1) in the gun's axes: 0.8 forward is
        // now along the first axis. There is no turn in this matrix, since the parent already
        // supplies it and a second one would swing the muzzle sideways.
        bone.bindLocalMatrix = TranslationMatrix16(turned[0], turned[1], turned[2]);
    } else {
        bone.bindLocalMatrix = kAlongBarrel;
        for (int c = 0; c < 3; ++c)
            bone.bindLocalMatrix[static_cast<std::size_t>(12 + c)] = local[static_cast<std::size_t>(c)];
        // Stored beside the matrix, so both must describe the same turn. A child of a turned bone
        // keeps the record's default rotation instead.
        bone.rotation = BlockQuaternion(kAlongBarrel);
    }
    // Read back from the matrix so the two cannot differ, whichever branch filled it.
    bone.position = {bone.bindLocalMatrix[12], bone.bindLocalMatrix[13], bone.bindLocalMatrix[14]};
    return bone;
}

// A seat's bone as the car is modelled (y up, z forward): its first axis up and its second
// backward, the way the view from a seat stands and looks (see SeatBone).
BoneRecordDesc ModelledSeatBone(const std::string& name, Float3 world) {
    // TranslatedBone sets the name, parent and position; the matrices it makes are pure
    // translations and are replaced below.
    BoneRecordDesc bone = TranslatedBone(name, "", world, world);
    Matrix16 turn = {0, 1, 0, 0, 0, 0, -1, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    bone.rotation = BlockQuaternion(turn);
    for (int c = 0; c < 3; ++c) turn[static_cast<std::size_t>(12 + c)] = world[static_cast<std::size_t>(c)];
    bone.bindLocalMatrix = turn;
    bone.bindMatrix = turn;
    bone.matrix = turn;
    return bone;
}

}  // namespace

namespace {

Float3 PartMeshTimes(Float3 v, float k) {
    return {v[0] * k, v[1] * k, v[2] * k};
}

// Touches elements 12 to 14 only. Scaling the turn as well would make the matrix no longer rigid,
// and InverseRigid and BlockQuaternion rely on that.
void PartMeshScaleTranslation(Matrix16& m, float k) {
    for (std::size_t i = 12; i < 15; ++i) m[i] *= k;
}

// Influence offsets are lengths too, so they take the same factor as the vertices; otherwise a
// skinned mesh would be drawn at its old size about the enlarged skeleton. Normals are directions
// and stay.
void PartMeshScaleBlock(GeometryBlockDesc& block, float k) {
    for (MeshVertexDesc& v : block.vertices) v.position = PartMeshTimes(v.position, k);
    for (SkinVertexRecordDesc& skin : block.skin)
        for (SkinInfluenceRecordDesc& influence : skin.influences)
            influence.position = PartMeshTimes(influence.position, k);
}

}  // namespace

// Works on its own copy of the mesh and multiplies every length by k: vertices, detail levels,
// bone places and position keys. Turns, scale keys, key times and texture coordinates stay. With k
// = 10 a wheel bone at (-0.9, 0.4, 1.3) would move to (-9, 4, 13).
PartMeshDesc ScaledMesh(PartMeshDesc mesh, float k) {
    for (auto* pNodes : {&mesh.nodes, &mesh.shadowNodes})
        for (MeshNodeDesc& node : *pNodes) {
            PartMeshScaleBlock(node.geometry, k);
            for (auto& lod : node.lods)
                if (lod) PartMeshScaleBlock(*lod, k);
        }
    for (BoneRecordDesc& bone : mesh.bones) {
        PartMeshScaleTranslation(bone.matrix, k);
        PartMeshScaleTranslation(bone.bindMatrix, k);
        PartMeshScaleTranslation(bone.bindLocalMatrix, k);
        bone.position = PartMeshTimes(bone.position, k);
    }
    // Slots without a track are empty and are skipped.
    for (auto& track : mesh.animation.controllers)
        if (track)
            for (VectorKeyDesc& key : track->positions) key.value = PartMeshTimes(key.value, k);
    return mesh;
}

// The same for a scene. Row 3 of an object's matrix is its place and is also held in position, so
// both are scaled; rotation keys hold an axis and an angle and need no change.
AseSceneDesc ScaledScene(AseSceneDesc scene, float k) {
    for (AseObjectDesc& object : scene.objects) {
        object.rows[3] = PartMeshTimes(object.rows[3], k);
        object.position = PartMeshTimes(object.position, k);
        for (AseVec3& v : object.vertices) v = PartMeshTimes(v, k);
        for (AseVectorKeyDesc& key : object.positionSamples) key.value = PartMeshTimes(key.value, k);
    }
    return scene;
}

// Re-expresses a mesh relative to rest, so that placing the result by rest puts it back where it
// was modelled. The translation in rest must be in the mesh's units, which is why callers scale
// first.
PartMeshDesc InPartFrame(PartMeshDesc mesh, const Matrix16& rest) {
    const Matrix16 m = InverseRigid(rest);
    // The turn alone, for rotation keys: these hold no place, so the translation must not enter
    // the product.
    Matrix16 turn = m;
    turn[12] = turn[13] = turn[14] = 0.0f;
    for (MeshNodeDesc& node : mesh.nodes) NodeInto(node, m);
    for (MeshNodeDesc& node : mesh.shadowNodes) NodeInto(node, m);
    for (std::size_t i = 0; i < mesh.bones.size(); ++i) {
        BoneRecordDesc& bone = mesh.bones[i];
        bone.bindMatrix = Multiply16(bone.bindMatrix, m);
        bone.matrix = Multiply16(bone.matrix, m);
        // A bone counts as a root when no bone in the mesh bears its parent's name, which covers
        // an empty parent name as well as one that belongs to another model. The order of the
        // bones does not matter.
        const bool bRoot = std::none_of(mesh.bones.begin(), mesh.bones.end(),
                                        [&](const BoneRecordDesc& b) { return b.name == bone.parentName; });
        if (!bRoot) continue;  // a child keeps its place relative to its parent
        // A root's local matrix is relative to the model, so it moves with the frame. For a child
        // both its own and its parent's matrix gain the same factor, which cancels out between
        // them.
        bone.bindLocalMatrix = Multiply16(bone.bindLocalMatrix, m);
        // Position and rotation repeat what the matrix says and have to be refreshed with it.
        bone.position = {bone.bindLocalMatrix[12], bone.bindLocalMatrix[13], bone.bindLocalMatrix[14]};
        bone.rotation = BlockQuaternion(bone.bindLocalMatrix);
        // Controllers are matched to bones by index, and a list shorter than the bones or an empty
        // slot means no track. Only root tracks get this far; the car's gun hangs from its mount,
        // so its recoil keys stay as modelled.
        if (i >= mesh.animation.controllers.size() || !mesh.animation.controllers[i]) continue;
        ControllerRecordDesc& track = *mesh.animation.controllers[i];
        for (VectorKeyDesc& key : track.positions) key.value = Point(m, key.value);
        for (RotationKeyRecordDesc& key : track.rotations)
            key.value = BlockQuaternion(Multiply16(QuaternionBlock(key.value), turn));
    }
    return mesh;
}

AseSceneDesc InPartFrame(AseSceneDesc scene, const Matrix16& rest) {
    const Matrix16 m = InverseRigid(rest);
    for (AseObjectDesc& object : scene.objects) {
        // An object stores four rows of three, so the identity supplies the missing last column 0,
        // 0, 0, 1 that Multiply16 needs.
        Matrix16 tm = IdentityMatrix16();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                tm[static_cast<std::size_t>(r * 4 + c)] =
                    object.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        tm = Multiply16(tm, m);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                object.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                    tm[static_cast<std::size_t>(r * 4 + c)];
        // Position repeats row 3 and is copied after the product so that the two agree.
        object.position = object.rows[3];
        // The turn of a node's own axes (its TM_ROTAXIS and TM_ROTANGLE) is left as modelled: the
        // unit reads a node's matrix rows only.
        for (AseVec3& v : object.vertices) v = Point(m, v);
        // A child's position samples are left alone, while those of an object without a parent are
        // places in the scene and move with the frame.
        if (object.parent.empty())
            for (AseVectorKeyDesc& key : object.positionSamples) key.value = Point(m, key.value);
        // Only the axis is turned; a rigid change of frame leaves the angle of a rotation as it
        // is.
        for (AseRotationKeyDesc& key : object.rotationTcbKeys) key.axis = Direction(m, key.axis);
    }
    return scene;
}

Matrix16 DemoCarBodyRest() {
    Matrix16 rest{};
    for (std::size_t i = 0; i < rest.size(); ++i) rest[i] = kDemoCarBodyRest[i];
    // The turn has no unit, so only the translation is converted: 0.05 rigid-body units become 0.5
    // mesh units.
    for (std::size_t i = 12; i < 15; ++i) rest[i] *= kMeshUnitsPerRigidUnit;
    return rest;
}

namespace {

// The body as modelled: y up, z forward, standing on y = 0.
PartMeshDesc DemoCarBodyAsModelled() {
    PartMeshDesc mesh;
    mesh.name = "CAR_Demo_Body";
    const Float3 wheels[4] = {
        {-0.9f, 0.4f, 1.3f}, {0.9f, 0.4f, 1.3f}, {-0.9f, 0.4f, -1.3f}, {0.9f, 0.4f, -1.3f}};
    // The wheel bones take indices 0 to 3, the mount 4, the gun 5, the muzzles 6 and 7, the seat 8
    // and the steering wheel 9. The recoil track below relies on this order.
    for (int i = 0; i < 4; ++i)
        mesh.bones.push_back(TranslatedBone(kDemoCarWheelBones[i], "", wheels[i], wheels[i]));
    mesh.bones.push_back(TranslatedBone("CAR_Demo_Gun_Mount", "", {0, 1.3f, 0.2f}, {0, 1.3f, 0.2f}));
    // Local is measured from the mount: (0, 1.3, 0.2) plus (0, 0.15, 0) gives the world place (0,
    // 1.45, 0.2). The mount has no turn, so the flag is false; the muzzles hang from the turned
    // gun and pass true.
    mesh.bones.push_back(
        BarrelBone("CAR_Demo_Gun", "CAR_Demo_Gun_Mount", {0, 0.15f, 0}, {0, 1.45f, 0.2f}, false));
    mesh.bones.push_back(
        BarrelBone("CAR_Demo_Muzzle_L", "CAR_Demo_Gun", {-0.1f, 0, 0.8f}, {-0.1f, 1.45f, 1.0f}, true));
    mesh.bones.push_back(
        BarrelBone("CAR_Demo_Muzzle_R", "CAR_Demo_Gun", {0.1f, 0, 0.8f}, {0.1f, 1.45f, 1.0f}, true));
    mesh.bones.push_back(ModelledSeatBone("CAR_Demo_Seat", {0, 0.9f, -0.2f}));
    // The steering wheel's bone, turned by the car's node animator.
    mesh.bones.push_back(TranslatedBone(kDemoCarSteeringBone, "", {0, 1.1f, 0.5f}, {0, 1.1f, 0.5f}));

    const MaterialRecordDesc paint = Textured("CarPaint", "kv_car_demo.dds");
    MeshNodeDesc hull = BoxNode("CAR_Demo_Hull", "NULL", {0, 0.8f, 0}, {0.85f, 0.35f, 2.0f}, paint);
    hull.lods.push_back(MakeBoxBlock({0, 0.8f, 0}, {0.85f, 0.35f, 2.0f}, true));
    mesh.nodes.push_back(hull);
    MaterialRecordDesc glass = Textured("CarGlass_AB", "kv_car_glass.dds");
    glass.states[0] = 1;  // alpha blending
    mesh.nodes.push_back(BoxNode("CAR_Demo_Glass", "NULL", {0, 1.2f, -0.2f}, {0.7f, 0.15f, 0.6f}, glass));
    mesh.nodes.push_back(BoxNode("Seat[0]_Dash", "NULL", {0, 1.0f, 0.6f}, {0.6f, 0.05f, 0.1f}, paint));
    mesh.nodes.push_back(BoxNode("Seat[0,1]_Mirror", "NULL", {0, 1.4f, 0.4f}, {0.1f, 0.05f, 0.02f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Seat", "CAR_Demo_Seat", {0, 0.9f, -0.2f}, {0.3f, 0.1f, 0.3f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Gun", "CAR_Demo_Gun", {0, 1.45f, 0.6f}, {0.05f, 0.05f, 0.4f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Gun_Mount", "CAR_Demo_Gun_Mount", {0, 1.3f, 0.2f}, {0.15f, 0.1f, 0.15f}, paint));
    mesh.nodes.push_back(BoxNode("CAR_Demo_Muzzle_L", "CAR_Demo_Muzzle_L", {-0.1f, 1.45f, 1.0f},
                                 {0.02f, 0.02f, 0.02f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Muzzle_R", "CAR_Demo_Muzzle_R", {0.1f, 1.45f, 1.0f}, {0.02f, 0.02f, 0.02f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_SteeringWheel", kDemoCarSteeringBone, {0, 1.1f, 0.5f}, {0.2f, 0.2f, 0.02f}, paint));
    MeshNodeDesc shadow = BoxNode("CAR_Demo_Body_SHADOW", "NULL", {0, 0.7f, 0}, {0.9f, 0.4f, 2.0f}, {});
    // BoxNode made draw groups that index channel 0's texture vertices. With the channel gone they
    // have to be made again, this time over the plain vertices.
    shadow.geometry.channels[0].reset();
    (void)MakeDrawGroups(shadow.geometry, false);
    mesh.shadowNodes.push_back(shadow);

    // The gun recoils once; its scale track carries the event times (the keys after the first).
    mesh.animation.playMode = 1;
    mesh.animation.name = "CAR_Demo_Recoil";
    mesh.animation.length = 0.5f;
    // One slot per bone, so this has to follow the last push_back to mesh.bones.
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    ControllerRecordDesc gun;
    gun.name = "CAR_Demo_Gun";
    gun.length = 0.5f;
    // The keys are relative to the mount, which keeps the model's axes, so -0.2 in z is backwards.
    // First and last key match the gun's local place, so the recoil ends where it began.
    gun.positions = {{{0, 0.15f, 0}, 0.0f}, {{0, 0.15f, -0.2f}, 0.1f}, {{0, 0.15f, 0}, 0.5f}};
    gun.scales = {{{1, 1, 1}, 0.0f}, {{1, 1, 1}, 0.1f}, {{1, 1, 1}, 0.5f}};
    // Copies the times 0.1 and 0.5 and skips the key at 0. The scale values themselves are all 1
    // and change nothing.
    for (std::size_t k = 1; k < gun.scales.size(); ++k) mesh.animation.values.push_back(gun.scales[k].time);
    // Index 5 is the gun's bone; a bone inserted before it in the list above would shift the track
    // onto the wrong one.
    mesh.animation.controllers[5] = gun;
    return mesh;
}

}  // namespace

// The scale comes first: the rest matrix is already in final mesh units, and scaling afterwards
// would enlarge its offset as well.
PartMeshDesc MakeDemoCarBody() {
    return InPartFrame(ScaledMesh(DemoCarBodyAsModelled(), kDemoCarScale), DemoCarBodyRest());
}

// Modelled about its own axle at the origin, so it is only scaled and not moved into the body's
// frame. The order of the steps matters: both shapes first, then FinishBlock over their faces
// together, then one skin record per vertex.
PartMeshDesc MakeDemoCarWheel() {
    PartMeshDesc mesh;
    mesh.name = "CAR_Demo_Wheel";
    mesh.bones.push_back(TranslatedBone("Wheel", "", {0, 0, 0}, {0, 0, 0}));
    MeshNodeDesc tyre;
    tyre.name = "CAR_Demo_Wheel_Tyre";
    tyre.geometry = MakeTyreBlock(0.15f, 0.4f, kDemoCarTyreSides);
    // The hub plate sits off the axle, so a turn of the wheel moves it.
    AppendBlockBoxTo(tyre.geometry, {0.19f, 0.2f, 0.0f}, {0.03f, 0.12f, 0.12f}, true);
    // Skinning may follow this step because the block has no channel 1, and that channel is the
    // only case where the draw vertices depend on the skin.
    FinishBlock(tyre.geometry, false);
    SkinRigidly(tyre.geometry, "Wheel", 0, {0, 0, 0});
    tyre.material = Textured("Tyre", "kv_car_wheel.dds");
    mesh.nodes.push_back(tyre);
    mesh.animation.name = "CAR_Demo_Wheel_Idle";
    mesh.animation.controllers.assign(1, std::nullopt);
    return ScaledMesh(mesh, kDemoCarScale);
}

// Stays in its own modelled axes about the ring at the origin, scaled only. Both bones are roots
// and neither has a track, so the animation holds two empty slots.
PartMeshDesc MakeDemoCarTurret() {
    PartMeshDesc mesh;
    mesh.name = "CAR_Demo_Turret";
    mesh.bones.push_back(TranslatedBone("CAR_Demo_Turret_Ring", "", {0, 0, 0}, {0, 0, 0}));
    mesh.bones.push_back(ModelledSeatBone("CAR_Demo_Gunner", {0, 0.1f, -0.15f}));
    const MaterialRecordDesc paint = Textured("TurretPaint", "kv_car_demo.dds");
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Turret_Dome", "CAR_Demo_Turret_Ring", {0, 0, 0}, {0.2f, 0.1f, 0.2f}, paint));
    mesh.nodes.push_back(
        BoxNode("CAR_Demo_Gunner", "CAR_Demo_Gunner", {0, 0.1f, -0.15f}, {0.1f, 0.02f, 0.1f}, paint));
    mesh.animation.name = "CAR_Demo_Turret_Idle";
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    return ScaledMesh(mesh, kDemoCarScale);
}

PartMeshDesc MakeDemoCarCannon() {
    PartMeshDesc mesh;
    mesh.name = "CAR_Demo_Cannon";
    mesh.bones.push_back(BarrelBone("CAR_Demo_Cannon_Barrel", "", {0, 0, 0}, {0, 0, 0}, false));
    // The muzzles sit at the far end of the barrel's box, which runs from z 0 to 0.5. Their
    // offsets are taken into the barrel's turned axes: (-0.04, 0, 0.5) is stored as (0.5, 0,
    // 0.04).
    mesh.bones.push_back(BarrelBone("CAR_Demo_Cannon_Muzzle_L", "CAR_Demo_Cannon_Barrel", {-0.04f, 0, 0.5f},
                                    {-0.04f, 0, 0.5f}, true));
    mesh.bones.push_back(BarrelBone("CAR_Demo_Cannon_Muzzle_R", "CAR_Demo_Cannon_Barrel", {0.04f, 0, 0.5f},
                                    {0.04f, 0, 0.5f}, true));
    const MaterialRecordDesc paint = Textured("CannonPaint", "kv_car_demo.dds");
    mesh.nodes.push_back(BoxNode("CAR_Demo_Cannon_Barrel", "CAR_Demo_Cannon_Barrel", {0, 0, 0.25f},
                                 {0.06f, 0.03f, 0.25f}, paint));
    mesh.nodes.push_back(BoxNode("CAR_Demo_Cannon_Muzzle_L", "CAR_Demo_Cannon_Muzzle_L", {-0.04f, 0, 0.5f},
                                 {0.01f, 0.01f, 0.01f}, paint));
    mesh.nodes.push_back(BoxNode("CAR_Demo_Cannon_Muzzle_R", "CAR_Demo_Cannon_Muzzle_R", {0.04f, 0, 0.5f},
                                 {0.01f, 0.01f, 0.01f}, paint));
    // The barrel kicks back once per shot.
    mesh.animation.playMode = 1;
    mesh.animation.name = "CAR_Demo_Cannon_Recoil";
    mesh.animation.length = 0.4f;
    mesh.animation.controllers.assign(mesh.bones.size(), std::nullopt);
    ControllerRecordDesc barrel;
    barrel.name = "CAR_Demo_Cannon_Barrel";
    barrel.length = 0.4f;
    // The barrel is a root, so its keys are in model axes: back 0.1 along -z by 0.08 s, then
    // slowly home by 0.4 s.
    barrel.positions = {{{0, 0, 0}, 0.0f}, {{0, 0, -0.1f}, 0.08f}, {{0, 0, 0}, 0.4f}};
    barrel.scales = {{{1, 1, 1}, 0.0f}, {{1, 1, 1}, 0.08f}, {{1, 1, 1}, 0.4f}};
    // Slot 0 belongs to the barrel, the first bone added.
    mesh.animation.controllers[0] = barrel;
    return ScaledMesh(mesh, kDemoCarScale);
}

// Takes the same scale and rest frame as the body, so both line up in one car; the Steer bone
// stands exactly where the body's steering bone does.
PartMeshDesc MakeDemoCarCockpit() {
    PartMeshDesc mesh;
    mesh.name = "1st_CAR_Demo_Body";
    // Modelled as the body is (y up, z forward), stored in the body's frame.
    mesh.bones.push_back(TranslatedBone("Steer", "", {0, 1.1f, 0.5f}, {0, 1.1f, 0.5f}));
    const MaterialRecordDesc paint = Textured("Cockpit", "kv_car_demo.dds");
    mesh.nodes.push_back(BoxNode("Seat[0]_Dash", "NULL", {0, 1.0f, 0.7f}, {0.7f, 0.1f, 0.15f}, paint));
    mesh.nodes.push_back(
        BoxNode("Seat[0]_SteeringWheel", "Steer", {0, 1.1f, 0.5f}, {0.2f, 0.2f, 0.02f}, paint));
    mesh.nodes.push_back(
        BoxNode("Seat[0,1]_RoofFrame", "NULL", {0, 1.5f, 0.3f}, {0.8f, 0.03f, 0.03f}, paint));
    mesh.animation.name = "1st_CAR_Demo_Idle";
    mesh.animation.controllers.assign(1, std::nullopt);
    return InPartFrame(ScaledMesh(mesh, kDemoCarScale), DemoCarBodyRest());
}

AseSceneDesc MakeDemoCarInfoAse() {
    AseSceneDesc scene;
    scene.materials.push_back({"InfoPaint", "kv_car_demo.dds", "", "", {}});
    // Matched to kDemoCarInfoNodes by index. The loop runs over the names, so a name added there
    // needs a place added here.
    const AseVec3 places[] = {{0, 0.8f, -1.6f}, {0, 0.5f, 1.5f}, {0, 0.5f, -1.5f}, {0, 1.1f, 0.5f}};
    for (std::size_t i = 0; i < std::size(kDemoCarInfoNodes); ++i) {
        AseObjectDesc node;
        node.name = kDemoCarInfoNodes[i];
        node.materialRef = 0;
        const AseVec3& p = places[i];
        node.rows[3] = p;
        node.position = p;
        // The vertices are given in scene space around p, not relative to the node, since
        // InPartFrame takes matrix rows and vertices through the same transform. The triangle is
        // merely 0.04 wide, just enough to give the node a mesh.
        node.vertices = {{p[0] - 0.02f, p[1], p[2]}, {p[0] + 0.02f, p[1], p[2]}, {p[0], p[1] + 0.02f, p[2]}};
        node.faces = {{0, 1, 2, 0}};
        node.textureVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        node.textureFaces = {{0, 1, 2}};
        scene.objects.push_back(node);
    }
    return InPartFrame(ScaledScene(scene, kDemoCarScale), DemoCarBodyRest());
}

AseSceneDesc MakeDemoRotorAse() {
    AseSceneDesc scene;
    scene.firstFrame = 0.0f;
    scene.lastFrame = 30.0f;  // one second at 30 frames
    scene.frameSpeed = 30.0f;
    // 160 ticks a frame at 30 frames a second makes 4800 ticks a second, the unit of the key times
    // below.
    scene.ticksPerFrame = 160.0f;
    scene.materials.push_back({"RotorPaint", "kv_car_demo.dds", "", "", {}});
    AseObjectDesc hub;
    hub.name = "Rotor_Hub";
    hub.helper = true;
    hub.hasMesh = false;
    hub.rows[3] = {0, 2.0f, 0};
    hub.position = {0, 2.0f, 0};
    // The keys lie at 0, 0.5 and 1 second. The angle 3.14159 is half a turn, given for each of the
    // two halves of the second.
    hub.rotationTcbKeys = {{0, {0, 0, 1}, 0.0f}, {2400, {0, 0, 1}, 3.14159f}, {4800, {0, 0, 1}, 3.14159f}};
    scene.objects.push_back(hub);
    // Two flat rectangles crossing at the hub, each 0.2 wide and twice fHalfLength long. The
    // vertices are in scene space at y 1.95, just below the hub at y 2, even though the object
    // names the hub as its parent.
    auto blades = [&](const std::string& name, float fHalfLength) {
        AseObjectDesc object;
        object.name = name;
        object.parent = "Rotor_Hub";
        object.materialRef = 0;
        object.vertices = {{-fHalfLength, 1.95f, -0.1f}, {fHalfLength, 1.95f, -0.1f},
                           {fHalfLength, 1.95f, 0.1f},   {-fHalfLength, 1.95f, 0.1f},
                           {-0.1f, 1.95f, -fHalfLength}, {0.1f, 1.95f, -fHalfLength},
                           {0.1f, 1.95f, fHalfLength},   {-0.1f, 1.95f, fHalfLength}};
        object.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}, {4, 5, 6, 0}, {4, 6, 7, 0}};
        object.textureVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        // Both rectangles use the same four texture corners, so these index 0 to 3 again where the
        // second one's faces index vertices 4 to 7.
        object.textureFaces = {{0, 1, 2}, {0, 2, 3}, {0, 1, 2}, {0, 2, 3}};
        // One binding per vertex, each wholly to the hub, so the blades follow its rotation keys.
        for (std::size_t v = 0; v < object.vertices.size(); ++v) {
            AsePhysiqueDesc physique;
            physique.rigidBone = "Rotor_Hub";
            object.physique.push_back(physique);
        }
        return object;
    };
    scene.objects.push_back(blades("Seat[0,1,2,3]_BH_Fprofel_rot01", 3.0f));
    // A shorter version of the same blades, told apart by the prefix of its name.
    scene.objects.push_back(blades("LOD1_Seat[0,1,2,3]_BH_Fprofel_rot01", 2.5f));
    AseObjectDesc events;
    events.name = "Node_Nodification";
    events.vertices = {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}};
    events.faces = {{0, 1, 2, 0}};
    // The scale is 1 at every key, so the object never changes size and only the key times say
    // anything: 1600 and 3200 ticks are one and two thirds of a second.
    events.scaleKeys = {{0, {1, 1, 1}}, {1600, {1, 1, 1}}, {3200, {1, 1, 1}}};
    scene.objects.push_back(events);
    AseObjectDesc shadow;
    shadow.name = "Rotor_SHADOW";
    shadow.vertices = {{-3, 1.9f, -0.1f}, {3, 1.9f, -0.1f}, {3, 1.9f, 0.1f}, {-3, 1.9f, 0.1f}};
    shadow.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    scene.objects.push_back(shadow);
    return scene;
}

// Any number other than 1 or 2, zero and negatives included, gets the default colour. The top byte
// is FF in every case.
std::uint32_t DemoFlagColour(int nTeam) {
    switch (nTeam) {
        case 1:
            return 0xFFC03030u;
        case 2:
            return 0xFF3050C0u;
        default:
            return 0xFFE0E0E0u;
    }
}

// Modelled with z up, unlike the car, and returned without scaling or a change of frame. The team
// number only selects the texture name; geometry and motion are the same for every team.
PrefabDesc MakeDemoFlag(int nTeam) {
    PrefabDesc flag;
    const std::string texture = "kv_flag_" + std::to_string(nTeam) + ".dds";
    const char* kBones[3] = {"Flag_B0", "Flag_B1", "Flag_B2"};
    const Float3 world[3] = {{0, 0, 2.6f}, {0.5f, 0, 2.6f}, {1.0f, 0, 2.6f}};
    for (int b = 0; b < 3; ++b) {
        // The first bone has no parent, so its local place is its world place. The others stand
        // 0.5 further along x than their parent, which must stay equal to the spacing in world.
        const Float3 local = b == 0 ? world[0] : Float3{0.5f, 0, 0};
        flag.bones.push_back(TranslatedBone(kBones[b], b == 0 ? "" : kBones[b - 1], local, world[b]));
        ControllerRecordDesc wave;
        wave.name = kBones[b];
        wave.length = 2.0f;
        // Gives 0.25, 0.45 and 0.65. The bones form a chain, so each also inherits the swing of
        // those before it and the free end moves the most.
        const float fAmplitude = 0.25f + 0.2f * static_cast<float>(b);
        // The swing starts and ends at angle 0, so the two-second motion repeats without a jump.
        wave.rotations = {{AxisRotation({0, 0, 1}, 0.0f), 0.0f},
                          {AxisRotation({0, 0, 1}, fAmplitude), 0.5f},
                          {AxisRotation({0, 0, 1}, 0.0f), 1.0f},
                          {AxisRotation({0, 0, 1}, -fAmplitude), 1.5f},
                          {AxisRotation({0, 0, 1}, 0.0f), 2.0f}};
        flag.controllers.push_back(wave);
    }
    const MaterialRecordDesc material = Textured("Flag", texture);
    MeshNodeDesc pole = BoxNode("Flag_Pole", "NULL", {0, 0, 1.5f}, {0.04f, 0.04f, 1.5f}, material);
    flag.nodes.push_back(pole);
    // The cloth: four columns of two vertices from the pole outwards, each column on the bone
    // nearest to it, faces on both sides.
    MeshNodeDesc cloth;
    cloth.name = "Flag_Cloth";
    cloth.parentName = "NULL";
    cloth.material = material;
    GeometryBlockDesc& block = cloth.geometry;
    // Column c, row r gets index 2c + r, bottom row first; the face loop below counts on that.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r) {
            MeshVertexDesc v;
            v.position = {0.5f * static_cast<float>(c), 0, r == 0 ? 2.2f : 3.0f};
            v.normal = {0, -1, 0};
            block.vertices.push_back(v);
            // There are four columns but three bones, so the outermost column shares bone 2. Its
            // top vertex (1.5, 0, 3.0) is stored as the offset (0.5, 0, 0.4) from that bone.
            const int b = std::min(c, 2);
            SkinVertexRecordDesc skin;
            skin.kind = 0;
            skin.influences.push_back(
                {kBones[b],
                 1.0f,
                 b,
                 {v.position[0] - world[b][0], v.position[1] - world[b][1], v.position[2] - world[b][2]},
                 v.normal});
            block.skin.push_back(skin);
        }
    // Each strip between two columns makes two triangles. For c = 1, a is 2 and they are (2, 4, 5)
    // and (2, 5, 3). With both windings the cloth has 12 faces.
    for (std::uint16_t c = 0; c < 3; ++c) {
        const auto a = static_cast<std::uint16_t>(2 * c);
        const std::uint16_t quad[2][3] = {
            {a, static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 3)},
            {a, static_cast<std::uint16_t>(a + 3), static_cast<std::uint16_t>(a + 1)}};
        for (const auto& f : quad) {
            block.faces.push_back({f[0], f[1], f[2], 0, 0, -1, 0});
            block.faces.push_back({f[0], f[2], f[1], 0, 0, -1, 0});
            // One normal per stored face, in the order of the two pushes above: the first
            // winding's cross product points to -y, the reversed one's to +y.
            block.faceNormals.push_back({0, -1, 0});
            block.faceNormals.push_back({0, 1, 0});
        }
    }
    FinishBlock(block, false);
    flag.nodes.push_back(cloth);
    // The sphere's centre is the mean of the vertices of both nodes in the rest pose. The eight
    // pole and eight cloth vertices give (0.375, 0, 2.05). The pole makes sure the count is not
    // zero when it divides.
    double sum[3] = {0, 0, 0};
    int nVertices = 0;
    for (const MeshNodeDesc& node : flag.nodes)
        for (const MeshVertexDesc& v : node.geometry.vertices) {
            for (int k = 0; k < 3; ++k) sum[k] += v.position[static_cast<std::size_t>(k)];
            ++nVertices;
        }
    const Float3 mean{static_cast<float>(sum[0] / nVertices), static_cast<float>(sum[1] / nVertices),
                      static_cast<float>(sum[2] / nVertices)};
    // Squared distances are compared and one root is taken at the end. The farthest vertices are
    // at the foot of the pole, about 2.09 from the mean.
    float fMaxSq = 0.0f;
    for (const MeshNodeDesc& node : flag.nodes)
        for (const MeshVertexDesc& v : node.geometry.vertices) {
            const float dx = v.position[0] - mean[0], dy = v.position[1] - mean[1],
                        dz = v.position[2] - mean[2];
            fMaxSq = std::max(fMaxSq, dx * dx + dy * dy + dz * dz);
        }
    // The centre is stored with y and z exchanged, so the model's height goes second: about
    // (0.375, 2.05, 0) and radius 2.09. The radius is the same either way.
    flag.sphere = {mean[0], mean[2], mean[1], std::sqrt(fMaxSq)};
    // Equals the length of each bone's wave track; change them together.
    flag.length = 2.0f;
    flag.speed = 1.0f;
    return flag;
}

}  // namespace formats
