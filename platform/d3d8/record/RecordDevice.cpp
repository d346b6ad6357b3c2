// The recording backend: the shared front with no GPU. Draws are logged with a snapshot of the
// state (the front does that); clears fill a CPU back buffer, or the CPU copy of the render-target
// texture bound, so that screenshots of a cleared frame can be checked without a GL context.
#include "core/Backends.h"
#include "core/DeviceFront.h"

#include <kv/d3d8/Formats.h>

#include <algorithm>

namespace platform::d3d {
namespace {

class CRecordDevice final : public CDeviceFront {
public:
    CRecordDevice(UINT adapter, HWND hFocus, DWORD behaviour, const D3DPRESENT_PARAMETERS& pp,
                  const D3DDISPLAYMODE& desktop)
        : CDeviceFront(adapter, hFocus, behaviour, pp, desktop) {
        EnableLog();
        // The size comes from the front's m_pp, not from the argument pp, so it agrees with what
        // BackendReadBackBuffer reports.
        m_pixels.assign(static_cast<size_t>(m_pp.BackBufferWidth) * m_pp.BackBufferHeight, 0u);
    }

    bool BackendReadBackBuffer(std::vector<uint32_t>& argb, UINT& w, UINT& h) override {
        argb = m_pixels;
        w = m_pp.BackBufferWidth;
        h = m_pp.BackBufferHeight;
        return true;
    }

    // Decodes level 0 from its CPU copy while holding the texture's data lock. The result is
    // DecodeToArgb's, so w, h and the size of argb are set even when it returns false.
    bool BackendReadTarget(CTexture8& t, std::vector<uint32_t>& argb, UINT& w, UINT& h) override {
        std::lock_guard<std::mutex> lock(t.m_dataMutex);
        const CTextureLevel& l = t.Levels()[0];
        w = l.nWidth;
        h = l.nHeight;
        argb.resize(static_cast<size_t>(w) * h);
        return DecodeToArgb(t.Format(), l.data.data(), l.nPitch, w, h, argb.data());
    }

protected:
    bool BackendKeepsTargetPixels() const override { return true; }

    void BackendClear(const RECT& r, DWORD flags, D3DCOLOR color, float, DWORD) override {
        // A clear of depth or stencil alone leaves the pixels as they are, since this device keeps
        // no such buffers.
        if (!(flags & D3DCLEAR_TARGET)) return;
        if (CTexture8* t = TargetTexture()) {
            std::lock_guard<std::mutex> lock(t->m_dataMutex);
            // Clears write the top level, the same one that BackendReadTarget decodes.
            CTextureLevel& l = t->MutableLevels()[0];
            // One scanline of the clear colour is built once, then encoded into the texture's
            // format for each row. The destination is y * pitch + left * bytes per pixel: with y
            // 2, pitch 64, left 3 and 4 bytes per pixel, that is byte 140.
            const std::vector<uint32_t> row(static_cast<size_t>(r.right - r.left), color);
            for (LONG y = r.top; y < r.bottom; ++y)
                (void)EncodeFromArgb(t->Format(), row.data(), static_cast<UINT>(row.size()), 1,
                                     l.data.data() + static_cast<size_t>(y) * l.nPitch +
                                         static_cast<size_t>(r.left) * BytesPerPixel(t->Format()),
                                     l.nPitch);
            return;
        }
        // The back buffer is tightly packed, so the width serves as the pitch. The rectangle is
        // not clipped here; it must already lie within the buffer.
        for (LONG y = r.top; y < r.bottom; ++y)
            std::fill_n(m_pixels.begin() + static_cast<ptrdiff_t>(y) * m_pp.BackBufferWidth + r.left,
                        r.right - r.left, color);
    }
    void BackendDraw(const CDrawCall&) override {}
    void BackendPresent() override {}
    // Sizes the buffer from m_pp, which must hold the new parameters by the time this runs. The
    // old picture is replaced with zeros.
    void BackendReset() override {
        m_pixels.assign(static_cast<size_t>(m_pp.BackBufferWidth) * m_pp.BackBufferHeight, 0u);
    }

private:
    std::vector<uint32_t> m_pixels;
};

}  // namespace

// The new device is handed to the caller through ppDevice, which is written without a check and so
// must not be null.
HRESULT CreateRecordDevice(UINT adapter, HWND hFocus, DWORD behaviour, const D3DPRESENT_PARAMETERS& pp,
                           const D3DDISPLAYMODE& desktop, IDirect3DDevice8** ppDevice) {
    *ppDevice = new CRecordDevice(adapter, hFocus, behaviour, pp, desktop);
    return D3D_OK;
}

}  // namespace platform::d3d
