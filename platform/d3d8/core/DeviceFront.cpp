/*
 * Implements the half of the Direct3D 8 device that does not depend on the backend. Setters check
 * their arguments and record them in m_state or in counted bindings. The four draw calls each fill
 * a CDrawCall, let BindDrawSides add the shaders, check their ranges and end in SubmitDraw, which
 * logs the draw and passes it to the backend. m_nLost steers the whole: 0 is a working device, 1 a
 * lost one and 2 one that waits for Reset. The free functions at the end reach the device through
 * a dynamic_cast.
 */
#include "core/DeviceFront.h"

#include "core/Caps.h"
#include "core/CubeTexture.h"
#include "core/Declaration.h"
#include "core/Fvf.h"
#include "core/StateValues.h"

#include <kv/base/Config.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3d8/TargetRefusal.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform::d3d {
namespace {

// Render states are DWORDs, and those that mean a float carry its bit pattern: 1.0f is stored as
// 0x3F800000, not as 1. Copying the bytes keeps within the language's aliasing rules.
DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

D3DMATRIX Identity() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// Direct3D multiplies row vectors from the left, so in the product a acts first and b second. The
// sums build up in a local that starts at zero, which lets a caller assign the result to one of
// the operands.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// Maps a transform number to its matrix inside the state, so that setting, reading and multiplying
// share one list of accepted transforms. Texture matrices are counted from D3DTS_TEXTURE0:
// D3DTS_TEXTURE3 gives texture[3]. Callers report the null result as an unknown transform.
D3DMATRIX* TransformSlot(CDeviceState& s, D3DTRANSFORMSTATETYPE t) {
    if (t == D3DTS_WORLD) return &s.world;
    if (t == D3DTS_VIEW) return &s.view;
    if (t == D3DTS_PROJECTION) return &s.projection;
    if (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) return &s.texture[t - D3DTS_TEXTURE0];
    return nullptr;
}

bool IsPrimitiveType(D3DPRIMITIVETYPE t) {
    return t >= D3DPT_POINTLIST && t <= D3DPT_TRIANGLEFAN;
}

}  // namespace

// Puts the whole state block at the Direct3D start values. The block is zeroed first, so the lines
// below name only what does not start at 0; lights, shader constants, clip planes and the shader
// handles are cleared by the same step. A new member that must start at another value needs a line
// here.
void SetDefaultState(CDeviceState& s, bool bAutoDepth) {
    std::memset(&s, 0, sizeof s);
    DWORD* rs = s.rs;
    // Depth testing starts switched on only if the device was asked for its own depth surface,
    // since otherwise none is bound.
    rs[D3DRS_ZENABLE] = bAutoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_PATCHSEGMENTS] = FloatBits(1.0f);
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONORDER] = D3DORDER_CUBIC;
    rs[D3DRS_NORMALORDER] = D3DORDER_LINEAR;
    // Only stage 0 works at the start: it multiplies the texture with the current colour, which in
    // the first stage is the diffuse colour, and takes alpha from the texture. The other stages
    // are disabled, but each is already set to read the coordinate set with its own number.
    for (DWORD i = 0; i < kD3DMaxStages; ++i) {
        DWORD* t = s.tss[i];
        t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = i;
        t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
        t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        s.texture[i] = Identity();
    }
    s.world = s.view = s.projection = Identity();
    s.material = D3DMATERIAL8{};
}

CDeviceFront::CDeviceFront(UINT adapter, HWND hFocus, DWORD behaviour, const D3DPRESENT_PARAMETERS& pp,
                           const D3DDISPLAYMODE& desktop)
    : m_shared(std::make_shared<CDeviceShared>()),
      m_nAdapter(adapter),
      m_hFocus(hFocus),
      m_nBehaviour(behaviour),
      m_pp(pp),
      m_desktop(desktop) {
    // The stored parameters get real values in place of the "choose for me" ones, as later code
    // reads the format and count from m_pp directly.
    if (m_pp.BackBufferFormat == D3DFMT_UNKNOWN) m_pp.BackBufferFormat = desktop.Format;
    if (m_pp.BackBufferCount == 0) m_pp.BackBufferCount = 1;
    // Resources hold m_shared and may outlive the device, so they find it through this plain
    // pointer, which the destructor sets to null again.
    m_shared->m_pDevice = this;
    // The extra checks are on unless the setting is exactly "0"; SetDiagnosticChecks can change
    // this later.
    m_shared->m_bValidate = std::strcmp(GetSetting("KV_VALIDATE", "1"), "0") != 0;
    D3DCAPS8 caps;
    FillCaps(caps);
    // The shader versions are copied out of the caps because they can be changed on a running
    // device. GetDeviceCaps and the two shader creation calls read these members and not the caps
    // again.
    m_nReportVertex = caps.VertexShaderVersion;
    m_nReportPixel = caps.PixelShaderVersion;
    m_pBackBuffer =
        new CSurface8(m_shared, m_pp.BackBufferWidth, m_pp.BackBufferHeight, m_pp.BackBufferFormat, true);
    // Made even when the application wants no automatic depth surface, so that a later Reset can
    // switch it on by giving it a size and format. Until then it exists but is not bound.
    m_pAutoDepth =
        new CDepthSurface8(m_shared, m_pp.BackBufferWidth, m_pp.BackBufferHeight,
                           m_pp.EnableAutoDepthStencil ? m_pp.AutoDepthStencilFormat : D3DFMT_D24X8, true);
    // Called when both implicit surfaces exist, because ReleaseBindings not only drops bindings
    // but also binds the back buffer as the first render target.
    ResetState();
    ReleaseBindings();
}

// The order matters. ReleaseBindings ends by binding the implicit surfaces again, so BindTargets
// has to drop those references before the device gives up its own. The back pointer is cleared
// last and under the mutex, as resources that live on still share m_shared.
CDeviceFront::~CDeviceFront() {
    ReleaseBindings();
    BindTargets(nullptr, nullptr);
    m_pAutoDepth->Release();
    m_pBackBuffer->Release();
    std::lock_guard<std::mutex> lock(m_shared->m_mutex);
    m_shared->m_pDevice = nullptr;
}

// Restores the recorded state but leaves textures, buffers and targets alone; those belong to
// ReleaseBindings. The viewport is set after the defaults because these zero the whole block. For
// an 800 by 600 back buffer it becomes 0, 0, 800, 600 with depth 0 to 1.
void CDeviceFront::ResetState() {
    SetDefaultState(m_state, m_pp.EnableAutoDepthStencil != 0);
    m_state.viewport = D3DVIEWPORT8{0, 0, m_pp.BackBufferWidth, m_pp.BackBufferHeight, 0.0f, 1.0f};
    m_state.fvf = 0;
}

// Gives back each reference the device holds on the caller's textures and buffers, then returns to
// the implicit targets. The depth surface is bound only if m_pp asks for one, so the result
// depends on the parameters in force at the time of the call.
void CDeviceFront::ReleaseBindings() {
    for (IDirect3DBaseTexture8*& p : m_apTextures) {
        if (p) p->Release();
        p = nullptr;
    }
    if (m_pStream) m_pStream->Release();
    if (m_pIndices) m_pIndices->Release();
    m_pStream = nullptr;
    m_pIndices = nullptr;
    m_nStreamStride = m_nBaseVertex = 0;
    BindTargets(m_pBackBuffer, m_pp.EnableAutoDepthStencil ? m_pAutoDepth : nullptr);
}

// New references are taken before old ones are given back. Binding the surface that is already
// bound would otherwise destroy it if the device held the last reference. Either pointer may be
// null, but only the destructor passes a null colour target; other methods use m_pRenderTarget
// without a test.
void CDeviceFront::BindTargets(CSurface8* pColor, CDepthSurface8* pDepth) {
    if (pColor) pColor->AddRef();
    if (pDepth) pDepth->AddRef();
    if (m_pRenderTarget) m_pRenderTarget->Release();
    if (m_pDepth) m_pDepth->Release();
    m_pRenderTarget = pColor;
    m_pDepth = pDepth;
}

// Direct3D 8 leaves stream 0 unset after a draw from user memory, and the index buffer too if the
// draw was indexed. A following DrawPrimitive must therefore call SetStreamSource again. With
// bIndices false the index buffer and the base vertex stay as they were.
void CDeviceFront::UnsetUserPointerSources(bool bIndices) {
    if (m_pStream) m_pStream->Release();
    m_pStream = nullptr;
    m_nStreamStride = 0;
    if (bIndices && m_pIndices) m_pIndices->Release();
    if (bIndices) {
        m_pIndices = nullptr;
        m_nBaseVertex = 0;
    }
}

// Null while the back buffer is the target, because that surface belongs to no texture.
CTexture8* CDeviceFront::TargetTexture() const {
    return m_pRenderTarget ? m_pRenderTarget->Texture() : nullptr;
}

// Answers true without looking when the checks are switched off, so a false result comes only from
// a validating device. Callers return D3DERR_INVALIDCALL on false before they touch any state,
// which keeps a stray thread from changing it.
bool CDeviceFront::OnDeviceThread(const char* szMethod) {
    if (!m_shared->m_bValidate.load(std::memory_order_relaxed)) return true;
    if (CheckThreadRole(m_shared->m_deviceThread, szMethod, __FILE__, __LINE__)) return true;
    (void)Invalid("device call from a thread other than the device thread");
    return false;
}

// Does nothing without a log. Callers such as SetTransform log before they check their arguments,
// so refused calls appear in the log as well.
void CDeviceFront::LogCall(const char* szMethod, DWORD a, DWORD b, DWORD c) {
    if (m_pLog) m_pLog->AppendCall(szMethod, a, b, c);
}

// Counts under the mutex because resources can be created and released on other threads meanwhile.
// Reset depends on nDefaultPoolAlive, so a resource that is not in the live list cannot hold it
// up.
CResourceAudit CDeviceFront::Audit() {
    CResourceAudit a;
    std::lock_guard<std::mutex> lock(m_shared->m_mutex);
    for (CResourceBase* p : m_shared->m_live) {
        ++a.nLive;
        a.nDefaultPoolAlive += p->Pool() == D3DPOOL_DEFAULT ? 1 : 0;
        a.nOutstandingLocks += p->OutstandingLocks();
    }
    return a;
}

// Tells the application what to do next: wait while the device is lost, or call Reset once it can
// be restored. The value 2 also follows a Reset that failed because of a surviving default-pool
// resource.
HRESULT CDeviceFront::TestCooperativeLevel() {
    switch (m_nLost.load(std::memory_order_acquire)) {
        case 1:
            return D3DERR_DEVICELOST;
        case 2:
            return D3DERR_DEVICENOTRESET;
        default:
            return D3D_OK;
    }
}

HRESULT CDeviceFront::GetDeviceCaps(D3DCAPS8* pCaps) {
    if (!pCaps) return Invalid("GetDeviceCaps: null caps");
    FillCaps(*pCaps);
    pCaps->AdapterOrdinal = m_nAdapter;
    // Overrides what FillCaps took from the settings, so the caps agree with what the shader
    // creation calls accept at this moment.
    pCaps->VertexShaderVersion = m_nReportVertex.load();
    pCaps->PixelShaderVersion = m_nReportPixel.load();
    return D3D_OK;
}

// A window shares the desktop, so an 800 by 600 window on a 1920 by 1080 desktop reports 1920 by
// 1080. In full screen the back buffer's size is the mode, with a fixed rate of 60.
HRESULT CDeviceFront::GetDisplayMode(D3DDISPLAYMODE* pMode) {
    if (!pMode) return Invalid("GetDisplayMode: null mode");
    *pMode = m_pp.Windowed
                 ? m_desktop
                 : D3DDISPLAYMODE{m_pp.BackBufferWidth, m_pp.BackBufferHeight, 60, m_pp.BackBufferFormat};
    return D3D_OK;
}

// Each out pointer may be null, in which case that value is left out.
HRESULT CDeviceFront::GetCreationParameters(UINT* pAdapter, D3DDEVTYPE* pType, HWND* pFocus,
                                            DWORD* pBehaviour) {
    if (pAdapter) *pAdapter = m_nAdapter;
    if (pType) *pType = D3DDEVTYPE_HAL;
    if (pFocus) *pFocus = m_hFocus;
    if (pBehaviour) *pBehaviour = m_nBehaviour;
    return D3D_OK;
}

// Keeps a flag and not a nesting count as the Win32 function of that name does: after two calls
// that hide the cursor, a single call shows it again. The return value is the visibility before
// the call.
BOOL CDeviceFront::ShowCursor(BOOL bShow) {
    const BOOL bWas = m_nCursorShown > 0;
    m_nCursorShown = bShow ? 1 : 0;
    return bWas;
}

HRESULT CDeviceFront::Reset(D3DPRESENT_PARAMETERS* pp) {
    if (!OnDeviceThread("Reset")) return D3DERR_INVALIDCALL;
    LogCall("Reset");
    if (!pp) return Invalid("Reset: null presentation parameters");
    // A device in state 1 cannot be reset yet; it first has to move on to state 2, as
    // RestoreLostDevice makes it do. Working devices may be reset at any time.
    if (m_nLost.load(std::memory_order_acquire) == 1) return D3DERR_DEVICELOST;
    if (pp->BackBufferCount > 1 ||
        (pp->EnableAutoDepthStencil && !IsOfferedDepthFormat(pp->AutoDepthStencilFormat)))
        return Invalid("Reset: more than one back buffer or an unsupported depth format");
    // The device's own references go first: a failed Reset leaves the device waiting for another
    // one, which would drop them anyway, so only the caller's references can block it.
    ReleaseBindings();
    // Counted after the device has let go of its own bindings, so whatever is left is held by the
    // caller. The device then stays in state 2: TestCooperativeLevel asks for a Reset, Present
    // fails and draws do nothing until one succeeds.
    if (Audit().nDefaultPoolAlive > 0) {
        m_nLost.store(2, std::memory_order_release);
        return Invalid(
            "Reset: a default-pool resource (render target, depth surface, buffer) is still alive");
    }
    // A size of 0 keeps the present one: after 800 by 600, parameters of 0 by 0 give 800 by 600
    // again. Both values must be worked out before m_pp is overwritten.
    const UINT w = pp->BackBufferWidth ? pp->BackBufferWidth : m_pp.BackBufferWidth;
    const UINT h = pp->BackBufferHeight ? pp->BackBufferHeight : m_pp.BackBufferHeight;
    m_pp = *pp;
    m_pp.BackBufferWidth = w;
    m_pp.BackBufferHeight = h;
    if (m_pp.BackBufferFormat == D3DFMT_UNKNOWN) m_pp.BackBufferFormat = m_desktop.Format;
    m_pp.BackBufferCount = 1;
    *pp = m_pp;  // D3D writes the sizes it chose back
    // The implicit surfaces are changed in place and not made anew, so a pointer obtained earlier
    // from GetBackBuffer still names the back buffer.
    m_pBackBuffer->SetBackBufferSize(w, h);
    m_pAutoDepth->SetImplicitSize(w, h,
                                  m_pp.EnableAutoDepthStencil ? m_pp.AutoDepthStencilFormat : D3DFMT_D24X8);
    // Runs a second time because the new parameters may switch the automatic depth surface on or
    // off, and the first call still went by the old ones.
    ReleaseBindings();
    ResetState();
    // A Reset inside a scene ends it, so drawing needs a new BeginScene.
    m_bInScene = false;
    m_nLost.store(0, std::memory_order_release);
    BackendReset();
    return D3D_OK;
}

HRESULT CDeviceFront::Present(const RECT* a, const RECT* b, HWND c, const void* d) {
    if (!OnDeviceThread("Present")) return D3DERR_INVALIDCALL;
    LogCall("Present");
    if (a || b || c || d) return Invalid("Present: source, destination, window and region must be null");
    if (m_bInScene) return Invalid("Present: called between BeginScene and EndScene");
    // States 1 and 2 give the same answer here; the application learns which one applies from
    // TestCooperativeLevel.
    if (m_nLost.load(std::memory_order_acquire) != 0) return D3DERR_DEVICELOST;
    BackendPresent();
    return D3D_OK;
}

HRESULT CDeviceFront::GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** pp) {
    if (!pp || BackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO)
        return Invalid("GetBackBuffer: only back buffer 0 of the mono chain exists");
    // The caller receives a reference of its own and has to release it.
    m_pBackBuffer->AddRef();
    *pp = m_pBackBuffer;
    return D3D_OK;
}

HRESULT CDeviceFront::GetRenderTarget(IDirect3DSurface8** pp) {
    if (!pp) return Invalid("GetRenderTarget: null out pointer");
    // Used without a null test: a colour target is bound from the constructor until the
    // destructor.
    m_pRenderTarget->AddRef();
    *pp = m_pRenderTarget;
    return D3D_OK;
}

HRESULT CDeviceFront::GetDepthStencilSurface(IDirect3DSurface8** pp) {
    if (!pp) return Invalid("GetDepthStencilSurface: null out pointer");
    *pp = m_pDepth;
    // The out pointer has already been set, so without a depth surface the caller finds null in it
    // along with the error.
    if (!m_pDepth) return D3DERR_NOTFOUND;
    m_pDepth->AddRef();
    return D3D_OK;
}

// Like the other creation calls it has no thread check. Only the object and its numbers are made
// here, while the renderbuffer follows at first use. The out pointer is set to null before the
// checks, so a refused call leaves no stale pointer behind.
HRESULT CDeviceFront::CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                                                IDirect3DSurface8** pp) {
    LogCall("CreateDepthStencilSurface", w, h, format);
    if (!pp) return Invalid("CreateDepthStencilSurface: null out pointer");
    *pp = nullptr;
    if (w == 0 || h == 0 || w > 8192 || h > 8192 || !IsOfferedDepthFormat(format) ||
        ms != D3DMULTISAMPLE_NONE)
        return Invalid(
            "CreateDepthStencilSurface: size outside 1..8192, a format not offered, or multisampled");
    *pp = new CDepthSurface8(m_shared, w, h, format, false);
    return D3D_OK;
}

HRESULT CDeviceFront::SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) {
    if (!OnDeviceThread("SetRenderTarget")) return D3DERR_INVALIDCALL;
    // A null colour keeps the current target, so a call with only a depth surface swaps just that.
    // A null depth surface, in contrast, unbinds depth altogether.
    CSurface8* pColor = pRenderTarget ? dynamic_cast<CSurface8*>(pRenderTarget) : m_pRenderTarget;
    const CTexture8* pTex = pColor ? pColor->Texture() : nullptr;
    // Only level 0 of a render-target texture is accepted, beside the back buffer; image surfaces
    // and the levels of ordinary textures are not.
    if (!pColor || !(pColor->IsBackBuffer() || (pTex && pTex->IsRenderTarget() && pColor->Level() == 0)))
        return Invalid("SetRenderTarget: colour is neither the back buffer nor a render-target texture");
    auto* pDepth = dynamic_cast<CDepthSurface8*>(pNewZStencil);
    // The cast gives null both for a null argument and for a foreign object, so the argument
    // itself has to be tested to tell "no depth" from an error.
    if (pNewZStencil && !pDepth) return Invalid("SetRenderTarget: not a depth surface of this device");
    D3DSURFACE_DESC desc{};
    if (FAILED(pColor->GetDesc(&desc))) return D3DERR_INVALIDCALL;
    // Direct3D 8 needs the depth surface to cover the target; a larger one draws in its top-left part.
    if (pDepth && (pDepth->Width() < desc.Width || pDepth->Height() < desc.Height))
        return Invalid("SetRenderTarget: depth surface smaller than the colour target");
    // Logged only when accepted: the log's switch-back check reads these (1: the back buffer).
    LogCall("SetRenderTarget", pColor->IsBackBuffer() ? 1u : 0u, pDepth ? 1u : 0u);
    BindTargets(pColor, pDepth);
    // Every accepted call sets the viewport back to the full target, even if the target stays the
    // same. A caller that wants a smaller one must call SetViewport afterwards.
    m_state.viewport = D3DVIEWPORT8{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT CDeviceFront::CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DTexture8** pp) {
    LogCall("CreateTexture", w, h, format);
    if (!pp) return Invalid("CreateTexture: null out pointer");
    *pp = nullptr;
    if (w == 0 || h == 0 || w > 8192 || h > 8192) return Invalid("CreateTexture: size outside 1..8192");
    if (!IsTextureFormat(format)) return Invalid("CreateTexture: unsupported format");
    if (usage & D3DUSAGE_DEPTHSTENCIL) return Invalid("CreateTexture: depth textures are not offered");
    if (usage & D3DUSAGE_RENDERTARGET) {
        // A render target has exactly one level, and both 0 and 1 are taken to mean that; 0 does
        // not ask for a full chain here as it does for other textures.
        if (pool != D3DPOOL_DEFAULT || levels > 1 || !IsOfferedTargetFormat(format))
            return Invalid(
                "CreateTexture: a render target is one level of a colour format in the default pool");
        // Set through SetTargetsRefusedForTests, to let a caller's fallback for missing render
        // targets run. It comes after the argument checks, so a wrong call still gets its own
        // error.
        if (m_bRefuseTargets.load()) return D3DERR_OUTOFVIDEOMEMORY;
        *pp = new CTexture8(m_shared, w, h, 1, usage, format, pool, BackendKeepsTargetPixels());
        return D3D_OK;
    }
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
        return Invalid("CreateTexture: unknown pool");
    // DXT data is stored in blocks of 4 by 4 pixels. The OR finds a remainder in either size: 64
    // by 32 passes, 66 by 32 and 2 by 8 are refused. A texture smaller than 4 both ways, such as 2
    // by 2, is let through.
    if (IsDxtFormat(format) && ((w | h) & 3) && !(w < 4 && h < 4))
        return Invalid("CreateTexture: compressed size not a multiple of 4");
    // A level count of 0 asks for the whole chain down to the smallest level, and a larger count
    // than that cannot be met.
    const UINT nChain = FullChainLevels(w, h);
    if (levels > nChain) return Invalid("CreateTexture: more levels than the chain has");
    *pp = new CTexture8(m_shared, w, h, levels ? levels : nChain, usage, format, pool);
    return D3D_OK;
}

HRESULT CDeviceFront::CreateCubeTexture(UINT nEdge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DCubeTexture8** pp) {
    LogCall("CreateCubeTexture", nEdge, levels, format);
    if (!pp) return Invalid("CreateCubeTexture: null out pointer");
    *pp = nullptr;
    if (nEdge == 0 || nEdge > 8192) return Invalid("CreateCubeTexture: edge outside 1..8192");
    if (!IsTextureFormat(format)) return Invalid("CreateCubeTexture: unsupported format");
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))
        return Invalid("CreateCubeTexture: render-target cube textures are not offered by this device");
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
        return Invalid("CreateCubeTexture: unknown pool");
    // The rule for flat textures with a single edge: 1, 2 and 3 are allowed, as is any multiple of
    // 4, but 6 is refused.
    if (IsDxtFormat(format) && (nEdge & 3) && nEdge >= 4)
        return Invalid("CreateCubeTexture: compressed edge not a multiple of 4");
    const UINT nChain = FullChainLevels(nEdge, nEdge);
    if (levels > nChain) return Invalid("CreateCubeTexture: more levels than the chain has");
    *pp = new CCubeTexture8(m_shared, nEdge, levels ? levels : nChain, usage, format, pool);
    return D3D_OK;
}

HRESULT CDeviceFront::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                         IDirect3DVertexBuffer8** pp) {
    LogCall("CreateVertexBuffer", length, usage, pool);
    if (!pp) return Invalid("CreateVertexBuffer: null out pointer");
    *pp = nullptr;
    CFvfLayout layout;
    if (length == 0 || length > (256u << 20))
        return Invalid("CreateVertexBuffer: length outside 1 byte..256 MB");
    // An FVF of 0 is a buffer without a fixed vertex format, so there is no stride to hold the
    // length against. Any other code must be one DecodeFvf understands, and the buffer must hold
    // at least one vertex of it.
    if (fvf != 0 && (!DecodeFvf(fvf, layout) || length < layout.nStride))
        return Invalid("CreateVertexBuffer: bad FVF or shorter than one vertex");
    *pp = new CVertexBuffer8(m_shared, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT CDeviceFront::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DIndexBuffer8** pp) {
    LogCall("CreateIndexBuffer", length, usage, pool);
    if (!pp) return Invalid("CreateIndexBuffer: null out pointer");
    *pp = nullptr;
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)
        return Invalid("CreateIndexBuffer: format must be INDEX16 or INDEX32");
    if (length < (format == D3DFMT_INDEX16 ? 2u : 4u) || length > (256u << 20))
        return Invalid("CreateIndexBuffer: length outside one index..256 MB");
    *pp = new CIndexBuffer8(m_shared, length, usage, format, pool);
    return D3D_OK;
}

HRESULT CDeviceFront::CreateImageSurface(UINT w, UINT h, D3DFORMAT format, IDirect3DSurface8** pp) {
    if (!pp || w == 0 || h == 0 || w > 8192 || h > 8192 || !IsTextureFormat(format) || IsDxtFormat(format))
        return Invalid("CreateImageSurface: bad size, format or out pointer");
    *pp = new CSurface8(m_shared, w, h, format, false);
    return D3D_OK;
}

HRESULT CDeviceFront::BeginScene() {
    if (!OnDeviceThread("BeginScene")) return D3DERR_INVALIDCALL;
    LogCall("BeginScene");
    if (m_bInScene) return Invalid("BeginScene: already in a scene");
    // The flag is what SubmitDraw and Present go by: the first demands an open scene and the
    // second a closed one.
    m_bInScene = true;
    BackendBeginScene();
    return D3D_OK;
}

// Only closes the flag. The draws went to the backend one by one as they were submitted, so
// nothing is left to pass on here.
HRESULT CDeviceFront::EndScene() {
    if (!OnDeviceThread("EndScene")) return D3DERR_INVALIDCALL;
    LogCall("EndScene");
    if (!m_bInScene) return Invalid("EndScene: no scene begun");
    m_bInScene = false;
    return D3D_OK;
}

HRESULT CDeviceFront::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                            DWORD Stencil) {
    if (!OnDeviceThread("Clear")) return D3DERR_INVALIDCALL;
    LogCall("Clear", Flags, Color, Count);
    if (Count == 0 && pRects != nullptr) return Invalid("Clear: rectangles given with a count of 0");
    if (!pRects) Count = 0;  // Direct3D 8 clears the whole viewport for a null rectangle pointer
    if (Flags == 0 || (Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return Invalid("Clear: no or unknown flags");
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_pDepth)
        return Invalid("Clear: z buffer or stencil cleared without a depth surface");
    if ((Flags & D3DCLEAR_STENCIL) && !HasStencil(m_pDepth->Format()))
        return Invalid("Clear: stencil cleared on a depth surface without stencil");
    // Tested after the arguments, so a wrong call is reported even on a lost device, while a
    // correct one succeeds without clearing anything.
    if (m_nLost.load(std::memory_order_acquire) != 0) return D3D_OK;
    const D3DVIEWPORT8& vp = m_state.viewport;
    // Turns position and size into edges. SetViewport has made sure that the sums stay within the
    // target, so they do not wrap.
    const RECT view{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                    static_cast<LONG>(vp.Y + vp.Height)};
    const float z = std::clamp(Z, 0.0f, 1.0f);
    if (Count == 0) {
        BackendClear(view, Flags, Color, z, Stencil);
        return D3D_OK;
    }
    for (DWORD i = 0; i < Count; ++i) {
        // Each rectangle is cut to the viewport. With a viewport of 640 by 480, a rectangle from
        // (600, 400) to (700, 500) clears (600, 400) to (640, 480). One that lies outside ends up
        // with no width or height and is skipped.
        const RECT r{std::max(view.left, pRects[i].x1), std::max(view.top, pRects[i].y1),
                     std::min(view.right, pRects[i].x2), std::min(view.bottom, pRects[i].y2)};
        if (r.right > r.left && r.bottom > r.top) BackendClear(r, Flags, Color, z, Stencil);
    }
    return D3D_OK;
}

HRESULT CDeviceFront::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    if (!OnDeviceThread("SetTransform")) return D3DERR_INVALIDCALL;
    LogCall("SetTransform", State);
    D3DMATRIX* slot = TransformSlot(m_state, State);
    if (!slot || !pMatrix) return Invalid("SetTransform: unknown transform or null matrix");
    *slot = *pMatrix;
    return D3D_OK;
}

HRESULT CDeviceFront::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    D3DMATRIX* slot = TransformSlot(m_state, State);
    if (!slot || !pMatrix) return Invalid("GetTransform: unknown transform or null matrix");
    *pMatrix = *slot;
    return D3D_OK;
}

// The given matrix goes on the left of the stored one and so acts on a vertex first. If the slot
// holds a move and the call passes a scale, vertices are scaled and then moved.
HRESULT CDeviceFront::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    if (!OnDeviceThread("MultiplyTransform")) return D3DERR_INVALIDCALL;
    LogCall("MultiplyTransform", State);
    D3DMATRIX* slot = TransformSlot(m_state, State);
    if (!slot || !pMatrix) return Invalid("MultiplyTransform: unknown transform or null matrix");
    *slot = Multiply(*pMatrix, *slot);
    return D3D_OK;
}

HRESULT CDeviceFront::SetViewport(const D3DVIEWPORT8* pViewport) {
    if (!OnDeviceThread("SetViewport")) return D3DERR_INVALIDCALL;
    if (!pViewport) return Invalid("SetViewport: null viewport");
    const D3DVIEWPORT8& v = *pViewport;
    LogCall("SetViewport", v.X, v.Y, v.Width);
    // Checked against the target being drawn into, which need not be the back buffer's size.
    D3DSURFACE_DESC target{};
    if (FAILED(m_pRenderTarget->GetDesc(&target))) return D3DERR_INVALIDCALL;
    // Sizes are compared with the room left after the offset, because adding the two could wrap
    // around. On a target 640 wide, X 600 with Width 50 fails, as only 40 remain. The negated
    // depth tests also turn away a NaN, for which every comparison is false.
    if (v.Width == 0 || v.Height == 0 || v.X > target.Width || v.Width > target.Width - v.X ||
        v.Y > target.Height || v.Height > target.Height - v.Y || !(v.MinZ >= 0.0f) || !(v.MaxZ <= 1.0f) ||
        v.MinZ > v.MaxZ)
        return Invalid("SetViewport: rectangle outside the target or depth range outside 0..1");
    m_state.viewport = v;
    return D3D_OK;
}

HRESULT CDeviceFront::GetViewport(D3DVIEWPORT8* pViewport) {
    if (!pViewport) return Invalid("GetViewport: null viewport");
    *pViewport = m_state.viewport;
    return D3D_OK;
}

HRESULT CDeviceFront::SetMaterial(const D3DMATERIAL8* pMaterial) {
    if (!OnDeviceThread("SetMaterial")) return D3DERR_INVALIDCALL;
    if (!pMaterial) return Invalid("SetMaterial: null material");
    LogCall("SetMaterial");
    m_state.material = *pMaterial;
    return D3D_OK;
}

HRESULT CDeviceFront::GetMaterial(D3DMATERIAL8* pMaterial) {
    if (!pMaterial) return Invalid("GetMaterial: null material");
    *pMaterial = m_state.material;
    return D3D_OK;
}

HRESULT CDeviceFront::SetLight(DWORD Index, const D3DLIGHT8* pLight) {
    if (!OnDeviceThread("SetLight")) return D3DERR_INVALIDCALL;
    LogCall("SetLight", Index);
    if (!pLight || Index >= kD3DLightSlots) return Invalid("SetLight: null light or index past 31");
    // CheckLight returns the reason as text, or null for a light it accepts. A refused light
    // leaves the slot as it was.
    if (const char* szWhy = CheckLight(*pLight)) return Invalid(szWhy);
    m_state.lights[Index] = *pLight;
    return D3D_OK;
}

HRESULT CDeviceFront::LightEnable(DWORD Index, BOOL Enable) {
    if (!OnDeviceThread("LightEnable")) return D3DERR_INVALIDCALL;
    LogCall("LightEnable", Index, static_cast<DWORD>(Enable));
    if (Index >= kD3DLightSlots) return Invalid("LightEnable: index past 31");
    const DWORD bit = 1u << Index;
    // Only a light that is off now can raise the count, so enabling one of eight active lights
    // again succeeds while another one is refused.
    if (Enable && !(m_state.lightEnabled & bit)) {
        if (__builtin_popcount(m_state.lightEnabled) >= static_cast<int>(kD3DMaxActiveLights))
            return Invalid("LightEnable: a ninth light enabled at once");
        // Type 0 marks a slot that has not been set since the state was cleared. It gets the
        // default light, so that enabling a light without SetLight still gives a defined one.
        if (m_state.lights[Index].Type == 0) m_state.lights[Index] = DefaultLight();
    }
    m_state.lightEnabled = Enable ? (m_state.lightEnabled | bit) : (m_state.lightEnabled & ~bit);
    return D3D_OK;
}

HRESULT CDeviceFront::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    if (!OnDeviceThread("SetRenderState")) return D3DERR_INVALIDCALL;
    LogCall("SetRenderState", State, Value);
    if (State == 0 || State >= kD3DRenderStateCount) return Invalid("SetRenderState: unknown state");
    // The value is checked before it is stored, so a refused call keeps the previous value and
    // what GetRenderState returns is a default or an accepted value.
    if (const char* szWhy = CheckRenderStateValue(State, Value)) return Invalid(szWhy);
    m_state.rs[State] = Value;
    return D3D_OK;
}

HRESULT CDeviceFront::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    if (State == 0 || State >= kD3DRenderStateCount || !pValue)
        return Invalid("GetRenderState: unknown state or null value");
    *pValue = m_state.rs[State];
    return D3D_OK;
}

// An empty stage is no error: the caller gets a null pointer and D3D_OK. For a bound texture the
// caller gets a reference to release.
HRESULT CDeviceFront::GetTexture(DWORD Stage, IDirect3DBaseTexture8** pp) {
    if (Stage >= kD3DMaxStages || !pp) return Invalid("GetTexture: stage 8 or more, or null out pointer");
    *pp = m_apTextures[Stage];
    if (*pp) (*pp)->AddRef();
    return D3D_OK;
}

HRESULT CDeviceFront::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) {
    if (!OnDeviceThread("SetTexture")) return D3DERR_INVALIDCALL;
    LogCall("SetTexture", Stage, static_cast<DWORD>(reinterpret_cast<uintptr_t>(pTexture)));
    if (Stage >= kD3DMaxStages) return Invalid("SetTexture: stage 8 or more");
    // Objects that are not this layer's textures are stopped here, because a draw later casts each
    // bound texture to its resource to ask about locks.
    if (pTexture && !AsTextureResource(pTexture)) return Invalid("SetTexture: not a texture of this device");
    // The new texture is counted before the old one is released, so setting the same texture again
    // cannot destroy it in between.
    if (pTexture) pTexture->AddRef();
    if (m_apTextures[Stage]) m_apTextures[Stage]->Release();
    m_apTextures[Stage] = pTexture;
    return D3D_OK;
}

HRESULT CDeviceFront::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
    if (Stage >= kD3DMaxStages || Type == 0 || Type >= kD3DStageStateCount || !pValue)
        return Invalid("GetTextureStageState: stage 8 or more, unknown state or null value");
    *pValue = m_state.tss[Stage][Type];
    return D3D_OK;
}

HRESULT CDeviceFront::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    if (!OnDeviceThread("SetTextureStageState")) return D3DERR_INVALIDCALL;
    LogCall("SetTextureStageState", Stage, Type, Value);
    if (Stage >= kD3DMaxStages || Type == 0 || Type >= kD3DStageStateCount)
        return Invalid("SetTextureStageState: stage 8 or more, or unknown state");
    if (const char* szWhy = CheckStageStateValue(Type, Value)) return Invalid(szWhy);
    m_state.tss[Stage][Type] = Value;
    return D3D_OK;
}

// One DWORD carries either a vertex format code or the handle of a shader, and
// IsVertexShaderHandle tells which. Both kinds end up in m_state.fvf, so a reader of that member
// has to make the same distinction.
HRESULT CDeviceFront::SetVertexShader(DWORD Handle) {
    if (!OnDeviceThread("SetVertexShader")) return D3DERR_INVALIDCALL;
    LogCall("SetVertexShader", Handle);
    CFvfLayout layout;
    const bool bValid =
        IsVertexShaderHandle(Handle) ? m_shaders.Find(Handle, false) != nullptr : DecodeFvf(Handle, layout);
    // An invalid value leaves nothing bound that could draw, rather than the previous program.
    m_state.fvf = Handle;
    // BindDrawSides refuses each draw while this flag is set; the next valid SetVertexShader
    // clears it.
    m_state.vertexShaderInvalid = bValid ? 0 : 1;
    if (!bValid)
        return Invalid("SetVertexShader: neither a vertex format this device draws nor a live vertex shader");
    return D3D_OK;
}

HRESULT CDeviceFront::GetVertexShader(DWORD* pHandle) {
    if (!pHandle) return Invalid("GetVertexShader: null handle");
    *pHandle = m_state.fvf;
    return D3D_OK;
}

HRESULT CDeviceFront::SetPixelShader(DWORD Handle) {
    if (!OnDeviceThread("SetPixelShader")) return D3DERR_INVALIDCALL;
    LogCall("SetPixelShader", Handle);
    // The value 0 selects the fixed texture stages instead of a program. As with vertex shaders,
    // an unknown handle is stored and marked, so later draws fail and do not use the previous
    // shader.
    const bool bValid = Handle == 0 || m_shaders.Find(Handle, true) != nullptr;
    m_state.pixelShader = Handle;
    m_state.pixelShaderInvalid = bValid ? 0 : 1;
    if (!bValid) return Invalid("SetPixelShader: neither 0 nor a live pixel shader");
    return D3D_OK;
}

HRESULT CDeviceFront::GetPixelShader(DWORD* pHandle) {
    if (!pHandle) return Invalid("GetPixelShader: null handle");
    *pHandle = m_state.pixelShader;
    return D3D_OK;
}

namespace {

// The version number (major.minor in the low 16 bits) of a token.
DWORD VersionNumber(DWORD token) {
    // The major number is in the upper of the two bytes, so versions compare as plain numbers:
    // 0xFFFF0104 becomes 0x0104, which is above 0x0101. The upper half, which tells vertex from
    // pixel shaders, has to be checked separately.
    return token & 0xFFFF;
}

}  // namespace

HRESULT CDeviceFront::CreateVertexShader(const DWORD* pDeclaration, const DWORD* pFunction, DWORD* pHandle,
                                         DWORD Usage) {
    LogCall("CreateVertexShader", Usage);
    if (!pHandle) return Invalid("CreateVertexShader: null handle");
    *pHandle = 0xFFFFFFFFu;
    CShaderObject object;
    if (!pDeclaration || !ParseDeclaration(pDeclaration, object.decl))
        return Invalid(
            "CreateVertexShader: a declaration without END within 64 tokens, a stream other than 0, "
            "a register above v15 or declared twice, or an unknown type");
    // The function is required: a declaration on its own, for use with the fixed pipeline, is not
    // taken.
    if (!pFunction || Usage != 0) return Invalid("CreateVertexShader: no function or a usage other than 0");
    // The buffer's size is not passed: the reader stops at the length its header gives.
    if (!DeserializeShaderIr(pFunction, kMaxShaderIrBytes + 16, object.ir) ||
        !IsVertexVersion(object.ir.version))
        return Invalid("CreateVertexShader: not a vertex shader function (magic, length or end token)");
    // The version is measured against what the device reports at this moment. If it reports
    // 0xFFFE0000, a 1.1 shader is refused because 0x0101 is greater than 0.
    const DWORD nReported = m_nReportVertex.load();
    if (!IsVertexVersion(nReported) || VersionNumber(object.ir.version) > VersionNumber(nReported))
        return Invalid("CreateVertexShader: vertex shaders of this version are not offered");
    *pHandle = m_shaders.Add(std::move(object));
    return D3D_OK;
}

HRESULT CDeviceFront::CreatePixelShader(const DWORD* pFunction, DWORD* pHandle) {
    LogCall("CreatePixelShader");
    // The handle is overwritten before the remaining checks with a value other than 0, since
    // SetPixelShader would accept 0 as "no shader" and hide the failure.
    if (!pHandle) return Invalid("CreatePixelShader: null handle");
    *pHandle = 0xFFFFFFFFu;
    CShaderObject object;
    // Vertex and pixel shaders share one table. This mark goes with the object, and the lookups
    // say through their second argument which kind they expect.
    object.bPixel = true;
    if (!pFunction || !DeserializeShaderIr(pFunction, kMaxShaderIrBytes + 16, object.ir) ||
        !IsPixelVersion(object.ir.version))
        return Invalid("CreatePixelShader: not a pixel shader function (magic, length or end token)");
    const DWORD nReported = m_nReportPixel.load();
    // A device that reports 1.4 accepts pixel shader versions up to and including 1.4.
    if (!IsPixelVersion(nReported) || VersionNumber(object.ir.version) > VersionNumber(nReported))
        return Invalid("CreatePixelShader: pixel shaders of this version are not offered");
    *pHandle = m_shaders.Add(std::move(object));
    return D3D_OK;
}

// Deleting a shader that is still bound is allowed. The state keeps the handle, and BindDrawSides
// refuses the next draw because the lookup finds nothing.
HRESULT CDeviceFront::DeleteVertexShader(DWORD Handle) {
    LogCall("DeleteVertexShader", Handle);
    if (!IsVertexShaderHandle(Handle) || !m_shaders.Remove(Handle, false))
        return Invalid("DeleteVertexShader: not a live vertex shader");
    return D3D_OK;
}

HRESULT CDeviceFront::DeletePixelShader(DWORD Handle) {
    LogCall("DeletePixelShader", Handle);
    if (!m_shaders.Remove(Handle, true)) return Invalid("DeletePixelShader: not a live pixel shader");
    return D3D_OK;
}

HRESULT CDeviceFront::SetVertexShaderConstant(DWORD Register, const void* pConstantData,
                                              DWORD ConstantCount) {
    if (!OnDeviceThread("SetVertexShaderConstant")) return D3DERR_INVALIDCALL;
    LogCall("SetVertexShaderConstant", Register, ConstantCount);
    // The count is compared with the registers left, as a sum could wrap: from register 90 there
    // is room for 6, so a count of 7 is refused. Null data passes only with a count of 0, which
    // changes nothing.
    if ((!pConstantData && ConstantCount) || Register > kD3DVertexShaderConstants ||
        ConstantCount > kD3DVertexShaderConstants - Register)
        return Invalid("SetVertexShaderConstant: null data or registers past c95");
    // Each register is four floats, hence 16 bytes; the caller's data must hold ConstantCount
    // times that.
    if (ConstantCount) std::memcpy(m_state.vsConstants[Register], pConstantData, ConstantCount * 16u);
    return D3D_OK;
}

HRESULT CDeviceFront::SetPixelShaderConstant(DWORD Register, const void* pConstantData, DWORD ConstantCount) {
    if (!OnDeviceThread("SetPixelShaderConstant")) return D3DERR_INVALIDCALL;
    LogCall("SetPixelShaderConstant", Register, ConstantCount);
    // The same rule for the smaller pixel set: from register 6 two registers are left, so a count
    // of 3 is refused.
    if ((!pConstantData && ConstantCount) || Register > kD3DPixelShaderConstants ||
        ConstantCount > kD3DPixelShaderConstants - Register)
        return Invalid("SetPixelShaderConstant: null data or registers past c7");
    if (ConstantCount) std::memcpy(m_state.psConstants[Register], pConstantData, ConstantCount * 16u);
    return D3D_OK;
}

HRESULT CDeviceFront::SetClipPlane(DWORD Index, const float* pPlane) {
    if (!OnDeviceThread("SetClipPlane")) return D3DERR_INVALIDCALL;
    LogCall("SetClipPlane", Index);
    if (!pPlane || Index >= kD3DMaxClipPlanes) return Invalid("SetClipPlane: null plane or index past 5");
    // The length comes from the stored plane, so the caller has to supply all of its floats.
    std::memcpy(m_state.clipPlanes[Index], pPlane, sizeof m_state.clipPlanes[Index]);
    return D3D_OK;
}

HRESULT CDeviceFront::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) {
    if (!OnDeviceThread("SetStreamSource")) return D3DERR_INVALIDCALL;
    LogCall("SetStreamSource", StreamNumber, Stride);
    auto* p = dynamic_cast<CVertexBuffer8*>(pStreamData);
    // A null buffer unbinds the stream and may come with any stride. Whether a stride is long
    // enough for the vertex format is decided at the draw, because the format can still change
    // after this call.
    if (StreamNumber != 0 || (pStreamData && !p) || (p && Stride == 0))
        return Invalid("SetStreamSource: only stream 0, a buffer of this device and a stride");
    if (p) p->AddRef();
    if (m_pStream) m_pStream->Release();
    m_pStream = p;
    m_nStreamStride = Stride;
    return D3D_OK;
}

HRESULT CDeviceFront::SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) {
    if (!OnDeviceThread("SetIndices")) return D3DERR_INVALIDCALL;
    LogCall("SetIndices", BaseVertexIndex);
    auto* p = dynamic_cast<CIndexBuffer8*>(pIndexData);
    if (pIndexData && !p) return Invalid("SetIndices: not an index buffer of this device");
    if (p) p->AddRef();
    if (m_pIndices) m_pIndices->Release();
    m_pIndices = p;
    // The base vertex is kept with the index buffer and added to each index by
    // DrawIndexedPrimitive; the draws from user memory do not use it.
    m_nBaseVertex = BaseVertexIndex;
    return D3D_OK;
}

// The common end of the four draw calls. It makes the checks that do not depend on where vertices
// come from, writes the log entry and hands the draw over. The callers have already checked types,
// counts and ranges, which this method takes as given.
HRESULT CDeviceFront::SubmitDraw(CDrawCall& draw) {
    if (!m_bInScene) return Invalid("draw outside BeginScene/EndScene");
    // Stages that are disabled count too: any bound texture with an open lock stops the draw, as
    // its pixels may be half written.
    for (DWORD i = 0; i < kD3DMaxStages; ++i)
        if (CResourceBase* t = AsTextureResource(m_apTextures[i]); t && t->OutstandingLocks() > 0)
            return Invalid("draw with a bound texture still locked");
    // Reading and writing one texture in the same draw has no defined result. The search runs only
    // with the checks switched on.
    if (const CTexture8* pTarget = TargetTexture();
        pTarget && m_shared->m_bValidate.load(std::memory_order_relaxed))
        for (IDirect3DBaseTexture8* p : m_apTextures)
            if (AsTexture(p) == pTarget) return Invalid("draw samples the texture it draws into");
    if (m_nLost.load(std::memory_order_acquire) != 0)
        return D3D_OK;  // a lost device draws nothing and says nothing, as D3D does
    if (m_pLog) {
        CStateSnapshot snap{m_state, {}};
        for (DWORD i = 0; i < kD3DMaxStages; ++i) snap.textures[i] = m_apTextures[i];
        snap.pRenderTarget = m_pRenderTarget;
        CDrawRecord record{draw.szMethod, draw.type, draw.nPrimitives, draw.nVertices, 0, {}};
        // The vertices of a plain draw from user memory are copied into the record, since the
        // caller may reuse that memory as soon as the draw returns. Indexed draws from user memory
        // are recorded without their vertices.
        if (draw.pVertices != nullptr && draw.pIndices == nullptr && draw.pIndexBuffer == nullptr &&
            draw.nVertices > 0) {
            // The last vertex is read only as far as the format goes: the caller's data may end there.
            const std::size_t nBytes = static_cast<std::size_t>(draw.nVertices - 1) * draw.nStride +
                                       std::min(draw.nReadSize, draw.nStride);
            // For 3 vertices with a stride of 32 and a format of 24 bytes, nBytes is 2 * 32 + 24 =
            // 88. The smaller of read size and stride is used because a shader declaration may
            // span more than the stride.
            record.nStride = draw.nStride;
            record.upVertices.assign(draw.pVertices, draw.pVertices + nBytes);
        }
        // For a draw from a buffer the record takes the pointers and the ranges, not the contents.
        if (draw.pVertexBuffer != nullptr) {
            record.pVertexBuffer = draw.pVertexBuffer;
            record.pIndexBuffer = draw.pIndexBuffer;
            record.nStreamStride = draw.nStride;
            record.nStartVertex = draw.nStartVertex;
            record.nStartIndex = draw.nStartIndex;
            record.nMinIndex = draw.nMinIndex;
            record.nMaxIndex = draw.nMaxIndex;
        }
        m_pLog->AppendDraw(record, snap);
    }
    BackendDraw(draw);
    return D3D_OK;
}

namespace {

// Every index within [nMin, nMin + nCount): the GL side can then trust them.
bool IndicesInRange(const void* pIndices, D3DFORMAT format, UINT nIndices, UINT nMin, UINT nCount) {
    for (UINT i = 0; i < nIndices; ++i) {
        UINT v;
        if (format == D3DFMT_INDEX16) {
            uint16_t s;
            // The index data comes from the caller and need not be aligned, so it is read bytewise
            // through memcpy and not through a cast pointer.
            std::memcpy(&s, static_cast<const BYTE*>(pIndices) + i * 2, 2);
            v = s;
        } else {
            std::memcpy(&v, static_cast<const BYTE*>(pIndices) + i * 4, 4);
        }
        // The first test ensures that the subtraction in the second does not go below zero, and no
        // sum is formed that could wrap. With nMin 10 and nCount 5, the indices 10 to 14 pass.
        if (v < nMin || v - nMin >= nCount) return false;
    }
    return true;
}

}  // namespace

namespace {

// Vertices of a buffer a draw may read: the last one needs nReadSize bytes from its start.
UINT VertexCapacity(UINT nLength, UINT nStride, UINT nReadSize) {
    if (nStride == 0 || nLength < nReadSize) return 0;
    // A buffer of 88 bytes with a stride of 32 and vertices of 24 bytes holds 3 of them: (88 - 24)
    // / 32 + 1. Dividing 88 by 32 would give only 2 and refuse a last vertex that has no padding
    // after it.
    return (nLength - nReadSize) / nStride + 1;
}

}  // namespace

// Fills in the shader pointers and the bytes read per vertex, and gives the least stride the
// caller may accept. The result is null on success or the reason for refusing the draw. Callers
// need it before their range checks, because these use nReadSize.
const char* CDeviceFront::BindDrawSides(CDrawCall& d, UINT* pnMinStride) {
    if (m_state.vertexShaderInvalid) return "draw refused: the last SetVertexShader value was invalid";
    if (m_state.pixelShaderInvalid) return "draw refused: the last SetPixelShader value was invalid";
    if (IsVertexShaderHandle(m_state.fvf)) {
        // Looked up again at each draw, since the shader may have been deleted after it was bound.
        d.pVertexShader = m_shaders.Find(m_state.fvf, false);
        if (!d.pVertexShader) return "draw refused: the bound vertex shader was deleted";
        d.nReadSize = d.pVertexShader->decl.nSize;
        // The declaration may span more than the stride: the streamed copy is padded with zeros.
        *pnMinStride = 1;
    } else {
        CFvfLayout layout;
        if (!DecodeFvf(m_state.fvf, layout)) return "no vertex format";
        // A fixed vertex format has to fit into the stride as a whole, so its size serves both as
        // the read size and as the least stride.
        d.nReadSize = layout.nStride;
        *pnMinStride = layout.nStride;
    }
    if (m_state.pixelShader != 0) {
        d.pPixelShader = m_shaders.Find(m_state.pixelShader, true);
        if (!d.pPixelShader) return "draw refused: the bound pixel shader was deleted";
    }
    return nullptr;
}

HRESULT CDeviceFront::DrawPrimitive(D3DPRIMITIVETYPE Type, UINT StartVertex, UINT PrimitiveCount) {
    if (!OnDeviceThread("DrawPrimitive")) return D3DERR_INVALIDCALL;
    // The count follows from the primitive type: 2 triangles need 6 vertices as a list but 4 as a
    // strip. An unknown type is turned into 0, so that one test covers it together with an empty
    // draw.
    const UINT nVerts = IsPrimitiveType(Type) ? VertexCountFor(Type, PrimitiveCount) : 0;
    if (nVerts == 0) return Invalid("DrawPrimitive: unknown type or no primitives");
    // The members are set by position, so their order must match CDrawCall. The user pointer is
    // null and the buffer is set, which is how SubmitDraw tells the two sources apart.
    CDrawCall d{"DrawPrimitive",
                Type,
                PrimitiveCount,
                nVerts,
                nullptr,
                m_nStreamStride,
                m_pStream,
                StartVertex,
                nullptr,
                nullptr,
                D3DFMT_UNKNOWN,
                0,
                0,
                0};
    UINT nMinStride = 0;
    if (const char* szWhy = BindDrawSides(d, &nMinStride)) return Invalid(szWhy);
    // The least stride is at least 1, so a stride of 0 is refused here, before VertexCapacity
    // would have to divide by it.
    if (!m_pStream || m_nStreamStride < nMinStride)
        return Invalid("DrawPrimitive: no stream source, or its stride is shorter than the vertex format");
    const UINT nCapacity = VertexCapacity(m_pStream->Length(), m_nStreamStride, d.nReadSize);
    // Written with a subtraction to avoid a sum that wraps: with room for 10 vertices and a start
    // at 8, 3 vertices are refused because 2 are left.
    if (StartVertex > nCapacity || nVerts > nCapacity - StartVertex)
        return Invalid("DrawPrimitive: vertex range past the end of the buffer");
    if (m_pStream->OutstandingLocks() > 0) return Invalid("DrawPrimitive: vertex buffer still locked");
    return SubmitDraw(d);
}

HRESULT CDeviceFront::DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, UINT MinIndex, UINT NumVertices,
                                           UINT StartIndex, UINT PrimitiveCount) {
    if (!OnDeviceThread("DrawIndexedPrimitive")) return D3DERR_INVALIDCALL;
    const UINT nIdx = IsPrimitiveType(Type) ? VertexCountFor(Type, PrimitiveCount) : 0;
    if (nIdx == 0 || NumVertices == 0) return Invalid("DrawIndexedPrimitive: unknown type or no primitives");
    // The vertex count is the range the caller names, while nIdx says how many indices are read.
    // The base vertex takes the place of the start vertex.
    CDrawCall d{"DrawIndexedPrimitive", Type,       PrimitiveCount, NumVertices, nullptr,
                m_nStreamStride,        m_pStream,  m_nBaseVertex,  nullptr,     m_pIndices,
                D3DFMT_UNKNOWN,         StartIndex, nIdx,           0,           0};
    UINT nMinStride = 0;
    if (const char* szWhy = BindDrawSides(d, &nMinStride)) return Invalid(szWhy);
    if (!m_pStream || !m_pIndices || m_nStreamStride < nMinStride)
        return Invalid("DrawIndexedPrimitive: no stream source or index buffer");
    const UINT nIdxCapacity = m_pIndices->IndexCount();
    const UINT nVtxCapacity = VertexCapacity(m_pStream->Length(), m_nStreamStride, d.nReadSize);
    if (StartIndex > nIdxCapacity || nIdx > nIdxCapacity - StartIndex)
        return Invalid("DrawIndexedPrimitive: index range past the end of the index buffer");
    // Each test allows the subtraction in the next one. With room for 100 vertices, a base of 40
    // and a MinIndex of 10, NumVertices may be at most 50.
    if (m_nBaseVertex > nVtxCapacity || MinIndex > nVtxCapacity - m_nBaseVertex ||
        NumVertices > nVtxCapacity - m_nBaseVertex - MinIndex)
        return Invalid("DrawIndexedPrimitive: vertex range past the end of the vertex buffer");
    if (m_pStream->OutstandingLocks() > 0 || m_pIndices->OutstandingLocks() > 0)
        return Invalid("DrawIndexedPrimitive: a buffer is still locked");
    UINT nLo = 0, nHi = 0;
    {
        // The lowest and highest index are read under the buffer's data mutex, which is released
        // before the checks and the draw.
        std::lock_guard<std::mutex> lock(m_pIndices->m_dataMutex);
        m_pIndices->IndexRange(StartIndex, nIdx, nLo, nHi);
    }
    // This one protects memory and holds in every build: each index, moved by the base vertex,
    // names a vertex inside the stream.
    if (nHi >= nVtxCapacity - m_nBaseVertex)
        return Invalid("DrawIndexedPrimitive: an index points past the vertex buffer after the base vertex");
    // Compares the indices with the range the caller promised, and only with the checks on. The
    // low end is tested first, so nHi - MinIndex cannot go below zero: MinIndex 20 with
    // NumVertices 4 allows 20 to 23.
    if (m_shared->m_bValidate.load(std::memory_order_relaxed) &&
        (nLo < MinIndex || nHi - MinIndex >= NumVertices))
        return Invalid("DrawIndexedPrimitive: an index outside MinIndex..MinIndex+NumVertices");
    d.indexFormat = m_pIndices->Format();
    // The backend receives the range the indices really use, which may be narrower than the one
    // the caller named.
    d.nMinIndex = nLo;
    d.nMaxIndex = nHi;
    return SubmitDraw(d);
}

HRESULT CDeviceFront::DrawPrimitiveUP(D3DPRIMITIVETYPE Type, UINT PrimitiveCount, const void* pData,
                                      UINT Stride) {
    if (!OnDeviceThread("DrawPrimitiveUP")) return D3DERR_INVALIDCALL;
    const UINT nVerts = IsPrimitiveType(Type) ? VertexCountFor(Type, PrimitiveCount) : 0;
    if (nVerts == 0 || !pData) return Invalid("DrawPrimitiveUP: unknown type, no primitives or no data");
    CDrawCall d{"DrawPrimitiveUP",
                Type,
                PrimitiveCount,
                nVerts,
                static_cast<const BYTE*>(pData),
                Stride,
                nullptr,
                0,
                nullptr,
                nullptr,
                D3DFMT_UNKNOWN,
                0,
                0,
                0};
    UINT nMinStride = 0;
    if (const char* szWhy = BindDrawSides(d, &nMinStride)) return Invalid(szWhy);
    // With a vertex shader bound the least stride is 1, so only a stride of 0 fails; a fixed
    // format demands its full size.
    if (Stride < nMinStride) return Invalid("DrawPrimitiveUP: a stride shorter than the format");
    const HRESULT hr = SubmitDraw(d);
    // The stream is dropped only if the draw was accepted. That includes a draw on a lost device,
    // which returns D3D_OK without drawing, so the state afterwards is the same either way.
    if (SUCCEEDED(hr)) UnsetUserPointerSources(false);
    return hr;
}

HRESULT CDeviceFront::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE Type, UINT MinVertexIndex,
                                             UINT NumVertexIndices, UINT PrimitiveCount,
                                             const void* pIndexData, D3DFORMAT IndexDataFormat,
                                             const void* pVertexData, UINT Stride) {
    if (!OnDeviceThread("DrawIndexedPrimitiveUP")) return D3DERR_INVALIDCALL;
    const UINT nIdx = IsPrimitiveType(Type) ? VertexCountFor(Type, PrimitiveCount) : 0;
    if (nIdx == 0 || NumVertexIndices == 0 || !pIndexData || !pVertexData ||
        (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32))
        return Invalid("DrawIndexedPrimitiveUP: bad type, count, data, stride or index format");
    // The highest index is worked out below as MinVertexIndex + NumVertexIndices - 1, and this
    // test keeps that sum within 32 bits.
    if (NumVertexIndices > UINT_MAX - MinVertexIndex)
        return Invalid("DrawIndexedPrimitiveUP: vertex range wraps around");
    CDrawCall d{"DrawIndexedPrimitiveUP",
                Type,
                PrimitiveCount,
                NumVertexIndices,
                static_cast<const BYTE*>(pVertexData),
                Stride,
                nullptr,
                0,
                pIndexData,
                nullptr,
                IndexDataFormat,
                0,
                nIdx,
                MinVertexIndex,
                MinVertexIndex + NumVertexIndices - 1};
    UINT nMinStride = 0;
    if (const char* szWhy = BindDrawSides(d, &nMinStride)) return Invalid(szWhy);
    if (Stride < nMinStride)
        return Invalid("DrawIndexedPrimitiveUP: bad type, count, data, stride or index format");
    // The length of the caller's vertex memory is not known here, so the promised range is the
    // only limit to hold the indices against. This check therefore runs even with the optional
    // ones switched off.
    if (!IndicesInRange(pIndexData, IndexDataFormat, nIdx, MinVertexIndex, NumVertexIndices))
        return Invalid("DrawIndexedPrimitiveUP: an index outside the vertex range");
    const HRESULT hr = SubmitDraw(d);
    if (SUCCEEDED(hr)) UnsetUserPointerSources(true);
    return hr;
}

// ---- the layer's own helpers ----

bool CSurface8::ReadArgb(std::vector<uint32_t>& argb, UINT& w, UINT& h) {
    // The pixels of the back buffer are on the backend's side. GetDevice hands out a counted
    // reference, which has to be released whether or not the read succeeds.
    if (m_bBackBuffer) {
        IDirect3DDevice8* pDevice = nullptr;
        if (FAILED(GetDevice(&pDevice))) return false;
        auto* pFront = dynamic_cast<CDeviceFront*>(pDevice);
        const bool bOk = pFront && pFront->BackendReadBackBuffer(argb, w, h);
        pDevice->Release();
        return bOk;
    }
    if (m_pTexture && m_pTexture->IsRenderTarget()) {  // drawn by the device: read back through it
        IDirect3DDevice8* pDevice = nullptr;
        if (FAILED(GetDevice(&pDevice))) return false;
        auto* pFront = dynamic_cast<CDeviceFront*>(pDevice);
        const bool bOk = pFront && pFront->BackendReadTarget(*m_pTexture, argb, w, h);
        pDevice->Release();
        return bOk;
    }
    // An ordinary texture is decoded from its CPU copy, so this works without the backend. The
    // mutex is held through the decoding, as the level's bytes are read all that time.
    if (m_pTexture) {
        std::lock_guard<std::mutex> lock(m_pTexture->m_dataMutex);
        const CTextureLevel& l = m_pTexture->Levels()[m_nLevel];
        argb.resize(static_cast<size_t>(l.nWidth) * l.nHeight);
        w = l.nWidth;
        h = l.nHeight;
        return DecodeToArgb(m_pTexture->Format(), l.data.data(), l.nPitch, l.nWidth, l.nHeight, argb.data());
    }
    // What remains is a surface with memory of its own. Its row length is not stored and is worked
    // out again from format and width.
    argb.resize(static_cast<size_t>(m_nWidth) * m_nHeight);
    w = m_nWidth;
    h = m_nHeight;
    return DecodeToArgb(m_format, m_data.data(), RowPitch(m_format, m_nWidth), m_nWidth, m_nHeight,
                        argb.data());
}

bool ReadSurfacePixels(IDirect3DSurface8* pSurface, std::vector<uint32_t>& argb, UINT& nWidth,
                       UINT& nHeight) {
    // Faces of cube textures are a class of their own beside CSurface8 and need their own cast. A
    // null pointer or a depth surface fails both casts and gives false.
    if (auto* pFace = dynamic_cast<CCubeSurface8*>(pSurface)) return pFace->ReadArgb(argb, nWidth, nHeight);
    auto* p = dynamic_cast<CSurface8*>(pSurface);
    return p && p->ReadArgb(argb, nWidth, nHeight);
}

// Puts the device in state 1, in which Present and Reset fail with D3DERR_DEVICELOST and draws
// succeed without drawing.
void SimulateDeviceLost(IDirect3DDevice8* pDevice) {
    if (auto* p = dynamic_cast<CDeviceFront*>(pDevice)) p->SetLost(1);
}

void RestoreLostDevice(IDirect3DDevice8* pDevice) {
    // Only a lost device moves on to state 2. A working one is left alone, as it would otherwise
    // stop drawing until the next Reset.
    if (auto* p = dynamic_cast<CDeviceFront*>(pDevice); p && p->TestCooperativeLevel() == D3DERR_DEVICELOST)
        p->SetLost(2);
}

// Gives 0 for a null pointer or a device of another kind, the same as for a device without
// programs.
size_t LinkedProgramCount(IDirect3DDevice8* pDevice) {
    auto* p = dynamic_cast<CDeviceFront*>(pDevice);
    return p ? p->BackendProgramCount() : 0;
}

// Lets a caller act out hardware with other shader versions. The versions matter to the caps and
// to the creation of further shaders; the draw path does not look at them.
void SetReportedShaderVersions(IDirect3DDevice8* pDevice, DWORD nVertexVersion, DWORD nPixelVersion) {
    if (auto* p = dynamic_cast<CDeviceFront*>(pDevice)) p->SetShaderVersions(nVertexVersion, nPixelVersion);
}

void SetTargetsRefusedForTests(IDirect3DDevice8* pDevice, bool bRefused) {
    if (auto* p = dynamic_cast<CDeviceFront*>(pDevice)) p->SetTargetsRefused(bRefused);
}

void SetDiagnosticChecks(IDirect3DDevice8* pDevice, bool bOn) {
    // Switching the checks off skips the thread test, the search for a texture that is also the
    // target, and the test of indices against the promised range. The tests against the ends of
    // the buffers remain.
    if (auto* p = dynamic_cast<CDeviceFront*>(pDevice)) p->Shared()->m_bValidate.store(bOn);
}

// A result of 0 is also what a null or foreign device gives, so it does not show by itself that
// nothing was waiting.
size_t FlushUploads(IDirect3DDevice8* pDevice, size_t nBudgetBytes) {
    auto* p = dynamic_cast<CDeviceFront*>(pDevice);
    return p ? p->BackendFlushUploads(nBudgetBytes) : 0;
}

const CCallLog* GetCallLog(IDirect3DDevice8* pDevice) {
    return GetMutableCallLog(pDevice);
}

// Null can mean either that the device is not one of this layer or that it has no log, so the
// result has to be tested before use.
CCallLog* GetMutableCallLog(IDirect3DDevice8* pDevice) {
    auto* p = dynamic_cast<CDeviceFront*>(pDevice);
    return p ? p->Log() : nullptr;
}

// The return value says whether the device was recognised, not whether logging was on before.
bool SetCallLogging(IDirect3DDevice8* pDevice, bool bOn) {
    auto* p = dynamic_cast<CDeviceFront*>(pDevice);
    if (p == nullptr) return false;
    p->SetLogging(bOn);
    return true;
}

CResourceAudit AuditResources(IDirect3DDevice8* pDevice) {
    auto* p = dynamic_cast<CDeviceFront*>(pDevice);
    // A device that is not recognised yields a default record, which callers cannot tell from that
    // of a device without resources.
    return p ? p->Audit() : CResourceAudit{};
}

}  // namespace platform::d3d
