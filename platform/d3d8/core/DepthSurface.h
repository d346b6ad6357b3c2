#pragma once
// A depth surface: made by CreateDepthStencilSurface (a default-pool resource, so it blocks Reset
// while referenced) or the device's implicit one behind EnableAutoDepthStencil. It lives only on
// the GPU (a renderbuffer made at first use) and cannot be locked.
#include "core/Resources.h"

namespace platform::d3d {

class CDepthSurface8 final : public CComObject<IDirect3DSurface8>, public CResourceBase {
public:
    // bImplicit: the device's own, neither registered nor counted by Reset's audit.
    CDepthSurface8(std::shared_ptr<CDeviceShared> shared, UINT w, UINT h, D3DFORMAT format, bool bImplicit);
    ~CDepthSurface8() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return GetDeviceRef(ppDevice); }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;
    size_t CpuBytes() const override { return 0; }
    EGpuKind GpuKind() const override { return EGpuKind::Renderbuffer; }

    [[nodiscard]] bool IsImplicit() const { return m_bImplicit; }
    [[nodiscard]] UINT Width() const { return m_nWidth; }
    [[nodiscard]] UINT Height() const { return m_nHeight; }
    [[nodiscard]] D3DFORMAT Format() const { return m_format; }
    // The implicit surface follows the back buffer through Reset (device thread).
    void SetImplicitSize(UINT w, UINT h, D3DFORMAT format) {
        m_nWidth = w;
        m_nHeight = h;
        m_format = format;
    }

private:
    UINT m_nWidth, m_nHeight;
    D3DFORMAT m_format;
    bool m_bImplicit;
};

}  // namespace platform::d3d
