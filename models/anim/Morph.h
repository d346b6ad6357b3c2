#pragma once
// Morph targets: weighted per-vertex offsets a character mesh lays over a node's vertices, the
// weight lists that drive them and the tracks of weight lists over time. All are read from the
// character mesh file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "models/mesh/MeshRecords.h"

class CMeshGeometry;

struct MorphDelta {
    std::int32_t vertexIndex = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(MorphDelta) == 28);

struct MorphTarget {
    std::vector<MorphDelta> m_Deltas;
};

class CMorphTargetSet {
public:
    CMorphTargetSet() = default;
    virtual ~CMorphTargetSet() = default;

    // One stored set: 1, or -1 for a null file or a short or damaged record (unchanged then).
    [[nodiscard]] std::int16_t Read(FILE* pFile);
    // Keeps a copy of the geometry's vertices as the base every application starts from: 1, or
    // -1 for a null geometry or one without vertices.
    std::int16_t PrepareVertices(const CMeshGeometry* pGeometry);
    // Restores the base and adds each weighted target: -1 for null arguments, 0 without targets
    // or for a geometry without vertices (nothing is changed then), 1 otherwise. Deltas naming a vertex
    // outside the geometry are skipped.
    std::int16_t Apply(CMeshGeometry* pGeometry, const std::vector<float>* pWeights);

    std::vector<std::unique_ptr<MorphTarget>> m_Targets;  // entries may be null
    std::int32_t m_nCachedVertexCount = 0;
    std::unique_ptr<MeshVertex[]> m_pBaseVertices;

protected:
    [[nodiscard]] bool ReadTargets(FILE* pFile);
};

class CNodeMorph : public CMorphTargetSet {
public:
    CNodeMorph() = default;

    // The level-0 set, the name and the level sets: 1, or -1 for a null file or a short or
    // damaged record (unchanged then).
    [[nodiscard]] std::int16_t Read(FILE* pFile);

    char m_szName[64] = {};
    std::vector<std::unique_ptr<CMorphTargetSet>> m_LodSets;  // entry i is level i + 1; may be null
};

class CMorphWeights {
public:
    CMorphWeights() = default;
    virtual ~CMorphWeights() = default;

    // int32 count and that many floats replace the weights: 1, or -1 (unchanged then).
    [[nodiscard]] std::int16_t Read(FILE* pFile);
    // Eased blend towards other by t: s = 1 - cos(t * pi / 2). The result's time is not set.
    CMorphWeights Blend(const CMorphWeights& other, float t) const;

    std::vector<float> m_Weights;
    float m_fTime = 0.0f;
};

class CMorphAnimation {
public:
    CMorphAnimation() = default;
    virtual ~CMorphAnimation() = default;

    // 1, or -1 for a null file or a short or damaged record (unchanged then).
    [[nodiscard]] std::int16_t Read(FILE* pFile);
    int FindPrevKey(float fTime) const;
    int FindNextKey(float fTime) const;
    // The weights at fTime: empty without keys; key p's weights at or beyond the ends and where
    // two keys share the time.
    CMorphWeights Sample(float fTime) const;

    std::int32_t m_nPlayMode = 0;  // 0 loops, 1 plays once
    char m_szName[64] = {};
    std::vector<std::unique_ptr<CMorphWeights>> m_Keys;
    float m_fLength = 0.0f;
};
