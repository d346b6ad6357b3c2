#pragma once
// What the recording backend keeps of a device's life, queried by meaning in tests: the state at
// draw k, the textures bound at draw k, draws per primitive type, lock balance and the
// default-pool audit. Textures are identified by their interface pointer (no reference held).
#include <kv/d3d8/D3D8.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::d3d {

constexpr DWORD kD3DLightSlots = 32;      // light indices 0..31 can be set
constexpr DWORD kD3DMaxActiveLights = 8;  // at most this many enabled at once
constexpr DWORD kD3DMaxClipPlanes = 6;
constexpr DWORD kD3DVertexShaderConstants = 96;
constexpr DWORD kD3DPixelShaderConstants = 8;

// Everything the device shadows that affects a draw.
struct CDeviceState {
    DWORD rs[kD3DRenderStateCount];
    DWORD tss[kD3DMaxStages][kD3DStageStateCount];
    D3DMATRIX world, view, projection, texture[kD3DMaxStages];
    D3DVIEWPORT8 viewport;
    D3DMATERIAL8 material;
    DWORD fvf;
    D3DLIGHT8 lights[kD3DLightSlots];        // as set; a slot enabled before any SetLight holds the default
    DWORD lightEnabled;                      // bit i: light i is on
    float clipPlanes[kD3DMaxClipPlanes][4];  // world-space (a, b, c, d): inside where a·x+b·y+c·z+d >= 0
    DWORD pixelShader;                       // 0 or a pixel shader handle (fvf holds a vertex shader handle)
    uint8_t vertexShaderInvalid;             // an invalid SetVertexShader value: draws are refused
    uint8_t pixelShaderInvalid;
    float vsConstants[kD3DVertexShaderConstants][4];
    float psConstants[kD3DPixelShaderConstants][4];
};

struct CStateSnapshot {
    CDeviceState state;
    std::array<const IDirect3DBaseTexture8*, kD3DMaxStages> textures;
    const IDirect3DSurface8* pRenderTarget = nullptr;  // the surface drawn into (no reference held)
};

struct CDrawRecord {
    const char* szMethod;  // "DrawPrimitive", "DrawPrimitiveUP", ...
    D3DPRIMITIVETYPE type;
    UINT nPrimitives;
    UINT nVertices;
    // DrawPrimitiveUP only: the stride and a copy of the caller's nVertices vertices (empty for the
    // other draws), so tests can read the positions, colours and coordinates a drawer passed.
    UINT nStride = 0;
    std::vector<BYTE> upVertices;
    // Buffer draws: the stream and index buffers bound (no reference held) with the stream's
    // stride; the first vertex (DrawPrimitive) or the base vertex of SetIndices (indexed draws);
    // the first index and the smallest and largest index read (indexed draws). Enough to issue the
    // same draw again while the buffers live.
    const IDirect3DVertexBuffer8* pVertexBuffer = nullptr;
    const IDirect3DIndexBuffer8* pIndexBuffer = nullptr;
    UINT nStreamStride = 0;
    UINT nStartVertex = 0;
    UINT nStartIndex = 0;
    UINT nMinIndex = 0;
    UINT nMaxIndex = 0;
};

struct CCallRecord {
    const char* szMethod;
    DWORD a, b, c;        // the call's first arguments as numbers (state, value, stage...)
    size_t nDrawsBefore;  // draws logged before this call
};

class CCallLog {
public:
    [[nodiscard]] size_t DrawCount() const { return m_draws.size(); }
    // k < DrawCount().
    [[nodiscard]] const CDrawRecord& Draw(size_t k) const { return m_draws.at(k); }
    [[nodiscard]] const CStateSnapshot& StateAtDraw(size_t k) const { return m_snapshots.at(k); }
    [[nodiscard]] const std::array<const IDirect3DBaseTexture8*, kD3DMaxStages>& TexturesAtDraw(
        size_t k) const {
        return m_snapshots.at(k).textures;
    }
    [[nodiscard]] const IDirect3DSurface8* RenderTargetAtDraw(size_t k) const {
        return m_snapshots.at(k).pRenderTarget;
    }
    // The vertex side (FVF code or vertex shader handle) and pixel side (0 or a handle) of draw k.
    [[nodiscard]] std::array<DWORD, 2> ShadersAtDraw(size_t k) const {
        return {m_snapshots.at(k).state.fvf, m_snapshots.at(k).state.pixelShader};
    }
    // Register r's four floats as set when draw k ran.
    [[nodiscard]] const float* VertexConstantAtDraw(size_t k, DWORD r) const {
        return m_snapshots.at(k).state.vsConstants[r];
    }
    [[nodiscard]] const float* PixelConstantAtDraw(size_t k, DWORD r) const {
        return m_snapshots.at(k).state.psConstants[r];
    }
    [[nodiscard]] size_t DrawsOfType(D3DPRIMITIVETYPE type) const;
    // Whether every accepted SetRenderTarget that moved drawing off the back buffer was followed
    // by one back to it (or by a Reset) before the next Present. When not, *pnPresent (if given)
    // is the index in Calls() of the first Present reached with another target bound.
    [[nodiscard]] bool TargetsRestoredBeforeEachPresent(size_t* pnPresent = nullptr) const;
    [[nodiscard]] size_t CountCalls(const char* szMethod) const;
    [[nodiscard]] const std::vector<CCallRecord>& Calls() const { return m_calls; }
    void Clear();

    void AppendCall(const char* szMethod, DWORD a, DWORD b, DWORD c);
    void AppendDraw(const CDrawRecord& draw, const CStateSnapshot& snapshot);

private:
    // Resources are created on the loading thread while the main thread draws, so appends (and
    // the counting queries) take this; the accessors returning references are for a quiet log.
    mutable std::mutex m_mutex;
    std::vector<CCallRecord> m_calls;
    std::vector<CDrawRecord> m_draws;
    std::vector<CStateSnapshot> m_snapshots;
};

// The log of a record-backend device, or of a device whose logging was started; nullptr for
// other devices.
[[nodiscard]] const CCallLog* GetCallLog(IDirect3DDevice8* pDevice);
[[nodiscard]] CCallLog* GetMutableCallLog(IDirect3DDevice8* pDevice);
// Starts a new, empty log of any device's calls (a tool that looks at one frame of a drawing
// device, while no other thread uses it), or with bOn false ends it; a record-backend device then
// logs no more. False for an object that is not a device of this layer.
bool SetCallLogging(IDirect3DDevice8* pDevice, bool bOn);

struct CResourceAudit {
    int nLive = 0;              // resources not yet destroyed
    int nDefaultPoolAlive = 0;  // of those, in D3DPOOL_DEFAULT (these block Reset)
    int nOutstandingLocks = 0;  // locks not yet matched by an unlock
};
[[nodiscard]] CResourceAudit AuditResources(IDirect3DDevice8* pDevice);

}  // namespace platform::d3d
