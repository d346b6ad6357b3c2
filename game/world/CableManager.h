#pragma once
// The map's cables (power lines, wires): each sags between its two end points, sways in the wind
// and is drawn as a thin black ribbon that faces the camera. One manager holds every cable of the
// map and one dynamic vertex buffer that all of them are written into every frame. The map reader
// creates it on the loading thread (Build, RestoreDeviceObjects); afterwards it is used on the
// main thread only.
#include "engine/math/Frustum.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CRenderer;
class CVertexBuffer;

struct Cable {
    CVector3 start;
    CVector3 end;
    float thickness = 0.0f;   // the width of the ribbon
    float weight = 0.0f;      // sag and sway factor
    int16_t pointCount = 0;   // points along the curve; fewer than 2 is never built or drawn
    int32_t firstVertex = 0;  // where this frame's ribbon starts in the vertex buffer
    CVector3 control;         // middle point of the curve (Build)
    CVector3 swayAxis;        // up or down, as long as the cable
    CVector3 swing;           // horizontal, perpendicular to the cable, as long as the cable
    int32_t visible = 0;      // built into this frame's vertex buffer
};

// One ribbon vertex: position and diffuse colour.
struct CableVertex {
    float x, y, z;
    uint32_t color;
};
static_assert(sizeof(CableVertex) == 16);

constexpr uint32_t kCableFVF = 0x002 | 0x040;  // XYZ | DIFFUSE
constexpr uint32_t kCableColor = 0xFF000000u;  // opaque black
constexpr int kCableVertexCapacity = 2000;

class CCableManager {
public:
    CCableManager();
    ~CCableManager();
    CCableManager(const CCableManager&) = delete;
    CCableManager& operator=(const CCableManager&) = delete;

    // Takes one cable; the map reader adds them while it reads the file, then calls Build.
    void Add(std::unique_ptr<Cable> pCable);
    // Control point, sway axis (up or down at random: kv_rand parity) and swing vector of every
    // cable, and the largest point count for the work buffer.
    void Build();
    // Used count 0; a new zeroed work buffer (the old one is freed first); a dynamic write-only
    // vertex buffer of 2000 vertices in the default pool. 0, or -1 when the buffer cannot be made
    // (none is kept). Any thread (the map reader runs it on the loading thread).
    [[nodiscard]] int RestoreDeviceObjects(CRenderer* pRenderer);
    // Releases the vertex buffer. 0.
    int InvalidateDeviceObjects();
    // Advances the wind and writes the ribbon of every visible cable into the vertex buffer:
    // culled by the view frustum, hidden when one occluder frustum holds all its points, left out
    // when it would pass the 2000-vertex budget. Main thread.
    void Update(float dt, const CVector3& vEye, const CVector3& vViewDir, const CFrustum& frustum,
                std::span<const CFrustum> occluders);
    // Draws every visible cable as a triangle strip from its first vertex. Main thread.
    void Render(CRenderer* pRenderer);
    // Used count 0, largest point count 10, vertex buffer released, every cable and the work
    // buffer freed.
    void Clear();

    std::vector<std::unique_ptr<Cable>> m_Cables;
    int32_t m_nVertexCapacity = kCableVertexCapacity;
    int32_t m_nUsedVertices = 0;
    std::unique_ptr<CVertexBuffer> m_pVertexBuffer;
    float m_fWindPhase1 = 0.0f;
    float m_fWindPhase2 = 0.0f;
    int32_t m_nMaxPoints = 10;
    std::unique_ptr<CVector3[]> m_pPoints;  // the work buffer, m_nMaxPoints long
};

// The map's cables; null while no map with cables is loaded. ClearGameData deletes it.
extern CCableManager* g_pCableManager;
