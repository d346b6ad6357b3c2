#pragma once
// The half of the device both backends share: argument checks, the state shadow with the D3D8
// defaults, the resource store with CPU copies, device loss and Reset's rules, and the call log
// hook. A backend derives from it and draws, clears and presents in the Backend* hooks, which the
// front calls only after the arguments passed every check.
#include "core/DepthSurface.h"
#include "core/Resources.h"
#include "core/ShaderTable.h"

#include <kv/d3d8/CallLog.h>

#include <atomic>
#include <memory>

namespace platform::d3d {

struct CDrawCall {
    const char* szMethod;
    D3DPRIMITIVETYPE type;
    UINT nPrimitives;
    UINT nVertices;         // vertices the primitives use (non-indexed) or the vertex range (indexed)
    const BYTE* pVertices;  // UP draws: the caller's data, first vertex used
    UINT nStride;
    CVertexBuffer8* pVertexBuffer;  // buffer draws
    UINT nStartVertex;              // buffer draws: first vertex (already includes the base of SetIndices)
    const void* pIndices;           // indexed UP draws
    CIndexBuffer8* pIndexBuffer;
    D3DFORMAT indexFormat;
    UINT nStartIndex;
    UINT nIndices;
    UINT nMinIndex;      // indexed draws: the smallest and largest index the draw reads (before
    UINT nMaxIndex = 0;  // the base vertex), for glDrawRangeElements
    UINT nReadSize = 0;  // bytes one vertex reads from its start: the FVF stride or the declaration's size
    std::shared_ptr<const CShaderObject> pVertexShader = nullptr;  // null: the FVF in the state
    std::shared_ptr<const CShaderObject> pPixelShader = nullptr;   // null: the texture stages
};

void SetDefaultState(CDeviceState& s, bool bAutoDepth);

class CDeviceFront : public CComObject<IDirect3DDevice8> {
public:
    CDeviceFront(UINT adapter, HWND hFocus, DWORD behaviour, const D3DPRESENT_PARAMETERS& pp,
                 const D3DDISPLAYMODE& desktop);
    ~CDeviceFront() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS8* pCaps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* pMode) override;
    HRESULT GetCreationParameters(UINT* pAdapter, D3DDEVTYPE* pType, HWND* pFocus,
                                  DWORD* pBehaviour) override;
    HRESULT SetCursorProperties(UINT, UINT, IDirect3DSurface8*) override { return D3D_OK; }
    void SetCursorPosition(int, int, DWORD) override {}
    BOOL ShowCursor(BOOL bShow) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pp) override;
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override;
    HRESULT GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** pp) override;
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture8** pp) override;
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DCubeTexture8** pp) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer8** pp) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer8** pp) override;
    HRESULT CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format, IDirect3DSurface8** pp) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** pp) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                      D3DMULTISAMPLE_TYPE MultiSample, IDirect3DSurface8** pp) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** pp) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                  DWORD Stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL8* pMaterial) override;
    HRESULT SetLight(DWORD Index, const D3DLIGHT8* pLight) override;
    HRESULT LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** pp) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE Type, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, UINT MinIndex, UINT NumVertices, UINT StartIndex,
                                 UINT PrimitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE Type, UINT PrimitiveCount, const void* pData,
                            UINT Stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE Type, UINT MinVertexIndex, UINT NumVertexIndices,
                                   UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexData, UINT Stride) override;
    HRESULT SetVertexShader(DWORD Handle) override;
    HRESULT GetVertexShader(DWORD* pHandle) override;
    HRESULT SetPixelShader(DWORD Handle) override;
    HRESULT GetPixelShader(DWORD* pHandle) override;
    HRESULT CreateVertexShader(const DWORD* pDeclaration, const DWORD* pFunction, DWORD* pHandle,
                               DWORD Usage) override;
    HRESULT CreatePixelShader(const DWORD* pFunction, DWORD* pHandle) override;
    HRESULT DeleteVertexShader(DWORD Handle) override;
    HRESULT DeletePixelShader(DWORD Handle) override;
    HRESULT SetVertexShaderConstant(DWORD Register, const void* pConstantData, DWORD ConstantCount) override;
    HRESULT SetPixelShaderConstant(DWORD Register, const void* pConstantData, DWORD ConstantCount) override;
    HRESULT SetClipPlane(DWORD Index, const float* pPlane) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) override;

    void SetLost(int nLost) { m_nLost.store(nLost, std::memory_order_release); }
    void SetTargetsRefused(bool bRefused) { m_bRefuseTargets.store(bRefused); }
    void SetShaderVersions(DWORD nVertex, DWORD nPixel) {
        m_nReportVertex.store(nVertex);
        m_nReportPixel.store(nPixel);
    }
    [[nodiscard]] CCallLog* Log() { return m_pLog.get(); }
    // A log of the calls from now on (a new, empty one), or none.
    void SetLogging(bool bOn) {
        if (bOn)
            EnableLog();
        else
            m_pLog.reset();
    }
    [[nodiscard]] CResourceAudit Audit();
    [[nodiscard]] const std::shared_ptr<CDeviceShared>& Shared() const { return m_shared; }
    virtual size_t BackendFlushUploads(size_t nBudget) {
        (void)nBudget;
        return 0;
    }
    [[nodiscard]] virtual size_t BackendProgramCount() const { return 0; }
    // 0xAARRGGBB, top row first, of the back buffer.
    virtual bool BackendReadBackBuffer(std::vector<uint32_t>& argb, UINT& w, UINT& h) = 0;
    // The same for a render-target texture (device thread).
    virtual bool BackendReadTarget(CTexture8& target, std::vector<uint32_t>& argb, UINT& w, UINT& h) = 0;

protected:
    virtual void BackendBeginScene() {}
    virtual void BackendClear(const RECT& rect, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;
    virtual void BackendDraw(const CDrawCall& draw) = 0;
    virtual void BackendPresent() = 0;
    virtual void BackendReset() = 0;  // after the front has reset its state and the back-buffer size
    // Whether render-target textures keep a CPU copy (the recording backend clears into it).
    [[nodiscard]] virtual bool BackendKeepsTargetPixels() const { return false; }

    void EnableLog() { m_pLog = std::make_unique<CCallLog>(); }
    [[nodiscard]] bool OnDeviceThread(const char* szMethod);
    void LogCall(const char* szMethod, DWORD a = 0, DWORD b = 0, DWORD c = 0);
    HRESULT SubmitDraw(CDrawCall& draw);
    // The vertex and pixel sides of the next draw: sets draw.nReadSize and the shader objects, and
    // *pnMinStride to the least stride the vertex side accepts. Null when they can draw, else why not.
    [[nodiscard]] const char* BindDrawSides(CDrawCall& draw, UINT* pnMinStride);
    void ResetState();
    void ReleaseBindings();  // textures, streams, and the targets back to the back buffer and auto depth
    // The texture drawn into, or nullptr while drawing into the back buffer.
    [[nodiscard]] CTexture8* TargetTexture() const;

    std::shared_ptr<CDeviceShared> m_shared;
    UINT m_nAdapter;
    HWND m_hFocus;
    DWORD m_nBehaviour;
    D3DPRESENT_PARAMETERS m_pp;
    D3DDISPLAYMODE m_desktop;
    CDeviceState m_state{};
    IDirect3DBaseTexture8* m_apTextures[kD3DMaxStages] = {};  // each holds a reference
    CVertexBuffer8* m_pStream = nullptr;                      // holds a reference
    UINT m_nStreamStride = 0;
    CIndexBuffer8* m_pIndices = nullptr;  // holds a reference
    UINT m_nBaseVertex = 0;
    CSurface8* m_pBackBuffer = nullptr;      // the device's own reference
    CDepthSurface8* m_pAutoDepth = nullptr;  // the device's own; bound only with EnableAutoDepthStencil
    CSurface8* m_pRenderTarget = nullptr;    // holds a reference: the back buffer or a target texture's level
    CDepthSurface8* m_pDepth = nullptr;      // holds a reference; nullptr draws without depth
    std::atomic<int> m_nLost{0};             // 0 ok, 1 lost, 2 not reset
    CShaderTable m_shaders;
    std::atomic<DWORD> m_nReportVertex;  // shader versions in the caps, and the highest created
    std::atomic<DWORD> m_nReportPixel;
    std::atomic<bool> m_bRefuseTargets{false};  // render-target textures answer out of video memory
    bool m_bInScene = false;
    int m_nCursorShown = 0;

private:
    void BindTargets(CSurface8* pColor, CDepthSurface8* pDepth);
    // Direct3D 8 leaves stream 0 (and after an indexed one, the indices) unset after a UP draw.
    void UnsetUserPointerSources(bool bIndices);

    std::unique_ptr<CCallLog> m_pLog;
};

}  // namespace platform::d3d
