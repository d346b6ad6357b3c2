/*
 * Builds terrain files and related test inputs as byte strings held in memory, leaving it to the
 * caller to store them. Heights and quad codes share one little-endian word writer, and
 * WriteHeightFile only gathers samples in patch order before handing them to WriteHeightValues. A
 * decoration node from MakeCrossedQuadsNode can be passed to WriteDmf once its name shows that it
 * was built. DamagedBmpVariants works on a finished bitmap, such as one from WriteDiscBmp.
 */
#include "tools/kvcontent/formats/TerrainWriter.h"

#include <kv/testing/ImageWriter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace formats {

namespace {

// Shifting out the low byte first gives the same file on any host: 16 becomes 10 00 00 00 in hex.
void AppendU32(std::string& out, std::uint32_t u) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

}  // namespace

std::string WriteHeightValues(const std::vector<float>& values) {
    std::string out;
    out.reserve(values.size() * 4);
    for (const float f : values) {
        std::uint32_t u = 0;
        // Copies the bit pattern, so infinities and NaNs reach the file as they were given.
        std::memcpy(&u, &f, 4);
        AppendU32(out, u);
    }
    return out;
}

std::string WriteHeightFile(const TerrainGridDesc& grid,
                            const std::function<float(float x, float z)>& fHeight) {
    std::vector<float> values;
    for (int pz = 0; pz < grid.patchesZ; ++pz)
        for (int px = 0; px < grid.patchesX; ++px)
            for (int j = 0; j <= grid.quadsZ; ++j)
                for (int i = 0; i <= grid.quadsX; ++i) {
                    // The column is counted over the whole terrain in integers before scaling, so
                    // both sides of a seam pass identical arguments. With 16 quads of size 8, i =
                    // 16 in patch 0 and i = 0 in patch 1 both give x = 128.
                    const float x = static_cast<float>(px * grid.quadsX + i) * grid.quadSize;
                    const float z = static_cast<float>(pz * grid.quadsZ + j) * grid.quadSize;
                    values.push_back(fHeight(x, z));
                }
    return WriteHeightValues(values);
}

std::string WriteQuadMap(const std::vector<std::int32_t>& codes) {
    std::string out;
    out.reserve(codes.size() * 4);
    // The cast keeps the bits of negative codes: -1 is written as four FF bytes.
    for (const std::int32_t n : codes) AppendU32(out, static_cast<std::uint32_t>(n));
    return out;
}

std::string WriteDmf(const MeshNodeDesc& node) {
    std::vector<std::uint8_t> bytes;
    AppendMeshNode(bytes, node);
    return std::string(bytes.begin(), bytes.end());
}

MeshNodeDesc MakeCrossedQuadsNode(const char* szTexture, float fHalfWidth, float fHeight) {
    MeshNodeDesc node;
    node.name = "grass";
    GeometryBlockDesc& block = node.geometry;
    const float w = fHalfWidth, h = fHeight;
    // Quad A along x, quad B along y; the stored third axis is up.
    const std::array<float, 3> corners[8] = {{-w, 0, 0}, {w, 0, 0}, {w, 0, h}, {-w, 0, h},
                                             {0, -w, 0}, {0, w, 0}, {0, w, h}, {0, -w, h}};
    UvChannelRecordDesc channel;
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Vertices and coordinates are added in step, so one index serves both lists below. v is 1 at
    // the foot and 0 at the top.
    for (int i = 0; i < 8; ++i) {
        MeshVertexDesc v;
        v.position = corners[i];
        block.vertices.push_back(v);
        channel.coordinates.push_back({uv[i % 4][0], uv[i % 4][1], 0.0f});
    }
    // Quad q owns vertices 4q to 4q + 3; the second quad becomes triangles 4, 5, 6 and 4, 6, 7.
    for (std::uint16_t q = 0; q < 2; ++q) {
        const std::uint16_t b = static_cast<std::uint16_t>(4 * q);
        for (const std::array<std::uint16_t, 3> tri :
             {std::array<std::uint16_t, 3>{b, static_cast<std::uint16_t>(b + 1),
                                           static_cast<std::uint16_t>(b + 2)},
              std::array<std::uint16_t, 3>{b, static_cast<std::uint16_t>(b + 2),
                                           static_cast<std::uint16_t>(b + 3)}}) {
            MeshFaceDesc face;
            face.a = tri[0];
            face.b = tri[1];
            face.c = tri[2];
            block.faces.push_back(face);
            channel.corners.push_back(tri);
        }
    }
    block.channels[0] = channel;
    block.groupFaceCounts = {static_cast<std::int32_t>(block.faces.size())};
    // The name is already set here, so failure has to return a fresh node for the caller to see an
    // empty one.
    if (!MakeDrawGroups(block, true)) return {};
    node.material.enabled = 1;
    node.material.name = "grass (AT)";
    node.material.textureName = szTexture ? szTexture : "";
    node.material.states = {0, 1, 5, 0x3F, 6, 5, 1, 1, 1};  // alpha test on, no culling
    return node;
}

std::string WriteDiscBmp(std::uint32_t nSide) {
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(nSide) * nSide);
    // For side 64 the centre is 32 and the radius 16. The strict comparison leaves (48, 32) black
    // and (47, 32) white; a side below 4 has radius 0 and no white at all.
    const int c = static_cast<int>(nSide / 2), r = static_cast<int>(nSide / 4);
    for (int y = 0; y < static_cast<int>(nSide); ++y)
        for (int x = 0; x < static_cast<int>(nSide); ++x)
            argb[static_cast<std::size_t>(y) * nSide + static_cast<std::size_t>(x)] =
                (x - c) * (x - c) + (y - c) * (y - c) < r * r ? 0xFFFFFFFFu : 0xFF000000u;
    return kvcontent::WriteBmp24(nSide, nSide, argb);
}

// The input must be a complete 24-bit bitmap with its headers: some changes index or shorten the
// string without checking its length.
std::vector<std::pair<std::string, std::string>> DamagedBmpVariants(const std::string& good) {
    std::vector<std::pair<std::string, std::string>> out;
    auto put = [](std::string& s, std::size_t at, std::uint32_t u) {
        for (std::size_t i = 0; i < 4 && at + i < s.size(); ++i)
            s[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    };
    auto field = [&](std::size_t at) {
        std::uint32_t u = 0;
        for (std::size_t i = 0; i < 4 && at + i < good.size(); ++i)
            u |= static_cast<std::uint32_t>(static_cast<unsigned char>(good[at + i])) << (8 * i);
        return u;
    };
    // The bit count is a 16-bit field, so the mask drops the compression bytes read along with it.
    const std::uint32_t nWidth = field(18), nHeight = field(22), nBits = field(28) & 0xFFFF;
    // Rows are padded to four bytes: 5 pixels take 15 bytes and a stride of 16.
    const std::uint32_t nStride = (nWidth * (nBits / 8) + 3) / 4 * 4;
    // Each variant starts from a new copy of the good file, so it carries one kind of damage and
    // none of the earlier ones.
    auto variant = [&](const char* szName, auto change) {
        std::string s = good;
        change(s);
        out.emplace_back(szName, s);
    };
    variant("magic_ba", [](std::string& s) { s[1] = 'A'; });
    variant("header_size_12", [&](std::string& s) { put(s, 14, 12); });
    variant("compression_1", [&](std::string& s) { put(s, 30, 1); });
    variant("bits_16", [](std::string& s) { s[28] = 16; });
    variant("width_0", [&](std::string& s) { put(s, 18, 0); });
    variant("height_negative", [&](std::string& s) {
        put(s, 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(nHeight)));
    });
    variant("width_8193", [&](std::string& s) { put(s, 18, 8193); });
    variant("image_size_row_short", [&](std::string& s) { put(s, 34, nStride * (nHeight - 1)); });
    variant("offset_past_end", [&](std::string& s) { put(s, 10, static_cast<std::uint32_t>(s.size() + 1)); });
    // The pixels would start at the information header, whose bytes the file has room to spare for.
    variant("offset_into_headers", [&](std::string& s) { put(s, 10, 14); });
    variant("pixels_cut", [](std::string& s) { s.resize(s.size() - 1); });
    // 30 bytes end just before the compression field.
    variant("header_cut", [](std::string& s) { s.resize(30); });
    variant("empty", [](std::string& s) { s.clear(); });
    return out;
}

float HillsAroundFlatSquare(float x, float z, float fWidth, float fDepth) {
    // Distance outside the middle square (a third of each side), in world units.
    const float dx = std::max(0.0f, std::fabs(x - fWidth * 0.5f) - fWidth / 6.0f);
    const float dz = std::max(0.0f, std::fabs(z - fDepth * 0.5f) - fDepth / 6.0f);
    const float fOutside = std::sqrt(dx * dx + dz * dz);
    // The climb is complete a sixth of the width outside the square, in the z direction too, so
    // fWidth must be above zero.
    const float fRise = std::min(fOutside / (fWidth / 6.0f), 1.0f);
    const float fBumps = 0.5f + 0.5f * std::sin(x * 0.045f) * std::cos(z * 0.05f);
    // Squaring the rise makes the slope start at zero, so the square's edge shows no crease.
    // fBumps stays within 0 to 1, which puts full-rise heights between 6 and 16. With a width of
    // 256, x = 0 at middle depth has fRise 1 and fBumps 0.5, giving 11.
    return fRise * fRise * (6.0f + 10.0f * fBumps);
}

}  // namespace formats
