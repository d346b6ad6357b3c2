#pragma once
// The shader water: one grid of (n + 1)^2 vertices (n half the cell's quads) drawn with the water
// vertex shader over every visible terrain cell that reaches under the water, the water pixel
// shader above it and the under-water one below. Cells wholly above the water leave the table when
// it is built.
//
// Threads: built and its shaders created on the loading thread (managed buffers, the device's
// shader table takes creation on any thread); Render on the main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include <kv/d3d8/D3D8.h>

#include "engine/math/Vector3.h"

class CIndexBuffer;
class CRenderer;
class CTerrain;
class CVertexBuffer;
struct TerrainCell;

// A shader handle that is not there.
inline constexpr DWORD kNoWaterShader = 0xFFFFFFFFu;

struct WaterPatchEntry {
    std::int32_t nRow = 0;
    std::int32_t nColumn = 0;
    TerrainCell* pBounds = nullptr;
};

class CWaterShader {
public:
    CWaterShader(CRenderer* pRenderer, float fHeight, const CTerrain* pTerrain);
    ~CWaterShader();
    CWaterShader(const CWaterShader&) = delete;
    CWaterShader& operator=(const CWaterShader&) = delete;

    // Table, clipping and buffers; -1 without a terrain or when the grid cannot be built.
    int Build(CRenderer* pRenderer, float fHeight, const CTerrain* pTerrain);
    // Drops the entries wholly at or above the water and raises the others' tops to it.
    void ClipToWater();
    // The grid's vertices and strip; -1 when it would need more than 16-bit indices or a buffer fails.
    int CreateBuffers(CRenderer* pRenderer, float fTextureScale);
    // "Shader\Water.vsh", "Shader\Water.psh" and "Shader\InWater.psh" from the data folder; stops
    // at the first that fails (its result), leaving the later handles at -1. Each opened file is
    // closed whatever happens.
    long LoadShaders(CRenderer* pRenderer);
    void ReleaseShaders(CRenderer* pRenderer);
    // Draws the grid over the visible entries; returns the number of indices drawn.
    int Render(CRenderer* pRenderer, const CVector3& vEye);

    [[nodiscard]] bool HasShaders() const { return m_nVertexShader != kNoWaterShader && m_nPixelShader != kNoWaterShader &&
                                          m_nUnderPixelShader != kNoWaterShader; }
    [[nodiscard]] bool HasGrid() const { return m_pVertices != nullptr && m_pIndices != nullptr; }
    [[nodiscard]] const std::vector<WaterPatchEntry>& Table() const { return m_Table; }
    [[nodiscard]] int GridSize() const { return m_nGrid; }
    [[nodiscard]] int GridVertices() const { return (m_nGrid + 1) * (m_nGrid + 1); }
    [[nodiscard]] int GridIndices() const { return 2 * m_nGrid * (m_nGrid + 2) - 2; }
    [[nodiscard]] float GetHeight() const { return m_fHeight; }

    DWORD m_nVertexShader = kNoWaterShader;
    DWORD m_nPixelShader = kNoWaterShader;
    DWORD m_nUnderPixelShader = kNoWaterShader;

private:
    std::unique_ptr<CVertexBuffer> m_pVertices;
    std::unique_ptr<CIndexBuffer> m_pIndices;
    std::vector<WaterPatchEntry> m_Table;
    float m_fHeight = 0.0f;
    std::int16_t m_nRows = 0;
    std::int16_t m_nColumns = 0;
    float m_fExtentX = 0.0f;
    float m_fExtentZ = 0.0f;
    float m_fQuadSize = 0.0f;
    int m_nGrid = 0;
};
