// The cost of the device's texture path (create a managed 512 × 512 A8R8G8B8 texture, fill it
// through LockRect, upload it at the next BeginScene, release it) against the raw library doing
// the same work (glTexImage2D of the same bytes into a fresh texture). The "ratio" counter is the
// device's time divided by the raw time. Runs on llvmpipe under the offscreen video driver.
#define GL_GLEXT_PROTOTYPES 1
#include <benchmark/benchmark.h>

#include "bench/d3d_texture_upload/BenchDevice.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

namespace {

constexpr UINT kSide = 512;

// A window and a gl device for one benchmark run.
class CBenchDevice {
public:
    CBenchDevice() {
        m_bytes.resize(static_cast<size_t>(kSide) * kSide * 4);
        for (size_t i = 0; i < m_bytes.size(); ++i) m_bytes[i] = static_cast<BYTE>(i * 31u + (i >> 11));
    }
    [[nodiscard]] bool Ok() const { return m_pDev != nullptr; }

    void DevicePath() {
        IDirect3DTexture8* t = nullptr;
        if (FAILED(m_pDev->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t))) return;
        D3DLOCKED_RECT lr{};
        if (SUCCEEDED(t->LockRect(0, &lr, nullptr, 0))) {
            for (UINT y = 0; y < kSide; ++y)
                std::memcpy(static_cast<BYTE*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch,
                            m_bytes.data() + static_cast<size_t>(y) * kSide * 4, kSide * 4);
            t->UnlockRect(0);
        }
        m_pDev->BeginScene();  // the upload happens here, on the device thread
        m_pDev->EndScene();
        glFinish();
        t->Release();
    }

    void RawPath() {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     m_bytes.data());
        glFinish();
        glDeleteTextures(1, &name);
    }

private:
    d3dbench::CBenchWindowDevice m_window{"KvUploadBench"};  // first, so that it is released last
    IDirect3DDevice8* m_pDev = m_window.Dev();
    std::vector<BYTE> m_bytes;
};

void BM_DeviceTextureUpload(benchmark::State& state) {
    CBenchDevice dev;
    if (!dev.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    for (auto _ : state) dev.DevicePath();
}
BENCHMARK(BM_DeviceTextureUpload)->Unit(benchmark::kMillisecond);

void BM_RawTexImage(benchmark::State& state) {
    CBenchDevice dev;
    if (!dev.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    for (auto _ : state) dev.RawPath();
}
BENCHMARK(BM_RawTexImage)->Unit(benchmark::kMillisecond);

// Both paths back to back in each iteration, so the ratio compares like with like.
void BM_DeviceOverRawRatio(benchmark::State& state) {
    CBenchDevice dev;
    if (!dev.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    d3dbench::RunRatio(state, [&] { dev.DevicePath(); }, [&] { dev.RawPath(); });
}
BENCHMARK(BM_DeviceOverRawRatio)->Unit(benchmark::kMillisecond);

}  // namespace
