#pragma once
// One kind of decoration (a grass tuft, a plant): one mesh, scattered over the terrain in random
// instances around 16 x 16 sample points per terrain cell, as densely as its density bitmap says;
// culled per sample within the kind's far clip and drawn instance by instance, swaying.
//
// Threads: built, given its mesh, densities and instances on the loading thread (its buffers are
// managed and survive device loss); culled and drawn on the main thread once loading is done.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/math/Sphere.h"
#include "engine/math/Vector3.h"

class CFrustum;
class CIndexBuffer;
class CMeshNode;
class CRenderer;
class CTerrain;
class CTextureManager;
class CVertexBuffer;
struct TerrainCell;

// Decoration vertex: position, one texture coordinate pair.
constexpr std::uint32_t kDecorationVertexFvf = 0x102;
constexpr int kDecorationVertexSize = 20;
constexpr int kDecorationSamplesPerCell = 256;

struct DecorationSample {
    std::int32_t visible = 0;  // set by Cull
    std::int32_t row = 0;      // global quad numbers
    std::int32_t column = 0;
    CVector3 position;
    float density = 0.0f;     // 0 ... 1, from the density bitmap
    float brightness = 0.5f;  // set by the map loader's decoration colour step
    std::vector<CMatrix4> instances;
    std::int32_t instanceCount = 0;
};

struct DecorationCellGroup {
    TerrainCell* terrainCell = nullptr;
    std::unique_ptr<DecorationSample[]> samples;  // 16 x 16, row-major
};

class CDecoration {
public:
    // Copies the terrain's quad size and cell counts and builds a group of samples for every
    // terrain cell of the whole map (none for a null or empty terrain).
    CDecoration(CRenderer* pRenderer, CTerrain* pTerrain, int nInstancesPerSample);
    CDecoration(const CDecoration&) = delete;
    CDecoration& operator=(const CDecoration&) = delete;
    virtual ~CDecoration();

    // Keeps a deep copy of pNode (the caller keeps its own), computes the bounds and creates the
    // managed vertex and index buffers. 1; 0 for a null or uncopyable node; a failing creation or
    // lock returns its negative error code (the mesh is kept, nothing is drawn).
    [[nodiscard]] int SetMesh(CRenderer* pRenderer, const CMeshNode* pNode);
    // Reads the density bitmap from disk relative to the calling thread's folder and refills the
    // instances. 1, or -1 when the bitmap cannot be read (the densities stay as they were).
    [[nodiscard]] int LoadDensityMap(CTerrain* pTerrain, const char* szPath);
    // Loads the mesh material's textures. 0.
    int LoadTextures(CRenderer* pRenderer, CTextureManager* pTextures);
    // Advances the sway, then marks the samples with instances in visible terrain cells visible
    // when their bounds lie in pFrustum. Returns the number of samples marked visible.
    int Cull(float fFrameTime, const CFrustum* pFrustum);
    // Draws every instance of every visible sample. Returns the primitives drawn (0 without buffers).
    int Render(CRenderer* pRenderer);
    // Frees mesh, buffers and groups (map unload).
    void Release();

    // Brings every sample's instances to trunc(instancesPerSample x density), appending with
    // PlaceInstance or removing the last ones, sets its height and raises its terrain cell's box.
    void FillInstances(CTerrain* pTerrain);
    // Appends a random instance inside quad (nRow, nColumn) at the terrain height, turned about y.
    // Draws three values from the calling thread's kv_rand sequence.
    void PlaceInstance(CTerrain* pTerrain, DecorationSample& sample, int nRow, int nColumn);
    // The map's "Decoration.EnableAnimation" value: the low 16 bits switch the sway on, the high
    // 16 bits set its direction (0 rising, 1 falling).
    void SetEnableAnimation(std::int32_t nValue);
    // The texture factor of a sample: alpha 255, each channel brightness x colour x 255 clamped
    // to 0 ... 255.
    std::uint32_t TextureFactor(const DecorationSample& sample) const;

    DecorationCellGroup* GroupAt(int nRow, int nColumn) const {
        return &cellGroups[static_cast<std::size_t>(nRow) * cellColumns + nColumn];
    }

    CSphere bounds;
    std::unique_ptr<CMeshNode> mesh;
    std::unique_ptr<CVertexBuffer> vertexBuffer;
    std::unique_ptr<CIndexBuffer> indexBuffer;
    std::int32_t instancesPerSample = 0;
    float quadSize = 0.0f;
    std::int32_t cellQuads = 0;
    std::int32_t cellRows = 0;
    std::int32_t cellColumns = 0;
    std::unique_ptr<DecorationCellGroup[]> cellGroups;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    float farClip = 2000.0f;
    float meshScale = 1.0f;
    std::int16_t swayEnabled = 0;
    std::int16_t swayDirection = 0;  // 0 rising, 1 falling
    float swayAngle = 0.0f;          // degrees
    float swaySpeed = 0.0f;          // degrees a second
    float swayLimit = 0.0f;          // degrees

private:
    std::int32_t m_nVertexCount = 0;  // vertices in the vertex buffer
};
