#pragma once
// The fixed-function water: one 9 x 9 grid at the water height, drawn with a world translation over
// every visible terrain cell that reaches under the water, at three levels of detail (steps of 1, 2
// and 4 grid cells). Its two texture matrices scroll with the map's stage-1 direction.
//
// Threads: made on the loading thread (its buffers are managed and created through the device's
// front half); Update and Render on the main thread.
#include <cstdint>
#include <memory>

#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

class CIndexBuffer;
class CRenderer;
class CTerrain;
class CVertexBuffer;

// Position, diffuse colour, one texture coordinate pair (24 bytes).
inline constexpr std::uint32_t kWaterSurfaceFvf = 0x142;
inline constexpr int kWaterSurfaceGridSide = 9;
inline constexpr int kWaterSurfaceVertices = kWaterSurfaceGridSide * kWaterSurfaceGridSide;
inline constexpr int kWaterSurfaceLevels = 3;

struct WaterSurfaceLevel {
    int nFirstIndex = 0;
    int nPrimitives = 0;
};

class CWaterSurface {
public:
    // Create on the given values; without a terrain the object stays without buffers.
    CWaterSurface(CRenderer* pRenderer, float fHeight, const CTerrain* pTerrain, float fStage1X, float fStage1Y,
                  float fStage2X, float fStage2Y, float fTextureScale, const CVector3& vShallow,
                  const CVector3& vDeep);
    ~CWaterSurface();
    CWaterSurface(const CWaterSurface&) = delete;
    CWaterSurface& operator=(const CWaterSurface&) = delete;

    // Keeps the values and builds the buffers; -1 without a terrain or when a buffer fails, else 0.
    int Create(CRenderer* pRenderer, float fHeight, const CTerrain* pTerrain, float fStage1X, float fStage1Y,
               float fStage2X, float fStage2Y, float fTextureScale, const CVector3& vShallow, const CVector3& vDeep);
    // The level table, the grid's vertices and the three strips; -1 on a failed buffer.
    int CreateBuffers(CRenderer* pRenderer, const CTerrain* pTerrain);
    // Moves both layers' scroll offsets by dt times the stage-1 direction, kept in (-1, 1).
    void Update(float fDeltaTime);
    // Draws the grid over every visible cell whose lowest point lies below the water; returns the
    // number of primitives drawn (0 without buffers or scene tree).
    int Render(CRenderer* pRenderer, const CVector3& vEye);

    [[nodiscard]] float GetHeight() const { return m_fHeight; }
    [[nodiscard]] const WaterSurfaceLevel& Level(int n) const { return m_Levels[n]; }
    [[nodiscard]] int IndexCount() const { return m_nIndices; }
    [[nodiscard]] float OffsetU() const { return m_fOffsetU; }
    [[nodiscard]] float OffsetV() const { return m_fOffsetV; }
    [[nodiscard]] const CMatrix4& TextureMatrix1() const { return m_mTexture1; }
    [[nodiscard]] const CMatrix4& TextureMatrix2() const { return m_mTexture2; }
    [[nodiscard]] CVertexBuffer* Vertices() const { return m_pVertices.get(); }
    [[nodiscard]] CIndexBuffer* Indices() const { return m_pIndices.get(); }

private:
    std::unique_ptr<CVertexBuffer> m_pVertices;
    std::unique_ptr<CIndexBuffer> m_pIndices;
    float m_fHeight = 0.0f;
    float m_fStage1X = 0.0f, m_fStage1Y = 0.0f, m_fStage2X = 0.0f, m_fStage2Y = 0.0f;
    float m_fTextureScale = 1.0f;
    float m_fOffsetU = 0.0f, m_fOffsetV = 0.0f;
    CMatrix4 m_mTexture1;
    CMatrix4 m_mTexture2;
    CVector3 m_vDeep;
    WaterSurfaceLevel m_Levels[kWaterSurfaceLevels];
    int m_nIndices = 0;
    int m_nVertices = kWaterSurfaceVertices;
};

// The strip over a side x side grid with the given step, row by row, rows joined by two repeated
// indices; writes at most nCapacity indices to pOut and returns how many the strip has.
int WriteWaterGridStrip(std::uint16_t* pOut, int nCapacity, int nSide, int nStep);
