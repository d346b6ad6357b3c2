/*
 * Implements a depth surface that exists without any CPU copy of its contents. The description is
 * put together from the stored size and format when asked for, and both lock calls refuse because
 * there is no memory to point at.
 */
#include "core/DepthSurface.h"

namespace platform::d3d {

CDepthSurface8::CDepthSurface8(std::shared_ptr<CDeviceShared> shared, UINT w, UINT h, D3DFORMAT format,
                               bool bImplicit)
    : CResourceBase(std::move(shared), D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL),
      m_nWidth(w),
      m_nHeight(h),
      m_format(format),
      m_bImplicit(bImplicit) {
    if (!m_bImplicit) m_shared->Register(this);
}

CDepthSurface8::~CDepthSurface8() {
    // The test must match the one in the constructor, so that only a surface that was entered in
    // the list is taken out of it.
    if (!m_bImplicit) m_shared->Unregister(this, EGpuKind::Renderbuffer, m_nGpuName);
}

HRESULT CDepthSurface8::GetDesc(D3DSURFACE_DESC* pDesc) {
    if (!pDesc) return Invalid("GetDesc: null description");
    const UINT nBytes = m_format == D3DFMT_D16 ? 2u : 4u;
    *pDesc = D3DSURFACE_DESC{m_format,
                             D3DRTYPE_SURFACE,
                             D3DUSAGE_DEPTHSTENCIL,
                             D3DPOOL_DEFAULT,
                             m_nWidth * m_nHeight * nBytes,
                             D3DMULTISAMPLE_NONE,
                             m_nWidth,
                             m_nHeight};
    return D3D_OK;
}

HRESULT CDepthSurface8::LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) {
    return Invalid("LockRect: depth surfaces are not lockable");
}

HRESULT CDepthSurface8::UnlockRect() {
    return Invalid("UnlockRect: depth surfaces are not lockable");
}

}  // namespace platform::d3d
