#pragma once
// The Direct3D 8 interfaces the client draws through, on our own device (OpenGL, or the recording
// backend for tests). Methods keep the Windows names, arguments and HRESULTs.
//
// Threads: Direct3DCreate8, the IDirect3D8 queries and CreateDevice run on the thread that will
// draw (the device thread). Resources may be created, locked, filled and released from any
// thread (the device is always multithreaded); their GL objects are made lazily on the device
// thread. Every other device method is device-thread only, checked when validation is on.
// Invalid calls return D3DERR_INVALIDCALL and are reported once through the validation handler.
#include <kv/base/ComObject.h>
#include <kv/d3d8/D3D8Types.h>

#include <cstdint>
#include <vector>

class IDirect3DDevice8;

class IDirect3DResource8 : public platform::IUnknownLike {
public:
    virtual HRESULT GetDevice(
        IDirect3DDevice8** ppDevice) = 0;  // added reference; D3DERR_INVALIDCALL after the device is gone
    virtual DWORD SetPriority(DWORD nPriority) = 0;
    virtual DWORD GetPriority() = 0;
    virtual void PreLoad() = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
};

class IDirect3DSurface8 : public platform::IUnknownLike {
public:
    virtual HRESULT GetDevice(IDirect3DDevice8** ppDevice) = 0;
    virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
    // pRect nullptr locks the whole surface. The pointer stays valid until UnlockRect.
    virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture8 : public IDirect3DResource8 {
public:
    virtual DWORD SetLOD(DWORD LODNew) = 0;
    virtual DWORD GetLOD() = 0;
    virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
public:
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) = 0;  // added reference
    virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(UINT Level) = 0;
    virtual HRESULT AddDirtyRect(const RECT* pDirtyRect) = 0;
};

// Six faces in D3DCUBEMAP_FACES order, each a square mip chain of EdgeLength; row 0 of a face is
// its top row as seen from the centre of the cube looking along the face's axis.
class IDirect3DCubeTexture8 : public IDirect3DBaseTexture8 {
public:
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                                      IDirect3DSurface8** ppCubeMapSurface) = 0;  // added reference
    virtual HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect,
                             const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) = 0;
    virtual HRESULT AddDirtyRect(D3DCUBEMAP_FACES FaceType, const RECT* pDirtyRect) = 0;
};

class IDirect3DVertexBuffer8 : public IDirect3DResource8 {
public:
    // SizeToLock 0 with OffsetToLock 0 locks the whole buffer.
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DIndexBuffer8 : public IDirect3DResource8 {
public:
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DDevice8 : public platform::IUnknownLike {
public:
    // D3D_OK, D3DERR_DEVICELOST while lost, D3DERR_DEVICENOTRESET once it may be reset.
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS8* pCaps) = 0;
    virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT GetCreationParameters(UINT* pAdapter, D3DDEVTYPE* pType, HWND* pFocus,
                                          DWORD* pBehaviour) = 0;
    // Cursor calls are accepted and change nothing visible.
    virtual HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface8* pCursorBitmap) = 0;
    virtual void SetCursorPosition(int X, int Y, DWORD Flags) = 0;
    virtual BOOL ShowCursor(BOOL bShow) = 0;
    // Fails with D3DERR_INVALIDCALL while a default-pool resource (render targets and depth
    // surfaces included) is alive, and the device then waits for a successful Reset
    // (D3DERR_DEVICENOTRESET). On success every render and stage state, transform, viewport,
    // binding and the render target are back at their defaults; managed resources stay.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
    // All four arguments must be null.
    virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const void* pDirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                  IDirect3DSurface8** ppBackBuffer) = 0;
    virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                  D3DPOOL Pool, IDirect3DTexture8** ppTexture) = 0;
    // Levels 0 makes the full chain. Default and managed pools; no render-target cubes.
    virtual HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                      D3DPOOL Pool, IDirect3DCubeTexture8** ppCubeTexture) = 0;
    virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer8** ppVertexBuffer) = 0;
    virtual HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer8** ppIndexBuffer) = 0;
    virtual HRESULT CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                       IDirect3DSurface8** ppSurface) = 0;
    // The surface drawn into (the back buffer until SetRenderTarget), added reference.
    virtual HRESULT GetRenderTarget(IDirect3DSurface8** ppRenderTarget) = 0;
    // D16 or D24X8 without multisampling; a default-pool resource that blocks Reset while referenced.
    virtual HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample,
                                              IDirect3DSurface8** ppSurface) = 0;
    // pRenderTarget: the back buffer or level 0 of a D3DUSAGE_RENDERTARGET texture; nullptr keeps
    // the current one. pNewZStencil nullptr draws without depth. Colour and depth of different
    // sizes is an invalid call. The viewport becomes the whole target.
    virtual HRESULT SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) = 0;
    // The depth surface drawn with, added reference; D3DERR_NOTFOUND when drawing without depth.
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Clears the viewport of the current render target, cut to the rectangles when Count > 0.
    virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                          DWORD Stencil) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
    virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT8* pViewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT8* pViewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL8* pMaterial) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL8* pMaterial) = 0;
    virtual HRESULT SetLight(DWORD Index, const D3DLIGHT8* pLight) = 0;
    virtual HRESULT LightEnable(DWORD Index, BOOL Enable) = 0;
    // Plane (a, b, c, d) of Index 0..5; D3DERR_INVALIDCALL for a null plane or a larger index.
    virtual HRESULT SetClipPlane(DWORD Index, const float* pPlane) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
    virtual HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) = 0;  // added reference
    virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) = 0;    // nullptr unbinds
    virtual HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
    virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT MinIndex, UINT NumVertices,
                                         UINT StartIndex, UINT PrimitiveCount) = 0;
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                           UINT NumVertexIndices, UINT PrimitiveCount, const void* pIndexData,
                                           D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                           UINT VertexStreamZeroStride) = 0;
    // Handle: an FVF code, or a vertex shader handle (bit 0 set, which FVF codes never have). Any
    // other value, a deleted handle or a pixel handle is D3DERR_INVALIDCALL and leaves the binding
    // invalid: draws are refused until a valid value is set (deleting the bound shader does the same).
    virtual HRESULT SetVertexShader(DWORD Handle) = 0;
    virtual HRESULT GetVertexShader(DWORD* pHandle) = 0;
    // 0 for fixed-function pixel processing, or a live pixel shader handle; as SetVertexShader else.
    virtual HRESULT SetPixelShader(DWORD Handle) = 0;
    virtual HRESULT GetPixelShader(DWORD* pHandle) = 0;
    // Any thread: they check the declaration and the function buffer of D3DXAssembleShaderFromFileA
    // and store them; GL programs are made on the device thread at the first draw. Usage must be 0.
    // A refused Create writes 0xFFFFFFFF; handles are never reused while the device lives.
    virtual HRESULT CreateVertexShader(const DWORD* pDeclaration, const DWORD* pFunction, DWORD* pHandle,
                                       DWORD Usage) = 0;
    virtual HRESULT CreatePixelShader(const DWORD* pFunction, DWORD* pHandle) = 0;
    virtual HRESULT DeleteVertexShader(DWORD Handle) = 0;
    virtual HRESULT DeletePixelShader(DWORD Handle) = 0;
    // Registers c0..c95 (vertex) or c0..c7 (pixel), four floats each; a range past the last register
    // is refused whole. Constants belong to the device and survive shader switches.
    virtual HRESULT SetVertexShaderConstant(DWORD Register, const void* pConstantData,
                                            DWORD ConstantCount) = 0;
    virtual HRESULT SetPixelShaderConstant(DWORD Register, const void* pConstantData,
                                           DWORD ConstantCount) = 0;
    virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) = 0;
};

class IDirect3D8 : public platform::IUnknownLike {
public:
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER8* pIdentifier) = 0;
    virtual UINT GetAdapterModeCount(UINT Adapter) = 0;
    virtual HRESULT EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                    D3DFORMAT BackBufferFormat, BOOL Windowed) = 0;
    virtual HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                      DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                           D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) = 0;
    // D3DERR_NOTAVAILABLE when no context can be made on the focus window.
    virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice8** ppReturnedDeviceInterface) = 0;
};

// Returns the backend named by the KV_D3D_BACKEND setting ("gl", the default, or "record"), or
// nullptr when SDKVersion is not 220 or the backend is unknown. The caller owns one reference.
[[nodiscard]] IDirect3D8* Direct3DCreate8(UINT SDKVersion);

namespace platform::d3d {

// Test hook: the device reports D3DERR_DEVICELOST until RestoreLostDevice (or, as when a
// minimised full-screen window comes back, the next TestCooperativeLevel after restore) and then
// D3DERR_DEVICENOTRESET until a successful Reset.
void SimulateDeviceLost(IDirect3DDevice8* pDevice);
void RestoreLostDevice(IDirect3DDevice8* pDevice);

// Uploads up to nBudgetBytes of pending texture and buffer data to the GPU (device thread only;
// BeginScene calls it with a default budget). Returns the bytes uploaded; 0 on the record backend.
size_t FlushUploads(IDirect3DDevice8* pDevice, size_t nBudgetBytes);

// Turns the diagnostic checks of one device on or off (the KV_VALIDATE setting chooses at
// creation): device-thread assertions, declared index ranges, GL error reports. The checks that
// protect memory (draw ranges against buffer sizes, indices against the vertex buffer, lock
// ranges) hold either way.
void SetDiagnosticChecks(IDirect3DDevice8* pDevice, bool bOn);

// Reports each invalid call once per distinct text: szWhat names the method and the rule. The
// default handler writes one line to stderr; tests install one that fails the test.
using ValidationHandler = void (*)(const char* szWhat);
void SetValidationHandler(ValidationHandler handler);  // nullptr restores the default

// The pixels of a surface as 0xAARRGGBB, top row first (back buffer, texture level, image
// surface). Device thread for the back buffer. False when the surface cannot be read.
[[nodiscard]] bool ReadSurfacePixels(IDirect3DSurface8* pSurface, std::vector<uint32_t>& argb, UINT& nWidth,
                                     UINT& nHeight);

// The GL programs a device holds (fixed-function and shader pairs); 0 on the record backend.
[[nodiscard]] size_t LinkedProgramCount(IDirect3DDevice8* pDevice);

// Test hook: the shader versions a device reports in its caps (and the highest it creates), in
// place of the KV_REPORT_SHADERS setting; for example pixel shader 1.3 (0xFFFF0103).
void SetReportedShaderVersions(IDirect3DDevice8* pDevice, DWORD nVertexVersion, DWORD nPixelVersion);

// Chooses the backend for Direct3DCreate8 in this process ("gl" or "record"); nullptr goes back
// to the KV_D3D_BACKEND setting. For tests that need both in one program.
void SetBackendForTests(const char* szBackend);

}  // namespace platform::d3d
