#pragma once
// CRenderer owns Direct3D for the client: it builds the device list, creates the device for the
// game window, runs one frame per call, survives device loss, switches display modes and shows
// start-up and device errors. The application derives from it and fills the hooks. Main thread.
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Window.h>

#include <cstdint>

#include "engine/math/Matrix4.h"
#include "engine/renderer/DeviceInfo.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/ReleasePtr.h"

class CCamera;
class CBaseTexture;
class CTexture;
class CSurface;
class CVertexBuffer;
class CIndexBuffer;

// Rows of CRenderer::m_nDrawStats, one per draw wrapper.
constexpr int DRAWSTATS_INDEXED = 0;
constexpr int DRAWSTATS_PRIMITIVE = 1;
constexpr int DRAWSTATS_INDEXED_UP = 2;
constexpr int DRAWSTATS_PRIMITIVE_UP = 3;

// Error codes of the framework (shown by CRenderer::DisplayErrorMsg).
constexpr HRESULT D3DAPPERR_NODIRECT3D = static_cast<HRESULT>(0x82000001u);
constexpr HRESULT D3DAPPERR_NOWINDOW = static_cast<HRESULT>(0x82000002u);
constexpr HRESULT D3DAPPERR_NOCOMPATIBLEDEVICES = static_cast<HRESULT>(0x82000003u);
constexpr HRESULT D3DAPPERR_NOWINDOWABLEDEVICES = static_cast<HRESULT>(0x82000004u);
constexpr HRESULT D3DAPPERR_NOHARDWAREDEVICE = static_cast<HRESULT>(0x82000005u);
constexpr HRESULT D3DAPPERR_HALNOTCOMPATIBLE = static_cast<HRESULT>(0x82000006u);
constexpr HRESULT D3DAPPERR_NOWINDOWEDHAL = static_cast<HRESULT>(0x82000007u);
constexpr HRESULT D3DAPPERR_NODESKTOPHAL = static_cast<HRESULT>(0x82000008u);
constexpr HRESULT D3DAPPERR_NOHALTHISMODE = static_cast<HRESULT>(0x82000009u);
constexpr HRESULT D3DAPPERR_NONZEROREFCOUNT = static_cast<HRESULT>(0x8200000Au);
constexpr HRESULT D3DAPPERR_MEDIANOTFOUND = static_cast<HRESULT>(0x8200000Bu);
constexpr HRESULT D3DAPPERR_RESIZEFAILED = static_cast<HRESULT>(0x8200000Cu);
constexpr HRESULT D3DAPPERR_NULLREFDEVICE = static_cast<HRESULT>(0x8200000Du);

// DisplayErrorMsg kinds.
constexpr int MSGERR_APPMUSTEXIT = 1;
constexpr int MSGWARN_SWITCHEDTOREF = 2;

class CRenderer {
public:
    static constexpr UINT kMaxAdapters = 10;

    CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;
    // Calls ReleaseDevice.
    virtual ~CRenderer();

    // The hooks; each returns an HRESULT-style int, negative for failure. The base versions do
    // nothing and return 0.
    virtual HRESULT ApplyWindowStyle();
    virtual HRESULT CheckDeviceCaps(D3DCAPS8* pCaps, DWORD dwBehavior, D3DFORMAT format);
    virtual HRESULT OnInitApp();
    virtual HRESULT OnCreateDeviceObjects();
    virtual HRESULT OnResetDevice();
    virtual HRESULT OnUpdateFrame();
    virtual HRESULT OnRenderFrame();
    virtual HRESULT OnLostDevice();
    virtual HRESULT OnDestroyDeviceObjects();
    virtual HRESULT OnExitApp();

    // hInstance is not used; the window must exist. 0 on success; a failure is shown (kind 1).
    virtual HRESULT Create(HINSTANCE hInstance, HWND hWnd);
    // 0 or 1 (see the message table of the framework).
    virtual LRESULT HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Nests; returns the pause count shared by every renderer.
    virtual int Pause(bool bPause);
    // View and projection from the camera, stored and set on the device.
    virtual void SetupCamera(CCamera* pCamera);

    // One frame: 0 when drawn or skipped (lost device, no elapsed time), else the failure.
    HRESULT RunFrame();
    // Switches to the settings' mode (0 sizes keep the current mode's) and writes back the mode
    // actually set. 0, or E_FAIL when the reset failed.
    HRESULT ApplyDisplaySettings(CDisplaySettings* pSettings);

    HRESULT InitDevice();
    HRESULT ResetDevice();
    HRESULT ReleaseDevice();
    HRESULT BuildDeviceList();
    // The first depth format, in the framework's order, that the adapter offers with format.
    [[nodiscard]] bool FindDepthStencilFormat(UINT nAdapter, D3DDEVTYPE type, D3DFORMAT format,
                                              D3DFORMAT* pDepthStencilFormat);
    void SelectMode(CDeviceInfo* pDevice, UINT nWidth, UINT nHeight, int nBits);
    // Shows the code's text (kind 1 also closes the window) and returns the code.
    HRESULT DisplayErrorMsg(HRESULT hr, int nKind);

    // The device wrappers: every drawing call goes through these. None remembers what it passed,
    // so a repeated value reaches the device again. Each returns the device's HRESULT; a call
    // skipped by a lock returns 0; one that needs a resource wrapper and gets none returns E_FAIL
    // without touching the device, and so does every wrapper while there is no device (before
    // InitDevice, after ReleaseDevice). Main thread, except the Create ones (any thread).
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Clear(DWORD dwCount, const D3DRECT* pRects, DWORD dwFlags, D3DCOLOR color, float fZ,
                  DWORD dwStencil);
    // Fills the wrapper with a new depth surface (empty when the device refuses it).
    HRESULT CreateDepthStencilSurface(UINT nWidth, UINT nHeight, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, CSurface* pSurface);
    HRESULT CreateIndexBuffer(UINT nLength, DWORD dwUsage, D3DFORMAT format, D3DPOOL pool,
                              CIndexBuffer* pBuffer);
    HRESULT CreateTexture(UINT nWidth, UINT nHeight, UINT nLevels, DWORD dwUsage, D3DFORMAT format,
                          D3DPOOL pool, CTexture* pTexture);
    HRESULT CreateVertexBuffer(UINT nLength, DWORD dwUsage, DWORD dwFVF, D3DPOOL pool,
                               CVertexBuffer* pBuffer);
    // Each adds nPrimitives to its statistics row before calling the device.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT nStartVertex, UINT nPrimitives);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT nMinIndex, UINT nVertices, UINT nStartIndex,
                                 UINT nPrimitives);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT nPrimitives, const void* pVertices, UINT nStride);
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT nMinIndex, UINT nVertices, UINT nPrimitives,
                                   const void* pIndices, D3DFORMAT indexFormat, const void* pVertices,
                                   UINT nStride);
    // Fills the wrapper with the current colour target (an added reference the wrapper owns).
    HRESULT GetRenderTarget(CSurface* pSurface);
    // Fills the wrapper with the current depth surface; empty, with the device's D3DERR_NOTFOUND,
    // while drawing without one.
    HRESULT GetDepthStencilSurface(CSurface* pSurface);
    // Either wrapper may be null: a null target keeps the current colour target, a null depth
    // draws without depth. Empty wrappers pass NULL the same way.
    HRESULT SetRenderTarget(CSurface* pTarget, CSurface* pDepth);
    // A negative index is E_FAIL.
    HRESULT LightEnable(int nIndex, BOOL bEnable);
    HRESULT SetLight(int nIndex, const D3DLIGHT8* pLight);
    HRESULT SetClipPlane(int nIndex, const float* pPlane);
    HRESULT SetMaterial(const D3DMATERIAL8* pMaterial);
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const CMatrix4* pMatrix);
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const CMatrix4* pMatrix);
    HRESULT SetViewport(const D3DVIEWPORT8* pViewport);
    HRESULT SetIndices(CIndexBuffer* pBuffer, UINT nBaseVertex);
    HRESULT SetStreamSource(UINT nStream, CVertexBuffer* pBuffer, UINT nStride);
    // dwHandle: an FVF code for fixed-function vertex processing, or a vertex shader handle.
    HRESULT SetVertexShader(DWORD dwHandle);
    // 0 (fixed function) or a pixel shader handle.
    HRESULT SetPixelShader(DWORD dwHandle);
    // Plain forwards to the device's shader calls.
    HRESULT CreatePixelShader(const DWORD* pFunction, DWORD* pHandle);
    HRESULT CreateVertexShader(const DWORD* pDeclaration, const DWORD* pFunction, DWORD* pHandle,
                               DWORD dwUsage);
    HRESULT DeletePixelShader(DWORD dwHandle);
    HRESULT DeleteVertexShader(DWORD dwHandle);
    HRESULT SetVertexShaderConstant(DWORD dwRegister, const void* pData, DWORD dwCount);
    HRESULT SetPixelShaderConstant(DWORD dwRegister, const void* pData, DWORD dwCount);
    // Skipped while m_nRenderStateLock is non-zero; under m_bMirror the cull mode's CW and CCW swap.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD dwValue);
    // Skipped while the stage's texture lock is non-zero; a null wrapper unbinds the stage.
    HRESULT SetTexture(DWORD dwStage, CBaseTexture* pTexture);
    // Skipped while the stage's stage-state lock is non-zero.
    HRESULT SetTextureStageState(DWORD dwStage, D3DTEXTURESTAGESTATETYPE type, DWORD dwValue);
    // Empties every debug text line; returns 0.
    int ClearDebugText();
    // Zeroes the four draw statistics rows (RunFrame does it at the start of every frame).
    void ClearDrawStats();

    // Where Create gets its Direct3D object; tests hand in a scripted one. nullptr: Direct3DCreate8.
    using Direct3DFactory = IDirect3D8* (*)();
    void SetDirect3DFactoryForTests(Direct3DFactory factory) { m_pfnCreateD3D = factory; }

    CAdapterInfo m_Adapters[kMaxAdapters];
    UINT m_dwNumAdapters = 0;
    UINT m_dwAdapter = 0;
    bool m_bWindowed = false;
    bool m_bActive = false;
    bool m_bReady = false;
    bool m_bFrameMoving = true;
    bool m_bSingleStep = false;
    D3DPRESENT_PARAMETERS m_d3dpp{};
    HWND m_hWnd = nullptr;
    HWND m_hWndFocus = nullptr;
    HMENU m_hMenu = nullptr;
    CReleasePtr<IDirect3D8> m_pD3D;              // released after the device (declared first)
    CReleasePtr<IDirect3DDevice8> m_pd3dDevice;  // null without a device
    D3DCAPS8 m_d3dCaps{};
    D3DSURFACE_DESC m_d3dsdBackBuffer{};  // Width and Height: the screen size every drawer reads
    DWORD m_dwCreateFlags = 0;
    DWORD m_dwWindowStyle = 0;
    RECT m_rcWindowBounds{};
    RECT m_rcWindowClient{};
    float m_fTime = 0.0f;
    float m_fElapsedTime = 0.0f;
    // Frames RunFrame has drawn (a skipped call does not count). Whatever must step once per
    // frame although several targets of one frame draw it compares this with the number of its
    // last step.
    std::uint32_t m_nFrameNumber = 0;
    float m_fFPS = 0.0f;
    char m_strDeviceStats[90] = {};
    char m_strFrameStats[90] = {};
    const char* m_strWindowTitle = "";
    bool m_bUseDepthBuffer = true;
    DWORD m_dwMinDepthBits = 24;
    DWORD m_dwMinStencilBits = 0;
    bool m_bShowCursorWhenFullscreen = false;
    bool m_bClipCursorWhenFullscreen = false;
    char m_strDebugText[100][256] = {};
    // While set, the scene is drawn mirrored, so the cull mode's winding is swapped.
    bool m_bMirror = false;
    // Nesting counters: a pass that must keep its states increments them around foreign code.
    int16_t m_nRenderStateLock = 0;
    int16_t m_nTextureLock[8] = {};
    int16_t m_nStageStateLock[8] = {};
    // Primitives drawn this frame per wrapper (DRAWSTATS_*) and primitive type - 1.
    int m_nDrawStats[4][6] = {};
    CMatrix4 m_matView;
    CMatrix4 m_matProj;
    CMatrix4 m_matInvView;

private:
    void SetupCursor();
    void DescribeDevice(const CAdapterInfo& adapter, const CDeviceInfo& device, DWORD dwBehavior);

    Direct3DFactory m_pfnCreateD3D = nullptr;
    DWORD m_dwFrames = 0;        // frames since the last statistics line
    double m_fLastReport = 0.0;  // FrameTimer(4) of the last statistics line
};

// Formats like printf into debug line nLine (0..99, others are ignored), cut at 255 characters.
void SetDebugText(CRenderer* pRenderer, int nLine, const char* szFormat, ...)
    __attribute__((format(printf, 3, 4)));
