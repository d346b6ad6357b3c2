#pragma once
// The plain records a geometry block is made of. Their byte layouts are the stored ones: the
// binary mesh files hold them as they are, so sizes are pinned below.
#include <cstdint>

struct MeshVertex {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
    // Stored, read and copied with the vertex; no mesh code interprets it.
    std::uint8_t extra[4] = {0, 0, 0, 0};
};
static_assert(sizeof(MeshVertex) == 28);

struct MeshFace {
    std::uint16_t a = 0, b = 0, c = 0;  // corner vertex indices
    std::uint16_t unused0 = 0;
    std::int32_t materialId = -1;  // a sub-material index
    std::int16_t flag = -1;        // character code of "r" or "f" keeps a face out of collision trees
    std::int16_t unused1 = 0;
};
static_assert(sizeof(MeshFace) == 16);

// A texture-coordinate channel. Arrays are owned unless m_nShared is non-zero.
struct UvChannel {
    std::int32_t m_nShared = 0;
    std::int32_t m_nCount = 0;                // number of UV vertices
    std::uint16_t* m_pFaceCorners = nullptr;  // faceCount x 3
    float (*m_pCoordinates)[3] = nullptr;     // m_nCount x (u, v, w)
    std::uint16_t* m_pVertexMap = nullptr;    // m_nCount entries, or null

    // Frees the arrays unless shared, and clears the channel.
    void Clear();
};

struct SkinInfluence {
    char* m_szBoneName = nullptr;  // owned, zero-terminated
    float m_fWeight = 0.0f;        // ignored for rigid vertices
    std::int32_t m_nBoneIndex = -1;
    float position[3] = {0.0f, 0.0f, 0.0f};  // in the bone's bind space
    float normal[3] = {0.0f, 0.0f, 0.0f};
};

struct SkinVertex {
    std::int32_t m_nKind = 0;  // 0 rigid (one influence), 1 blended
    std::int32_t m_nInfluenceCount = 0;
    SkinInfluence* m_pInfluences = nullptr;  // owned array
    float position[3] = {0.0f, 0.0f, 0.0f};  // skinned each frame
    float normal[3] = {0.0f, 0.0f, 0.0f};
};

// Frees the influence names and arrays of nCount skin vertices, then the array itself.
void FreeSkin(SkinVertex* pSkin, int nCount);
// Deep copy of one skin vertex (influences with fresh names) into an empty copy.
void CopySkinVertex(const SkinVertex& source, SkinVertex& copy);
// A fresh heap copy of szName (new[]), or null for null.
char* DuplicateName(const char* szName);
